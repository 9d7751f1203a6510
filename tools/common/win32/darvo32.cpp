// Our "Darvo32.dll", the host's support library of our programs on Windows:
// the engine module imports Func3 from it, and it hands every report on to
// the Func3 exported by the running program, which receives the reports as
// it does on other systems, where it exports Func3 to the module directly.
// Without such a program the reports are dropped.
#include <windows.h>

namespace {

using Callback = void (*)(int code, int word16, int word8, void* record);

Callback ProgramFunc3() {
  static const Callback callback = reinterpret_cast<Callback>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "Func3")));
  return callback;
}

} // namespace

extern "C" void Func3(int code, int word16, int word8, void* record) {
  if (const Callback callback = ProgramFunc3()) callback(code, word16, word8, record);
}
