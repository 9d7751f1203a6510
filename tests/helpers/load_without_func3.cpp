// A host that does not provide Func3: it loads the engine module named on its
// command line and prints the loader's message. Exit status 1 when the load
// fails, 0 when it succeeds.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: load_without_func3 <module>\n", stderr);
    return 2;
  }
  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::printf("%s\n", dlerror());
    return 1;
  }
  std::puts("loaded");
  dlclose(handle);
  return 0;
}
