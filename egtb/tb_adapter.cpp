#include "egtb/tb_adapter.h"

// Until tables are registered the engine probes nothing.
int TbMaxMen = 0;

void TbConfigure() {}
void TbShutdown() {}
int TbProbePosition(const Position&, int) { return -1; }
