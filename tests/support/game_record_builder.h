// HostGameRecords for tests that drive Eng9: a FEN start position, moves in
// UCI notation and the clock fields, laid out as a host writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestClock {
  int mode = 0; // 1 clock, 2 fixed depth, other: no limit
  int timeLeft = 0;
  int increment = 0;
  int movesToGo = 32767;
  int fixedDepth = 0;
  int analysis = 0; // 2: search until stopped
};

inline TestClock FixedDepth(int depth) {
  return TestClock{2, 0, 0, 32767, depth, 0};
}
inline TestClock Analysis() {
  return TestClock{0, 0, 0, 32767, 0, 2};
}

// Fails the current test (and returns an empty record) on a bad FEN or move.
std::vector<uint8_t> TestGameRecord(const std::string& fen, const std::vector<std::string>& moves,
                                    const TestClock& clock);
