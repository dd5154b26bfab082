// A folder tree built from fuzz input for --text-from walks (source files of every kind, binary
// files, very long lines, deep folders, links inside, outside and in loops, pipes), and the walk
// it must give.
//
// What the walker does with links: a link to a file is read like a file, wherever the file lies
// (the user put the link in the tree); a link to a folder is never followed, so no loop can hold
// the walk and nothing outside the folder is reached through one. Pipes are never opened. Next to
// the tree lies a folder of files no walk may read ("poison": bytes neither UTF-8 nor GBK), which
// links in the tree lead to, so that a walk that leaves the tree names a file there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "source_scan.h"

namespace gw::fuzz {

struct WalkSetup {
  std::string encoding;  // every file's, or empty: detected
  cli::ExecCharset exec = cli::ExecCharset::kGbk;
  bool excludeX = false;     // --exclude 'x*': files and folders whose names start with x
  bool includeText = false;  // --include '*.txt': only .txt files, read as plain text
  bool excludeSub = false;   // --exclude 'sub/': folders named sub, at any depth
  bool excludeSrcC = false;  // --exclude 'src/*.c': what the top folder src holds named *.c
  bool headersGbk = false;   // --source-encoding '*.h=gbk'
  bool jsonUtf16 = false;    // --source-encoding '*.json=utf-16le'
};

struct ExpectedWalk {
  std::vector<std::string> files;    // read, in walk order, as shown
  std::vector<char32_t> characters;  // ascending
  std::vector<std::string> notes;    // as the walk words them, in walk order
  std::vector<std::string> skipped;  // "path: why", in walk order
  std::size_t undecodable = 0;       // pieces of text that are no character, over all files
  std::size_t binary = 0;            // runs of binary data, over all files
};

class SourceTree {
 public:
  // Makes the scratch folder with the tree's place and the poison folder beside it.
  explicit SourceTree(const std::filesystem::path& scratch);
  ~SourceTree();

  // Empties the tree and builds it from the input's operations.
  void Build(std::string_view input);
  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& poison() const { return poison_; }

  // What a walk of the tree must give, each file scanned on its own with the scanner given.
  ExpectedWalk Expect(const WalkSetup& setup, cli::SourceScanner& scanner) const;

 private:
  std::filesystem::path scratch_, root_, poison_, outsideFile_;
};

// Whether a walk reads a file of that name and path from the root: a C/C++, gettext or JSON file
// by default, a .txt file with includeText, never one --exclude names.
bool TakesFile(const std::string& name, const std::string& relative, const WalkSetup& setup);

}  // namespace gw::fuzz
