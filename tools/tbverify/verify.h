// Checks tables as the engine reads them, whoever made them: every position
// of a half (or a random sample of them) is built on the engine's board, its
// stored value must be the best over its legal moves, with the values of the
// positions they lead to read from the tables too (captures and promotions
// from the smaller ones), mate and stalemate from the rules; in a whole check
// every index that no legal position reaches must hold 127. Every stored byte
// is read once through the engine's registration, block cache and decoder,
// and every position is numbered by the engine's index functions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TbVerifyResult {
  std::string name;
  bool passed = false;
  uint64_t positions = 0; // checked, both halves
  double seconds = 0;
  std::string failure; // the first disagreement, or why the table could not be checked
};

struct TbVerifyOptions {
  std::vector<std::string> names; // catalogue names
  // The table directories, separated by "," or ";"; without them those of
  // the configuration file, as the engine finds it.
  std::optional<std::string> path;
  uint64_t sample = 0; // 0: every position, else this many per half, drawn at random
  // The king placements of each half (or its samples) are shared out between
  // them; the results, the first disagreement named included, are the same
  // for any number.
  int threads = 1;
  std::function<void(const std::string& half, double fraction)> progress; // from any thread
  std::function<void(const TbVerifyResult&)> finished; // each table as it is checked
};

// Checks the tables one after the other.
std::vector<TbVerifyResult> TbVerify(const TbVerifyOptions& options);
