// The host's records are read and written with the engine's little-endian
// helpers, which live with the platform layer so that every engine folder
// can reach them.
#pragma once

#include "platform/byte_order.h"
