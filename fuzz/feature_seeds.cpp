// Writes the seeds of the targets for source files, font stacks, previews and budgets, and GBK
// typed texts, beside make_seeds' corpus: run after it, as it reads the fonts make_seeds wrote.
// The generated files among them come from the glyphwright command itself.
//
// Usage: feature_seeds SEED_FOLDER   (reads SEED_FOLDER/font; writes /typed, /source, /stack
//                                     and /preview)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

bool Save(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

Bytes Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Bytes Byte(unsigned value) { return Bytes(1, static_cast<char>(value)); }
Bytes Le16(std::size_t value) { return Byte(value & 0xFF) + Byte(value >> 8 & 0xFF); }

// Flags, cell height, width seed, write budget, then GBK text (typed_text_fuzzer).
std::vector<Bytes> TypedGbkSeeds() {
  const auto seed = [](unsigned flags, const Bytes& text) {
    return Byte(flags) + "\x0f\x2a\x80" + text;
  };
  return {
      seed(8, "\x81\x40\xB0\xA1\xA8\x40\xFE\x4F A"),  // GBK only, GB2312, GBK/5, the last code
      seed(8 | 4, "\xAA\xA1\xF8\xA1\xA1\x40\xFE\xFE\x81"),  // user-defined areas, a lead at the end
      seed(8, Bytes("\x81\x7F\x80\x81\x00\xD6\xD0", 7)),    // no trail 0x7F, the euro byte, a NUL
      seed(8 | 16, "A"),                                    // every code GBK assigns
  };
}

// Case byte, settings byte, then the bytes (source_text_fuzzer). Case: kind | encoding << 2 |
// shape << 4; settings: other encoding | UTF-8 execution charset << 2 | traced << 3.
std::vector<Bytes> SourceSeeds() {
  const auto scan = [](unsigned kind, unsigned encoding, unsigned shape, const Bytes& bytes,
                       unsigned settings = 0) {
    return Byte(kind | encoding << 2 | shape << 4) + Byte(settings) + bytes;
  };
  const Bytes c =
      "#include \"menu.h\"\n#error \"\xE9\x94\x99\"\nconst char* a = \"\xE6\xB8\xA9\xE5\xBA\xA6\"; "
      "// \"\xE6\xB3\xA8\"\n"
      "const wchar_t* b = L\"\xE5\xAE\xBD\\u4E2D\" u8\"\\xE5\\x85\\xAB\" R\"x(raw "
      "\xE5\x8E\x9F)x\";\n"
      "int c = '\\x41' + 1'000; extern \"C\" void f(); /* \"\xE5\x9D\x97\" */\n"
      "const char* d = \"\\xE4\\xB8\" \"\\xAD\" \"cut\n";
  const Bytes gbkC = "const char* t = \"\xCE\xC2\xB6\xC8\\n\"; const char* u = u8\"\xB0\xA1\";\n";
  const Bytes po =
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n#~ msgid \"old\"\n#~ "
      "msgstr \"\xE6\x97\xA7\"\n"
      "msgctxt \"menu\"\nmsgid \"Set\"\nmsgstr \"\xE8\xAE\xBE\" \"\xE7\xBD\xAE\"\nmsgid "
      "\"n\"\nmsgid_plural \"ns\"\n"
      "msgstr[0] \"\xE4\xB8\xAA\"\n";
  const Bytes json =
      "{\"\xE9\x94\xAE\": \"\xE5\x80\xBC\", \"list\": [\"\\u4e2d\\ud83d\\ude00\", \"\\ud800x\", "
      "1]} // c\n";
  const Bytes plain = "\xEF\xBB\xBF\xE6\x96\x87\xE6\x9C\xAC\r\n\ttab \xC2\x85 \x7F end";
  return {
      scan(0, 0, 0, c),
      scan(0, 2, 0, gbkC),
      scan(0, 0, 0, gbkC),
      scan(1, 0, 0, po),
      scan(2, 0, 0, json),
      scan(3, 0, 0, plain),
      scan(3, 1, 0, "A\xFF\xE4\xB8\xAD"),
      scan(3, 2, 0, "\xB0\xA1\x80\xFF"),
      scan(0, 0, 2, "\xE6\xB8\xA9 \xB0\xA1 \x01 \xC2\x85"),
      scan(0, 2, 2 | 4, "\xB0\xA1\xD6\xD0 '"),
      scan(1, 3, 2, "\xE8\xAE\xBE\xE7\xBD\xAE"),
      scan(2, 0, 2, "\xF0\x9F\x98\x80 {}[]:,"),
      // Stray bytes in comments, a Latin-1 literal, escapes of either charset, binary data.
      scan(0, 0, 0,
           "/* \xA9 ProFont */\ns = \"\xCE\xC2\";\nb = \"\\xEB\\xFE\\x90\" \"MS\";\n"
           "#define X \"\\x80\"\nt = \"caf\xE9\";\nu = \"\xE9\x95\x95\";\n",
           8),
      scan(0, 0, 1, "\xCE\xC2\xB6\xC8"),
      scan(0, 0, 1, "\xE6\xB8\xA9", 4),
      scan(0, 0, 1, "\xEB\xFE\x90"),
      // UTF-16 with and without a mark, Big5 read as GBK and as Big5, GB18030.
      scan(0, 0, 0, Bytes("\xFF\xFEs\0=\0\"\0\x29\x6e\"\0", 12), 8),
      scan(0, 3, 0, Bytes("s\0=\0\"\0\x29\x6e\x00\xD8\"\0", 12), 0),
      scan(3, 3, 0, Bytes("\x6e\x29\n\0", 4), 1),
      scan(0, 0, 0, "s = \"USB\xB1\xD2\xB0\xCA\xA5\xA2\xB1\xD1\";"),
      scan(0, 3, 2, "USB\xB1\xD2\xB0\xCA\xB3\x5C", 2),
      scan(3, 3, 0, "\x94\x39\xFC\x36\xA2\xE3\xFF", 3),
      // A fuzzy entry and plural forms.
      scan(1, 0, 0,
           "#, fuzzy\nmsgid \"a\"\nmsgstr \"\xE6\xA8\xA1\"\n\nmsgid \"b\"\nmsgid_plural \"bs\"\n"
           "msgstr[0] \"\xE4\xB8\xAA\"\n",
           8),
  };
}

// Walks: operations of source_tree.cpp after the case byte (shape 3).
std::vector<Bytes> WalkSeeds() {
  const auto file = [](unsigned name, const Bytes& content) {
    return Byte(0) + Byte(name) + Le16(content.size()) + content;
  };
  const Bytes literal = "s = \"\xE6\xB8\xA9\";\n";
  const Bytes tree = file(0, literal) + file(6, "{\"k\": \"\xE5\x80\xBC\"}") + Byte(2) + Byte(24) +
                     file(4, "msgid \"a\"\nmsgstr \"\xE8\xAE\xBE\"\n") + Byte(4) + Byte(11) +
                     Byte(3) + Byte(4) + Byte(12) + Byte(4) + Byte(4) + Byte(25) + Byte(5) +
                     Byte(3) + Byte(2) + Byte(16) + file(0, "s = \"\xE5\xBB\xBA\";") + Byte(3) +
                     Byte(1) + Byte(1) + Le16(6) + "\"\xE4\xBA\x8C\"\n" + Byte(5) + Byte(13) +
                     Byte(4) + Byte(2) + Byte(8);
  const Bytes loops = Byte(4) + Byte(24) + Byte(1) + Byte(4) + Byte(25) + Byte(2) + Byte(4) +
                      Byte(0) + Byte(3) + Byte(4) + Byte(1) + Byte(7) + Byte(4) + Byte(2) +
                      Byte(6) + Byte(4) + Byte(3) + Byte(9) + Byte(6) + Byte(15) +
                      file(14, literal) + Byte(4) + Byte(5) + Byte(9);
  const Bytes odd = file(20, literal) + file(22, "") + Byte(2) + Byte(22) + file(0, literal) +
                    Byte(3) + Byte(7) + Byte(1) + Byte(3) + "\"\xE9\x95\xBF\xE8\xA1\x8C\"" +
                    file(9, "\xE6\x96\x87\xE6\x9C\xAC") + file(30, literal) + Byte(2) + Byte(30) +
                    file(1, literal) + Byte(3) + file(15, "s = \"\xB0\xA1\";");
  const Bytes broken = file(0, literal) + file(2, "s = \"\xFF\";") + file(5, literal);
  const Bytes encodings =
      file(31, Bytes("\xFF\xFE\"\0\x29\x6e\"\0", 8)) + file(6, Bytes("\"\0\xa6\x5e\"\0", 6)) +
      file(33, Bytes("\"\0\x29\x6e\"\0", 6)) + file(1, "s = \"\xCE\xC2\";") + Byte(2) + Byte(28) +
      file(8, "s = \"\\x80\";") + file(32, "s = \"\xB0\xA1\";") + Byte(3) + Byte(2) + Byte(24) +
      file(0, literal);
  // Case byte (shape 3 and walk flags), settings byte (walk options), then the operations.
  const auto walk = [](unsigned flags, unsigned settings, const Bytes& operations) {
    return Byte(0x30 | flags) + Byte(settings) + operations;
  };
  return {walk(0, 0, tree),           walk(0, 0, loops),
          walk(0x40, 0, odd),         walk(0x80, 0, odd),
          walk(4, 0, broken),         walk(8, 0, broken),
          walk(0, 0x10 | 0x20, tree), walk(0, 0x40 | 0x80, encodings),
          walk(0, 4, encodings),      walk(0x80, 0, encodings)};
}

// Flags, slots of kind and length, then the bytes (font_stack_fuzzer).
std::vector<Bytes> StackSeeds(const fs::path& fonts) {
  const Bytes ttf = Load(fonts / "seed.ttf"), bdf = Load(fonts / "seed.bdf"),
              pcf = Load(fonts / "seed.pcf"), ttc = Load(fonts / "seed.ttc"),
              gb2312 = Load(fonts / "seed-gb2312.bdf");
  const auto slot = [](unsigned kind, std::size_t length) { return Byte(kind) + Le16(length); };
  return {
      Byte(0) + slot(0, ttf.size()) + slot(3, 0) + ttf,                 // seed over DejaVu Sans
      Byte(3 << 1) + slot(3 + 8, 0) + slot(0, gb2312.size()) + gb2312,  // DejaVu Mono over a BDF
      Byte(1) + slot(0, bdf.size()) + slot(0, pcf.size()) + slot(3 + 16, 0) + bdf +
          pcf,  // three, WenQuanYi last
      Byte(1 | 0x80) + slot(3, 0) + slot(3 + 16, 0) + slot(0, ttc.size()) +
          ttc,                                              // GBK over a collection
      Byte(0x40) + slot(6, 0) + slot(0, ttf.size()) + ttf,  // a missing first font
      Byte(1 | 0x10) + slot(0, ttf.size()) + slot(7, 0) + slot(3, 0) + ttf,  // a folder in between
      Byte(0x20) + slot(4 + 16, 256) + slot(0, ttf.size()) + ttf,  // WenQuanYi cut at 16 KB
      Byte(1 << 1) + slot(5 + 8, 3) + slot(3 + 24, 0) + Bytes(16, '\xFF'),  // a header overwritten
      Byte(0x0E) + slot(3 + 24, 0) + slot(3 + 32, 0),                       // a PCF strike, UMing
  };
}

// Preview seeds: the command's cases, and generated files to mutate (preview_budget_fuzzer).
std::vector<Bytes> PreviewSeeds(const Bytes& generated) {
  const auto command = [](unsigned budget, unsigned scale, unsigned setup, const Bytes& texts) {
    return Byte(0) + Byte(budget) + Byte(scale) + Byte(setup) + texts;
  };
  const auto file = [](unsigned scale, unsigned lines, const Bytes& bytes) {
    return Byte(1) + Byte(scale) + Byte(lines) + bytes;
  };
  Bytes wide;
  for (int i = 0; i < 600; ++i) wide += "\xE4\xB8\xAD";
  const Bytes nested = Bytes(3000, '{') + Bytes(3000, '}');
  return {
      command(0, 0, 0, "A z~\xE5\x95\x8A\xE4\xB8\xAD"),
      command(0x08, 2, 1,
              Bytes("Hello\0\xE4\xB8\xAD\xE6\x96\x87\0", 12)),       // a budget of the exact cost
      command(0x07, 0, 4, "x"),                                      // one byte over it
      command(0x29, 3, 8, "\xE4\xB8\x82\xE2\x82\xAC\t"),             // GBK, with a margin
      command(0x3F, 16, 2, wide),                                    // a line too wide
      command(0, 0, 0x10, ""),                                       // the sheet
      command(0, 1, 0x20, "\xEF\xBB\xBF line one\r\nline two\n\n"),  // a text file
      command(0, 0, 0, "A\xFF\xE4\xB8"),                             // broken UTF-8
      command(0x10, 0, 3, Bytes("\0\0\0", 3)),
      file(0, 0, generated),
      file(3, 1, generated),
      file(1, 2, generated.substr(0, generated.size() / 2)),
      file(0, 0, generated + "\nconst GUI_FONT GUI_FontHZ_Seed_16 = " + nested + ";\n"),
  };
}

// The generated file the preview seeds start from: the seed font's export, by the command.
Bytes GeneratedSeedFile(const fs::path& seeds) {
  const fs::path folder = seeds / "generated";
  fs::create_directories(folder);
  const std::string font = (seeds / "font" / "seed.ttf").string(), out = folder.string();
  const char* argv[] = {"glyphwright",  "--font",    font.c_str(),
                        "--size",       "16",        "--name",
                        "Seed",         "--text",    "A z~\xE5\x95\x8A\xE4\xB8\xAD",
                        "--output-dir", out.c_str(), "--quiet",
                        nullptr};
  const fs::path working = fs::current_path();
  const int status = gw::cli::RunCommandLine(static_cast<int>(std::size(argv) - 1), argv);
  fs::current_path(working);
  const Bytes bytes = status == 0 ? Load(folder / "Seed_16.c") : Bytes();
  fs::remove_all(folder);
  return bytes;
}

}  // namespace

// Edit scripts for the edited-font target: each file unedited, then a few edits of each kind (a
// pixel, a deleted or repeated line, a number, a mark, a cut, a stray byte, a swap, a join, an
// added group) at lines across the file.
std::vector<Bytes> EditedFontSeeds() {
  std::vector<Bytes> seeds;
  for (unsigned kind : {0u, 1u}) {
    seeds.push_back(Byte(kind));
    for (unsigned op = 0; op < 10; ++op) {
      Bytes script = Byte(kind);
      for (unsigned edit = 0; edit < 3; ++edit)
        script += Byte(op) + Byte(0) + Byte((op * 37 + edit * 101) & 0xFF) + Byte(op * 13 + edit);
      seeds.push_back(script);
    }
  }
  return seeds;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: feature_seeds SEED_FOLDER\n");
    return 2;
  }
  const fs::path root(argv[1]);
  for (const char* folder : {"typed", "source", "stack", "preview", "edited"})
    fs::create_directories(root / folder);
  // Without the command's own export the generated-file seeds are missing; the preview target
  // then reports that it never drew a mutated file, which names the fault better than failing here.
  const Bytes generated = GeneratedSeedFile(root);
  if (generated.empty())
    std::fprintf(stderr, "feature_seeds: the command did not export the seed font\n");
  bool ok = true;
  const auto saveAll = [&](const char* folder, const char* prefix,
                           const std::vector<Bytes>& seeds) {
    for (std::size_t i = 0; i < seeds.size(); ++i)
      ok &= Save(root / folder / (prefix + std::to_string(i)), seeds[i]);
  };
  saveAll("typed", "gbk", TypedGbkSeeds());
  saveAll("source", "scan", SourceSeeds());
  saveAll("source", "walk", WalkSeeds());
  saveAll("stack", "stack", StackSeeds(root / "font"));
  saveAll("preview", "preview", PreviewSeeds(generated));
  saveAll("edited", "edits", EditedFontSeeds());
  if (!ok) std::fprintf(stderr, "feature_seeds: cannot write the seeds into %s\n", argv[1]);
  return ok ? 0 : 1;
}
