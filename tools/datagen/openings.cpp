#include "datagen/openings.h"

#include <fstream>
#include <sstream>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "common/bench_positions.h"
#include "datagen/training_data.h"

namespace {

// Walks that end without a move are drawn again, up to this many times,
// before the game starts from the opening itself.
constexpr int MaxStartDraws = 100;

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The FEN of a FEN or EPD line: its first four fields, and the move counts
// when the two fields after them are numbers (an EPD line has operations
// there).
std::string FenOfLine(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  std::string field;
  while (fields.size() < 6 && in >> field) fields.push_back(field);
  std::string fen;
  const size_t count = fields.size() == 6 && IsNumber(fields[4]) && IsNumber(fields[5]) ? 6 : 4;
  for (size_t i = 0; i < count && i < fields.size(); ++i) fen += (i ? " " : "") + fields[i];
  return fen;
}

// Reads a FEN or EPD line, or a line in the UCI form "startpos moves e2e4 ..."
// (also "fen <FEN> moves ..."), as match opening files hold them.
std::string ParsePositionLine(const std::string& line, Position& pos) {
  std::string fenPart = line, movesPart;
  if (const size_t at = line.find(" moves "); at != std::string::npos) {
    fenPart = line.substr(0, at);
    movesPart = line.substr(at + 7);
  }
  if (fenPart == "startpos")
    fenPart = StartFen;
  else if (fenPart.rfind("fen ", 0) == 0)
    fenPart = fenPart.substr(4);
  std::string problem = ParseFen(FenOfLine(fenPart), pos);
  if (!problem.empty()) return problem;
  std::istringstream moves(movesPart);
  for (std::string text; moves >> text;) {
    const Move move = ParseUciMove(pos, text);
    if (move == 0) return "the move " + text + " is not legal here";
    MakeMove(pos, move);
  }
  return "";
}

// "" when a game can start from pos: a record holds its men and it has a move.
std::string CheckOpening(const Position& pos) {
  if (__builtin_popcountll(pos.men) > TrainingMaxMen)
    // Appended rather than summed, which the 32-bit Windows compiler takes
    // for an overlapping copy (-Wrestrict).
    return std::string("more than ").append(std::to_string(TrainingMaxMen)).append(" men");
  MoveList legal;
  if (LegalMoves(pos, legal) == 0) return "no legal move";
  return "";
}

// Plays `plies` random legal moves from the last position of `line`; false
// when a position on the way has no move.
bool RandomWalk(int plies, std::mt19937_64& random, std::vector<Position>& line) {
  for (int i = 0; i < plies; ++i) {
    MoveList legal;
    if (LegalMoves(line.back(), legal) == 0) return false;
    Position next = line.back();
    MakeMove(next, legal.entries[random() % static_cast<uint64_t>(legal.count)].move);
    line.push_back(next);
  }
  MoveList legal;
  return LegalMoves(line.back(), legal) > 0;
}

} // namespace

std::vector<Position> BenchOpenings() {
  std::vector<Position> openings;
  for (const char* fen : BenchPositions) {
    Position pos{};
    ParseFen(fen, pos);
    openings.push_back(pos);
  }
  return openings;
}

std::string ReadOpenings(const std::string& path, std::vector<Position>& openings) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  openings.clear();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    Position pos{};
    std::string problem = ParsePositionLine(line.substr(start), pos);
    if (problem.empty()) problem = CheckOpening(pos);
    if (!problem.empty()) return path + ":" + std::to_string(number) + ": " + problem;
    openings.push_back(pos);
  }
  if (openings.empty()) return path + " holds no position";
  return "";
}

void DrawStart(const std::vector<Position>& openings, int randomPlies, std::mt19937_64& random,
               std::vector<Position>& line) {
  const Position& opening = openings[random() % openings.size()];
  for (int draw = 0; draw < MaxStartDraws; ++draw) {
    line.assign(1, opening);
    if (RandomWalk(randomPlies, random, line)) return;
  }
  line.assign(1, opening);
}
