// Texel's method for Modern's weights: a logistic fit of the static score of
// quiet positions to the results of the games they come from.
//
//   texel_tune extract OUT GAMES.pgn...   quiet positions of the games, one
//                                         "FEN<tab>result<tab>game" a line (White's
//                                         result, the game's number)
//   texel_tune tune POSITIONS OUT.h [--passes N] [--threads N] [--start classic|modern]
//                   [--l2 L]              fits K on the start weights, then tunes
//                                         them by coordinate descent on the positions
//                                         of 90 % of the games, stops when those of
//                                         the other 10 % stop improving, and writes
//                                         the best set as OUT.h. L (default 2e-7)
//                                         charges each weight's squared distance from
//                                         its start per position: a weight moves only
//                                         as far as the games clearly ask
//
// Quiet: past the opening, not in check, and no promotion or capture that wins
// material by static exchange to play, so that the static score is about what
// the capture search would stand on.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "board/static_exchange.h"
#include "eval/game_stage.h"
#include "eval/modern_weights.h"
#include "eval/tunable_eval.h"

namespace {

constexpr int SkippedPlies = 16; // the book's eight and the first eight of the engines

// ---- Extraction -------------------------------------------------------------

std::string StripSan(std::string san) {
  while (!san.empty() && std::strchr("+#!?", san.back())) san.pop_back();
  return san;
}

Move SanMove(const Position& pos, const std::string& token) {
  MoveList list;
  LegalMoves(pos, list);
  const std::string want = StripSan(token);
  for (int i = 0; i < list.count; ++i)
    if (StripSan(MoveToSan(pos, list.entries[i].move)) == want) return list.entries[i].move;
  return 0;
}

bool Quiet(const Position& pos) {
  if (InCheck(pos, pos.sideToMove)) return false;
  MoveList list;
  if (LegalMoves(pos, list) == 0) return false;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    if (MoveFlags(m) & (MOVE_EP | MOVE_PROMOTION)) return false;
    if ((MoveFlags(m) & MOVE_CAPTURE) &&
        StaticExchange(MoveTo(m), pos, pos.sideToMove, MoveFrom(m)) > 0)
      return false;
  }
  return true;
}

// The FEN without the move counters, to drop repeats.
std::string PlacementKey(const std::string& fen) {
  std::istringstream in(fen);
  std::string a, b, c, d;
  in >> a >> b >> c >> d;
  return a + ' ' + b + ' ' + c + ' ' + d;
}

// One game's movetext (comments removed) replayed from the start position.
void ExtractGame(const std::string& movetext, const char* result, long game, std::ostream& out,
                 std::unordered_set<std::string>& seen, long& written) {
  Position pos{};
  ParseFen(StartFen, pos);
  std::istringstream in(movetext);
  std::string token;
  int ply = 0;
  while (in >> token) {
    if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") break;
    if (std::isdigit(static_cast<unsigned char>(token[0]))) {
      // "12." or "12..." or "12.e4"
      const size_t dot = token.find_last_of('.');
      if (dot == std::string::npos) continue;
      token = token.substr(dot + 1);
      if (token.empty()) continue;
    }
    const Move move = SanMove(pos, token);
    if (move == 0) return; // a move this reader does not follow: drop the rest
    Position next = pos;
    MakeMove(next, move);
    pos = next;
    ++ply;
    if (ply < SkippedPlies || !Quiet(pos)) continue;
    const std::string fen = PositionToFen(pos);
    if (!seen.insert(PlacementKey(fen)).second) continue;
    out << fen << '\t' << result << '\t' << game << '\n';
    ++written;
  }
}

int Extract(int argc, char** argv) {
  if (argc < 4) return 2;
  std::ofstream out(argv[2]);
  std::unordered_set<std::string> seen;
  long games = 0, written = 0;
  for (int a = 3; a < argc; ++a) {
    std::ifstream in(argv[a]);
    std::string line, movetext;
    const char* result = nullptr;
    auto flush = [&] {
      if (result != nullptr && !movetext.empty()) {
        ExtractGame(movetext, result, games, out, seen, written);
        ++games;
      }
      movetext.clear();
      result = nullptr;
    };
    bool inComment = false;
    while (std::getline(in, line)) {
      if (!inComment && line.rfind("[Event ", 0) == 0) flush();
      if (!inComment && line.rfind("[Result ", 0) == 0) {
        result = line.find("\"1-0\"") != std::string::npos   ? "1.0"
                 : line.find("\"0-1\"") != std::string::npos ? "0.0"
                 : line.find("1/2") != std::string::npos     ? "0.5"
                                                             : nullptr;
        continue;
      }
      if (!inComment && !line.empty() && line[0] == '[') continue;
      for (char c : line) {
        if (c == '{') inComment = true;
        if (!inComment) movetext += c;
        if (c == '}') inComment = false;
      }
      movetext += ' ';
    }
    flush();
  }
  std::printf("%ld games, %ld quiet positions\n", games, written);
  return 0;
}

// ---- Tuning -----------------------------------------------------------------

struct Sample {
  Position pos;
  float result; // White's
  int stage;
  unsigned long game;
  bool heldOut;
};

// One tuned weight: a field of TunableWeights, and for a table entry the
// stage it belongs to (-1 otherwise).
struct Param {
  std::string name;
  int* value;
  int stage;
  int start = 0; // the value the descent began from
};

struct Tuner {
  std::vector<Sample> samples;
  std::vector<Param> params;
  std::vector<std::vector<int>> users; // per table param: the training samples it touches
  std::vector<double> error;           // per sample, with the current weights
  EvalContext contexts[4];
  double k = 1.0;
  double l2 = 2e-7;
  int threads = 4;
};

double Sigmoid(double k, int score) {
  return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0));
}

int WhiteScore(const Tuner& t, const Sample& s) {
  const int v = EvaluateTunable(t.contexts[s.stage], s.pos);
  return s.pos.sideToMove == WHITE ? v : -v;
}

// Squared errors of every sample into `out`, in parallel; returns the sums
// over the training and the held-out samples.
void AllErrors(const Tuner& t, double k, std::vector<double>& out, double& train, double& heldOut) {
  const size_t n = t.samples.size();
  out.resize(n);
  std::vector<std::thread> workers;
  for (int w = 0; w < t.threads; ++w)
    workers.emplace_back([&, w] {
      for (size_t i = w; i < n; i += t.threads) {
        const double d = t.samples[i].result - Sigmoid(k, WhiteScore(t, t.samples[i]));
        out[i] = d * d;
      }
    });
  for (std::thread& worker : workers) worker.join();
  train = heldOut = 0;
  for (size_t i = 0; i < n; ++i) (t.samples[i].heldOut ? heldOut : train) += out[i];
}

struct Split {
  long train = 0;
  long heldOut = 0;
};

Split Counts(const Tuner& t) {
  Split c;
  for (const Sample& s : t.samples) ++(s.heldOut ? c.heldOut : c.train);
  return c;
}

void ReloadTables(Tuner& t) {
  for (EvalContext& c : t.contexts) LoadOtherTables(c, TunableWeights);
}

double FitK(Tuner& t) {
  std::vector<double> errors;
  auto mse = [&](double k) {
    double train, heldOut;
    AllErrors(t, k, errors, train, heldOut);
    return train;
  };
  double lo = 0.2, hi = 3.0;
  for (int i = 0; i < 30; ++i) {
    const double a = lo + (hi - lo) * 0.382, b = lo + (hi - lo) * 0.618;
    if (mse(a) < mse(b))
      hi = b;
    else
      lo = a;
  }
  return (lo + hi) / 2;
}

// Every weight but the thresholds (king exposure, queen distance, lazy
// margin), the pawn's and king's values, which fix the scale, and the outpost
// factors, whose products with the outpost weights a descent in unit steps
// would let grow without measure.
void AddParams(Tuner& t) {
  EvalWeights& w = TunableWeights;
  const char* kinds[7] = {"empty", "pawn", "knight", "bishop", "rook", "queen", "king"};
  for (int kind = KNIGHT; kind <= QUEEN; ++kind)
    t.params.push_back({std::string("pieceValue ") + kinds[kind], &w.pieceValue[kind], -1});
  struct Field {
    const char* name;
    int* value;
  };
  const Field fields[] = {
      {"doubledPawnPenalty", &w.doubledPawnPenalty},
      {"backwardPawnPenalty", &w.backwardPawnPenalty},
      {"backwardPawnPressure", &w.backwardPawnPressure},
      {"isolatedPawnPenalty", &w.isolatedPawnPenalty},
      {"pawnDuoBonus", &w.pawnDuoBonus},
      {"passedPawnUnit", &w.passedPawnUnit},
      {"connectedPassersBonus", &w.connectedPassersBonus},
      {"shelterPawnA", &w.shelterPawnA},
      {"shelterPawnB", &w.shelterPawnB},
      {"shelterPawnC", &w.shelterPawnC},
      {"shelterPawnF", &w.shelterPawnF},
      {"shelterPawnG", &w.shelterPawnG},
      {"shelterPawnH", &w.shelterPawnH},
      {"notCastledPenalty", &w.notCastledPenalty},
      {"castlingLostPenalty", &w.castlingLostPenalty},
      {"kingAttackWeight", &w.kingAttackWeight},
      {"bishopPairBonus", &w.bishopPairBonus},
      {"rookOpenFileBonus", &w.rookOpenFileBonus},
      {"rookHalfOpenFileBonus", &w.rookHalfOpenFileBonus},
      {"rooksDoubledOpenBonus", &w.rooksDoubledOpenBonus},
      {"rooksDoubledHalfOpenBonus", &w.rooksDoubledHalfOpenBonus},
      {"trappedRookPenalty", &w.trappedRookPenalty},
      {"trappedBishopPenalty", &w.trappedBishopPenalty},
  };
  for (const Field& f : fields) t.params.push_back({f.name, f.value, -1});
  for (int k = 0; k < 8; ++k)
    t.params.push_back({"outpostWeight " + std::to_string(k), &w.outpostWeight[k], -1});
  t.users.assign(t.params.size(), {});

  // A table entry is tuned when positions of enough training games use it
  // (one game's positions share its result and much of its placement): the
  // owner's table index of each man, by stage.
  constexpr int MinGames = 30;
  std::vector<std::vector<int>> byEntry(4 * 7 * 64);
  for (size_t i = 0; i < t.samples.size(); ++i) {
    const Sample& s = t.samples[i];
    if (s.heldOut) continue;
    for (int side : {WHITE, BLACK})
      for (int kind = PAWN; kind <= KING; ++kind) {
        const PieceList& list = s.pos.pieceLists[side][kind];
        for (int j = 1; j <= list.count; ++j) {
          const int index = side == WHITE ? list.squares[j] ^ 56 : list.squares[j];
          std::vector<int>& u = byEntry[(s.stage * 7 + kind) * 64 + index];
          if (u.empty() || u.back() != int(i)) u.push_back(int(i));
        }
      }
  }
  for (int stage = 0; stage < 4; ++stage)
    for (int kind = PAWN; kind <= KING; ++kind)
      for (int index = 0; index < 64; ++index) {
        std::vector<int>& u = byEntry[(stage * 7 + kind) * 64 + index];
        int games = 0;
        for (size_t j = 0; j < u.size() && games < MinGames; ++j)
          games += j == 0 || t.samples[u[j]].game != t.samples[u[j - 1]].game;
        if (games < MinGames) continue;
        t.params.push_back(
            {"table " + std::to_string(stage) + ' ' + kinds[kind] + ' ' + std::to_string(index),
             &w.stageTables[stage][kind][index], stage});
        t.users.push_back(std::move(u));
      }
}

// The training error after a change of param p, computed only where it can
// differ; the new per-sample errors go to `fresh` (indexed like users[p], or
// all samples for a scalar).
double TrialError(Tuner& t, size_t p, double total, std::vector<double>& fresh) {
  if (t.params[p].stage >= 0) {
    LoadOtherTables(t.contexts[t.params[p].stage], TunableWeights);
    const std::vector<int>& u = t.users[p];
    fresh.resize(u.size());
    auto slice = [&](size_t first, size_t stride) {
      double delta = 0;
      for (size_t j = first; j < u.size(); j += stride) {
        const Sample& s = t.samples[u[j]];
        const double d = s.result - Sigmoid(t.k, WhiteScore(t, s));
        fresh[j] = d * d;
        delta += fresh[j] - t.error[u[j]];
      }
      return delta;
    };
    // The common entries (a castled king, a rook at home) touch most of the
    // positions: those are shared out, the rest are not worth a thread.
    const size_t stride = u.size() < 8192 ? 1 : size_t(t.threads);
    std::vector<double> deltas(stride);
    std::vector<std::thread> workers;
    for (size_t w = 1; w < stride; ++w)
      workers.emplace_back([&, w] { deltas[w] = slice(w, stride); });
    deltas[0] = slice(0, stride);
    for (std::thread& worker : workers) worker.join();
    for (double delta : deltas) total += delta;
    return total;
  }
  double train, heldOut;
  AllErrors(t, t.k, fresh, train, heldOut);
  return train;
}

void Accept(Tuner& t, size_t p, const std::vector<double>& fresh) {
  if (t.params[p].stage >= 0) {
    const std::vector<int>& u = t.users[p];
    for (size_t j = 0; j < u.size(); ++j) t.error[u[j]] = fresh[j];
  } else {
    t.error = fresh;
  }
}

void Restore(Tuner& t, size_t p) {
  if (t.params[p].stage >= 0) LoadOtherTables(t.contexts[t.params[p].stage], TunableWeights);
}

void WriteWeights(const char* path, const std::string& provenance) {
  const EvalWeights& w = TunableWeights;
  std::ofstream out(path);
  out << "// Modern's weights: Classic's terms fitted to the results of Korvane's own\n"
         "// games by bench/texel_tune: "
      << provenance
      << ".\n"
         "#pragma once\n\n#include \"eval/eval_weights.h\"\n\n"
         "// clang-format off\ninline constexpr EvalWeights ModernWeights = {\n";
  out << "  .pieceValue = {";
  for (int kind = 0; kind < 7; ++kind) out << (kind ? ", " : "") << w.pieceValue[kind];
  out << "},\n";
  const std::pair<const char*, int> fields[] = {
      {"doubledPawnPenalty", w.doubledPawnPenalty},
      {"backwardPawnPenalty", w.backwardPawnPenalty},
      {"backwardPawnPressure", w.backwardPawnPressure},
      {"isolatedPawnPenalty", w.isolatedPawnPenalty},
      {"pawnDuoBonus", w.pawnDuoBonus},
      {"passedPawnUnit", w.passedPawnUnit},
      {"connectedPassersBonus", w.connectedPassersBonus},
      {"shelterPawnA", w.shelterPawnA},
      {"shelterPawnB", w.shelterPawnB},
      {"shelterPawnC", w.shelterPawnC},
      {"shelterPawnF", w.shelterPawnF},
      {"shelterPawnG", w.shelterPawnG},
      {"shelterPawnH", w.shelterPawnH},
      {"notCastledPenalty", w.notCastledPenalty},
      {"castlingLostPenalty", w.castlingLostPenalty},
      {"kingAttackWeight", w.kingAttackWeight},
      {"kingExposureThreshold", w.kingExposureThreshold},
      {"kingQueenDistanceLimit", w.kingQueenDistanceLimit},
      {"bishopPairBonus", w.bishopPairBonus},
      {"knightOutpostFactor", w.knightOutpostFactor},
      {"bishopOutpostFactor", w.bishopOutpostFactor},
      {"rookOpenFileBonus", w.rookOpenFileBonus},
      {"rookHalfOpenFileBonus", w.rookHalfOpenFileBonus},
      {"rooksDoubledOpenBonus", w.rooksDoubledOpenBonus},
      {"rooksDoubledHalfOpenBonus", w.rooksDoubledHalfOpenBonus},
      {"trappedRookPenalty", w.trappedRookPenalty},
      {"trappedBishopPenalty", w.trappedBishopPenalty},
      {"lazyMargin", w.lazyMargin},
  };
  for (const auto& [name, value] : fields) out << "  ." << name << " = " << value << ",\n";
  out << "  .outpostWeight = {";
  for (int k = 0; k < 8; ++k) out << (k ? ", " : "") << w.outpostWeight[k];
  out << "},\n  .stageTables = {\n";
  const char* kinds[7] = {"empty", "pawn", "knight", "bishop", "rook", "queen", "king"};
  for (int stage = 0; stage < 4; ++stage) {
    out << "    {  // stage " << stage << "\n      {},  // empty\n";
    for (int kind = PAWN; kind <= KING; ++kind) {
      out << "      {  // " << kinds[kind] << "\n";
      for (int r = 0; r < 8; ++r) {
        out << "       ";
        for (int f = 0; f < 8; ++f) {
          char cell[16];
          std::snprintf(cell, sizeof cell, " %4d,", w.stageTables[stage][kind][r * 8 + f]);
          out << cell;
        }
        out << "\n";
      }
      out << "      },\n";
    }
    out << "    },\n";
  }
  out << "  },\n};\n// clang-format on\n";
}

int Tune(int argc, char** argv) {
  if (argc < 4) return 2;
  Tuner t;
  int passes = 8;
  const char* start = "classic";
  for (int a = 4; a + 1 < argc; a += 2) {
    if (!std::strcmp(argv[a], "--passes")) passes = std::atoi(argv[a + 1]);
    if (!std::strcmp(argv[a], "--threads")) t.threads = std::max(1, std::atoi(argv[a + 1]));
    if (!std::strcmp(argv[a], "--start")) start = argv[a + 1];
    if (!std::strcmp(argv[a], "--l2")) t.l2 = std::atof(argv[a + 1]);
  }
  TunableWeights = std::strcmp(start, "modern") == 0 ? ModernWeights : ClassicWeights;

  std::ifstream in(argv[2]);
  std::string line;
  bool stageSet[4] = {};
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    Sample s{};
    if (!ParseFen(line.substr(0, tab), s.pos).empty()) continue;
    s.result = std::stof(line.substr(tab + 1));
    const size_t gameTab = line.find('\t', tab + 1);
    s.game = gameTab == std::string::npos ? 0 : std::stoul(line.substr(gameTab + 1));
    EvalContext probe{};
    SetGameStage(probe, s.pos);
    s.stage = probe.gameStage;
    if (!stageSet[s.stage]) {
      t.contexts[s.stage] = probe;
      stageSet[s.stage] = true;
    }
    // Whole games are held out: positions of one game share its result.
    s.heldOut = (s.game * 2654435761u >> 7) % 10 == 0;
    t.samples.push_back(s);
  }
  ReloadTables(t);
  const Split counts = Counts(t);
  std::printf("%ld training and %ld held-out positions\n", counts.train, counts.heldOut);

  t.k = FitK(t);
  double train, heldOut;
  AllErrors(t, t.k, t.error, train, heldOut);
  std::printf("K %.4f; start (%s) MSE train %.6f held-out %.6f\n", t.k, start, train / counts.train,
              heldOut / counts.heldOut);
  const double startTrain = train / counts.train, startHeld = heldOut / counts.heldOut;
  std::fflush(stdout);

  AddParams(t);
  for (Param& p : t.params) p.start = *p.value;
  std::printf("%zu weights tuned, L2 %g\n", t.params.size(), t.l2);
  EvalWeights best = TunableWeights;
  double bestHeld = heldOut;
  double bestTrain = train;
  std::vector<double> fresh;
  int worse = 0; // passes in a row that did not beat the best
  for (int pass = 1; pass <= passes; ++pass) {
    int changed = 0;
    for (size_t p = 0; p < t.params.size(); ++p) {
      int& value = *t.params[p].value;
      for (int dir : {1, -1}) {
        bool moved = false;
        for (int step = 0; step < 4; ++step) {
          value += dir;
          const double from = value - dir - t.params[p].start, to = value - t.params[p].start;
          const double charge = t.l2 * counts.train * (to * to - from * from);
          const double trial = TrialError(t, p, train, fresh);
          if (trial + charge < train - 1e-9) {
            Accept(t, p, fresh);
            train = trial;
            moved = true;
            continue;
          }
          value -= dir;
          Restore(t, p);
          break;
        }
        if (moved) {
          ++changed;
          break;
        }
      }
    }
    // Rounding drift of the running sum: recompute both sums exactly.
    AllErrors(t, t.k, t.error, train, heldOut);
    std::printf("pass %d: %d weights moved, MSE train %.6f held-out %.6f\n", pass, changed,
                train / counts.train, heldOut / counts.heldOut);
    std::fflush(stdout);
    // The held-out games are few and their error noisy: a pass that does not
    // improve on the best is given one more before the descent stops.
    if (heldOut < bestHeld) {
      best = TunableWeights;
      bestHeld = heldOut;
      bestTrain = train;
      worse = 0;
    } else if (++worse == 2) {
      break;
    }
    if (changed == 0) break;
  }
  TunableWeights = best;
  char provenance[200];
  std::snprintf(provenance, sizeof provenance,
                "%ld positions, K %.3f, L2 %g;\n// MSE train %.5f -> %.5f, held-out %.5f -> %.5f",
                counts.train + counts.heldOut, t.k, t.l2, startTrain, bestTrain / counts.train,
                startHeld, bestHeld / counts.heldOut);
  WriteWeights(argv[3], provenance);
  std::printf("best: %s\nwrote %s\n", provenance, argv[3]);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && !std::strcmp(argv[1], "extract")) return Extract(argc, argv);
  if (argc >= 2 && !std::strcmp(argv[1], "tune")) return Tune(argc, argv);
  std::fprintf(stderr, "usage: texel_tune extract OUT GAMES.pgn...\n"
                       "       texel_tune tune POSITIONS OUT.h [--passes N] [--threads N] "
                       "[--start classic|modern] [--l2 L]\n");
  return 2;
}
