// Fills the export's selection from the options: every code, or the characters of the texts,
// the text file and the source files, and the printable ASCII codes.
#pragma once

#include <string>
#include <vector>

#include "left_out.h"
#include "options.h"

namespace gw::cli {

struct SelectionReport {
  // Exit status 2 when a text is not UTF-8, 1 when a file can't be read; 0 when selected.
  int status = 0;
  std::string error;
  std::vector<std::string> warnings;     // characters left out, what may be wrong with a file
  std::vector<std::string> notes;        // what the source files say of themselves (binary data)
  std::vector<std::string> readFiles;    // text and source files, for dependency lists
  std::vector<std::string> sourceFiles;  // the source files --text-from read, as named
  int unmatchedPatterns = 0;             // --include or --exclude patterns that matched nothing
  std::string sourceSummary;             // "read 12 files: 340 distinct character(s)"
  LeftOutList leftOut;                   // what no export of the charset holds, and where it was
};

// Sets the charset and the selection; nothing is selected when the report's status is not 0.
SelectionReport SelectCodes(const Options& options);

}  // namespace gw::cli
