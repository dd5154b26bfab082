// Firmware carries the glyphs it shows: the command warns when a font limits embedding and shows
// the font's copyright line when asked to be verbose.
#include <gtest/gtest.h>

#include "command_runner.h"
#include "test_files.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Font files store numbers high byte first. The casts matter because a plain char may be signed: a
// byte such as 0xF0 would otherwise widen to a negative number and set the bits above it.
unsigned ReadU32(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) << 24 |
         static_cast<unsigned char>(bytes[at + 1]) << 16 |
         static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]);
}

// A copy of the font whose OS/2 table says fsType (found through the table directory).
fs::path WithFsType(const fs::path& folder, std::uint16_t fsType) {
  std::string font = ReadFile(kDejaVu);
  // The count of tables is the 16-bit number at byte 4 of the file.
  const unsigned tables =
      static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
  for (unsigned i = 0; i < tables; ++i) {
    // The directory starts after a 12-byte header and has 16 bytes per table: tag, checksum,
    // offset, length. So the third entry (i = 2) is at byte 44, and its table's offset at byte 52.
    const std::size_t entry = 12 + 16 * i;
    if (font.compare(entry, 4, "OS/2") != 0) continue;
    // fsType follows four 16-bit fields of the OS/2 table, hence the 8 added to the table's
    // offset.
    const std::size_t fsTypeAt = ReadU32(font, entry + 8) + 8;
    // Two bytes are overwritten in place, high one first (0x0100 becomes 01 00), so no table moves
    // and the directory's offsets stay right.
    font[fsTypeAt] = static_cast<char>(fsType >> 8);
    font[fsTypeAt + 1] = static_cast<char>(fsType & 0xFF);
  }
  const fs::path copy = folder / ("fstype-" + std::to_string(fsType) + ".ttf");
  WriteFile(copy, font);
  return copy;
}

TEST(EmbeddingRightsTest, RestrictedFontsAreNamedWithWhatTheyAllow) {
  ScratchFolder fonts, out;
  const struct {
    std::uint16_t fsType;
    const char* warning;  // nullptr: no warning
  } cases[] = {
      {0x0000, nullptr},
      {0x0002, "DejaVu Sans (OS/2 fsType 0x0002) forbids embedding"},
      {0x0004,
       "DejaVu Sans (OS/2 fsType 0x0004) allows embedding only in documents (preview and "
       "print)"},
      {0x0008, "DejaVu Sans (OS/2 fsType 0x0008) allows embedding only in documents (editable)"},
      {0x0100, "DejaVu Sans (OS/2 fsType 0x0100) forbids subsetting"},
      {0x0200, nullptr},  // bitmaps only: what an export holds anyway
  };
  for (const auto& c : cases) {
    const fs::path font = WithFsType(fonts.path(), c.fsType);
    const CommandOutcome run =
        RunGlyphwright(out.path(), {"--font", font.string(), "--text", "Ab", "--name", "Rights"});
    ASSERT_EQ(run.status, 0) << run.err;
    if (c.warning) {
      EXPECT_NE(run.err.find("warning: " + std::string(c.warning)), std::string::npos)
          << c.fsType << "\n"
          << run.err;
    } else {
      // Each warning expected above contains "fsType", so its absence rules out all of them,
      // whatever the wording around it.
      EXPECT_EQ(run.err.find("fsType"), std::string::npos) << c.fsType << "\n" << run.err;
    }
  }
}

TEST(EmbeddingRightsTest, VerboseShowsTheCopyrightLine) {
  ScratchFolder out;
  const CommandOutcome quiet = RunGlyphwright(out.path(), {"--font", kDejaVu, "--text", "A"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("Bitstream"), std::string::npos) << quiet.err;
  const CommandOutcome verbose =
      RunGlyphwright(out.path(), {"--font", kDejaVu, "--text", "A", "--verbose"});
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("DejaVu Sans: Copyright (c) 2003 by Bitstream, Inc."),
            std::string::npos)
      << verbose.err;
}

}  // namespace
}  // namespace gw::test
