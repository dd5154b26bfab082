// A PNG sheet of an exported font, drawn from the bitmap rows that went into the file.
#pragma once

#include <string>
#include <vector>

namespace gw::cli {

struct FileGlyph {
  unsigned code = 0;              // 0x00XX or 0xLLTT, as the array's name gives it
  std::vector<std::string> rows;  // 'X' and '_' per stored pixel, commas left out
};

// The glyph records of a generated file, in file order.
bool ReadGlyphRecords(const std::string& path, const std::string& fontName,
                      std::vector<FileGlyph>* glyphs, std::string* error);
// Sixteen glyphs to a line, each under its code in hex.
bool WritePreview(const std::vector<FileGlyph>& glyphs, const std::string& pngPath,
                  std::string* error);

}  // namespace gw::cli
