/*
 * Plays one self-play game from its start to a result. For each position PlaySelfPlayGame asks the
 * rules and the tables for a result and, failing that, searches it, perhaps keeps a record, lets
 * the score adjudicate and plays the move. Records are encoded while the result is still open, and
 * Finish writes it into them at the end. Clearing the engine and seeding by the game's number keep
 * a game independent of those the same engine played before.
 */
#include "datagen/self_play.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "board/make_move.h"
#include "datagen/openings.h"
#include "datagen/training_data.h"
#include "search/lazy_smp.h"
#include "search/run_search.h"
#include "search/scores.h"

namespace {

// What one search gave: the move to play and the score of the last
// iteration it finished.
struct MoveChoice {
  Move move = 0;
  int score = 0;
  bool scored = false;
};

void NoDepth(void*, int) {}
void NoCurrentMove(void*, Move, int, int) {}
// Each call overwrites the score before it, so the latest stays; `scored` remains false when no
// call came, and the game then neither records nor adjudicates that position.
void KeepScore(void* context, const Move*, int score, int) {
  MoveChoice& choice = *static_cast<MoveChoice*>(context);
  choice.score = score;
  choice.scored = true;
}

// The game's own generator: seeded from the run's seed and the game's
// number through std::seed_seq, whose mixing the standard fixes.
std::mt19937_64 GameRandom(uint64_t seed, uint64_t number) {
  // Split in halves because seed_seq keeps just 32 bits of each value; passed whole, the seeds 1
  // and 2^32 + 1 would give the same games.
  std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                         static_cast<uint32_t>(number), static_cast<uint32_t>(number >> 32)};
  return std::mt19937_64(sequence);
}

void ClearEngine(SelfPlayEngine& engine, int hashMb) {
  engine.worker = std::make_unique<SearchWorker>();
  // Modern's histories too: the search makes them anew, at zero.
  FreeModernTables(engine.helpers);
  SizeHashTables(engine.tables, hashMb);
  engine.tables.transpositionTable.searchGeneration = TranspositionTable{}.searchGeneration;
}

// The search's game: the current position and those since the last capture
// or pawn move, all that a repetition may reach.
void FillGame(const std::vector<Position>& line, Game& game) {
  const Position& pos = line.back();
  const int back = std::min(pos.halfmoveClock, static_cast<int>(line.size()) - 1);
  game.rootPosition = pos;
  // Oldest first from index 1, with the current key at gameLength. With a clock of 3 and at least
  // 4 positions in the line, `back` is 3 and the keys fill 1 to 4. A shorter line, from an opening
  // whose clock was already running, gives what it has.
  for (int i = 0; i <= back; ++i) game.gameKeys[1 + i] = line[line.size() - 1 - back + i].key;
  game.gameLength = back + 1;
}

// The search every move gets: Modern on one thread, with the settings'
// evaluation.
MoveChoice SearchMove(SelfPlayEngine& engine, const SelfPlaySettings& settings,
                      const std::vector<Position>& line, const std::atomic<int>& stop) {
  Game game{};
  FillGame(line, game);
  SearchLimits limits;
  if (settings.depth > 0) limits.maxDepth = settings.depth;
  limits.nodeLimit = settings.nodes;
  limits.stop = &stop;
  SearchOptions options;
  options.style = SearchStyle::Modern;
  options.network = settings.network;
  MoveChoice choice;
  const SearchReports reports{&choice, NoDepth, NoCurrentMove, KeepScore, nullptr};
  choice.move = static_cast<Move>(
      RunSearch(*engine.worker, engine.helpers, engine.tables, game, limits, reports, options));
  return choice;
}

bool IsQuiet(const Position& pos, Move move) {
  return !pos.inCheck && (MoveFlags(move) & (MOVE_CAPTURE | MOVE_PROMOTION)) == 0;
}

void AppendRecord(const Position& pos, int score, int ply, std::vector<uint8_t>& records) {
  records.resize(records.size() + TrainingRecordSize);
  EncodeTrainingRecord(pos, score, ply, records.data() + records.size() - TrainingRecordSize);
}

void Finish(SelfPlayGame& game, uint8_t result) {
  game.finished = true;
  game.result = result;
  for (size_t at = 0; at < game.records.size(); at += TrainingRecordSize)
    SetTrainingResult(game.records.data() + at, result);
}

} // namespace

void FreeSelfPlayEngine(SelfPlayEngine& engine) {
  FreeHelpers(engine.helpers);
  FreeModernTables(engine.helpers);
  FreeHashTables(engine.tables);
  engine.worker.reset();
}

SelfPlayGame PlaySelfPlayGame(SelfPlayEngine& engine, const SelfPlaySettings& settings,
                              const std::vector<Position>& openings, uint64_t seed, uint64_t number,
                              const std::atomic<int>& stop) {
  ClearEngine(engine, settings.hashMb);
  std::mt19937_64 random = GameRandom(seed, number);
  std::vector<Position> line;
  DrawStart(openings, settings.randomPlies, random, line);
  SelfPlayGame game;
  ScoreRun run;
  for (;;) {
    const Position& pos = line.back();
    const int ply = static_cast<int>(line.size()) - 1;
    std::optional<uint8_t> result = ResultByRules(line);
    if (!result) result = ResultByTables(pos);
    MoveChoice choice;
    if (!result) {
      choice = SearchMove(engine, settings, line, stop);
      // A stopped search's move isn't played: the game returns without Finish, so its records
      // never get their result.
      if (stop.load(std::memory_order_relaxed) != 0 || choice.move == 0) return game;
      if (choice.scored) {
        // Comes before adjudication, so the position whose score ends the game can be recorded
        // too.
        if (ply >= settings.recordFromPly && IsQuiet(pos, choice.move) &&
            std::abs(choice.score) <= DecisiveScore)
          AppendRecord(pos, choice.score, ply, game.records);
        result = Adjudicate(settings.adjudication, pos, choice.score, ply, run);
      }
    }
    if (result) {
      Finish(game, *result);
      return game;
    }
    // Built as a copy and then appended: push_back may move the line's storage, after which `pos`
    // no longer refers to anything valid.
    Position next = pos;
    MakeMove(next, choice.move);
    line.push_back(next);
  }
}
