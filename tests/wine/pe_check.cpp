// Reads the built 32-bit Windows files and checks what they carry: the library's export table
// and dialog templates, the command line's console subsystem, and that no file needs a DLL beyond
// the system's own.
// Usage: pe_check <Glyphwright.dll> <launcher.exe> [glyphwright.exe]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Failed checks are counted, not fatal, so one run reports as much as it can; main turns the count
// into the exit status.
int g_failures = 0;

// Silent when the condition holds. The text is printed after FAIL, so it reads as the statement
// that did not hold, often with the value found in the file.
void Check(bool condition, const std::string& what) {
  if (condition) return;
  ++g_failures;
  std::printf("  FAIL: %s\n", what.c_str());
}

std::string Hex(std::uint32_t value) {
  // "0x", eight digits and the terminator take 11 of the 16 characters.
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

// Maps ASCII letters alone and ignores the locale, which is enough for DLL names: "KERNEL32.dll"
// becomes "kernel32.dll".
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Holds the whole file in memory and parses the headers once, in the constructor. Reads beyond the
// end yield 0 instead of failing, so a damaged file gives wrong values but no access outside the
// buffer. Ask valid() before trusting the other members.
class PeFile {
 public:
  explicit PeFile(const std::string& path) : path_(path) {
    // A file that cannot be opened leaves bytes_ empty; the size test below then returns with
    // valid_ still false.
    std::ifstream file(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // 0x40 is the length of the DOS header, whose last four bytes, at 0x3C, point to the PE
    // header. 0x5A4D is "MZ" read as a little-endian word.
    if (bytes_.size() < 0x40 || U16(0) != 0x5A4D) return;
    const std::uint32_t pe = U32(0x3C);
    // The signature is "PE" and two zero bytes. A pointer beyond the file's end reads as 0 here
    // and is turned away by the same test.
    if (U32(pe) != 0x00004550) return;
    machine_ = U16(pe + 4);
    const std::uint16_t sections = U16(pe + 6);
    const std::uint16_t optionalSize = U16(pe + 20);
    // The signature takes 4 bytes and the file header 20, so the optional header starts 24 bytes
    // in.
    const std::uint32_t optional = pe + 24;
    if (U16(optional) != 0x10B) return;  // PE32: the product is a 32-bit program
    subsystem_ = U16(optional + 68);
    // In PE32 the data directories start 96 bytes into the optional header. An entry is 8 bytes,
    // address then size; the address alone is kept, for exports (0), imports (1) and resources
    // (2).
    const std::uint32_t directories = optional + 96;
    for (int i = 0; i < 3; ++i) directory_[i] = U32(directories + 8 * i);
    // The section table starts where the optional header ends, by the size the file itself gives,
    // and has 40 bytes per section. The fields are read out of file order (12, 8, 20, 16) to match
    // the member order of Section.
    for (std::uint32_t s = 0, at = optional + optionalSize; s < sections; ++s, at += 40)
      sections_.push_back({U32(at + 12), U32(at + 8), U32(at + 20), U32(at + 16)});
    // Set last, so that each early return above leaves the object invalid.
    valid_ = true;
  }

  bool valid() const { return valid_; }
  std::uint16_t machine() const { return machine_; }
  std::uint16_t subsystem() const { return subsystem_; }
  // The index is not checked and must be 0, 1 or 2. A result of 0 means that the file has no such
  // directory.
  std::uint32_t Directory(int index) const { return directory_[index]; }

  // The offset is 64 bits wide so that adding 2 to a 32-bit offset near 0xFFFFFFFF cannot wrap
  // around and pass the bounds test. Beyond the end the result is 0, which the table and string
  // loops take as a terminator.
  std::uint16_t U16(std::uint64_t offset) const {
    if (offset + 2 > bytes_.size()) return 0;
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }
  // Joins two little-endian words, low word first, each with its own bounds test.
  std::uint32_t U32(std::uint64_t offset) const {
    return static_cast<std::uint32_t>(U16(offset) | static_cast<std::uint32_t>(U16(offset + 2))
                                                        << 16);
  }
  // File offset of a relative virtual address; 0 when no section holds it.
  std::uint32_t Offset(std::uint32_t rva) const {
    for (const Section& section : sections_) {
      // Either size may be the larger one: the raw size is rounded up to the file alignment, and
      // the virtual size may include zero-filled memory that the file does not store.
      const std::uint32_t extent = std::max(section.virtualSize, section.rawSize);
      // With a section at address 0x2000 stored at file offset 0x600, the address 0x2010 gives
      // 0x2010 - 0x2000 + 0x600 = 0x610.
      if (rva >= section.address && rva < section.address + extent)
        return rva - section.address + section.rawOffset;
    }
    // No caller needs file offset 0, where the DOS header lies, so 0 is free to mean "not found".
    return 0;
  }
  // Reads up to the zero byte or the end of the file. An address outside the sections gives offset
  // 0, which ends the loop at once with an empty text.
  std::string AsciiAt(std::uint32_t rva) const {
    std::string text;
    for (std::uint32_t at = Offset(rva); at && at < bytes_.size() && bytes_[at]; ++at)
      text += static_cast<char>(bytes_[at]);
    return text;
  }
  std::size_t size() const { return bytes_.size(); }

 private:
  // The constructor fills this by position, so the order of the members matters.
  struct Section {
    std::uint32_t address, virtualSize, rawOffset, rawSize;
  };
  std::string path_;
  std::vector<unsigned char> bytes_;
  std::vector<Section> sections_;
  std::uint32_t directory_[3] = {};
  std::uint16_t machine_ = 0;
  std::uint16_t subsystem_ = 0;
  bool valid_ = false;
};

// Maps export names to ordinals. A file without an export directory gives an empty map, without
// even the "(functions)" entry, and the checks of the two programs rely on that.
std::map<std::string, std::uint32_t> Exports(const PeFile& pe) {
  std::map<std::string, std::uint32_t> exports;
  const std::uint32_t table = pe.Offset(pe.Directory(0));
  if (!table) return exports;
  // The name table and the ordinal table run in parallel: entry i of the second holds the function
  // index for name i. The index counts from 0, so the base is added to get the ordinal; base 1 and
  // index 2 make ordinal 3.
  const std::uint32_t base = pe.U32(table + 16);
  const std::uint32_t names = pe.U32(table + 24);
  const std::uint32_t nameTable = pe.Offset(pe.U32(table + 32));
  const std::uint32_t ordinalTable = pe.Offset(pe.U32(table + 36));
  for (std::uint32_t i = 0; i < names; ++i)
    exports[pe.AsciiAt(pe.U32(nameTable + 4 * i))] = base + pe.U16(ordinalTable + 2 * i);
  // The number of functions travels as an extra entry, so that comparing the maps also notices a
  // function exported without a name. The parentheses keep the key apart from a C function name.
  exports["(functions)"] = pe.U32(table + 20);
  return exports;
}

// Walks the import descriptors, 20 bytes each with the DLL name's address at byte 12. A descriptor
// without a name ends the list, and so does the end of the file, where reads give 0.
std::vector<std::string> Imports(const PeFile& pe) {
  std::vector<std::string> dlls;
  std::uint32_t entry = pe.Offset(pe.Directory(1));
  for (; entry && pe.U32(entry + 12) != 0; entry += 20)
    dlls.push_back(pe.AsciiAt(pe.U32(entry + 12)));
  return dlls;
}

void CheckOnlySystemDlls(const PeFile& pe, const std::string& file) {
  // The last four are the studio's: its sockets, its random token and the default browser.
  const std::set<std::string> system = {
      "kernel32.dll", "user32.dll", "gdi32.dll",   "comdlg32.dll", "comctl32.dll", "msvcrt.dll",
      "advapi32.dll", "ws2_32.dll", "mswsock.dll", "bcrypt.dll",   "shell32.dll"};
  for (const std::string& dll : Imports(pe))
    Check(system.count(Lower(dll)) == 1, file + " needs " + dll + ", which Windows does not bring");
}

// ---- Dialog templates ------------------------------------------------------------------------

std::string Utf8(const std::u16string& text) {
  // Encodes each UTF-16 unit by itself, which covers the characters up to U+FFFF that need no
  // surrogate pair. U+5B8B, for example, becomes E5 AE 8B. The result is compared byte for byte
  // with the literals in CheckLibrary, so the compiler has to keep those in UTF-8.
  std::string utf8;
  for (char16_t c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// Used both for what the file holds and for what is expected. The lists in CheckLibrary fill it by
// position, so a reordered member would shift their values.
struct Control {
  int id;
  std::string cls;  // the class name; a predefined class's ordinal is read as its name
  std::string text;
  std::uint32_t style;
  std::uint32_t exStyle;
  int x, y, cx, cy;
};

// Also serves both sides of the comparison. The defaults equal what ParseDialog leaves for fields
// that a plain template does not store, so an expected plain dialog can omit weight, italic and
// charset.
struct Dialog {
  bool extended = false;
  std::uint32_t style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string menu, cls, caption, face;
  int pointSize = 0, weight = 0, italic = 0, charset = 0;
  std::vector<Control> controls;
};

// A cursor over one dialog template. Reading moves it forward, so the calls have to follow the
// stored layout exactly; a field read twice or left out shifts everything after it. It refers to
// the PeFile, which has to outlive it.
class TemplateReader {
 public:
  TemplateReader(const PeFile& pe, std::uint32_t offset, std::uint32_t size)
      : pe_(pe), at_(offset), end_(offset + size) {}
  std::uint16_t Word() {
    const std::uint16_t value = pe_.U16(at_);
    at_ += 2;
    return value;
  }
  std::uint32_t Dword() {
    const std::uint32_t value = pe_.U32(at_);
    at_ += 4;
    return value;
  }
  // Keeps the low half of a two-byte read but moves on by one byte.
  std::uint8_t Byte() { return static_cast<std::uint8_t>(pe_.U16(at_++) & 0xFF); }
  std::string String() {
    std::u16string text;
    // The terminator is consumed as well, leaving the cursor on the next field. The test against
    // end_ stops a text that has no terminator inside the template.
    for (char16_t c = Word(); c != 0 && at_ < end_; c = Word()) text += c;
    return Utf8(text);
  }
  // A name or an ordinal: none, "#XXXX" for an ordinal, or the text.
  std::string NameOrOrdinal() {
    // Looks without moving, because this word may already be the first character of a text, which
    // String() has to read again.
    const std::uint16_t first = pe_.U16(at_);
    if (first == 0) {
      at_ += 2;
      return "";
    }
    // 0xFFFF announces an ordinal in the next word: FFFF 0080 is returned as "#0080", the form
    // PredefinedClass looks up.
    if (first == 0xFFFF) {
      at_ += 2;
      char text[8];
      std::snprintf(text, sizeof(text), "#%04X", Word());
      return text;
    }
    return String();
  }
  // Alignment counts from the start of the template, not of the file: with start 0x102 and the
  // cursor at 0x10B it moves to 0x10E, 12 bytes in.
  void AlignDword(std::uint32_t start) {
    while ((at_ - start) % 4) ++at_;
  }

 private:
  const PeFile& pe_;
  std::uint32_t at_;
  std::uint32_t end_;
};

// A predefined control class may be stored by its ordinal or by its name; both name one class.
std::string PredefinedClass(const std::string& cls) {
  static const std::map<std::string, std::string> kOrdinals = {
      {"#0080", "BUTTON"},  {"#0081", "EDIT"},      {"#0082", "STATIC"},
      {"#0083", "LISTBOX"}, {"#0084", "SCROLLBAR"}, {"#0085", "COMBOBOX"}};
  // Classes outside the table, such as msctls_progress32, come back unchanged.
  const auto ordinal = kOrdinals.find(cls);
  return ordinal == kOrdinals.end() ? cls : ordinal->second;
}

// Reads one template in stored order, for both formats. They differ in the header, the order of
// the two styles, the font fields and the width of a control's id.
Dialog ParseDialog(const PeFile& pe, std::uint32_t offset, std::uint32_t size) {
  TemplateReader reader(pe, offset, size);
  Dialog dialog;
  // An extended template starts with the words 1 and 0xFFFF, where a plain one has its style. The
  // look goes through pe rather than the reader, so that the plain branch still finds the style
  // unread.
  dialog.extended = pe.U16(offset) == 1 && pe.U16(offset + 2) == 0xFFFF;
  int count = 0;
  if (dialog.extended) {
    reader.Word();
    reader.Word();
    reader.Dword();  // help id
    dialog.exStyle = reader.Dword();
    dialog.style = reader.Dword();
  } else {
    dialog.style = reader.Dword();
    dialog.exStyle = reader.Dword();
  }
  count = reader.Word();
  // Coordinates are signed 16-bit values; without the cast 0xFFFF would become 65535 instead of
  // -1.
  dialog.x = static_cast<std::int16_t>(reader.Word());
  dialog.y = static_cast<std::int16_t>(reader.Word());
  dialog.cx = static_cast<std::int16_t>(reader.Word());
  dialog.cy = static_cast<std::int16_t>(reader.Word());
  dialog.menu = reader.NameOrOrdinal();
  dialog.cls = reader.NameOrOrdinal();
  dialog.caption = reader.String();
  // The font fields exist only when this style bit is set. Reading them without it would swallow
  // the start of the first control.
  if (dialog.style & 0x40) {  // DS_SETFONT
    dialog.pointSize = reader.Word();
    if (dialog.extended) {
      dialog.weight = reader.Word();
      dialog.italic = reader.Byte();
      dialog.charset = reader.Byte();
    }
    dialog.face = reader.String();
  }
  for (int i = 0; i < count; ++i) {
    // A control starts on a 4-byte boundary, while the texts and extra data before it may end on
    // any byte.
    reader.AlignDword(offset);
    Control control{};
    if (dialog.extended) {
      reader.Dword();  // help id
      control.exStyle = reader.Dword();
      control.style = reader.Dword();
    } else {
      control.style = reader.Dword();
      control.exStyle = reader.Dword();
    }
    control.x = static_cast<std::int16_t>(reader.Word());
    control.y = static_cast<std::int16_t>(reader.Word());
    control.cx = static_cast<std::int16_t>(reader.Word());
    control.cy = static_cast<std::int16_t>(reader.Word());
    // The id has 32 bits in an extended template and 16 in a plain one. The signed casts turn both
    // FFFFFFFF and FFFF into -1, so an expected id of -1 suits either format.
    control.id = dialog.extended ? static_cast<std::int32_t>(reader.Dword())
                                 : static_cast<std::int16_t>(reader.Word());
    control.cls = PredefinedClass(reader.NameOrOrdinal());
    control.text = reader.NameOrOrdinal();
    // Creation data is not compared, but it has to be stepped over to reach the next control.
    const std::uint16_t extra = reader.Word();
    for (std::uint16_t b = 0; b < extra; ++b) reader.Byte();
    dialog.controls.push_back(control);
  }
  return dialog;
}

// Resource directory entries: id -> offset of the entry's target within the resource section.
std::map<std::uint32_t, std::uint32_t> Entries(const PeFile& pe, std::uint32_t root,
                                               std::uint32_t directory) {
  // The values are file offsets, since root is already added. The top bit of the target, which
  // marks a further directory rather than data, is carried over, so callers mask it off: root
  // 0x600 and target 0x80000018 give 0x80000618.
  std::map<std::uint32_t, std::uint32_t> entries;
  const std::uint32_t named = pe.U16(directory + 12);
  const std::uint32_t ids = pe.U16(directory + 14);
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    // A directory has a 16-byte header and then 8-byte entries, the named ones before those with
    // ids.
    const std::uint32_t entry = directory + 16 + 8 * i;
    const std::uint32_t name = pe.U32(entry);
    const std::uint32_t target = pe.U32(entry + 4);
    if (name & 0x80000000u) continue;  // named entries: none of ours
    entries[name] = (root + (target & 0x7FFFFFFFu)) | (target & 0x80000000u);
  }
  return entries;
}

// The languages come from a map and are therefore in ascending order. With several languages,
// dialog holds the template of the last one.
struct Found {
  bool present = false;
  std::vector<std::uint32_t> languages;
  Dialog dialog;
};

// Goes down the three levels of the resource tree: type, then id, then language. A missing level
// returns the default Found, with present false.
Found FindDialog(const PeFile& pe, std::uint32_t id) {
  Found found;
  const std::uint32_t root = pe.Offset(pe.Directory(2));
  if (!root) return found;
  // Root is passed twice because the top directory lies at the very point from which the offsets
  // in the tree are counted.
  const auto types = Entries(pe, root, root);
  const auto dialogs = types.find(5);  // RT_DIALOG
  if (dialogs == types.end()) return found;
  const auto names = Entries(pe, root, dialogs->second & 0x7FFFFFFFu);
  const auto name = names.find(id);
  if (name == names.end()) return found;
  const auto languages = Entries(pe, root, name->second & 0x7FFFFFFFu);
  for (const auto& [language, data] : languages) {
    found.languages.push_back(language);
    const std::uint32_t dataEntry = data & 0x7FFFFFFFu;
    // Unlike the offsets in the directories, the address in a data entry is relative to the image,
    // so it has to go through Offset(). The size follows it.
    found.dialog = ParseDialog(pe, pe.Offset(pe.U32(dataEntry)), pe.U32(dataEntry + 4));
    found.present = true;
  }
  return found;
}

// Compares field by field, so that one run names every difference it meets. Two expected values
// are open: an empty caption accepts any caption that is not empty, and the control text "*"
// accepts any text with a line break.
void CheckDialog(const PeFile& pe, std::uint32_t id, const Dialog& expected) {
  const std::string name = "dialog " + std::to_string(id);
  const Found found = FindDialog(pe, id);
  Check(found.present, name + " is in the library's resources");
  if (!found.present) return;
  // Comparing the whole list demands this language and no second one, which also makes it certain
  // which template was parsed.
  Check(found.languages == std::vector<std::uint32_t>{0x0804},
        name + " is in Chinese (Simplified, PRC) only");
  const Dialog& dialog = found.dialog;
  Check(dialog.extended == expected.extended,
        name + (expected.extended ? " is a DIALOGEX template" : " is a plain DIALOG template"));
  Check(dialog.style == expected.style, name + " style " + Hex(dialog.style));
  Check(dialog.exStyle == expected.exStyle, name + " extended style " + Hex(dialog.exStyle));
  Check(dialog.x == expected.x && dialog.y == expected.y && dialog.cx == expected.cx &&
            dialog.cy == expected.cy,
        name + " position and size " + std::to_string(dialog.x) + "," + std::to_string(dialog.y) +
            " " + std::to_string(dialog.cx) + "x" + std::to_string(dialog.cy));
  Check(dialog.menu.empty() && dialog.cls.empty(), name + " has no menu and no class");
  if (!expected.caption.empty())
    Check(dialog.caption == expected.caption, name + " caption \"" + dialog.caption + "\"");
  else
    Check(!dialog.caption.empty(), name + " has a caption");
  Check(dialog.face == expected.face && dialog.pointSize == expected.pointSize &&
            dialog.weight == expected.weight && dialog.italic == expected.italic &&
            dialog.charset == expected.charset,
        name + " font \"" + dialog.face + "\" " + std::to_string(dialog.pointSize) + " pt");
  Check(dialog.controls.size() == expected.controls.size(),
        name + " holds " + std::to_string(dialog.controls.size()) + " controls");
  // Controls are matched by position, so their order counts too. When the numbers differ, the
  // pairs that both sides have are still compared.
  for (std::size_t i = 0; i < dialog.controls.size() && i < expected.controls.size(); ++i) {
    const Control& got = dialog.controls[i];
    const Control& want = expected.controls[i];
    const std::string what =
        name + " control " + std::to_string(i + 1) + " (id " + std::to_string(got.id) + ")";
    Check(got.id == want.id, what + ": id, expected " + std::to_string(want.id));
    Check(got.cls == want.cls, what + ": class " + got.cls + ", expected " + want.cls);
    if (want.text != "*")
      Check(got.text == want.text,
            what + ": text \"" + got.text + "\", expected \"" + want.text + "\"");
    else
      Check(got.text.find('\n') != std::string::npos, what + ": a text of two lines");
    Check(got.style == want.style, what + ": style " + Hex(got.style));
    Check(got.exStyle == want.exStyle, what + ": extended style " + Hex(got.exStyle));
    Check(got.x == want.x && got.y == want.y && got.cx == want.cx && got.cy == want.cy,
          what + ": position and size");
  }
}

// Spelled as PredefinedClass returns them; the comparison is case-sensitive.
constexpr const char* kButton = "BUTTON";
constexpr const char* kEdit = "EDIT";
constexpr const char* kStatic = "STATIC";

void CheckLibrary(const std::string& path) {
  const PeFile pe(path);
  Check(pe.valid() && pe.machine() == 0x14C, path + " is a 32-bit x86 Windows file");
  if (!pe.valid()) return;
  const auto exports = Exports(pe);
  // Three functions and three names: together they rule out an extra export, an unnamed one and a
  // decorated name.
  const std::map<std::string, std::uint32_t> expectedExports = {
      {"(functions)", 3}, {"GenAllFontHZ", 1}, {"GenOneFontHZ", 2}, {"ShowGenFontHZDlg", 3}};
  std::string listed;
  for (const auto& [name, ordinal] : exports) listed += name + "@" + std::to_string(ordinal) + " ";
  Check(exports == expectedExports, "the export table is " + listed);
  CheckOnlySystemDlls(pe, path);

  // The caption stays empty here, so CheckDialog asks only that there is one.
  Dialog main;
  main.extended = true;
  // Bit 0x40 is part of this style (0xC2 = 0x80 + 0x40 + 0x02), so the parser reads the font
  // fields compared below.
  main.style = 0x80C808C2;
  main.x = 200, main.y = 100, main.cx = 206, main.cy = 117;
  main.face = "宋体", main.pointSize = 9, main.weight = 0, main.italic = 0, main.charset = 1;
  main.controls = {
      {1, kButton, "导出GBK码.C文件", 0x50010001, 0, 13, 29, 71, 14},
      {1004, kButton, "指定范围导出GBK码", 0x50010001, 0, 13, 59, 73, 14},
      {1000, kButton, "选择字体", 0x50010001, 0, 109, 29, 78, 14},
      {1001, "msctls_progress32", "Progress1", 0x50800000, 0, 13, 90, 174, 15},
      {1002, kEdit, "", 0x50810080, 0, 109, 59, 77, 15},
      {-1, kStatic, "*", 0x5002000C, 0x00020000, 62, 3, 125, 23},
  };
  CheckDialog(pe, 101, main);

  // Extended stays false, so this one has to be a plain template.
  Dialog custom;
  custom.style = 0x80C808C2;
  custom.x = 0, custom.y = 0, custom.cx = 219, custom.cy = 155;
  custom.caption = "Dialog";
  custom.face = "宋体", custom.pointSize = 9;
  custom.controls = {
      {1, kButton, "确定", 0x50010001, 0, 27, 136, 50, 14},
      {2, kButton, "取肖", 0x50010000, 0, 134, 136, 50, 14},
      {1003, kEdit, "", 0x50A11044, 0, 2, 2, 214, 107},
      {1005, kButton, "是否全部输同ascii字符...", 0x50010003, 0, 11, 113, 109, 10},
  };
  CheckDialog(pe, 102, custom);
}

// Machine type and subsystem come from the headers; an empty export map and a zero resource
// address show that the file has neither directory.
void CheckLauncher(const std::string& path) {
  const PeFile pe(path);
  Check(pe.valid() && pe.machine() == 0x14C, path + " is a 32-bit x86 Windows file");
  if (!pe.valid()) return;
  Check(pe.subsystem() == 2, path + " is a program of the graphical subsystem (no console)");
  CheckOnlySystemDlls(pe, path);
  Check(Exports(pe).empty(), path + " exports nothing");
  Check(pe.Directory(2) == 0, path + " carries no resources");
}

// Differs from the launcher's check in the subsystem and in leaving resources open.
void CheckCommand(const std::string& path) {
  const PeFile pe(path);
  Check(pe.valid() && pe.machine() == 0x14C, path + " is a 32-bit x86 Windows file");
  if (!pe.valid()) return;
  Check(pe.subsystem() == 3, path + " is a program of the console subsystem");
  CheckOnlySystemDlls(pe, path);
  Check(Exports(pe).empty(), path + " exports nothing");
}

}  // namespace

// Ends with 2 for wrong usage, 1 when a check failed and 0 otherwise. The files are checked
// independently, so a failure in the first does not hide the others.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::printf("usage: pe_check <Glyphwright.dll> <launcher.exe> [glyphwright.exe]\n");
    return 2;
  }
  CheckLibrary(argv[1]);
  CheckLauncher(argv[2]);
  if (argc == 4) CheckCommand(argv[3]);
  return g_failures == 0 ? 0 : 1;
}
