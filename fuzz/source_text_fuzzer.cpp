// Source files of any bytes, as --text-from reads them: the scanner on every kind, encoding and
// execution charset, with and without tracing, and walks of folder trees built from the input.
//
// Input: a case byte, a settings byte, then the bytes.
//   case bits 0-1: the kind: C/C++, gettext, JSON, plain text
//        bits 2-3: the encoding: detected, UTF-8, GBK, or (3) the one settings bits 0-1 name
//        bits 4-5: 0: the bytes are the file; 1: a C literal of the bytes as \x escapes;
//                  2: the bytes are the inside of one literal of the kind (their quotes,
//                  backslashes and line breaks taken out); 3: a folder tree built from the bytes
//                  (source_tree.h) is walked
//        bits 6-7: in a C literal, its prefix: none, L, u8, none; in a walk, bit 6 excludes 'x*'
//                  and bit 7 reads .txt files only
//   settings bits 0-1: UTF-16LE, UTF-16BE, Big5, GB18030; bit 2: the execution charset is UTF-8
//        (else GBK); bit 3: trace the characters GB2312 lacks; in a walk, bit 4 excludes 'sub/',
//        bit 5 excludes 'src/*.c', bit 6 reads .h files as GBK, bit 7 .json files as UTF-16LE
//
// What must hold for every file: no scan fails; the characters are Unicode scalar values,
// ascending and distinct, without control characters; every place and note lies in the file; a
// scanner that read other files before gives what a new one gives; detecting, the encoding is the
// one the rules say (a byte-order mark, valid UTF-8, valid GBK, else the one that leaves fewer
// bytes of the text undecoded); traced characters are exactly those outside the set, each in the
// characters. Completeness: a plain text gives every character it holds and reports every byte
// that is none; a literal of escapes gives exactly the characters its bytes are in the execution
// charset, or nothing and one run of binary data; a file made only of one literal whose inside
// holds no escape gives every character of that inside, and no note.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "source_tree.h"
#include "source_walk.h"
#include "text_oracle.h"

namespace gw::fuzz {
namespace {

namespace fs = std::filesystem;
using cli::ExecCharset;
using cli::SourceKind;

struct Tally {
  long scanned = 0, undecodable = 0, binary = 0, traced = 0, literals = 0, escaped = 0,
       plainTexts = 0, walks = 0, filesWalked = 0, characters = 0;
  ~Tally() {
    std::fprintf(stderr,
                 "source texts: %ld files scanned (%ld single literals, %ld literals of escapes, "
                 "%ld plain texts read whole), %ld characters, %ld undecodable, %ld binary runs, "
                 "%ld traced; %ld walks read %ld files\n",
                 scanned, literals, escaped, plainTexts, characters, undecodable, binary, traced,
                 walks, filesWalked);
    EndRun("source_text_fuzzer", 0,
           {{characters > 0, "read a character"},
            {undecodable > 0, "left out text that is no character"},
            {binary > 0, "found binary data"},
            {filesWalked > 0, "read a file in a walk"}});
  }
};
Tally g_tally;

cli::GbkDecoder& Decoder() {
  static cli::GbkDecoder decoder;
  return decoder;
}

// One scanner for every input, as one walk uses one for all its files.
cli::SourceScanner& SharedScanner() {
  static cli::SourceScanner scanner(Decoder());
  return scanner;
}

// The characters an export of GB2312 holds, from the oracle's decoder.
const cli::CharacterSet& Gb2312() {
  static const cli::CharacterSet set = [] {
    cli::CharacterSet held;
    for (char32_t c = 0x20; c <= 0x7F; ++c) held.Add(c);
    for (int lead = 0xA1; lead <= 0xF7; ++lead) {
      for (int trail = 0xA1; trail <= 0xFE && !(lead >= 0xAA && lead <= 0xAF); ++trail) {
        if (const char32_t c = GbkPairCharacter(lead, trail)) held.Add(c);
      }
    }
    return held;
  }();
  return set;
}

// A text decoded by the oracle, going on past bytes that are no character: a GBK lead byte counts
// with its trail byte when one follows, any other byte alone.
struct Decoded {
  std::set<char32_t> characters;  // controls too
  std::size_t invalid = 0;        // pieces that are no character
};

Decoded DecodeAll(std::string_view text, bool gbk) {
  Decoded decoded;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    char32_t c = byte;
    std::size_t length = 1;
    if (byte >= 0x80 && gbk) {
      const auto trail = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
      c = trail ? GbkPairCharacter(byte, trail) : 0;
      const bool isTrail =
          byte >= 0x81 && byte <= 0xFE && trail >= 0x40 && trail != 0x7F && trail != 0xFF;
      length = c ? 2 : isTrail ? 2 : 1;
      if (!c) ++decoded.invalid;
    } else if (byte >= 0x80) {
      length = DecodeUtf8At(text.substr(at), &c);
      if (length == 0) ++decoded.invalid, length = 1, c = 0;
    }
    if (c) decoded.characters.insert(c);
    at += length;
  }
  return decoded;
}

std::vector<char32_t> WithoutControls(const std::set<char32_t>& characters) {
  std::vector<char32_t> shown;
  for (char32_t c : characters)
    if (!IsControl(c) && c != 0) shown.push_back(c);
  return shown;
}

bool SamePlace(const cli::SourcePlace& a, const cli::SourcePlace& b) {
  return a.line == b.line && a.column == b.column;
}

bool SameResult(const cli::ScanResult& a, const cli::ScanResult& b) {
  if (a.encoding != b.encoding || a.characters != b.characters || a.looksLike != b.looksLike ||
      a.notes.size() != b.notes.size() || a.traced.size() != b.traced.size() ||
      a.undecodable.size() != b.undecodable.size() || a.binary.size() != b.binary.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.notes.size(); ++i) {
    if (a.notes[i].line != b.notes[i].line || a.notes[i].text != b.notes[i].text) return false;
  }
  for (std::size_t i = 0; i < a.traced.size(); ++i) {
    if (!SamePlace(a.traced[i].place, b.traced[i].place) ||
        a.traced[i].character != b.traced[i].character)
      return false;
  }
  for (std::size_t i = 0; i < a.undecodable.size(); ++i) {
    if (!SamePlace(a.undecodable[i].place, b.undecodable[i].place) ||
        a.undecodable[i].bytes != b.undecodable[i].bytes)
      return false;
  }
  for (std::size_t i = 0; i < a.binary.size(); ++i) {
    if (!SamePlace(a.binary[i], b.binary[i])) return false;
  }
  return true;
}

// A new scanner's tables take longer to make than most files take to read: every eighth file.
cli::ScanResult ScanTwice(std::string_view bytes, const cli::ScanSettings& settings) {
  static long scans = 0;
  const cli::ScanResult shared = SharedScanner().Scan(bytes, settings);
  if (scans++ % 8 == 0) {
    Require(SameResult(shared, cli::ScanSource(bytes, settings, Decoder())),
            "a scanner that read other files before gives another result");
  }
  return shared;
}

void RequirePlace(const cli::SourcePlace& place, std::size_t lines, const char* what) {
  Require(place.line >= 1 && place.line <= lines && place.column >= 1,
          std::string(what) + " lies at " + std::to_string(place.line) + ":" +
              std::to_string(place.column) + ", outside a file of " + std::to_string(lines) +
              " lines");
}

// What holds for any file.
void CheckScan(std::string_view bytes, const cli::ScanSettings& settings,
               const cli::ScanResult& scanned) {
  for (std::size_t i = 0; i < scanned.characters.size(); ++i) {
    const char32_t c = scanned.characters[i];
    if (!IsScalarValue(c)) Fail("a character is no Unicode scalar value: " + std::to_string(c));
    if (IsControl(c)) Fail("a control character was returned: " + std::to_string(c));
    if (i > 0 && scanned.characters[i - 1] >= c)
      Fail("the characters are not ascending and distinct");
  }
  // Every encoding read writes a line break as one byte 0x0A, or a unit holding one.
  const std::size_t lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
  for (const cli::ScanNote& note : scanned.notes) {
    Require(note.line >= 1 && note.line <= lines, "a note names a line outside the file");
    Require(!note.text.empty(), "a note says nothing");
  }
  for (const cli::PlacedText& found : scanned.undecodable) {
    RequirePlace(found.place, lines, "text that is no character");
    Require(!found.bytes.empty() && found.bytes.size() <= 2, "undecodable text of no bytes");
  }
  for (const cli::SourcePlace& place : scanned.binary) RequirePlace(place, lines, "binary data");
  std::set<char32_t> traced;
  for (const cli::PlacedText& found : scanned.traced) {
    RequirePlace(found.place, lines, "a traced character");
    Require(settings.kept && !settings.kept->Has(found.character),
            "a character the set holds was traced");
    traced.insert(found.character);
  }
  for (const char32_t c : scanned.characters) {
    const bool lacked = settings.kept && !settings.kept->Has(c);
    Require(lacked == (traced.count(c) == 1), lacked ? "a character the set lacks was not traced"
                                                     : "a traced character was not given");
  }
}

// Detecting, the encoding follows from the rules, the last by scans told each encoding.
void CheckDetection(std::string_view bytes, const cli::ScanSettings& settings,
                    const cli::ScanResult& scanned) {
  std::string expected;
  if (bytes.starts_with("\xFF\xFE")) {
    expected = "UTF-16LE";
  } else if (bytes.starts_with("\xFE\xFF")) {
    expected = "UTF-16BE";
  } else if (bytes.starts_with("\xEF\xBB\xBF") || DecodeAll(bytes, false).invalid == 0) {
    expected = "UTF-8";
  } else if (DecodeAll(bytes, true).invalid == 0) {
    expected = "GBK";
  } else {
    cli::ScanSettings told = settings;
    told.encoding = "gbk";
    const std::size_t asGbk = SharedScanner().Scan(bytes, told).undecodable.size();
    told.encoding = "utf-8";
    const std::size_t asUtf8 = SharedScanner().Scan(bytes, told).undecodable.size();
    expected = asGbk < asUtf8 ? "GBK" : "UTF-8";
  }
  Require(scanned.encoding == expected,
          "the file was read as " + scanned.encoding + ", the rules say " + expected);
}

// A literal of the bytes as \x escapes: their characters in the execution charset when every
// byte is part of one, else binary data.
void CheckEscapes(std::string_view bytes, ExecCharset exec, const cli::ScanResult& scanned) {
  const Decoded decoded = DecodeAll(bytes, exec == ExecCharset::kGbk);
  if (decoded.invalid == 0) {
    Require(scanned.characters == WithoutControls(decoded.characters) && scanned.binary.empty(),
            "escapes that are text in the execution charset did not give exactly its characters");
  } else {
    Require(scanned.characters.empty() && scanned.binary.size() == 1,
            "escapes that are no text gave characters, or not one run of binary data");
  }
  ++g_tally.escaped;
}

// The inside of a literal: the input without the bytes that would end it or start an escape.
std::string LiteralFile(std::string_view bytes, SourceKind kind, int prefix, std::string* inside) {
  for (char c : bytes)
    if (c != '"' && c != '\\' && c != '\n') *inside += c;
  static const char* const kCPrefixes[] = {"", "L", "u8", ""};
  std::string opening;
  std::string closing = "\"";
  if (kind == SourceKind::kCSource) {
    opening = std::string("const void* s = ") + kCPrefixes[prefix] + "\"";
    closing = "\";\n";
  } else if (kind == SourceKind::kGettext) {
    opening = "msgid \"a\"\nmsgstr \"";
    closing = "\"\n";
  } else {
    opening = "[\"";
    closing = "\"]";
  }
  return opening + *inside + closing;
}

std::string EscapedFile(std::string_view bytes) {
  std::string file = "const char* s = \"";
  char escape[8];
  for (const char c : bytes) {
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
    file += escape;
  }
  return file + "\";\n";
}

void ScanOne(std::string_view bytes, cli::ScanSettings settings, int shape, int prefix) {
  std::string file(bytes);
  std::string inside;
  const bool literal = shape == 2 && settings.kind != SourceKind::kPlainText;
  const bool escaped = shape == 1;
  if (escaped) settings.kind = SourceKind::kCSource, file = EscapedFile(bytes);
  if (literal) file = LiteralFile(bytes, settings.kind, prefix, &inside);
  const cli::ScanResult scanned = ScanTwice(file, settings);
  CheckScan(file, settings, scanned);
  if (settings.encoding.empty()) CheckDetection(file, settings, scanned);
  ++g_tally.scanned;
  g_tally.characters += static_cast<long>(scanned.characters.size());
  g_tally.undecodable += static_cast<long>(scanned.undecodable.size());
  g_tally.binary += static_cast<long>(scanned.binary.size());
  g_tally.traced += static_cast<long>(scanned.traced.size());
  if (escaped) {
    // UTF-16 reads the literal's ASCII as other characters altogether.
    if (!scanned.encoding.starts_with("UTF-16")) CheckEscapes(bytes, settings.exec, scanned);
    return;
  }
  const bool native = scanned.encoding == "UTF-8" || scanned.encoding == "GBK";
  const bool gbk = scanned.encoding == "GBK";
  const bool marked = std::string_view(file).starts_with("\xEF\xBB\xBF") && !gbk;
  if (settings.kind == SourceKind::kPlainText && native) {
    const Decoded decoded = DecodeAll(std::string_view(file).substr(marked ? 3 : 0), gbk);
    Require(scanned.characters == WithoutControls(decoded.characters),
            "a plain text did not give exactly its characters");
    Require(scanned.undecodable.size() == decoded.invalid,
            "a plain text did not report every piece that is no character");
    ++g_tally.plainTexts;
  }
  if (!literal || !native || marked) return;
  const Decoded decoded = DecodeAll(inside, gbk);
  Require(scanned.characters == WithoutControls(decoded.characters),
          "a literal without escapes did not give exactly its characters");
  Require(scanned.undecodable.size() == decoded.invalid,
          "a literal without escapes did not report every piece that is no character");
  Require(scanned.notes.empty() && scanned.binary.empty(),
          "a whole literal without escapes gave a note or binary data");
  ++g_tally.literals;
}

// ---- walks ------------------------------------------------------------------------------------

SourceTree& Tree() {
  static SourceTree tree(fs::temp_directory_path() /
                         ("gw-fuzz-source-" + std::to_string(getpid())));
  return tree;
}

// Whether a walked file's path passes through a link to a folder on its way from the root.
bool ThroughFolderLink(const fs::path& root, const std::string& file) {
  fs::path folder = root;
  const fs::path relative = fs::path(file).lexically_relative(root);
  for (auto part = relative.begin(); part != relative.end() && std::next(part) != relative.end();
       ++part) {
    folder /= *part;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(folder, error))) return true;
  }
  return false;
}

void WalkOne(std::string_view bytes, const WalkSetup& setup) {
  SourceTree& tree = Tree();
  tree.Build(bytes);
  cli::SourceRequest request;
  request.paths = {tree.root().string()};
  request.encoding = setup.encoding;
  request.exec = setup.exec;
  if (setup.excludeX) request.excludes.push_back("x*");
  if (setup.excludeSub) request.excludes.push_back("sub/");
  if (setup.excludeSrcC) request.excludes.push_back("src/*.c");
  if (setup.includeText) request.includes = {"*.txt"};
  if (setup.headersGbk) request.encodings.push_back({"*.h", "gbk"});
  if (setup.jsonUtf16) request.encodings.push_back({"*.json", "utf-16le"});
  const cli::SourceText walked = cli::ReadSourceText(request, Decoder());
  const ExpectedWalk expected = tree.Expect(setup, SharedScanner());
  ++g_tally.walks;

  Require(walked.ok, "the walk was refused: " + walked.error);
  for (const std::string& file : walked.files) {
    // Nothing in the tree is named "poison": a path through it went out of the folder.
    Require(file.rfind(tree.root().string() + "/", 0) == 0 &&
                file.find("/poison/") == std::string::npos,
            "the walk read a file outside its folder: " + file);
    Require(!ThroughFolderLink(tree.root(), file),
            "the walk went through a link to a folder: " + file);
  }
  Require(walked.files == expected.files,
          "the walk did not read exactly the files it must, in order");
  Require(walked.characters == expected.characters,
          "the walk's characters are not those of its files");
  Require(walked.notes == expected.notes, "the walk's notes are not those of its files");
  Require(walked.skipped == expected.skipped, "the walk did not name the files it left out");
  Require(
      walked.undecodable.size() == expected.undecodable && walked.binary.size() == expected.binary,
      "the walk's undecodable text and binary data are not those of its files");
  Require(
      walked.files.empty() ==
          std::any_of(walked.warnings.begin(), walked.warnings.end(),
                      [](const std::string& line) {
                        // With --include the patterns are named as the cause instead.
                        return line.ends_with(": the folder holds no file to read texts from") ||
                               line.ends_with(
                                   ": no file of the folder matches an --include "
                                   "pattern");
                      }),
      "the walk's warning of an empty folder is wrong");
  g_tally.filesWalked += static_cast<long>(walked.files.size());
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::uint8_t selector = data[0], options = data[1];
  static const char* const kOthers[] = {"utf-16le", "utf-16be", "big5", "gb18030"};
  const char* const encodings[] = {"", "utf-8", "gbk", kOthers[options & 3]};
  const std::string encoding = encodings[selector >> 2 & 3];
  const ExecCharset exec = (options & 4) ? ExecCharset::kUtf8 : ExecCharset::kGbk;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const int shape = selector >> 4 & 3;
  if (shape == 3) {
    WalkSetup setup;
    setup.encoding = encoding;
    setup.exec = exec;
    setup.excludeX = (selector & 0x40) != 0;
    setup.includeText = (selector & 0x80) != 0;
    setup.excludeSub = (options & 0x10) != 0;
    setup.excludeSrcC = (options & 0x20) != 0;
    setup.headersGbk = (options & 0x40) != 0;
    setup.jsonUtf16 = (options & 0x80) != 0;
    WalkOne(bytes, setup);
  } else {
    const cli::ScanSettings settings{static_cast<SourceKind>(selector & 3), encoding, exec,
                                     (options & 8) ? &Gb2312() : nullptr};
    ScanOne(bytes, settings, shape, selector >> 6);
  }
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::SetCurrentInput(data, size);
  gw::fuzz::RunOne(data, size);
  return 0;
}
