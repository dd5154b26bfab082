// FreeType's scaling of an advance, and its search of a strike's index subtables for a glyph.
#include "sfnt_glyphs.h"

#include <cstdint>
#include <optional>

namespace gw::cli {

namespace {

std::optional<std::uint32_t> Read(std::string_view bytes, std::size_t at, std::size_t size) {
  if (at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
  return value;
}

// True when the index subtable at `at` (formats 1 to 5), whose range starts at glyph `first`,
// gives the glyph a bitmap.
bool SubtableHasGlyph(std::string_view table, std::size_t at, unsigned first, unsigned glyph) {
  const auto format = Read(table, at, 2);
  if (!format) return false;
  const std::size_t body = at + 8;  // after the index and image formats and the data offset
  const std::size_t nth = glyph - first;
  switch (*format) {
    case 1:
    case 3: {
      // Offsets of 4 or 2 bytes; an empty span marks a glyph the strike lacks.
      const std::size_t size = *format == 1 ? 4 : 2;
      const auto start = Read(table, body + size * nth, size);
      const auto end = Read(table, body + size * (nth + 1), size);
      return start && end && *start < *end;
    }
    case 2:
      return Read(table, body + 8, 4).has_value();  // every glyph of the range: a size and metrics
    case 4: {
      // Glyph and offset pairs, one more than the glyphs.
      const std::uint32_t glyphs = Read(table, body, 4).value_or(0);
      for (std::size_t i = 0; i < glyphs; ++i) {
        const auto listed = Read(table, body + 4 + 4 * i, 2);
        if (!listed || !Read(table, body + 4 + 4 * (i + 1), 4)) return false;
        if (*listed == glyph) return true;
      }
      return false;
    }
    case 5: {
      // The image size, big metrics, then the glyphs listed.
      const std::size_t list = body + 4 + 8;
      const std::uint32_t glyphs = Read(table, list, 4).value_or(0);
      for (std::size_t i = 0; i < glyphs; ++i) {
        const auto listed = Read(table, list + 4 + 2 * i, 2);
        if (!listed) return false;
        if (*listed == glyph) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

int UnitsPerEm(std::string_view head) { return static_cast<int>(Read(head, 18, 2).value_or(0)); }

int UnhintedAdvance(int unitsPerEm, int designAdvance, int pixelsPerEm) {
  if (unitsPerEm <= 0 || pixelsPerEm <= 0) return -1;
  // The 16.16 scale of the size, the 26.6 advance, then the nearest pixel.
  const std::int64_t scale = ((std::int64_t{pixelsPerEm} << 22) + unitsPerEm / 2) / unitsPerEm;
  const std::int64_t advance = (std::int64_t{designAdvance} * scale + 0x8000) >> 16;
  return static_cast<int>((advance + 32) >> 6);
}

bool StrikeHasGlyph(std::string_view table, int pixelsPerEm, unsigned glyph) {
  // Version 2 (EBLC) or 3 (CBLC), then 48-byte size records.
  constexpr std::size_t kSizeRecord = 48, kPpemX = 44, kPpemY = 45;
  const std::uint32_t major = Read(table, 0, 2).value_or(0);
  if (major != 2 && major != 3) return false;
  const std::uint32_t sizes = Read(table, 4, 4).value_or(0);
  for (std::size_t i = 0; i < sizes; ++i) {
    const std::size_t record = 8 + kSizeRecord * i;
    const auto ppemX = Read(table, record + kPpemX, 1);
    const auto ppemY = Read(table, record + kPpemY, 1);
    if (!ppemX || !ppemY) return false;
    if (static_cast<int>(*ppemX) != pixelsPerEm || static_cast<int>(*ppemY) != pixelsPerEm)
      continue;
    // The first strike of the size draws; the first subtable whose range holds the glyph decides.
    const std::size_t array = Read(table, record, 4).value_or(0);
    const std::uint32_t subtables = Read(table, record + 8, 4).value_or(0);
    for (std::size_t k = 0; k < subtables; ++k) {
      const auto first = Read(table, array + 8 * k, 2);
      const auto last = Read(table, array + 8 * k + 2, 2);
      const auto offset = Read(table, array + 8 * k + 4, 4);
      if (!first || !last || !offset) return false;
      if (glyph >= *first && glyph <= *last)
        return SubtableHasGlyph(table, array + *offset, *first, glyph);
    }
    return false;
  }
  return false;
}

}  // namespace gw::cli
