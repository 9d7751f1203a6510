// The file's bytes are placed in the read-only data by the assembler, which
// reads the file itself (the build names it, and rebuilds this file when it
// changes). The labels are given to the compiler by their assembler names,
// so no platform's prefix for C names (the 32-bit Windows underscore) comes
// between them. The section is switched back to the code's, where the
// compiler expects to be (the Windows assembler knows no section stack).
#include "common/default_network.h"

#if defined(_WIN32)
#define KORVANE_READ_ONLY_SECTION ".rdata,\"dr\""
#else
#define KORVANE_READ_ONLY_SECTION ".rodata"
#endif

asm(".section " KORVANE_READ_ONLY_SECTION "\n"
    ".balign 64\n"
    "korvane_default_network:\n"
    ".incbin \"" KORVANE_DEFAULT_NETWORK "\"\n"
    "korvane_default_network_end:\n"
    ".balign 4\n"
    "korvane_default_network_size:\n"
    ".long korvane_default_network_end - korvane_default_network\n"
    ".text\n");

extern "C" const uint8_t DefaultNetworkBytes[] asm("korvane_default_network");
extern "C" const uint32_t DefaultNetworkSize asm("korvane_default_network_size");

std::span<const uint8_t> DefaultNetworkFile() {
  return {DefaultNetworkBytes, DefaultNetworkSize};
}

const char* DefaultNetworkName() {
  return KORVANE_DEFAULT_NETWORK_NAME;
}
