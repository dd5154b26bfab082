// Times reading a firmware's texts from a made-up tree of C files, half UTF-8 and half GBK.
//   scan_bench make DIR MEGABYTES   writes the tree and DIR/files.list (NUL-separated, for cat)
//   scan_bench scan DIR [RUNS]      prints the median and best time and MB/s of the whole read
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gbk.h"
#include "source_walk.h"

namespace {

namespace fs = std::filesystem;
using gw::cli::GbkDecoder;

// Text in GBK: GB2312's first level, the characters firmware menus are made of.
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : random_(seed) {}
  std::string Chinese(int count) {
    std::string gbk;
    for (int i = 0; i < count; ++i) {
      gbk += static_cast<char>(Pick(0xB0, 0xD6));
      gbk += static_cast<char>(Pick(0xA1, 0xFE));
    }
    return gbk;
  }
  std::string Word() {
    static const char* const kWords[] = {"menu",   "item",   "value", "state", "index", "count",
                                         "buffer", "screen", "key",   "level", "timer", "unit"};
    return kWords[Pick(0, 11)];
  }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937 random_;
};

// A character written as byte escapes of GBK, the charset the target reads, as firmware often
// holds them whatever its files' encoding.
std::string Escaped(const std::string& gbk) {
  std::string out;
  char hex[8];
  for (const char c : gbk) {
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

// One module of a menu-driven firmware, in GBK (converted afterwards for UTF-8 files).
std::string Module(TextMaker& make, int number, std::size_t target) {
  std::string c = "/* " + make.Chinese(12) + " module " + std::to_string(number) + "\n * " +
                  make.Chinese(30) + "\n */\n#include \"menu.h\"\n#include <stdio.h>\n\n";
  for (int f = 0; c.size() < target; ++f) {
    const std::string name = make.Word() + "_" + std::to_string(number) + "_" + std::to_string(f);
    c +=
        "// " + make.Chinese(make.Pick(4, 20)) + "\nstatic const char* const k" + name + "[] = {\n";
    for (int i = make.Pick(3, 10); i > 0; --i) {
      c += "    \"" + make.Chinese(make.Pick(2, 8)) + "\", /* " + make.Word() + " */\n";
    }
    c += "    \"" + Escaped(make.Chinese(2)) + "\" \"" + make.Chinese(1) +
         "\",\n    \"OK\\n\",\n};\n\n";
    c += "int Show" + name + "(int " + make.Word() + ", char* out) {\n  /* " +
         make.Chinese(make.Pick(8, 40)) + " */\n  if (" + make.Word() + " == 'q') return " +
         std::to_string(f) + ";\n  snprintf(out, 64, \"%d " + make.Chinese(3) +
         "\\t%s\\n\", 1'000, k" + name + "[0]);\n  return 0x" + std::to_string(f * 7) + "u;\n}\n\n";
  }
  return c;
}

int Make(const fs::path& dir, double megabytes) {
  TextMaker make(1234);
  fs::create_directories(dir);
  std::ofstream list(dir / "files.list", std::ios::binary);
  std::size_t written = 0;
  for (int number = 0; written < megabytes * 1e6; ++number) {
    const bool gbk = number % 2 == 1;
    const fs::path folder = dir / (gbk ? "gbk" : "utf8") / ("module" + std::to_string(number / 40));
    fs::create_directories(folder);
    std::string text = Module(make, number, make.Pick(4000, 40000));
    if (!gbk && !gw::cli::GbkToUtf8(text, &text)) return std::fprintf(stderr, "iconv failed\n"), 1;
    const fs::path path = folder / ((gbk ? "screen_" : "menu_") + std::to_string(number) + ".c");
    std::ofstream(path, std::ios::binary) << text;
    list << path.string() << '\0';
    written += text.size();
  }
  std::printf("made %.1f MB of C files in %s\n", written / 1e6, dir.c_str());
  return 0;
}

int Scan(const fs::path& dir, int runs) {
  GbkDecoder gbk;
  std::vector<double> seconds;
  gw::cli::SourceText text;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    gw::cli::SourceRequest request;
    request.paths = {dir.string()};
    text = gw::cli::ReadSourceText(request, gbk);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!text.ok) return std::fprintf(stderr, "%s\n", text.error.c_str()), 1;
  }
  std::uintmax_t bytes = 0;
  for (const std::string& file : text.files) bytes += fs::file_size(file);
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2], best = seconds.front();
  std::printf(
      "%-22s %5zu files %6.1f MB  median %6.3f s %5.0f MB/s  best %6.3f s %5.0f MB/s"
      "  (%zu characters, %zu notes)\n",
      dir.string().c_str(), text.files.size(), bytes / 1e6, median, bytes / 1e6 / median, best,
      bytes / 1e6 / best, text.characters.size(), text.notes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "make" && argc == 4) return Make(argv[2], std::atof(argv[3]));
  if (mode == "scan" && argc >= 3) return Scan(argv[2], argc > 3 ? std::atoi(argv[3]) : 5);
  std::fprintf(stderr, "usage: scan_bench make DIR MEGABYTES | scan DIR [RUNS]\n");
  return 2;
}
