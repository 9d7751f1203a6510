// The host's callback, with the C calling convention (the caller pops the
// arguments). The engine module does not define it: on Windows it is imported
// from the host's support library "Darvo32.dll" (platform/win32/darvo32.def);
// elsewhere it is resolved from the process that loads the module, which our
// hosts make export it.
#pragma once

extern "C" void Func3(int code, int word16, int word8, void* record);
