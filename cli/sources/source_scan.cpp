// Chooses a source file's kind and encoding and hands it to the reader of its kind.
#include "source_scan.h"

#include <algorithm>
#include <array>

#include "source_formats.h"
#include "source_text.h"

namespace gw::cli {

namespace {

using scan::TextEncoding;

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The encoding of a text: false (with the offset of the first bad byte) when it is valid in none
// of those allowed. Detecting, the offset is where the encoding that read further stopped.
bool ChooseEncoding(std::string_view text, SourceEncoding wanted, scan::GbkCodes& gbk,
                    TextEncoding* used, std::size_t* badOffset) {
  std::size_t badUtf8 = 0;
  if (wanted != SourceEncoding::kGbk) {
    badUtf8 = scan::FirstInvalidUtf8(text);
    *used = TextEncoding::kUtf8;
    if (badUtf8 == text.size()) return true;
    if (wanted == SourceEncoding::kUtf8) return (*badOffset = badUtf8), false;
  }
  const std::size_t badGbk = scan::FirstInvalidGbk(text, gbk);
  *used = TextEncoding::kGbk;
  if (badGbk == text.size()) return true;
  *badOffset = std::max(badUtf8, badGbk);
  return false;
}

}  // namespace

SourceKind KindOfFile(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  const std::string_view name =
      slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return SourceKind::kPlainText;
  const std::string extension = LowerCase(name.substr(dot + 1));
  static constexpr std::array<std::string_view, 13> kCExtensions = {
      "c", "h", "cc", "cpp", "cxx", "c++", "hh", "hpp", "hxx", "h++", "inl", "ipp", "inc"};
  if (std::find(kCExtensions.begin(), kCExtensions.end(), extension) != kCExtensions.end()) {
    return SourceKind::kCSource;
  }
  if (extension == "po" || extension == "pot") return SourceKind::kGettext;
  if (extension == "json") return SourceKind::kJson;
  return SourceKind::kPlainText;
}

struct SourceScanner::Tables {
  explicit Tables(GbkDecoder& gbk) : codes(gbk) {}
  scan::GbkCodes codes;
  scan::CodePointSet characters;
};

SourceScanner::SourceScanner(GbkDecoder& gbk) : tables_(std::make_unique<Tables>(gbk)) {}

SourceScanner::~SourceScanner() = default;

ScanResult SourceScanner::Scan(std::string_view bytes, SourceKind kind, SourceEncoding encoding) {
  ScanResult result;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const bool marked = encoding != SourceEncoding::kGbk && bytes.starts_with(kByteOrderMark);
  const std::size_t start = marked ? kByteOrderMark.size() : 0;
  const std::string_view text = bytes.substr(start);
  TextEncoding used = TextEncoding::kUtf8;
  std::size_t badOffset = 0;
  const bool valid = ChooseEncoding(text, marked ? SourceEncoding::kUtf8 : encoding, tables_->codes,
                                    &used, &badOffset);
  result.encoding = used == TextEncoding::kGbk ? SourceEncoding::kGbk : SourceEncoding::kUtf8;
  if (!valid) {
    result.decodable = false;
    result.badOffset = start + badOffset;
    return result;
  }
  if (kind == SourceKind::kPlainText) {
    scan::DecodeInto(text, used, tables_->codes, tables_->characters);
  } else {
    scan::TextCollector out(tables_->characters, tables_->codes, used, result.notes);
    // Line continuations belong to C's translation phases, not to catalogs or JSON.
    scan::Reader reader(text, used == TextEncoding::kGbk, kind == SourceKind::kCSource);
    if (kind == SourceKind::kCSource) {
      scan::ScanCSource(reader, out);
    } else if (kind == SourceKind::kGettext) {
      scan::ScanGettext(reader, out);
    } else {
      scan::ScanJson(reader, out);
    }
    out.Flush();
  }
  tables_->characters.TakeInto(&result.characters);
  return result;
}

ScanResult ScanSource(std::string_view bytes, SourceKind kind, SourceEncoding encoding,
                      GbkDecoder& gbk) {
  return SourceScanner(gbk).Scan(bytes, kind, encoding);
}

}  // namespace gw::cli
