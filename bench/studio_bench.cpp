// The studio's server side in CPU time: a change of size, hinting or face draws the export again
// and answers the page's glyphs and strings as JSON; paired with the bare export of the same
// options in memory, the floor. Then the studio's export to disk against the command's.
//   studio_bench <folder with src/> <repeats>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command.h"
#include "font_export.h"
#include "studio_session.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The median CPU time of `repeats` runs, in milliseconds.
double Median(int repeats, const std::function<void(int)>& run) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const double start = CpuSeconds();
    run(i);
    times.push_back((CpuSeconds() - start) * 1000);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: studio_bench FOLDER REPEATS\n");
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  const int repeats = std::atoi(argv[2]);
  using namespace gw::cli;
  StudioOptions options;
  options.exportOptions.fonts = {{false, "WenQuanYi Zen Hei", 0}};
  options.exportOptions.lfHeight = -12;
  options.exportOptions.textFrom = {"src"};
  options.exportOptions.quiet = true;
  StudioSession session(options);
  const Json glyphs = session.Glyphs();
  const Json strings = session.Strings();
  std::printf("the export: %zu glyphs, %zu strings\n", glyphs["glyphs"].size(),
              strings["strings"].size());

  struct Change {
    const char* what;
    Json first, second;
    std::function<void(Options&, bool)> apply;  // the same change on the bare export's options
  };
  const std::vector<Change> changes = {
      {"size 12 <-> 14 px", {{"size", 14}}, {{"size", 12}},
       [](Options& o, bool first) { o.lfHeight = first ? -14 : -12; }},
      {"hinting light <-> none", {{"hinting", "none"}}, {{"hinting", "light"}},
       [](Options& o, bool first) { o.hinting = first ? Hinting::kNone : Hinting::kLight; }},
      {"face Zen Hei <-> UMing",
       {{"stack", {{{"face", "AR PL UMing CN"}}}}},
       {{"stack", {{{"face", "WenQuanYi Zen Hei"}}}}},
       [](Options& o, bool first) {
         o.fonts = {{false, first ? "AR PL UMing CN" : "WenQuanYi Zen Hei", 0}};
       }},
  };
  std::printf("%-26s %12s %12s %12s\n", "change (CPU ms, median)", "redraw+JSON", "of it JSON",
              "bare export");
  for (const Change& change : changes) {
    double json = 0;
    const double redraw = Median(repeats, [&](int i) {
      const Reply reply = session.PutSettings(i % 2 ? change.second : change.first);
      if (reply.status != 200) std::exit(1);
      const double start = CpuSeconds();
      const std::string body = session.Glyphs().dump() + session.Strings().dump();
      json += (CpuSeconds() - start) * 1000;
      if (body.size() < 100) std::exit(1);
    });
    session.PutSettings(change.second);
    const double bare = Median(repeats, [&](int i) {
      ExportRequest request;
      request.options = options.exportOptions;
      change.apply(request.options, i % 2 == 0);
      if (!ExportFont(request).exported()) std::exit(1);
    });
    std::printf("%-26s %12.1f %12.1f %12.1f\n", change.what, redraw, json / repeats, bare);
  }
  Options command = options.exportOptions;
  command.outputDir = "command-out";
  const double studio = Median(repeats, [&](int) { session.Export(); });
  const double line = Median(repeats, [&](int) { RunCommand(command); });
  std::printf("export to disk (CPU ms, median): studio %.1f, command %.1f\n", studio, line);
  return 0;
}
