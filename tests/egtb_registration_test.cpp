// Registration: where halves are looked for, in which name forms, what each
// broken file reports, and that registration always goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "egtb/block_cache.h"
#include "egtb/canonical_code.h"
#include "egtb/compressed_format.h"
#include "egtb/decoder.h"
#include "egtb/material_tree.h"
#include "egtb/registration.h"
#include "egtb/tables.h"
#include "egtb/tb_adapter.h"
#include "support/tb_files.h"

namespace {

// Writes table files into temporary directories, registers them, and compares the returned number
// of men, the printed lines and the global TheTables with what the files should give. A table has
// two halves, side 0 in its .nbw file and side 1 in its .nbb file, and each is found, checked and
// left out independently of the other. A new registration replaces the previous one, so a test may
// register several times and look at the state after each call.
constexpr int Kpk = 1, Krk = 4, Kpkp = 6, Kppk = 21;

// A compressed file rewritten for blocks of 2^shift bytes: the size fields of
// the header section re-encoded at the new width, its checksum renewed.
std::vector<uint8_t> WithBlockShift(const std::vector<uint8_t>& file, int shift) {
  // Byte 64 holds the length of the header section, which is also where the compressed blocks
  // start. Byte 70 holds the shift, and the count at byte 72 sets how many size fields follow.
  const uint32_t section = TbReadBigEndian32(&file[64]);
  const uint32_t count = TbReadBigEndian32(&file[72]);
  const int oldShift = file[70];
  const size_t fieldsStart = TbFixedHeaderSize + 8 * size_t(count);
  // The fields are packed without padding between them and only the total is rounded up to whole
  // bytes: with a count of 2, 27 fields of 14 bits take 378 bits, so 48 bytes.
  const size_t oldBytes = (size_t(oldShift) * (count + 25) + 7) / 8;
  TbBitReader reader{&file[fieldsStart], oldBytes, 0, false};
  std::vector<uint8_t> fields((size_t(shift) * (count + 25) + 7) / 8);
  size_t bit = 0;
  for (uint32_t i = 0; i < count + 25; ++i) {
    uint32_t value = reader.Read(oldShift);
    // Bits go in from the highest down, the first one into 0x80 of byte 0. A value must fit in the
    // new width, as higher bits are dropped.
    for (int b = shift - 1; b >= 0; --b, ++bit)
      if ((value >> b) & 1) fields[bit / 8] |= uint8_t(0x80 >> (bit % 8));
  }
  std::vector<uint8_t> out(file.begin(), file.begin() + fieldsStart);
  out.insert(out.end(), fields.begin(), fields.end());
  // Whatever lies between the size fields and the blocks is carried over as it is, including the
  // old checksum in the last four bytes, which is overwritten below.
  out.insert(out.end(), file.begin() + fieldsStart + oldBytes, file.begin() + section);
  const uint32_t newSection = uint32_t(out.size());
  out.insert(out.end(), file.begin() + section, file.end());
  out[70] = uint8_t(shift);
  TbWriteBigEndian32(&out[64], newSection);
  // The checksum covers everything before it in the section, the shift and the section length
  // included, so it has to be written last.
  TbWriteBigEndian32(&out[newSection - 4], TbChecksum(out.data(), newSection - 4));
  return out;
}

class Registration : public ::testing::Test {
protected:
  // Runs before the members are destroyed, so the tables are shut down while the directories a and
  // b still exist.
  void TearDown() override { TbShutdown(); }

  // Registers `path` and returns its result; `output` receives what it printed.
  int Register(const std::string& path) {
    ::testing::internal::CaptureStdout();
    int men = TbRegisterAll(path.c_str());
    output = ::testing::internal::GetCapturedStdout();
    return men;
  }
  static std::string PathOf(int t, int s) {
    const char* p = TheTables.halves[t][s].path;
    return p ? p : "(none)";
  }
  static int RegisteredHalves() {
    int n = 0;
    // Table numbers start at 1. Each !! turns a path pointer into 0 or 1, so a table adds up to
    // two.
    for (int t = 1; t <= TbTableCount; ++t)
      n += !!TheTables.halves[t][0].path + !!TheTables.halves[t][1].path;
    return n;
  }

  TbTempDirectory a, b;
  std::string output;
};

// The two halves of krk come from different directories and different formats, which shows that
// the search runs per half and not per table. Only a compressed half has a block index, and the
// decoder is there only while some compressed half is registered.
TEST_F(Registration, DirectoriesAreSearchedInOrder) {
  TbWriteHalf(a / "krk.nbw", 27030);
  TbWriteHalf(b / "krk.nbw", 27030);
  TbWriteCompressedHalf(b / "krknbb.emd", 28644);
  TbWriteCompressedHalf(a / "kpk.nbb.emd", 84012);
  EXPECT_EQ(Register(a.path() + ";" + b.path()), 3);
  EXPECT_EQ(output, "");
  EXPECT_EQ(PathOf(Krk, 0), a / "krk.nbw"); // present in both: the first directory's
  EXPECT_EQ(PathOf(Krk, 1), b / "krknbb.emd");
  EXPECT_EQ(PathOf(Kpk, 1), a / "kpk.nbb.emd");
  EXPECT_EQ(PathOf(Kpk, 0), "(none)");
  EXPECT_EQ(TheTables.halves[Krk][0].blockIndex, nullptr);
  EXPECT_NE(TheTables.halves[Krk][1].blockIndex, nullptr);
  EXPECT_NE(TheTables.halves[Krk][0].buckets, nullptr);
  EXPECT_NE(TheTables.decoder, nullptr);
  // The second krk.nbw, in b, does not count: krk gives two halves and kpk one.
  EXPECT_EQ(RegisteredHalves(), 3);

  // "," separates as well, and a new registration starts from scratch.
  EXPECT_EQ(Register(b.path() + "," + a.path()), 3);
  EXPECT_EQ(PathOf(Krk, 0), b / "krk.nbw");
  EXPECT_EQ(Register(b.path() + "/missing"), 0);
  EXPECT_EQ(RegisteredHalves(), 0);
  EXPECT_EQ(TheTables.decoder, nullptr);
}

TEST_F(Registration, NameFormsAreTriedInOrder) {
  const std::string forms[] = {a / "kppk.nbw", a / "kppk.nbw.emd", a / "kppknbw.emd"};
  TbWriteHalf(forms[0], 1806671);
  TbWriteCompressedHalf(forms[1], 1806671);
  std::filesystem::copy_file(forms[1], forms[2]);
  // Each round removes the form that has just won, so the next one in the order comes into view.
  // Once all three are gone nothing is registered.
  for (const std::string& form : forms) {
    EXPECT_EQ(Register(a.path()), 4);
    EXPECT_EQ(PathOf(Kppk, 0), form);
    EXPECT_EQ(TheTables.halves[Kppk][0].blockIndex != nullptr, form != forms[0]);
    std::filesystem::remove(form);
  }
  EXPECT_EQ(Register(a.path()), 0);
}

TEST_F(Registration, EmptyDirectoryIsTheCurrentOne) {
  TbWriteHalf(a / "krk.nbb", 28644);
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(a.path());
  // Each of these paths holds an empty entry, and the file found through it is registered under
  // its bare name, with no directory in front.
  for (const std::string& path : {std::string(""), std::string(";"), b.path() + ";"}) {
    EXPECT_EQ(Register(path), 3) << '"' << path << '"';
    EXPECT_EQ(PathOf(Krk, 1), "krk.nbb");
  }
  // The working directory belongs to the whole process, so it is put back for later tests. The
  // checks in the loop are EXPECTs, which do not return early and skip this.
  std::filesystem::current_path(previous);
}

TEST_F(Registration, LargestTableGivesTheMen) {
  EXPECT_EQ(Register(a.path()), 0);
  TbWriteHalf(a / "kpkp.nbb", 3863492);
  EXPECT_EQ(Register(a.path()), 4);
  TbWriteHalf(b / "kqqqk.nbw", 12479974);
  EXPECT_EQ(Register(b.path()), 5);
  // The result is the maximum over all registered tables, here 5 from kqqqk, although kpkp with 4
  // men is registered as well.
  EXPECT_EQ(Register(a.path() + ";" + b.path()), 5);
}

TEST_F(Registration, BrokenFilesAreReportedAndSkipped) {
  // Makes a well-formed compressed half for the given number of entries and returns its bytes, so
  // that each case below can spoil one thing in a copy.
  auto compressed = [](uint64_t size) {
    TbTempDirectory scratch;
    TbWriteCompressedHalf(scratch / "x", size);
    return TbReadBytes(scratch / "x");
  };
  std::vector<uint8_t> good = compressed(81664);
  std::vector<uint8_t> checksum = good;
  checksum[84] ^= 1; // inside the header section
  std::vector<uint8_t> identification = good;
  // This also upsets the checksum, which covers the file from byte 0. The message expected is
  // still the read error, so the identification is judged first.
  identification[3] ^= 1;
  const struct {
    const char* file;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"kpk.nbw", std::vector<uint8_t>(81663), "*** %s corrupted\n"},
      {"kpk.nbw.emd", compressed(81665), "*** %s corrupted\n"},
      {"kpk.nbw.emd", checksum, "*** Unable to read %s - file broken\n"},
      {"kpk.nbw.emd", identification, "*** Unable to read %s - read error\n"},
      {"kpknbw.emd", WithBlockShift(good, 14), "*** %s: Unsupported block size 16384\n"},
      {"kpk.nbw.emd", std::vector<uint8_t>(good.begin(), good.begin() + 40),
       "*** Unable to read %s - read error\n"},
      {"kpk.nbw.emd", std::vector<uint8_t>(good.begin(), good.end() - 10),
       "*** %s truncated: " + std::to_string(good.size() - 10) + " bytes, its blocks end at byte " +
           std::to_string(good.size()) + "\n"},
  };
  TbWriteHalf(b / "krk.nbw", 27030);
  for (const auto& c : cases) {
    TbTempDirectory dir;
    TbWriteBytes(dir / c.file, c.bytes);
    TbWriteHalf(dir / "kpk.nbb", 84012);
    // The broken half stays unregistered; the rest of its directory and later
    // directories are still registered.
    EXPECT_EQ(Register(dir.path() + ";" + b.path()), 3);
    // The file's full path takes the place of %s, as the directory is new in each round.
    std::string expected = c.message;
    expected.replace(expected.find("%s"), 2, dir / c.file);
    EXPECT_EQ(output, expected);
    EXPECT_EQ(PathOf(Kpk, 0), "(none)") << c.file;
    EXPECT_EQ(PathOf(Kpk, 1), dir / "kpk.nbb");
    EXPECT_EQ(PathOf(Krk, 0), b / "krk.nbw");
  }
  // A broken half in the first directory is taken from a later one.
  TbWriteBytes(a / "kpk.nbw", std::vector<uint8_t>(100));
  // 81664 is the number of entries of this half and, at one byte each, the length a plain file
  // must have; the 100 bytes in a fail that test.
  TbWriteHalf(b / "kpk.nbw", 81664);
  EXPECT_EQ(Register(a.path() + ";" + b.path()), 3);
  EXPECT_EQ(PathOf(Kpk, 0), b / "kpk.nbw");
}

// What is not a regular file is refused unopened, with a "*** " line: a
// FIFO would block registration until a writer came. A refused or broken
// plain half does not hide a sound compressed half beside it.
TEST_F(Registration, OddOrBrokenPlainHalvesGiveWayToCompressed) {
  const std::string plain = a / "kpk.nbw", packed = a / "kpk.nbw.emd";
  const struct {
    const char* what;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(plain.c_str(), 0600), 0); },
       "*** " + plain + " is not a regular file; it is left out\n"},
      {"a directory", [&] { std::filesystem::create_directory(plain); },
       "*** " + plain + " is not a regular file; it is left out\n"},
      {"a file of the wrong length", [&] { TbWriteHalf(plain, 81663); },
       "*** " + plain + " corrupted\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // The first call has only the odd file to look at. The second finds the compressed half beside
    // it, yet must still print the same complaint about the plain one.
    EXPECT_EQ(Register(a.path()), 0);
    EXPECT_EQ(output, c.message);
    TbWriteCompressedHalf(packed, 81664);
    EXPECT_EQ(Register(a.path()), 3);
    EXPECT_EQ(output, c.message);
    EXPECT_EQ(PathOf(Kpk, 0), packed);
    // The name has to be free again before the next case creates something else under it.
    std::filesystem::remove(plain);
    std::filesystem::remove(packed);
  }
  // A compressed name that is not a regular file is refused the same way.
  ASSERT_EQ(mkfifo(packed.c_str(), 0600), 0);
  EXPECT_EQ(Register(a.path()), 0);
  EXPECT_EQ(output, "*** " + packed + " is not a regular file; it is left out\n");
}

// A FIFO put in a registered file's place is never opened for a probe.
TEST_F(Registration, ProbeDoesNotBlockOnAFifo) {
  // Entry 100 is given the value 5, so the 127 expected below cannot have come from the file's
  // contents.
  TbWriteHalf(a / "krk.nbw", 27030, {{100, 5}});
  ::testing::internal::CaptureStdout();
  TbConfigureFrom(a.path().c_str(), "");
  // The swap comes after registration and before any probe, so the half is known by its path but
  // none of its entries has been read yet.
  std::filesystem::remove(a / "krk.nbw");
  ASSERT_EQ(mkfifo((a / "krk.nbw").c_str(), 0600), 0);
  EXPECT_EQ(TbProbe(Krk, 0, 100), 127);
  output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, "*** Cannot open " + (a / "krk.nbw") + "; the table half is left out\n");
  // A half that cannot be opened loses its registration, so later probes do not try the file
  // again.
  EXPECT_EQ(PathOf(Krk, 0), "(none)");
}

TEST_F(Registration, OverlongDirectoryIsRefused) {
  std::string longName(1024, 'x');
  TbWriteHalf(a / "krk.nbw", 27030);
  // Only the overlong entry is refused; the directory after it still supplies krk.
  EXPECT_EQ(Register(longName + ";" + a.path()), 3);
  EXPECT_EQ(output.rfind("*** ", 0), 0u) << output;
}

TEST_F(Registration, MaterialOfBothColours) {
  TbWriteHalf(a / "kpkp.nbw", 3863492);
  TbWriteHalf(a / "kpk.nbw", 81664);
  TbWriteHalf(a / "knnk.nbb", 873642);
  ASSERT_EQ(Register(a.path()), 4);
  //                       P  N  B  R  Q  p  n  b  r  q
  const int pawnEach[10] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const int whitePawn[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const int blackPawn[10] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const int blackKnights[10] = {0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
  const int fourPawns[10] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const int none[10] = {};
  // The counts leave out the kings. A positive number means White has the men of the table's first
  // side, a negative one that Black has them. With equal material either reading would fit, and
  // the negative one is returned.
  EXPECT_EQ(TbFindTable(pawnEach), -Kpkp);
  EXPECT_EQ(TbFindTable(whitePawn), Kpk);
  EXPECT_EQ(TbFindTable(blackPawn), -Kpk);
  // Only the .nbb half of knnk was written, so one half is enough for its material to be found.
  EXPECT_EQ(TbFindTable(blackKnights), -23);
  // Four pawns and two kings make six men, and no table answers to them. Bare kings have none
  // either, and 0 can stand for that because table numbers start at 1.
  EXPECT_EQ(TbFindTable(fourPawns), 0);
  EXPECT_EQ(TbFindTable(none), 0);
}

} // namespace
