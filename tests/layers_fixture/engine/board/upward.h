// A board header that includes a search header: the layer check refuses it.
#pragma once

#include "board/position.h"
#include "search/search.h"
