/*
 * Turns the bytes of a network file into a Network ready for use, and computes the final score
 * from the two sides' hidden values. LoadNetworkFile reads the file into memory and passes it to
 * LoadNetwork, where HeaderFault checks layout, length and checksum before anything is allocated.
 * The network is built in a local record and moved to the caller's only at the end, so a failed
 * load leaves the caller's network as it was. NetworkValue depends on the activation, output
 * weights and kernels that a successful load has set.
 */
#include "eval/network.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "eval/network_kernels.h"
#include "platform/byte_order.h"
#include "platform/files.h"

namespace {

// Table for the bit-reflected CRC-32, one byte per step with the low bit first. For i = 128, seven
// shifts bring the set bit down to 1 and the eighth turns it into 0xEDB88320, which becomes the
// entry.
constexpr std::array<uint32_t, 256> BuildCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> CrcTable = BuildCrcTable();

constexpr size_t LargestFile = NetworkHeaderBytes + NetworkPayloadBytes(NetworkMaxHidden);

std::string CutShort(size_t have, size_t want) {
  return "network file is cut short: " + std::to_string(have) + " of " + std::to_string(want) +
         " bytes";
}

std::string Hex(uint32_t value) {
  // Room for "0x", eight digits and the terminating zero.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

// The fault of the header and of the file's length, or "".
std::string HeaderFault(std::span<const uint8_t> file) {
  const uint8_t* p = file.data();
  // A file shorter than the magic skips this comparison and is reported as cut short below.
  if (file.size() >= sizeof NetworkMagic && std::memcmp(p, NetworkMagic, sizeof NetworkMagic) != 0)
    return "not a network file: it does not begin with KORVNNUE";
  if (file.size() < NetworkHeaderBytes) return CutShort(file.size(), NetworkHeaderBytes);

  struct Field {
    size_t at;
    const char* name;
    uint32_t expected;
  };
  constexpr Field Fixed[] = {
      {NetworkVersionAt, "version", NetworkVersion},
      {NetworkInputsAt, "inputs", NetworkInputs},
      {NetworkOutputsAt, "outputs", 1},
      {NetworkQAAt, "QA", NetworkQA},
      {NetworkQBAt, "QB", NetworkQB},
      {NetworkScaleAt, "scale", NetworkScale},
  };
  for (const Field& field : Fixed)
    if (const uint32_t value = ReadU32(p, field.at); value != field.expected)
      return std::string(field.name) + " " + std::to_string(value) + ", expected " +
             std::to_string(field.expected);

  // The range is checked before the size is used: it bounds the payload computed below and the
  // later allocation.
  const uint32_t hidden = ReadU32(p, NetworkHiddenAt);
  if (hidden < NetworkMinHidden || hidden > NetworkMaxHidden || hidden % NetworkHiddenStep != 0)
    return "hidden size " + std::to_string(hidden) + ", expected a multiple of " +
           std::to_string(NetworkHiddenStep) + " from " + std::to_string(NetworkMinHidden) +
           " to " + std::to_string(NetworkMaxHidden);
  const uint32_t activation = ReadU32(p, NetworkActivationAt);
  if (activation != ClippedRelu && activation != SquaredClippedRelu)
    return "activation " + std::to_string(activation) +
           ", expected 0 (clipped ReLU) or 1 (squared clipped ReLU)";
  const uint32_t payload = NetworkPayloadBytes(static_cast<int>(hidden));
  if (const uint32_t stated = ReadU32(p, NetworkPayloadBytesAt); stated != payload)
    return "payload of " + std::to_string(stated) + " bytes, expected " + std::to_string(payload) +
           " for hidden size " + std::to_string(hidden);

  const size_t want = NetworkHeaderBytes + payload;
  if (file.size() < want) return CutShort(file.size(), want);
  if (file.size() > want)
    return "network file is too long: " + std::to_string(file.size()) + " bytes, expected " +
           std::to_string(want);
  // The length is exact by now, so everything after the header is payload and goes into the
  // checksum.
  const uint32_t stated = ReadU32(p, NetworkChecksumAt);
  const uint32_t computed = NetworkChecksum(file.subspan(NetworkHeaderBytes));
  if (stated != computed)
    return "checksum mismatch: the header says " + Hex(stated) + ", the payload gives " +
           Hex(computed);
  return "";
}

} // namespace

// Returns an empty holder instead of throwing when memory runs out, so callers must test it. The
// values start uninitialised.
AlignedValues AllocateAligned(size_t count) {
  return AlignedValues(new (std::align_val_t{64}, std::nothrow) int16_t[count]);
}

// CRC-32 with the usual all-ones start and final inversion; empty input gives 0.
uint32_t NetworkChecksum(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t byte : bytes) crc = CrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

NetworkLoad LoadNetwork(Network& network, std::span<const uint8_t> file) {
  if (std::string fault = HeaderFault(file); !fault.empty()) return {false, fault};

  Network loaded;
  const uint8_t* p = file.data();
  loaded.hidden = static_cast<int>(ReadU32(p, NetworkHiddenAt));
  loaded.activation = static_cast<int>(ReadU32(p, NetworkActivationAt));
  // The 16-bit values in the file's order, which is the record's.
  const size_t count = static_cast<size_t>(NetworkInputs + 3) * loaded.hidden;
  loaded.values = AllocateAligned(count);
  if (!loaded.values) return {false, "out of memory for the network's weights"};
  for (size_t i = 0; i < count; ++i) loaded.values[i] = ReadI16(p, NetworkHeaderBytes + 2 * i);
  loaded.outputBias = ReadI32(p, NetworkHeaderBytes + 2 * count);

  // Only the squared activation limits its output weights, and the first one out of range refuses
  // the whole network.
  if (loaded.activation == SquaredClippedRelu) {
    const int16_t* weights = OutputWeights(loaded);
    for (int i = 0; i < 2 * loaded.hidden; ++i)
      if (weights[i] < -NetworkSquaredWeightLimit || weights[i] > NetworkSquaredWeightLimit)
        return {false, "output weight " + std::to_string(i) + " is " + std::to_string(weights[i]) +
                           ", outside [-127, 127] for the squared clipped ReLU"};
  }
  loaded.kernels = &FastestNetworkKernels();
  network = std::move(loaded);
  return {true, ""};
}

NetworkLoad LoadNetworkFile(Network& network, const std::string& path) {
  if (KindOfPath(path.c_str()) == PathKind::Missing)
    return {false, "network file " + path + " not found"};
  std::FILE* file = OpenRegularFile(path.c_str());
  if (file == nullptr) return {false, "network file " + path + " cannot be opened"};
  // One byte more than the largest network tells a file that is too long.
  std::vector<uint8_t> bytes(LargestFile + 1);
  const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
  // The error flag has to be read before fclose, which ends the stream's life.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return {false, "network file " + path + " cannot be read"};
  // Reading stopped at the buffer's end, so the true length is unknown here; a smaller network
  // with surplus bytes is caught by HeaderFault.
  if (size > LargestFile)
    return {false, "network file is too long: more than " + std::to_string(LargestFile) +
                       " bytes, the largest network's size"};
  return LoadNetwork(network, std::span<const uint8_t>(bytes.data(), size));
}

// Needs a loaded network, as the kernels are called through its pointer. Scaling comes before the
// division to keep precision: a sum plus bias of half the Divisor yields half of NetworkScale.
// Division truncates towards zero.
int NetworkValue(const Network& network, const int16_t* us, const int16_t* them) {
  constexpr int64_t Divisor = int64_t{NetworkQA} * NetworkQB;
  const int16_t* weights = OutputWeights(network);
  if (network.activation == SquaredClippedRelu) {
    // The squared sum carries one more factor of NetworkQA, which is divided out first so that the
    // bias is added at the same scale as in the clipped case.
    const int64_t sum = network.kernels->squaredClippedSum(us, them, weights, network.hidden);
    return static_cast<int>((sum / NetworkQA + network.outputBias) * NetworkScale / Divisor);
  }
  const int64_t sum = network.kernels->clippedSum(us, them, weights, network.hidden);
  return static_cast<int>((sum + network.outputBias) * NetworkScale / Divisor);
}
