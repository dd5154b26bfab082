// Chooses a source file's kind and encoding, hands it to the reader of its kind, and says where
// what it found lies.
#include "source_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "charset.h"
#include "source_formats.h"
#include "source_text.h"

namespace gw::cli {

namespace {

using scan::TextEncoding;

// How a file's bytes become the text the readers see: as they are (UTF-8, GBK), or converted to
// UTF-8 first (by iconv or code pages, or by the target charset's own table).
enum class Reading { kUtf8, kGbk, kUtf16, kUtf16Le, kUtf16Be, kConverted, kTargetCharset };

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Names compare without case, '-' or '_': "UTF-8", "utf8" and "Utf_8" are one encoding.
std::string Folded(std::string_view name) {
  std::string folded;
  for (const char c : LowerCase(name)) {
    if (c != '-' && c != '_') folded += c;
  }
  return folded;
}

// GB2312 (EUC-CN) is a part of GBK, and code page 936 is GBK as Windows names it.
Reading ReadingOf(const std::string& name) {
  const std::string folded = Folded(name);
  if (folded == "utf8") return Reading::kUtf8;
  if (folded == "gbk" || folded == "cp936" || folded == "ms936" || folded == "windows936" ||
      folded == "gb2312" || folded == "euccn") {
    return Reading::kGbk;
  }
  if (folded == "utf16") return Reading::kUtf16;
  if (folded == "utf16le") return Reading::kUtf16Le;
  if (folded == "utf16be") return Reading::kUtf16Be;
  return Reading::kConverted;
}

const char* NameOf(Reading reading) {
  switch (reading) {
    case Reading::kGbk:
      return "GBK";
    case Reading::kUtf16Le:
      return "UTF-16LE";
    case Reading::kUtf16Be:
    case Reading::kUtf16:
      return "UTF-16BE";
    default:
      return "UTF-8";
  }
}

// UTF-16 as UTF-8; a unit that is no character (a lone surrogate, an odd byte at the end) becomes
// one kUnreadByte.
void Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string* out) {
  out->clear();
  out->reserve(bytes.size() * 3 / 2);
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  std::size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    const char32_t high = unit(at);
    if (high >= 0xD800 && high <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00), out);
        at += 2;
        continue;
      }
    }
    if (high >= 0xD800 && high <= 0xDFFF) {
      *out += kUnreadByte;
    } else {
      AppendUtf8(high, out);
    }
  }
  if (at < bytes.size()) *out += kUnreadByte;
}

bool HasTable(Charset charset) {
  return charset == Charset::kBig5 || charset == Charset::kShiftJis || charset == Charset::kEucKr;
}

// Turns offsets into the text read into lines and columns, going on from the last one asked
// for: a scan asks in the order it reads.
class PlaceFinder {
 public:
  PlaceFinder(std::string_view text, bool gbk) : text_(text), gbk_(gbk) {}
  SourcePlace At(std::size_t offset) {
    if (offset < counted_) line_ = 1, lineStart_ = counted_ = 0;
    for (const void* found;
         (found = std::memchr(text_.data() + counted_, '\n', offset - counted_)) != nullptr;) {
      ++line_;
      lineStart_ = counted_ =
          static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) + 1;
    }
    if (counted_ == lineStart_) column_ = 1;
    column_ += Characters(counted_, offset);
    counted_ = offset;
    return {line_, column_};
  }

 private:
  // Characters that start in [from, to).
  std::size_t Characters(std::size_t from, std::size_t to) const {
    std::size_t count = 0;
    for (std::size_t at = from; at < to; ++count) {
      if (gbk_) {
        at += scan::IsGbkPairAt(text_, at) ? 2 : 1;
      } else {
        ++at;
        while (at < to && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) ++at;
      }
    }
    return count;
  }

  std::string_view text_;
  bool gbk_;
  std::size_t line_ = 1, lineStart_ = 0, counted_ = 0, column_ = 1;
};

// Big5 text read as GBK gives kana and hanzi outside GB2312, and often bytes GBK has no character
// for: when a quarter of a GBK file's text is such, and Big5 reads every byte of it, it is likely
// Big5.
bool LooksLikeBig5(std::string_view bytes, const scan::Findings& findings) {
  const std::size_t characters = findings.gbkPairs + findings.undecodable.size();
  const std::size_t odd = findings.oddGbkPairs + findings.undecodable.size();
  if (characters < 2 || odd * 4 < characters) return false;
  std::string big5;
  return ConvertToUtf8(bytes, "BIG5", &big5) && big5.find(kUnreadByte) == std::string::npos;
}

// The texts found, at their places; a plain text file gives one text a line.
void ListStrings(std::vector<scan::OffsetText>& found, SourceKind kind, std::string_view text,
                 bool gbk, std::vector<SourceString>* strings) {
  PlaceFinder places(text, gbk);
  for (scan::OffsetText& string : found) {
    const SourcePlace place = places.At(string.offset);
    if (kind != SourceKind::kPlainText) {
      strings->push_back({place, std::move(string.bytes)});
      continue;
    }
    std::size_t line = place.line, start = 0;
    for (std::size_t end; start <= string.bytes.size(); start = end + 1, ++line) {
      end = std::min(string.bytes.find('\n', start), string.bytes.size());
      std::string part = string.bytes.substr(start, end - start);
      if (!part.empty() && part.back() == '\r') part.pop_back();
      if (!part.empty()) strings->push_back({{line, start == 0 ? place.column : 1}, part});
    }
  }
}

}  // namespace

SourceKind KindOfFile(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  const std::string_view name =
      slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return SourceKind::kPlainText;
  const std::string extension = LowerCase(name.substr(dot + 1));
  // With Arduino's sketches (.ino, .pde), template bodies (.tpp, .tcc, .txx), modules and CUDA.
  static constexpr std::array<std::string_view, 24> kCExtensions = {
      "c",   "h",   "cc",  "cpp", "cxx", "c++", "cp",  "hh",  "hpp",  "hxx", "h++", "inl",
      "ipp", "inc", "tpp", "tcc", "txx", "ino", "pde", "ixx", "cppm", "cu",  "cuh", "mpp"};
  if (std::find(kCExtensions.begin(), kCExtensions.end(), extension) != kCExtensions.end()) {
    return SourceKind::kCSource;
  }
  if (extension == "po" || extension == "pot") return SourceKind::kGettext;
  if (extension == "json") return SourceKind::kJson;
  return SourceKind::kPlainText;
}

bool IsKnownSourceEncoding(const std::string& name) {
  return !name.empty() && (ReadingOf(name) != Reading::kConverted || CanConvertFrom(name));
}

struct SourceScanner::Tables {
  explicit Tables(GbkDecoder& gbk) : codes(gbk) {}
  scan::GbkCodes codes;
  scan::CodePointSet characters;
  std::string converted;  // the text of a file read through a conversion, its room kept
};

SourceScanner::SourceScanner(GbkDecoder& gbk) : tables_(std::make_unique<Tables>(gbk)) {}

SourceScanner::~SourceScanner() = default;

// The characters and findings of a text in one encoding.
void SourceScanner::Read(std::string_view text, bool gbk, const ScanSettings& settings,
                         scan::Findings* findings, std::vector<char32_t>* characters) {
  const TextEncoding encoding = gbk ? TextEncoding::kGbk : TextEncoding::kUtf8;
  scan::TextCollector out(tables_->characters, tables_->codes, encoding, settings.exec,
                          settings.kept, *findings);
  if (settings.kind == SourceKind::kPlainText) {
    out.AppendText(text, 0);
  } else {
    // Line continuations belong to C's translation phases, not to catalogs or JSON.
    scan::Reader reader(text, gbk, settings.kind == SourceKind::kCSource);
    if (settings.kind == SourceKind::kCSource) {
      scan::ScanCSource(reader, out);
    } else if (settings.kind == SourceKind::kGettext) {
      scan::ScanGettext(reader, out);
    } else {
      scan::ScanJson(reader, out);
    }
  }
  out.Flush();
  tables_->characters.TakeInto(characters);
}

ScanResult SourceScanner::Scan(std::string_view bytes, const ScanSettings& settings) {
  ScanResult result;
  const bool detecting = settings.encoding.empty();
  Reading reading = detecting ? Reading::kUtf8 : ReadingOf(settings.encoding);
  if (detecting && bytes.starts_with(kUtf16LeMark)) reading = Reading::kUtf16Le;
  if (detecting && bytes.starts_with(kUtf16BeMark)) reading = Reading::kUtf16Be;
  if (reading == Reading::kUtf16) {
    reading = bytes.starts_with(kUtf16LeMark) ? Reading::kUtf16Le : Reading::kUtf16Be;
  }
  std::string_view text = bytes;
  scan::Findings findings;
  findings.listing = settings.listStrings;
  bool read = false;
  if (reading == Reading::kUtf8 && bytes.starts_with(kUtf8Mark)) {
    text.remove_prefix(kUtf8Mark.size());
  } else if (detecting && reading == Reading::kUtf8 &&
             scan::FirstInvalidUtf8(text) != text.size()) {
    if (HasTable(settings.target)) {
      // The target's own charset first: firmware keeps its strings in it. Its text decides,
      // never a stray byte of a comment.
      CodeSpaceToUtf8(bytes, CodeSpaceOf(settings.target), &tables_->converted);
      scan::Findings asTarget;
      asTarget.listing = settings.listStrings;
      std::vector<char32_t> targetCharacters;
      Read(tables_->converted, false, settings, &asTarget, &targetCharacters);
      if (asTarget.undecodable.empty()) {
        reading = Reading::kTargetCharset;
        findings = std::move(asTarget);
        result.characters = std::move(targetCharacters);
        read = true;
      }
    }
    if (reading == Reading::kTargetCharset) {
      // read in the target's charset above
    } else if (scan::FirstInvalidGbk(text, tables_->codes) == text.size()) {
      reading = Reading::kGbk;
    } else {
      // Neither: the text decides, never a stray byte of a comment. Read both ways, the one that
      // leaves fewer bytes of the text undecoded wins (UTF-8 on a tie).
      scan::Findings asGbk;
      asGbk.listing = settings.listStrings;
      std::vector<char32_t> gbkCharacters;
      Read(text, false, settings, &findings, &result.characters);
      Read(text, true, settings, &asGbk, &gbkCharacters);
      if (asGbk.undecodable.size() < findings.undecodable.size()) {
        reading = Reading::kGbk;
        findings = std::move(asGbk);
        result.characters = std::move(gbkCharacters);
      }
      read = true;
    }
  }
  result.encoding = NameOf(reading);
  if (reading == Reading::kUtf16Le || reading == Reading::kUtf16Be) {
    const std::string_view mark = reading == Reading::kUtf16Le ? kUtf16LeMark : kUtf16BeMark;
    Utf16ToUtf8(bytes.starts_with(mark) ? bytes.substr(2) : bytes, reading == Reading::kUtf16Be,
                &tables_->converted);
    text = tables_->converted;
  } else if (reading == Reading::kTargetCharset) {
    text = tables_->converted;
    result.encoding = CodeSpaceOf(settings.target).name();
  } else if (reading == Reading::kConverted) {
    ConvertToUtf8(bytes, settings.encoding, &tables_->converted);
    text = tables_->converted;
    result.encoding = settings.encoding;
    for (char& c : result.encoding) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  const bool gbk = reading == Reading::kGbk;
  if (!read) Read(text, gbk, settings, &findings, &result.characters);

  PlaceFinder places(text, gbk);
  for (scan::OffsetText& found : findings.traced) {
    result.traced.push_back({places.At(found.offset), found.character, {}});
  }
  for (scan::OffsetText& found : findings.undecodable) {
    result.undecodable.push_back({places.At(found.offset), 0, std::move(found.bytes)});
  }
  for (const std::size_t offset : findings.binary) result.binary.push_back(places.At(offset));
  if (settings.listStrings)
    ListStrings(findings.strings, settings.kind, text, gbk, &result.strings);
  result.notes = std::move(findings.notes);
  if (detecting && gbk && LooksLikeBig5(bytes, findings)) result.looksLike = "Big5";
  if (findings.utf8Escapes > 0 && reading == Reading::kUtf8) {
    result.utf8Escapes = findings.utf8Escapes;
    result.firstUtf8Escape = places.At(findings.firstUtf8Escape);
  }
  if (!detecting) CompareWithDetection(bytes, settings, &result);
  return result;
}

const char* ExecCharsetName(ExecCharset charset) {
  switch (charset) {
    case ExecCharset::kUtf8:
      return "UTF-8";
    case ExecCharset::kBig5:
      return "Big5";
    case ExecCharset::kShiftJis:
      return "Shift-JIS";
    case ExecCharset::kEucKr:
      return "EUC-KR";
    case ExecCharset::kGbk:
      break;
  }
  return "GBK";
}

// A named encoding that reads far worse than the one detection finds is likely the wrong one: a
// GBK file named UTF-8 reads as junk.
void SourceScanner::CompareWithDetection(std::string_view bytes, const ScanSettings& settings,
                                         ScanResult* named) {
  constexpr std::size_t kFarWorse = 4;
  if (named->undecodable.size() < 2) return;
  ScanSettings detect = settings;
  detect.encoding.clear();
  detect.kept = nullptr;
  const ScanResult detected = Scan(bytes, detect);
  if (detected.undecodable.size() * kFarWorse <= named->undecodable.size()) {
    named->betterEncoding = detected.encoding;
    named->betterUndecodable = detected.undecodable.size();
  }
}

ScanResult ScanSource(std::string_view bytes, const ScanSettings& settings, GbkDecoder& gbk) {
  return SourceScanner(gbk).Scan(bytes, settings);
}

}  // namespace gw::cli
