#include "uci/strength.h"

StrengthPlan PlanStrength(int) {
  return {};
}

int ChooseLine(int, const int*, int, uint64_t&) {
  return 0;
}
