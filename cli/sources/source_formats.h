// The readers of each kind of source file, on the shared reader and collector.
#pragma once

#include "source_text.h"

namespace gw::cli::scan {

// String and character literals; not comments, header names or linkage names.
void ScanCSource(Reader& reader, TextCollector& out);
// The msgstr texts of every entry but the header, obsolete and fuzzy ones.
void ScanGettext(Reader& reader, TextCollector& out);
// String values, not object keys.
void ScanJson(Reader& reader, TextCollector& out);

}  // namespace gw::cli::scan
