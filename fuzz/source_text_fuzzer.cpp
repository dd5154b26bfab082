// Source files of any bytes, as --text-from reads them: the scanner on every kind and encoding,
// and walks of folder trees built from the input.
//
// Input: a case byte, then the bytes.
//   bits 0-1: the kind: C/C++, gettext, JSON, plain text
//   bits 2-3: the encoding: detect, UTF-8, GBK (3: detect)
//   bits 4-5: 0, 1: the bytes are the file; 2: the bytes are the inside of one literal of the
//             kind (their quotes, backslashes and line breaks taken out); 3: a folder tree built
//             from the bytes (source_tree.h) is walked
//   bits 6-7: in a C literal, its prefix: none, L, u8, none; in a walk, bit 6 excludes 'x*'
//             and bit 7 reads .txt files only
//
// What must hold for every file: the characters are Unicode scalar values, ascending and
// distinct, without control characters; a refusal names a byte inside the file, the first one
// no allowed encoding reads; notes name lines of the file; a scanner that read other files
// before gives what a new one gives. Completeness: a plain text gives every character it holds;
// a file made only of one literal (C, gettext msgstr, JSON value) whose inside holds no escape
// gives every character of that inside, and no note.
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
using cli::SourceEncoding;
using cli::SourceKind;

struct Tally {
  long scanned = 0, refused = 0, literals = 0, plainTexts = 0, walks = 0, walksRefused = 0,
       filesWalked = 0;
  long characters = 0;
  ~Tally() {
    std::fprintf(
        stderr,
        "source texts: %ld files scanned (%ld refused, %ld single literals, %ld plain texts "
        "read whole), %ld characters; %ld walks (%ld refused) read %ld files\n",
        scanned, refused, literals, plainTexts, characters, walks, walksRefused, filesWalked);
    EndRun("source_text_fuzzer", 0,
           {{characters > 0, "read a character"},
            {refused > 0, "refused a file"},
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

// What the file is in the encoding asked for, worked out with the oracle's decoders.
struct Decoded {
  bool valid = false;
  bool gbk = false;
  std::size_t badOffset = 0;
  std::set<char32_t> characters;  // every character, controls too
};

// Offset of the first byte that is not part of a character, or the size.
std::size_t FirstBad(std::string_view text, bool gbk, std::set<char32_t>* characters) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    char32_t c = byte;
    std::size_t length = 1;
    if (byte >= 0x80 && gbk) {
      c = at + 1 < text.size() ? GbkPairCharacter(byte, static_cast<unsigned char>(text[at + 1]))
                               : 0;
      length = c ? 2 : 0;
    } else if (byte >= 0x80) {
      length = DecodeUtf8At(text.substr(at), &c);
    }
    if (length == 0) return at;
    if (characters) characters->insert(c);
    at += length;
  }
  return text.size();
}

// Detecting, a UTF-8 byte-order mark or valid UTF-8 means UTF-8, else valid GBK means GBK; the
// mark is no character.
Decoded DecodeAs(std::string_view bytes, SourceEncoding wanted) {
  Decoded result;
  const bool marked = wanted != SourceEncoding::kGbk && bytes.starts_with("\xEF\xBB\xBF");
  const std::size_t start = marked ? 3 : 0;
  const std::string_view text = bytes.substr(start);
  std::size_t badUtf8 = 0;
  if (wanted != SourceEncoding::kGbk) {
    badUtf8 = FirstBad(text, false, nullptr);
    if (badUtf8 == text.size()) {
      result.valid = true;
      FirstBad(text, false, &result.characters);
      return result;
    }
    if (wanted == SourceEncoding::kUtf8 || marked) {
      result.badOffset = start + badUtf8;
      return result;
    }
  }
  result.gbk = true;
  const std::size_t badGbk = FirstBad(text, true, nullptr);
  if (badGbk == text.size()) {
    result.valid = true;
    FirstBad(text, true, &result.characters);
    return result;
  }
  result.badOffset = start + std::max(badUtf8, badGbk);
  return result;
}

std::vector<char32_t> WithoutControls(const std::set<char32_t>& characters) {
  std::vector<char32_t> shown;
  for (char32_t c : characters)
    if (!IsControl(c)) shown.push_back(c);
  return shown;
}

bool SameResult(const cli::ScanResult& a, const cli::ScanResult& b) {
  if (a.decodable != b.decodable || a.badOffset != b.badOffset || a.encoding != b.encoding)
    return false;
  if (a.characters != b.characters || a.notes.size() != b.notes.size()) return false;
  for (std::size_t i = 0; i < a.notes.size(); ++i) {
    if (a.notes[i].line != b.notes[i].line || a.notes[i].text != b.notes[i].text) return false;
  }
  return true;
}

// What holds for any file: checked against the oracle's decoding of the whole file.
void CheckScan(std::string_view bytes, SourceKind kind, const cli::ScanResult& scanned,
               const Decoded& expected) {
  for (std::size_t i = 0; i < scanned.characters.size(); ++i) {
    const char32_t c = scanned.characters[i];
    if (!IsScalarValue(c)) Fail("a character is no Unicode scalar value: " + std::to_string(c));
    if (IsControl(c)) Fail("a control character was returned: " + std::to_string(c));
    if (i > 0 && scanned.characters[i - 1] >= c)
      Fail("the characters are not ascending and distinct");
  }
  Require(scanned.decodable == expected.valid, scanned.decodable
                                                   ? "a file no allowed encoding reads was read"
                                                   : "a file in an allowed encoding was refused");
  if (!scanned.decodable) {
    Require(scanned.badOffset < bytes.size(), "a refusal names an offset outside the file");
    Require(scanned.badOffset == expected.badOffset,
            "a refusal names " + std::to_string(scanned.badOffset) + ", the first bad byte is at " +
                std::to_string(expected.badOffset));
    Require(scanned.characters.empty() && scanned.notes.empty(),
            "a refused file gave characters or notes");
    return;
  }
  Require((scanned.encoding == SourceEncoding::kGbk) == expected.gbk,
          "the file was read in the wrong encoding");
  const std::size_t lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
  for (const cli::ScanNote& note : scanned.notes) {
    Require(note.line >= 1 && note.line <= lines, "a note names line " + std::to_string(note.line) +
                                                      " of a file of " + std::to_string(lines) +
                                                      " lines");
    Require(!note.text.empty(), "a note says nothing");
  }
  if (kind == SourceKind::kPlainText) {
    Require(scanned.characters == WithoutControls(expected.characters),
            "a plain text did not give exactly its characters");
    ++g_tally.plainTexts;
  }
}

// A new scanner's tables take longer to make than most files take to read: every eighth file.
cli::ScanResult ScanTwice(std::string_view bytes, SourceKind kind, SourceEncoding encoding) {
  static long scans = 0;
  const cli::ScanResult shared = SharedScanner().Scan(bytes, kind, encoding);
  if (scans++ % 8 == 0) {
    const cli::ScanResult fresh = cli::ScanSource(bytes, kind, encoding, Decoder());
    Require(SameResult(shared, fresh),
            "a scanner that read other files before gives another result");
  }
  return shared;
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

void ScanOne(std::string_view bytes, SourceKind kind, SourceEncoding encoding, bool asLiteral,
             int prefix) {
  std::string file(bytes);
  std::string inside;
  asLiteral = asLiteral && kind != SourceKind::kPlainText;
  if (asLiteral) file = LiteralFile(bytes, kind, prefix, &inside);
  const cli::ScanResult scanned = ScanTwice(file, kind, encoding);
  const Decoded expected = DecodeAs(file, encoding);
  CheckScan(file, kind, scanned, expected);
  ++g_tally.scanned;
  g_tally.characters += static_cast<long>(scanned.characters.size());
  if (!scanned.decodable) {
    ++g_tally.refused;
    return;
  }
  if (!asLiteral) return;
  std::set<char32_t> insideCharacters;
  Require(FirstBad(inside, expected.gbk, &insideCharacters) == inside.size(),
          "a valid file holds a broken literal");
  Require(scanned.characters == WithoutControls(insideCharacters),
          "a literal without escapes did not give exactly its characters");
  Require(scanned.notes.empty(), "a whole literal without escapes gave a note");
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
  if (setup.excludeX) request.excludes = {"x*"};
  if (setup.includeText) request.includes = {"*.txt"};
  const cli::SourceText walked = cli::ReadSourceText(request, Decoder());
  const ExpectedWalk expected = tree.Expect(setup, SharedScanner());
  ++g_tally.walks;

  // Nothing in the tree is named "poison": a path through it went out of the folder.
  Require(walked.error.find("/poison/") == std::string::npos,
          "the walk read a file outside its folder: " + walked.error);
  for (const std::string& file : walked.files) {
    Require(file.rfind(tree.root().string() + "/", 0) == 0 &&
                file.find("/poison/") == std::string::npos,
            "the walk read a file outside its folder: " + file);
    Require(!ThroughFolderLink(tree.root(), file),
            "the walk went through a link to a folder: " + file);
  }
  Require(walked.ok == expected.ok,
          walked.ok ? "the walk read a file it had to refuse: " + expected.failingFile
                    : "the walk was refused: " + walked.error);
  if (!walked.ok) {
    const std::string offset =
        "(first bad byte at offset " + std::to_string(expected.failingOffset) + ")";
    Require(
        walked.error.rfind(expected.failingFile + " is ", 0) == 0 && walked.error.ends_with(offset),
        "the walk's refusal is not the first bad file and byte: " + walked.error);
    ++g_tally.walksRefused;
    return;
  }
  Require(walked.files == expected.files,
          "the walk did not read exactly the files it must, in order");
  Require(walked.characters == expected.characters,
          "the walk's characters are not those of its files");
  Require(walked.notes == expected.notes, "the walk's notes are not those of its files");
  const std::vector<std::string> noFile = {tree.root().string() +
                                           ": the folder holds no file to read texts from"};
  Require(walked.warnings == (walked.files.empty() ? noFile : std::vector<std::string>{}),
          "the walk's warnings are wrong");
  g_tally.filesWalked += static_cast<long>(walked.files.size());
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const std::uint8_t selector = data[0];
  const auto kind = static_cast<SourceKind>(selector & 3);
  constexpr SourceEncoding kEncodings[] = {SourceEncoding::kDetect, SourceEncoding::kUtf8,
                                           SourceEncoding::kGbk, SourceEncoding::kDetect};
  const SourceEncoding encoding = kEncodings[selector >> 2 & 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const int shape = selector >> 4 & 3;
  if (shape == 3) {
    WalkOne(bytes, WalkSetup{encoding, (selector & 0x40) != 0, (selector & 0x80) != 0});
  } else {
    ScanOne(bytes, kind, encoding, shape == 2, selector >> 6);
  }
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::SetCurrentInput(data, size);
  gw::fuzz::RunOne(data, size);
  return 0;
}
