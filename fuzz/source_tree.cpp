// Builds source trees from fuzz input and works out, entry by entry, what a walk must read.
//
// The input is a list of operations, each an operation byte and its operands:
//   0 file NAME LEN(2, little-endian) BYTES    1 the same with a NUL in the middle (binary)
//   2 enter a new folder NAME                  3 leave the folder
//   4 link NAME TARGET (see LinkTarget)        5 pipe NAME
//   6 COUNT nested folders, entered            7 long line NAME REPEAT CHUNK(8): one line
#include "source_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"

namespace gw::fuzz {

namespace fs = std::filesystem;

namespace {

// Names of every kind the walk tells apart: sources by extension and case, plain text, build
// and hidden folders, a build tree's marker, excluded names, UTF-8 and GBK bytes.
constexpr std::string_view kNames[] = {
    "a.c",    "b.h",   "c.cpp",          "d.hpp",
    "m.po",   "n.pot", "t.json",         "T.JSON",
    "x.c",    "x.txt", "note.txt",       "README",
    "main.C", "s.inc", "\xE6\x96\x87.c", "\xD6\xD0.h",
    "build",  "out",   "build-a",        "cmake-build-d",
    ".git",   ".h.c",  "CMakeCache.txt", "node_modules",
    "sub",    "lib",   "_build",         "CMakeFiles",
    "src",    "zz.cc", "xdir",           "u.H++",
    "s.ino",  "t.tpp", "\xFF\xFE.h",
};
// Counts the root too, so the deepest folder lies 47 levels below it.
constexpr std::size_t kMaxDepth = 48;
// Operations past the 256th are left unread, which bounds the work one input can cause.
constexpr std::size_t kMaxOperations = 256;

// Reading past the end never fails: Byte gives 0 and Take gives what is left. An operation cut
// short still runs, so a lone file operation at the end makes an empty "a.c".
class Input {
 public:
  explicit Input(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::uint8_t Byte() { return AtEnd() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
  // The view points into the input, which must outlive it. A count beyond the end is cut down by
  // substr.
  std::string_view Take(std::size_t count) {
    const std::string_view taken = bytes_.substr(std::min(at_, bytes_.size()), count);
    at_ += taken.size();
    return taken;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// Wraps around the 35 names: 40 gives index 5, "n.pot". Many bytes give the same name, so one
// folder is often asked to hold a name twice, and the builder checks Taken first.
std::string NameOf(std::uint8_t byte) { return std::string(kNames[byte % std::size(kNames)]); }

// Follows a link and overwrites a file that exists, so callers inside the tree ask Taken first.
// Binary mode keeps line breaks as the input has them.
void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Looks at the entry itself and not at what a link leads to, so a broken link counts as taken.
// With a check that followed links, writing to such a name would create the link's target, perhaps
// outside the tree.
bool Taken(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Case matters, and the prefixes need their separator: "build-a" matches, "builder" does not.
bool IsBuildFolderName(const std::string& name) {
  return name == "build" || name.starts_with("build-") || name.starts_with("build_") ||
         name.starts_with("cmake-build-") || name == "_build" || name == "out" ||
         name == "CMakeFiles" || name == "node_modules";
}

// Takes what follows the last dot, lowercased in ASCII: "u.H++" gives "h++" and is known, ".h.c"
// gives "c", "CMakeCache.txt" gives "txt" and is not known, "README" has no dot.
bool HasSourceExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* known : {"c",   "h",   "cc",   "cpp", "cxx", "c++", "cp",  "hh",  "hpp",
                            "hxx", "h++", "inl",  "ipp", "inc", "tpp", "tcc", "txx", "ino",
                            "pde", "ixx", "cppm", "cu",  "cuh", "mpp", "po",  "pot", "json"}) {
    if (extension == known) return true;
  }
  return false;
}

// Carries out the operations with a stack of entered folders, the last being where new entries go.
// A name already taken is left as it is, but the operands are consumed first, so the next
// operation starts at the same byte either way.
class TreeBuilder {
 public:
  TreeBuilder(const fs::path& root, const fs::path& poison, const fs::path& outsideFile)
      : root_(root), poison_(poison), outsideFile_(outsideFile), folders_{root} {}

  void Run(Input& input) {
    for (std::size_t done = 0; !input.AtEnd() && done < kMaxOperations; ++done) Operation(input);
  }

 private:
  const fs::path& Here() const { return folders_.back(); }

  void Operation(Input& input) {
    const std::uint8_t op = input.Byte();
    switch (op % 8) {
      case 0:
      case 1: {
        const fs::path path = Here() / NameOf(input.Byte());
        const std::size_t length = input.Byte() | input.Byte() << 8;
        std::string content(input.Take(length));
        // Four bytes get the NUL after the second; empty content becomes a single NUL.
        if (op % 8 == 1) content.insert(content.size() / 2, 1, '\0');
        if (!Taken(path)) WriteBytes(path, content), lastFile_ = path;
        break;
      }
      case 2:
        Enter(Here() / NameOf(input.Byte()));
        break;
      case 3:
        // The root stays on the stack, so Here always has a folder to give.
        if (folders_.size() > 1) folders_.pop_back();
        break;
      case 4:
        Link(Here() / NameOf(input.Byte()), input.Byte());
        break;
      case 5:
        if (const fs::path path = Here() / NameOf(input.Byte()); !Taken(path)) {
          // Opening a pipe nobody writes to blocks, so a walk that tried to read this one would
          // hang.
          Require(mkfifo(path.c_str(), 0600) == 0, "cannot make a pipe in the tree");
          lastPipe_ = path;
        }
        break;
      case 6:
        // Each step enters the folder the previous one made, up to 15 levels. No entry of kNames
        // is called "d", so nothing but a folder can hold that name.
        for (int count = input.Byte() % 16; count > 0; --count) Enter(Here() / "d");
        break;
      default: {
        const fs::path path = Here() / NameOf(input.Byte());
        const std::size_t repeat = (input.Byte() + 1) * 64;  // up to 128 KB on one line
        std::string chunk(input.Take(8));
        // Line breaks become spaces so that the file stays one line however often the chunk
        // repeats.
        std::replace(chunk.begin(), chunk.end(), '\n', ' ');
        std::string content;
        content.reserve(repeat * chunk.size());
        for (std::size_t i = 0; i < repeat && !chunk.empty(); ++i) content += chunk;
        if (!Taken(path)) WriteBytes(path, content), lastFile_ = path;
      }
    }
  }

  void Enter(const fs::path& folder) {
    if (folders_.size() >= kMaxDepth) return;
    std::error_code error;
    if (!Taken(folder)) fs::create_directory(folder, error);
    // Asks about the entry itself: a link to a folder is not entered, or later operations would
    // write through it into the poison folder or back up the tree. When a file, pipe or link holds
    // the name, the current folder stays the same.
    if (fs::is_directory(fs::symlink_status(folder, error))) folders_.push_back(folder);
  }

  // Targets inside the tree and out of it, loops and nothing at all.
  void Link(const fs::path& link, std::uint8_t target) {
    if (Taken(link)) return;
    fs::path to;
    switch (target % 10) {
      case 0:
        // A relative target is resolved from the link's own folder, so "a.c" means a neighbour,
        // which may not exist.
        to = lastFile_.empty() ? fs::path("a.c") : lastFile_;
        break;
      case 1:
        to = ".";
        break;
      case 2:
        to = "..";
        break;
      case 3:
        to = root_;
        break;
      case 4:
        to = poison_;
        break;
      case 5:
        to = outsideFile_;
        break;
      case 6:
        to = "missing.c";
        break;
      case 7:
        to = link.filename();
        // A link to itself. Its status cannot be resolved, so the expected walk counts it as
        // broken.
        break;
      case 8:
        to = lastPipe_.empty() ? poison_ / "sub" : lastPipe_;
        break;
      default:
        // The enclosing folder by its full path; from the root, the scratch folder, which holds
        // the poison folder as well.
        to = folders_.size() > 1 ? folders_[folders_.size() - 2] : root_.parent_path();
        break;
    }
    std::error_code error;
    fs::create_symlink(to, link, error);
  }

  fs::path root_, poison_, outsideFile_;
  // Never empty: starts with the root, and the last is the current folder.
  std::vector<fs::path> folders_;
  // Empty until the first file or pipe is made; Link has a substitute target for each.
  fs::path lastFile_, lastPipe_;
};

// What --exclude names: 'x*' any file, 'src/*.c' those of the top folder src.
bool Excluded(const std::string& name, const std::string& relative, const WalkSetup& setup) {
  // Both tests apply to folders as well as files, so "xdir" is left out whole. The search from
  // position 4 starts just after "src/": "src/a.c" matches, "src/sub/a.c" does not.
  return (setup.excludeX && name.starts_with('x')) ||
         (setup.excludeSrcC && relative.starts_with("src/") && relative.ends_with(".c") &&
          relative.find('/', 4) == std::string::npos);
}

// The UTF-16 a text without a byte-order mark is in, when it has a NUL in every other byte.
std::string Utf16Guess(const std::string& bytes) {
  // Needs an even length, NULs in at least a quarter of the bytes, and all of them on one side.
  // The bytes 41 00 42 00 have two NULs at odd places, 4 * 2 >= 4, so the guess is utf-16le; NULs
  // on both sides give no guess.
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) (i % 2 ? odd : even) += bytes[i] == '\0';
  if (bytes.size() % 2 != 0 || 4 * (even + odd) < bytes.size()) return {};
  return even == 0 ? "utf-16le" : odd == 0 ? "utf-16be" : "";
}

// The encoding the walk is told for a file: the last rule whose pattern its name matches.
std::string EncodingFor(const std::string& name, const WalkSetup& setup) {
  // Case matters here, unlike in HasSourceExtension: "T.JSON" is a source but gets the general
  // encoding.
  if (setup.jsonUtf16 && name.ends_with(".json")) return "utf-16le";
  if (setup.headersGbk && name.ends_with(".h")) return "gbk";
  return setup.encoding;
}

// Walks the tree as the walker must, entry by entry.
class ExpectedWalker {
 public:
  ExpectedWalker(const WalkSetup& setup, cli::SourceScanner& scanner)
      : setup_(setup), scanner_(scanner) {}

  // Serves one walk, since the result is moved out at the end. Characters are gathered file by
  // file with repeats, then made ascending and distinct; files and notes keep the order of the
  // walk.
  ExpectedWalk Run(const fs::path& root) {
    Folder(root, root.string(), "", false);
    std::sort(result_.characters.begin(), result_.characters.end());
    result_.characters.erase(std::unique(result_.characters.begin(), result_.characters.end()),
                             result_.characters.end());
    return std::move(result_);
  }

 private:
  bool SkipsFolder(const fs::path& folder, const std::string& name,
                   const std::string& relative) const {
    std::error_code error;
    // A folder holding CMakeCache.txt is taken for a build tree whatever its name. The root is not
    // put through these tests, as Run hands it straight to Folder.
    return name.starts_with('.') || IsBuildFolderName(name) || Excluded(name, relative, setup_) ||
           (setup_.excludeSub && name == "sub") || fs::exists(folder / "CMakeCache.txt", error);
  }

  // Inside an included folder the name no longer has to match, but exclusions still win.
  bool Takes(const std::string& name, const std::string& relative, bool included) const {
    return TakesFile(name, relative, setup_) || (included && !Excluded(name, relative, setup_));
  }

  void Skip(const std::string& shown, const std::string& why) {
    result_.notes.push_back(shown + ": skipped, " + why);
    result_.skipped.push_back(shown + ": " + why);
  }

  // An included folder (its name matches --include) gives every file under it.
  void Folder(const fs::path& folder, const std::string& shown, const std::string& relative,
              bool included) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, while WalkOne compares the files in order. Folders
    // are sorted among the files and walked where their name falls.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const fs::path path = folder / name;
      const std::string inner = shown + "/" + name;
      const std::string innerRelative = relative.empty() ? name : relative + "/" + name;
      // The first status describes the entry itself, the second what it leads to; the branches
      // below need both to tell links from real folders and files.
      const bool link = fs::is_symlink(fs::symlink_status(path, error));
      const fs::file_status target = fs::status(path, error);
      if (fs::is_directory(target)) {
        // Folders reached by a link are not walked, which ends loops through "." or the root and
        // keeps the poison folder out.
        if (!link && !SkipsFolder(path, name, innerRelative)) {
          Folder(path, inner, innerRelative,
                 included || (setup_.includeText && name.ends_with(".txt")));
        }
      } else if (fs::is_regular_file(target)) {
        // A link to a regular file is read under the link's own name, even if the file lies
        // outside the tree. Pipes, and links to them, match no branch and leave no note.
        if (Takes(name, innerRelative, included)) File(path, inner, name);
      } else if (link && !fs::exists(target) && Takes(name, innerRelative, included)) {
        Skip(inner, "a broken link");
      }
    }
  }

  void File(const fs::path& path, const std::string& shown, const std::string& name) {
    const std::string bytes = ReadBytes(path);
    const std::string encoding = EncodingFor(name, setup_);
    const bool marked = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    // A NUL means binary unless a UTF-16 byte-order mark or a told UTF-16 encoding accounts for
    // it. Such a file is named as skipped and does not appear among the files read.
    if (!marked && !encoding.starts_with("utf-16") && bytes.find('\0') != std::string::npos) {
      const std::string guess = Utf16Guess(bytes);
      Skip(shown, "binary (holds a NUL byte)" +
                      (guess.empty() ? std::string()
                                     : "; it reads as " + guess +
                                           " text without a byte-order mark: --source-encoding '" +
                                           shown + "=" + guess + "' reads it"));
      return;
    }
    // No set is passed, so nothing is traced. The kind comes from the shown path, so a link is
    // scanned as its own name says.
    const cli::ScanResult scanned =
        scanner_.Scan(bytes, {cli::KindOfFile(shown), encoding, setup_.exec, nullptr});
    result_.files.push_back(shown);
    for (const cli::ScanNote& note : scanned.notes) {
      result_.notes.push_back(shown + ":" + std::to_string(note.line) + ": " + note.text);
    }
    // One note stands for all the binary runs of a file, placed at the first and added after the
    // scanner's own notes; the order counts when WalkOne compares them.
    if (!scanned.binary.empty()) {
      result_.notes.push_back(
          shown + ":" + std::to_string(scanned.binary.front().line) +
          ": escaped bytes that are no " +
          (setup_.exec == cli::ExecCharset::kGbk ? "GBK" : "UTF-8") +
          " text (binary data) give no characters: " + std::to_string(scanned.binary.size()) +
          " run(s) in this file, the first here");
    }
    result_.undecodable += scanned.undecodable.size();
    result_.binary += scanned.binary.size();
    result_.characters.insert(result_.characters.end(), scanned.characters.begin(),
                              scanned.characters.end());
  }

  const WalkSetup& setup_;
  cli::SourceScanner& scanner_;
  ExpectedWalk result_;
};

}  // namespace

// Exclusions come first. With --include, .txt replaces the source extensions instead of adding to
// them: "a.c" is then refused and "note.txt" taken.
bool TakesFile(const std::string& name, const std::string& relative, const WalkSetup& setup) {
  if (Excluded(name, relative, setup)) return false;
  return setup.includeText ? name.ends_with(".txt") : HasSourceExtension(name);
}

SourceTree::SourceTree(const fs::path& scratch)
    : scratch_(scratch),
      root_(scratch / "tree"),
      poison_(scratch / "poison"),
      outsideFile_(scratch / "shared.c") {
  // The poison folder is where links out of the tree lead. Its files hold text that does not
  // decode, so a walk that strays there shows in the paths and in the undecodable count.
  fs::create_directories(poison_ / "sub");
  // Neither UTF-8 nor GBK, in every kind a walk reads.
  for (const char* name : {"p.c", "q.json", "r.po", "s.txt", "sub/t.h"})
    WriteBytes(poison_ / name, "\"\xFF\xFE\"\n");
  // Leads back into the tree, so a walk following links would go round in a loop. The root need
  // not exist yet; Build creates it.
  fs::create_directory_symlink(root_, poison_ / "back");
  WriteBytes(outsideFile_, "const char* s = \"\xE5\xA4\x96\";\n");  // 外
}

SourceTree::~SourceTree() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

void SourceTree::Build(std::string_view input) {
  std::error_code ignored;
  // Removes links without following them, so the poison folder and the shared file survive from
  // one input to the next.
  fs::remove_all(root_, ignored);
  fs::create_directory(root_);
  Input operations(input);
  TreeBuilder(root_, poison_, outsideFile_).Run(operations);
}

// Reads the tree from disk as the last Build left it, so Build must come first. Each call uses a
// new walker.
ExpectedWalk SourceTree::Expect(const WalkSetup& setup, cli::SourceScanner& scanner) const {
  return ExpectedWalker(setup, scanner).Run(root_);
}

}  // namespace gw::fuzz
