// The host's callback. The engine module does not define it: it is resolved
// from the process that loads the module (our hosts export it), as it comes
// from the host's support library on the original platform.
#pragma once

extern "C" void Func3(int code, int word16, int word8, void* record);
