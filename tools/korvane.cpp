// The command-line host.
#include <cstdio>

int main() {
  std::puts("usage: korvane <command> ...");
  return 2;
}
