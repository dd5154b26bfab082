// Stacks of two and three fonts (cut or corrupted copies of the seed fonts and of installed ones,
// missing files, folders) through the whole glyphwright command: it exits 0 with one whole file
// whose glyphs are the stack's, or 1 with the previous file unchanged and nothing else in the
// folder; a font that cannot be opened is named in the message.
//
// Input: a flags byte, two or three slots of three bytes (kind, then a 16-bit little-endian
// length), then the bytes the slots take in turn.
//   flags bit 0: three fonts; bits 1-3: the size; bits 4-5: the hinting; bit 6: --cell-height;
//   bit 7: the GBK charset, with a character only GBK has
//   slot kind % 8: 0-2 the next LEN bytes are the font; 3 an installed font (kind / 8 picks it);
//   4 an installed font cut to LEN * 64 bytes; 5 a small installed font with the 16 bytes at
//   LEN * 41 overwritten by input bytes; 6 a file that does not exist; 7 a folder
// The glyphs must be the stack's: each code drawn by the first font that has a glyph for it (the
// first font's missing-glyph shape when none has), all in one cell whose ascent and descent are
// the largest of the fonts that draw. Every export is read back that way; a sample is also
// compiled and walked like the target's driver (GW_FUZZ_COMPILE_EVERY, default 100).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "code_selection.h"
#include "command_run.h"
#include "freetype_surface.h"
#include "fuzz_support.h"
#include "output_folder.h"
#include "walk_check.h"

namespace gw::fuzz {
namespace {

namespace fs = std::filesystem;

// "A z~", 啊中, a full-width space and the grid's last code; the GBK text adds 丂 (0x8140).
constexpr const char* kTextGbk = "A z~\xB0\xA1\xD6\xD0\xA1\xA1\xF7\xFE";
constexpr const char* kGbkOnlyUtf8 = "\xE4\xB8\x82";
constexpr const char* kGbkOnlyGbk = "\x81\x40";
constexpr int kSizes[] = {16, 12, 24, 7, 1, 255, 13, 32};
constexpr const char* kHintings[] = {"light", "font", "auto", "none"};
const char* const kInstalled[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/X11/misc/wenquanyi_12pt.pcf",
    "/usr/share/fonts/truetype/arphic/uming.ttc",
};
const char* const kSmallInstalled[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

struct Tally {
  long runs = 0, exported = 0, refused = 0, unopened = 0, stacksDrawn = 0, compiled = 0;
  Losses losses;
  fs::path scratch;
  ~Tally() {
    std::fprintf(
        stderr,
        "font stacks: command ran %ld, exported %ld (%ld drawn by more than one font), "
        "failed %ld with the previous file kept (%ld naming a font that cannot be opened); "
        "%ld compiled and walked; files lost %ld\n",
        runs, exported, stacksDrawn, refused, unopened, compiled, losses.count());
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
    EndRun("font_stack_fuzzer", losses.count(),
           {{stacksDrawn > 0, "exported a stack drawn by more than one font"},
            {unopened > 0, "refused a font that cannot be opened"}});
  }
};
Tally g_tally;

const fs::path& Scratch() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / ("gw-fuzz-stack-" + std::to_string(getpid()));
    fs::create_directories(path / "out");
    fs::create_directories(path / "fonts" / "folder.ttf");
    g_tally.scratch = path;
    return path;
  }();
  return folder;
}

std::string ReadAll(const fs::path& path, std::size_t limit = std::string::npos) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (limit == std::string::npos) {
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bytes.resize(limit);
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void WriteAll(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Makes the slot's font and returns the path the command is given.
std::string MakeFont(int slot, std::uint8_t kind, std::size_t length, std::string_view& pool) {
  const fs::path file = Scratch() / "fonts" / ("font" + std::to_string(slot + 1));
  const auto take = [&pool](std::size_t count) {
    const std::string_view taken = pool.substr(0, std::min(count, pool.size()));
    pool.remove_prefix(taken.size());
    return taken;
  };
  switch (kind % 8) {
    case 3:
      return kInstalled[kind / 8 % std::size(kInstalled)];
    case 4:
      WriteAll(file, ReadAll(kInstalled[kind / 8 % std::size(kInstalled)], length * 64));
      return file.string();
    case 5: {
      std::string bytes = ReadAll(kSmallInstalled[kind / 8 % std::size(kSmallInstalled)]);
      const std::string_view patch = take(16);
      const std::size_t at = std::min(length * 41, bytes.size());
      bytes.replace(at, std::min(patch.size(), bytes.size() - at), patch);
      WriteAll(file, bytes);
      return file.string();
    }
    case 6:
      return (Scratch() / "fonts" / "missing.ttf").string();
    case 7:
      return (Scratch() / "fonts" / "folder.ttf").string();
    default:
      WriteAll(file, take(length));
      return file.string();
  }
}

// The stack as the command must compose it, from fonts opened one by one.
class RuleStack : public GlyphSurface {
 public:
  RuleStack(std::vector<std::unique_ptr<cli::FreeTypeSurface>> members,
            const std::vector<unsigned>& codes)
      : members_(std::move(members)) {
    std::vector<bool> draws(members_.size(), false);
    for (unsigned code : codes) {
      const std::string text = Text(code);
      std::size_t chosen = 0;
      while (chosen < members_.size() && !members_[chosen]->HasGlyph(text)) ++chosen;
      if (chosen == members_.size()) chosen = 0;
      chosenOf_[code] = chosen;
      draws[chosen] = true;
    }
    int ascent = 0, descent = 0, drawing = 0;
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (!draws[i]) continue;
      ascent = drawing ? std::max(ascent, members_[i]->Ascent()) : members_[i]->Ascent();
      descent = drawing ? std::max(descent, members_[i]->Descent()) : members_[i]->Descent();
      ++drawing;
    }
    for (const auto& member : members_) member->UseCell(ascent, ascent + descent);
    drawnByMany_ = drawing > 1;
  }
  static std::string Text(unsigned code) {
    return code < 0x100 ? CodeBytes(code, 0) : CodeBytes(code >> 8, code & 0xFF);
  }
  void DrawText(std::string_view text) override { drawn_ = &Of(text), drawn_->DrawText(text); }
  TextExtent MeasureText(std::string_view text) override { return Of(text).MeasureText(text); }
  bool IsInk(int x, int y) override { return drawn_->IsInk(x, y); }
  void ReadRow(int y, int width, std::uint8_t* ink) override { drawn_->ReadRow(y, width, ink); }
  bool drawnByMany() const { return drawnByMany_; }

 private:
  cli::FreeTypeSurface& Of(std::string_view text) {
    const unsigned code = text.size() == 2 ? static_cast<unsigned char>(text[0]) << 8 |
                                                 static_cast<unsigned char>(text[1])
                                           : static_cast<unsigned char>(text[0]);
    return *members_[chosenOf_.at(code)];
  }
  std::vector<std::unique_ptr<cli::FreeTypeSurface>> members_;
  std::map<unsigned, std::size_t> chosenOf_;
  cli::FreeTypeSurface* drawn_ = nullptr;
  bool drawnByMany_ = false;
};

struct StackCase {
  std::vector<std::string> fonts;
  int pixels = 16;
  bool cellHeight = false;
  int hinting = 0;
  bool gbk = false;
};

cli::SurfaceSetup SetupOf(const StackCase& c, const std::string& font) {
  static constexpr cli::Hinting kModes[] = {cli::Hinting::kLight, cli::Hinting::kFont,
                                            cli::Hinting::kAuto, cli::Hinting::kNone};
  return cli::SurfaceSetup{font, 0, c.cellHeight ? c.pixels : -c.pixels, kModes[c.hinting]};
}

std::vector<unsigned> SelectionOf(const StackCase& c) {
  ClearAll();
  g_charset = c.gbk ? Charset::kGbk : Charset::kGb2312;
  const std::string gbk = std::string(kTextGbk) + (c.gbk ? kGbkOnlyGbk : "");
  c.gbk ? SetGbkCharsFromText(gbk) : static_cast<void>(SetCharsFromText(gbk));
  std::vector<unsigned> codes = SelectedCodes();
  ClearAll();
  g_charset = Charset::kGb2312;
  return codes;
}

// Reads the written file back as the command's preview does and compares it with the stack.
void CheckExport(const StackCase& c, const fs::path& written, const std::string& fontName) {
  std::vector<std::unique_ptr<cli::FreeTypeSurface>> members;
  for (const std::string& font : c.fonts) {
    std::string error;
    members.push_back(cli::FreeTypeSurface::Open(SetupOf(c, font), &error));
    Require(members.back() != nullptr,
            "a font of an exported stack does not open on its own: " + error);
  }
  const std::vector<unsigned> codes = SelectionOf(c);
  RuleStack stack(std::move(members), codes);
  g_tally.stacksDrawn += stack.drawnByMany();
  Require(std::is_sorted(codes.begin(), codes.end()), "the selection is not in code order");
  CheckReadBackAgainstSurface(written, fontName, stack, codes);
  if ((g_tally.exported - 1) % CompileEvery(100) != 0) return;
  CheckWalkAgainstSurface(written, fontName, stack, codes);
  ++g_tally.compiled;
}

bool ParseCase(const std::uint8_t* data, std::size_t size, StackCase* c) {
  const std::size_t slots = size > 0 && (data[0] & 1) ? 3 : 2;
  if (size < 1 + 3 * slots) return false;
  c->pixels = kSizes[data[0] >> 1 & 7];
  c->hinting = data[0] >> 4 & 3;
  c->cellHeight = data[0] & 0x40;
  c->gbk = data[0] & 0x80;
  std::string_view pool(reinterpret_cast<const char*>(data + 1 + 3 * slots), size - 1 - 3 * slots);
  for (std::size_t i = 0; i < slots; ++i) {
    const std::uint8_t* slot = data + 1 + 3 * i;
    c->fonts.push_back(MakeFont(static_cast<int>(i), slot[0], slot[1] | slot[2] << 8, pool));
  }
  return true;
}

std::vector<std::string> CommandArguments(const StackCase& c, const fs::path& out) {
  std::vector<std::string> args;
  for (const std::string& font : c.fonts) args.insert(args.end(), {"--font", font});
  args.insert(args.end(),
              {c.cellHeight ? "--cell-height" : "--size", std::to_string(c.pixels), "--name",
               "Stack", "--text", std::string(kSampleTextUtf8) + (c.gbk ? kGbkOnlyUtf8 : ""),
               "--charset", c.gbk ? "gbk" : "gb2312", "--hinting", kHintings[c.hinting],
               "--output-dir", out.string(), "--quiet"});
  return args;
}

// The first font that does not open on its own must stop the command, by name.
void CheckUnopenedFontIsNamed(const StackCase& c, const CommandOutcome& outcome) {
  for (const std::string& font : c.fonts) {
    std::string error;
    if (cli::FreeTypeSurface::Open(SetupOf(c, font), &error)) continue;
    Require(outcome.status == 1, "a stack with a font that cannot be opened was exported: " + font);
    Require(outcome.messages.find(font) != std::string::npos,
            "the message does not name the font that cannot be opened (" + font +
                "): " + outcome.messages);
    ++g_tally.unopened;
    return;
  }
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  StackCase c;
  if (!ParseCase(data, size, &c)) return;
  const fs::path out = Scratch() / "out";
  const std::string fontName = "Stack_" + std::to_string(c.pixels);
  EmptyFolder(out);
  WriteAll(out / (fontName + ".c"), kPreviousExport);
  const FolderContents before = ReadFolder(out), besideBefore = ReadFolder(Scratch());
  const CommandOutcome outcome = RunGlyphwright(CommandArguments(c, out));
  ++g_tally.runs;
  Require(
      outcome.status == 0 || outcome.status == 1,
      "the command ended with status " + std::to_string(outcome.status) + ": " + outcome.messages);

  const FolderChange change =
      outcome.status == 0 ? FolderChange{fontName + ".c", fontName, {}} : FolderChange{};
  const std::string fault = FolderFault(before, ReadFolder(out), change);
  const bool kept = g_tally.losses.Check(
      fault.empty() ? FolderFault(besideBefore, ReadFolder(Scratch()), {})
                    : "status " + std::to_string(outcome.status) + ": " + fault);
  CheckUnopenedFontIsNamed(c, outcome);
  if (outcome.status == 1) {
    Require(!outcome.messages.empty(), "a failed command said nothing");
    ++g_tally.refused;
    return;
  }
  ++g_tally.exported;
  if (kept) CheckExport(c, out / (fontName + ".c"), fontName);
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::SetCurrentInput(data, size);
  gw::fuzz::RunOne(data, size);
  gw::ClearAll();
  return 0;
}
