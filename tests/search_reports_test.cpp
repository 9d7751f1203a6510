// The reports a search sends to the host, in order and byte for byte.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "host/import_clock.h"
#include "host/records.h"
#include "host/reports.h"
#include "host/session.h"
#include "search/search_state.h"
#include "support/game_record_builder.h"
#include "support/test_engine.h"

namespace {

// Checks the messages the engine sends to the host: their order, the buffers they come from and
// the fields inside. A test either starts a full search with Eng9 on a built game record or calls
// the Report functions directly, then walks the calls gathered in RecordedCalls. The tests that
// report directly clear StopFlag first, because it is global and a pending stop would silence
// them. Moves are compared in host form by encoding the legal moves, so no decoder is needed.
bool IsLegalHostMove(const Position& pos, uint32_t hostMove) {
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i)
    if (ToHostMove(legal.entries[i].move) == hostMove) return true;
  return false;
}

TEST(SearchReports, OrderAndBytesOfAFixedDepthSearch) {
  TestEngine engine;
  const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, FixedDepth(7));
  const int best = Eng9(record.data());
  Position start{};
  ParseFen(StartFen, start);
  ASSERT_TRUE(IsLegalHostMove(start, ToHostMove(best)));

  const std::vector<Func3Call>& calls = RecordedCalls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].code, MsgSearchStart);
  EXPECT_EQ(calls[0].record, engine.records.pv.data());

  // These three carry state from one call to the next: the current iteration, the last node count
  // and the last move number.
  int depth = 0;
  int lastNodes = 0;
  int expectedNumber = 0;
  std::vector<int> depths;
  for (size_t i = 0; i < calls.size(); ++i) {
    const Func3Call& c = calls[i];
    SCOPED_TRACE(testing::Message() << "call " << i << " code " << c.code << " depth " << depth);
    EXPECT_EQ(static_cast<uint32_t>(c.word16), TestWord16);
    EXPECT_EQ(static_cast<uint32_t>(c.word8), TestWord8);
    const uint8_t* b = c.bytes.data();
    switch (c.code) {
    case MsgSearchStart:
      EXPECT_EQ(i, 0u);
      break;
    case MsgDepth:
      EXPECT_EQ(c.record, engine.records.depth.data());
      depth = ReadI16(b, DepthValueOffset);
      EXPECT_EQ(ReadU16(b, DepthPadOffset), 0);
      depths.push_back(depth);
      // Each iteration ends with the report of its accepted variation.
      if (depth > 1) {
        EXPECT_EQ(calls[i - 1].code, MsgPv);
      }
      expectedNumber = 0;
      break;
    case MsgNodes:
      EXPECT_EQ(c.record, engine.records.node.data());
      // The count runs on through the whole search and is not reset per iteration; equal counts in
      // successive reports are allowed.
      EXPECT_GE(ReadI32(b, NodeCountOffset), lastNodes);
      lastNodes = ReadI32(b, NodeCountOffset);
      EXPECT_EQ(ReadU32(b, NodePadOffset1), 0u);
      EXPECT_EQ(ReadU32(b, NodePadOffset2), 0u);
      // Fatal on purpose: the next line reads calls[i + 1], which must exist.
      ASSERT_LT(i + 1, calls.size());
      EXPECT_TRUE(calls[i + 1].code == MsgPv || calls[i + 1].code == MsgCurrentMove);
      break;
    case MsgCurrentMove: {
      EXPECT_EQ(c.record, engine.records.move.data());
      EXPECT_GE(depth, 6);
      EXPECT_EQ(calls[i - 1].code, MsgNodes);
      const int number = ReadI16(b, MoveNumberOffset);
      // Numbers run 1, 2, ... and start again with every root search.
      EXPECT_TRUE(number == expectedNumber + 1 || number == 1) << number;
      // After 1, 2, 3 the next number may be 4 or, when the root is searched again, 1; a jump to 5
      // fails.
      expectedNumber = number;
      EXPECT_EQ(ReadU16(b, MovePadOffset), 0);
      EXPECT_TRUE(IsLegalHostMove(start, ReadU32(b, MoveWordOffset)));
      break;
    }
    case MsgPv: {
      EXPECT_EQ(c.record, engine.records.pv.data());
      EXPECT_EQ(calls[i - 1].code, MsgNodes);
      EXPECT_EQ(ReadU32(b, PvTagOffset), PvRecordTag);
      const int length = ReadI16(b, PvLengthOffset);
      EXPECT_GE(length, 1);
      EXPECT_LE(length, MaxReportedPv);
      // Just the first move is checked here, as it alone belongs to the start position; the later
      // ones need the moves before them played.
      EXPECT_TRUE(IsLegalHostMove(start, ReadU32(b, PvMovesOffset)));
      EXPECT_EQ(ReadI16(b, PvScoreKindOffset), HostScoreCentipawns);
      // Read as unsigned, so a negative elapsed time would turn into a huge number and fail as
      // well.
      EXPECT_LT(ReadU32(b, PvElapsedOffset), 1000u);
      break;
    }
    default:
      ADD_FAILURE() << "unexpected message";
    }
  }
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(calls.back().code, MsgPv);
  // The move Eng9 returns must be the one that heads the last variation sent.
  EXPECT_EQ(ReadU32(calls.back().bytes.data(), PvMovesOffset), ToHostMove(best));
  EXPECT_EQ(Eng4(), 0);
}

// Every reported variation is a line of legal moves from the root.
TEST(SearchReports, VariationsAreLegalLines) {
  for (const char* fen :
       {StartFen, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "8/8/8/4k3/8/8/3r4/3RK3 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    TestEngine engine;
    const std::vector<uint8_t> record = TestGameRecord(fen, {}, FixedDepth(7));
    Eng9(record.data());
    Position root{};
    ParseFen(fen, root);
    int reports = 0;
    for (const Func3Call& c : RecordedCalls) {
      if (c.code != MsgPv) continue;
      ++reports;
      // Each report starts again at the root, since MakeMove changes pos along the line.
      Position pos = root;
      const int length = ReadI16(c.bytes.data(), PvLengthOffset);
      for (int i = 0; i < length; ++i) {
        const uint32_t host = ReadU32(c.bytes.data(), PvMovesOffset + 4 * i);
        MoveList legal;
        LegalMoves(pos, legal);
        Move found = 0;
        for (int j = 0; j < legal.count; ++j)
          if (ToHostMove(legal.entries[j].move) == host) found = legal.entries[j].move;
        // 0 stands for no match; the fatal check keeps it from reaching MakeMove.
        ASSERT_NE(found, 0u) << "report " << reports << " move " << i;
        MakeMove(pos, found);
      }
    }
    // Without this the test would pass when no variation was sent at all.
    EXPECT_GT(reports, 0);
  }
}

TEST(SearchReports, NothingIsSentAfterAStop) {
  TestEngine engine;
  int searchingInside = -1;
  // The hook runs inside the search's own report. searchingInside starts at -1 and takes the value
  // of Eng4 at the first current-move report, so the stop is given once.
  Func3Hook = [&](const Func3Call& call) {
    if (call.code == MsgCurrentMove && searchingInside < 0) {
      searchingInside = Eng4();
      Eng3();
    }
  };
  const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, Analysis());
  const int best = Eng9(record.data());
  // Current moves are announced from iteration 6 on, so earlier iterations have already produced a
  // move to return when the stop arrives.
  EXPECT_NE(best, 0);
  EXPECT_EQ(searchingInside, 1);
  ASSERT_FALSE(RecordedCalls.empty());
  // The report that triggered the stop stays the last one: no node count, depth or variation may
  // follow it.
  EXPECT_EQ(RecordedCalls.back().code, MsgCurrentMove);
  EXPECT_EQ(Eng4(), 0);
}

TEST(SearchReports, VariationLengthAndMoveForm) {
  TestEngine engine;
  StopFlag.store(0);
  // Short variation ended by 0 and a variation longer than a record holds.
  Move pv[41] = {};
  // pv has 41 slots, so pv[40] stays 0 and ends the line after 40 moves.
  for (int i = 0; i < 40; ++i) pv[i] = MakeMoveWord(12, 28, MOVE_PAWN);
  pv[0] = MakeMoveWord(52, 60, MOVE_PAWN | MOVE_PROMOTION, KNIGHT); // e7e8n
  ReportPv(pv, 37, 1000);
  // One ReportPv makes two calls, the node count first and then the variation.
  ASSERT_EQ(RecordedCalls.size(), 2u);
  const std::vector<uint8_t> full = RecordedCalls.back().bytes;
  EXPECT_EQ(ReadI16(full.data(), PvLengthOffset), MaxReportedPv);
  // e7e8n: from, to, flags, promotion code.
  EXPECT_EQ(full[PvMovesOffset], 38);
  // The board counts squares along ranks, the host along files: 52 is file 4, rank 6, giving 4 * 8
  // + 6 = 38, and 60 gives 4 * 8 + 7 = 39.
  EXPECT_EQ(full[PvMovesOffset + 1], 39);
  EXPECT_EQ(full[PvMovesOffset + 2], 0);
  EXPECT_EQ(full[PvMovesOffset + 3], 3);
  EXPECT_EQ(ReadU32(full.data(), PvMovesOffset + 4 * (MaxReportedPv - 1)), ToHostMove(pv[31]));
  EXPECT_EQ(ReadI16(full.data(), PvScoreValueOffset), 37);
  EXPECT_EQ(RecordedCalls[RecordedCalls.size() - 2].code, MsgNodes);
  EXPECT_EQ(ReadI32(RecordedCalls[RecordedCalls.size() - 2].bytes.data(), NodeCountOffset), 1000);

  const Move empty[1] = {0};
  // The record is reused between reports, so with length 0 the old moves remain in it and the
  // length alone says how many count.
  ReportPv(empty, 0, 1);
  const std::vector<uint8_t> none = RecordedCalls.back().bytes;
  EXPECT_EQ(ReadI16(none.data(), PvLengthOffset), 0);
  EXPECT_EQ(ReadU32(none.data(), PvMovesOffset), ToHostMove(pv[0])); // left as it was

  // The host word holds from in the low byte, to in the next and the promotion code in the top
  // one. Castling 4 to 6 becomes 32 and 48; the castling, double-push and capture flags leave no
  // trace.
  struct {
    Move move;
    uint32_t host;
  } moves[] = {
      {MakeMoveWord(12, 28, MOVE_PAWN | MOVE_DOUBLE_PUSH), 33u | 35u << 8},
      {MakeMoveWord(4, 6, MOVE_CASTLE), 32u | 48u << 8},
      {MakeMoveWord(9, 0, MOVE_PAWN | MOVE_PROMOTION | MOVE_CAPTURE, QUEEN),
       9u | 0u << 8 | 2u << 24},
      {MakeMoveWord(55, 63, MOVE_PAWN | MOVE_PROMOTION, ROOK), 62u | 63u << 8 | 5u << 24},
      {MakeMoveWord(55, 62, MOVE_PAWN | MOVE_PROMOTION, BISHOP), 62u | 55u << 8 | 4u << 24},
      {MakeMoveWord(55, 63, MOVE_PAWN, ROOK), 62u | 63u << 8}, // no promotion flag: no code
  };
  for (const auto& m : moves) EXPECT_EQ(ToHostMove(m.move), m.host) << MoveToUci(m.move);
}

TEST(SearchReports, HostScores) {
  constexpr int Cp = HostScoreCentipawns, Mate = HostScoreMate;
  // Up to 5000000 a score is centipawns cut to 16 bits, hence 0x4B40. Beyond that, the distance to
  // 10000000 is halved: 9999995 is 5 short and gives 2, while -9999995 gives -3, as the losing
  // side rounds away from zero.
  struct {
    int score, value, kind;
  } cases[] = {
      {37, 37, Cp},          {-37, -37, Cp},
      {5000000, 0x4B40, Cp}, {9999999, 0, Mate},
      {9999997, 1, Mate},    {9999995, 2, Mate},
      {-9999998, -1, Mate},  {-9999996, -2, Mate},
      {-9999995, -3, Mate},  {5000001, 2499999 & 0xFFFF, Mate},
  };
  for (const auto& c : cases) {
    const HostScore s = ToHostScore(c.score);
    EXPECT_EQ(s.value, static_cast<int16_t>(c.value)) << c.score;
    EXPECT_EQ(s.kind, c.kind) << c.score;
  }
}

// The depth limit is the driver's (SearchDriver.FixedDepthEndsAfterItsIteration);
// a pending stop silences every report.
TEST(SearchReports, AStopSilencesTheReports) {
  TestEngine engine;
  StopFlag.store(0);
  ReportDepth(4);
  EXPECT_EQ(RecordedCalls.back().code, MsgDepth);
  EXPECT_FALSE(StopRequested());
  // Iterations up to 5 announce no current move.
  const Move pv[2] = {MakeMoveWord(12, 28, MOVE_PAWN), 0};
  ReportCurrentMove(pv[0], 1, 10);
  EXPECT_EQ(RecordedCalls.size(), 1u);
  const size_t before = RecordedCalls.size();
  // No search is running here; the stop request alone must be enough to silence the three reports
  // below.
  Eng3();
  EXPECT_TRUE(StopRequested());
  ReportDepth(3);
  ReportPv(pv, 0, 1);
  ReportCurrentMove(pv[0], 1, 1);
  EXPECT_EQ(RecordedCalls.size(), before);
  // The flag outlives this test's engine, so it is cleared for whatever runs next.
  StopFlag.store(0);
}

} // namespace
