// Loading network files: the default network built into the tools is the
// repository's file and evaluates fixed positions to fixed values; every
// broken file is refused with a message naming its fault, and the network
// loaded before stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/default_network.h"
#include "eval/network.h"
#include "eval/network_accumulator.h"
#include "eval_support.h"
#include "support/random_network.h"

namespace {

namespace fs = std::filesystem;

// An owned copy, since tests write the bytes to disk and compare them whole, while the built-in
// data is reached through a span of const bytes.
std::vector<uint8_t> DefaultBytes() {
  const std::span<const uint8_t> bytes = DefaultNetworkFile();
  return {bytes.begin(), bytes.end()};
}

// A small network of 32 hidden for the tables of broken files, whose sizes
// and offsets they name: the built-in one may be of any size.
std::vector<uint8_t> SmallNetworkFile() {
  return RandomNetworkFile(32, SquaredClippedRelu, 7);
}

// Computes the value without any incremental update: a stack of its own is prepared for this
// network, ply 0 is refreshed from the whole position, then evaluated, and the three calls need
// that order. The result is from the view of the side to move. The check on the stack is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
int ValueOf(const Network& network, const std::string& fen) {
  NetworkStack stack;
  EXPECT_TRUE(PrepareNetworkStack(stack, network));
  const Position pos = FromFen(fen);
  RefreshAccumulator(network, stack, 0, pos);
  return EvaluateNetwork(network, stack, 0, pos.sideToMove);
}

TEST(NetworkLoader, DefaultNetworkIsTheRepositoryFile) {
  std::ifstream in(fs::path(KORVANE_SOURCE_DIR) / "tools/common/default.nnue", std::ios::binary);
  // Binary mode and istreambuf_iterator together give the raw bytes: no newline translation on
  // Windows, and no skipping of whitespace as istream_iterator would do. A file that cannot be
  // opened reads as empty and so fails the comparison.
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(DefaultBytes(), file);
  // The tools place it on a 64-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(DefaultNetworkFile().data()) % 64, 0u);
}

// The built-in network's values (tools/common/default.nnue), as the trainer's
// evaluate.py prints them: these change with the file, and are taken anew
// when another network replaces it.
TEST(NetworkLoader, DefaultNetworkEvaluatesFixedPositions) {
  Network network;
  const NetworkLoad load = LoadNetwork(network, DefaultNetworkFile());
  ASSERT_TRUE(load.loaded) << load.fault;
  EXPECT_EQ(network.hidden, 256);
  EXPECT_EQ(network.activation, SquaredClippedRelu);
  // The sign follows the side to move: after 1. e4 it is Black's turn and the value is -41. In the
  // third position White, to move, has a bishop less for a pawn more, hence -315; in the last
  // Black, to move, is a pawn up, hence 216.
  const struct {
    const char* fen;
    int value;
  } cases[] = {
      {StartFen, 44},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", -41},
      {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 2 9", -315},
      {"8/5pk1/6p1/8/3K4/8/5P2/8 b - - 0 50", 216},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueOf(network, c.fen), c.value) << c.fen;
}

TEST(NetworkLoader, RefusesBrokenFilesAndKeepsTheNetwork) {
  const std::vector<uint8_t> good = SmallNetworkFile();
  // With 32 hidden the payload is 768 x 32 input weights, 32 biases and 64 output weights of two
  // bytes each, plus a four-byte output bias: 49348 bytes. The 48-byte header makes it 49396 in
  // all.
  const size_t size = good.size();
  const std::string sizeText = std::to_string(size);
  using Change = std::function<void(std::vector<uint8_t>&)>;
  // Overwrites one 32-bit header field and does not reseal the file; the expected message names
  // the field, not the checksum. The inner lambda captures by value because it runs long after the
  // parameters of the outer one are gone.
  auto field = [](size_t at, uint32_t value) -> Change {
    return [=](std::vector<uint8_t>& f) { WriteU32(f.data(), at, value); };
  };
  auto cut = [](size_t length) -> Change {
    return [=](std::vector<uint8_t>& f) { f.resize(length); };
  };
  // The first output weight, resealed so that only its range is wrong.
  auto outputWeight = [](int16_t value) -> Change {
    // Counted from the end: the four bytes of the output bias, then 64 weights of two bytes, so in
    // a file of 49396 bytes the first weight sits at 49264. Without the resealing the fault would
    // be a checksum mismatch.
    return [=](std::vector<uint8_t>& f) {
      WriteI16(f.data(), f.size() - 4 - 2 * 64, value);
      ResealNetworkFile(f);
    };
  };
  // Each change is chosen to meet one check. Hidden size 48 is within the limits but no multiple
  // of 32, while 8192 is a multiple but too large. Size 64 is valid in itself, yet needs a payload
  // of 98692 bytes where the header still says 49348. Byte 1000 lies in the payload, past the
  // 48-byte header, so flipping a bit there leaves the lengths right and only the checksum can
  // tell.
  const struct {
    const char* what;
    Change change;
    std::string fault;
  } cases[] = {
      {"empty", cut(0), "network file is cut short: 0 of 48 bytes"},
      {"header cut", cut(30), "network file is cut short: 30 of 48 bytes"},
      {"header alone", cut(48), "network file is cut short: 48 of " + sizeText + " bytes"},
      {"last byte missing", cut(size - 1),
       "network file is cut short: " + std::to_string(size - 1) + " of " + sizeText + " bytes"},
      {"a byte too many", [](std::vector<uint8_t>& f) { f.push_back(0); },
       "network file is too long: " + std::to_string(size + 1) + " bytes, expected " + sizeText},
      {"magic", [](std::vector<uint8_t>& f) { f[3] = 'X'; },
       "not a network file: it does not begin with KORVNNUE"},
      {"version", field(NetworkVersionAt, 2), "version 2, expected 1"},
      {"inputs", field(NetworkInputsAt, 640), "inputs 640, expected 768"},
      {"outputs", field(NetworkOutputsAt, 2), "outputs 2, expected 1"},
      {"QA", field(NetworkQAAt, 127), "QA 127, expected 255"},
      {"QB", field(NetworkQBAt, 128), "QB 128, expected 64"},
      {"scale", field(NetworkScaleAt, 600), "scale 600, expected 400"},
      {"hidden not a multiple", field(NetworkHiddenAt, 48),
       "hidden size 48, expected a multiple of 32 from 32 to 4096"},
      {"hidden too large", field(NetworkHiddenAt, 8192),
       "hidden size 8192, expected a multiple of 32 from 32 to 4096"},
      {"hidden of another network", field(NetworkHiddenAt, 64),
       "payload of 49348 bytes, expected 98692 for hidden size 64"},
      {"activation", field(NetworkActivationAt, 2),
       "activation 2, expected 0 (clipped ReLU) or 1 (squared clipped ReLU)"},
      {"payload length", field(NetworkPayloadBytesAt, 49340),
       "payload of 49340 bytes, expected 49348 for hidden size 32"},
      {"payload changed", [](std::vector<uint8_t>& f) { f[1000] ^= 1; }, "checksum mismatch"},
      {"checksum changed", [](std::vector<uint8_t>& f) { f[NetworkChecksumAt] ^= 1; },
       "checksum mismatch"},
      {"output weight 128", outputWeight(128),
       "output weight 0 is 128, outside [-127, 127] for the squared clipped ReLU"},
      {"output weight -128", outputWeight(-128),
       "output weight 0 is -128, outside [-127, 127] for the squared clipped ReLU"},
  };

  Network network;
  ASSERT_TRUE(LoadNetwork(network, good).loaded);
  // The address is kept to show that a refused load does not swap the buffer; the value taken next
  // shows that its contents were not overwritten either.
  const int16_t* weights = network.values.get();
  const int before = ValueOf(network, StartFen);
  for (const auto& c : cases) {
    // A fresh copy for each case, so that changes do not pile up and hide one another's fault.
    std::vector<uint8_t> file = good;
    c.change(file);
    const NetworkLoad load = LoadNetwork(network, file);
    EXPECT_FALSE(load.loaded) << c.what;
    // Only the beginning is compared, so a message may go on after the expected text; one that is
    // shorter still fails.
    EXPECT_EQ(load.fault.substr(0, c.fault.size()), c.fault) << c.what;
    EXPECT_EQ(network.values.get(), weights) << c.what;
    EXPECT_EQ(network.hidden, 32) << c.what;
  }
  EXPECT_EQ(ValueOf(network, StartFen), before);
}

// The limits of the output weights' range load, and the clipped activation
// has no range at all.
TEST(NetworkLoader, AcceptsOutputWeightsWithinTheirRange) {
  std::vector<uint8_t> file = SmallNetworkFile();
  const size_t first = file.size() - 4 - 2 * 64;
  WriteI16(file.data(), first, 127);
  // Weights are two bytes wide, so this is the second one: both ends of the range are tried in one
  // file.
  WriteI16(file.data(), first + 2, -127);
  ResealNetworkFile(file);
  Network network;
  EXPECT_TRUE(LoadNetwork(network, file).loaded);
  // 30000 would be refused under the squared activation, so the activation has to change in the
  // same file. The weight also alters the payload, which is why the file is resealed again before
  // loading.
  WriteI16(file.data(), first, 30000);
  WriteU32(file.data(), NetworkActivationAt, ClippedRelu);
  ResealNetworkFile(file);
  EXPECT_TRUE(LoadNetwork(network, file).loaded);
  EXPECT_EQ(network.activation, ClippedRelu);
}

TEST(NetworkLoader, ReadsFilesAndNamesMissingOnes) {
  const fs::path dir = fs::path(KORVANE_BUILD_DIR) / "network-loader-test";
  fs::create_directories(dir);
  const std::vector<uint8_t> good = DefaultBytes();
  const fs::path whole = dir / "whole.nnue", cut = dir / "cut.nnue";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is loaded below.
  std::ofstream(whole, std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
  // 1000 bytes keep the whole header, so the message can give the full size the file should have.
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), 1000);

  Network network;
  const NetworkLoad loaded = LoadNetworkFile(network, whole.string());
  EXPECT_TRUE(loaded.loaded) << loaded.fault;
  const NetworkLoad refused = LoadNetworkFile(network, cut.string());
  EXPECT_EQ(refused.fault,
            "network file is cut short: 1000 of " + std::to_string(good.size()) + " bytes");
  const std::string missing = (dir / "missing.nnue").string();
  EXPECT_EQ(LoadNetworkFile(network, missing).fault, "network file " + missing + " not found");
  // The directory was created above, so the path exists and must be reported differently from a
  // missing file.
  EXPECT_EQ(LoadNetworkFile(network, dir.string()).fault,
            "network file " + dir.string() + " cannot be opened");
  // The size from the one successful load still stands after three refused ones into the same
  // network.
  EXPECT_EQ(network.hidden, 256);
}

} // namespace
