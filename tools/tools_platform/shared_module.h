// Loading a shared module and finding its exports (dlopen on POSIX systems,
// LoadLibrary on Windows), and where the running program lives.
#pragma once

#include <string>

// The module's handle, or nullptr with the system's reason in `error`.
void* OpenSharedModule(const std::string& path, std::string& error);
// The address of an export, or nullptr with the reason in `error`.
void* SharedModuleExport(void* module, const char* name, std::string& error);
void CloseSharedModule(void* module);

// The directory of the running executable, "" when the system does not say.
std::string ExecutableDirectory();
