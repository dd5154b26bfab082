// The studio's request handling on hostile requests: any method, target, headers and body, with
// or without the token and the right Host. Checks: nothing crashes or leaks; without the token or
// from another Host every request is refused with 403; every API answer is JSON; a file appears
// in the studio's folder only where the export or the edits file goes, and the edits file, when
// there, is always whole (the driver can walk it).
//
// Input: a flags byte (bit 0 the token, bit 1 the right Host, bit 2 a foreign Origin, bit 3 the
// edits file's current version as If-Match, bits 4-6 the method), the target up to a line break,
// then the body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "edits_file.h"
#include "fuzz_support.h"
#include "studio_api.h"
#include "studio_session.h"

namespace gw::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToken = "5f0c1d2e3a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9012345678";
constexpr int kPort = 40123;
constexpr const char* kMethods[] = {"GET",  "PUT",   "POST",    "DELETE",
                                    "HEAD", "PATCH", "OPTIONS", "G\r\nET"};

struct Tally {
  long requests = 0, refused = 0, answered = 0, saved = 0, exported = 0, settings = 0, lost = 0;
  ~Tally() {
    std::fprintf(stderr,
                 "studio requests: %ld requests, %ld refused (403), %ld answered 2xx, %ld glyphs "
                 "saved, %ld exports, %ld settings changed; files lost %ld\n",
                 requests, refused, answered, saved, exported, settings, lost);
    EndRun("studio_request_fuzzer", lost,
           {{refused > 0, "refused a request"},
            {saved > 0, "saved a glyph into the edits file"},
            {settings > 0, "changed the settings"}});
  }
};
Tally g_tally;
Losses g_losses;

// The studio's folder: a font of its own (a generated file of a few glyphs, no FreeType face
// needed), a source file with strings, and what the studio writes.
struct Folder {
  fs::path root;
  std::string fontPath, editsPath;
  Folder() {
    root = fs::temp_directory_path() / ("gw-studio-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src");
    // Every path is absolute: libFuzzer reads its corpus from the current folder.
    std::ofstream(root / "src" / "menu.c") << "const char *a = \"\xE6\xB8\xA9\xE5\xBA\xA6 OK\";\n";
    cli::GlyphEdits glyphs;
    for (const unsigned code : {0x20u, 0x4Bu, 0x4Fu, 0xCEC2u, 0xB6C8u})
      glyphs[code] = {4, {"XX__", "X_X_", "_XX_", "____", "XXXX", "X__X"}};
    std::string text, error;
    Require(cli::EditsFileText(glyphs, 6, "Seed_6", Charset::kGb2312, &text, &error), error);
    std::ofstream(root / "Seed_6.c", std::ios::binary) << text;
    fontPath = (root / "Seed_6.c").string();
    editsPath = (root / "Seed_6_studio.c").string();
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

cli::StudioSession& Session() {
  static cli::StudioSession* session = [] {
    cli::StudioOptions options;
    options.exportOptions.fonts = {{true, TheFolder().fontPath, 0}};
    options.exportOptions.lfHeight = 6;
    options.exportOptions.name = "Fuzz";
    options.exportOptions.textFrom = {(TheFolder().root / "src").string()};
    options.exportOptions.outputDir = TheFolder().root.string();
    options.exportOptions.ascii = false;
    options.editsPath = TheFolder().editsPath;
    return new cli::StudioSession(options);
  }();
  return *session;
}

std::string EditsVersion() {
  std::ifstream in(TheFolder().editsPath, std::ios::binary);
  if (!in) return "none";
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  return cli::VersionOf(&bytes);
}

// A file name the export gives: NAME_SIZE.c, the name made of letters, digits and '_'.
bool IsExportName(const std::string& name) {
  static const std::regex kExport("[A-Za-z0-9_]+_[0-9]+\\.c");
  return std::regex_match(name, kExport);
}

// What the folder may hold: the font, the sources, the edits file and the export's files (the
// settings change their name and size); no temporary file, nothing else.
std::string CheckFolder() {
  static const std::set<std::string> kAllowed = {"Seed_6.c", "src", "Seed_6_studio.c"};
  for (const auto& entry : fs::directory_iterator(TheFolder().root)) {
    const std::string name = entry.path().filename().string();
    if (!kAllowed.count(name) && !IsExportName(name))
      return "the studio left '" + name + "' in its folder";
  }
  std::ifstream in(TheFolder().editsPath, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  cli::GlyphEdits edits;
  int cell = 0;
  std::string error;
  if (!cli::ReadEditsText(text, "edits", &edits, &cell, &error))
    return "the edits file is not whole: " + error;
  return {};
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gw::fuzz;
  if (size < 1) return 0;
  SetCurrentInput(data, size);
  static gw::cli::StudioApi api(Session(), kToken, kPort);
  const std::uint8_t flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t newline = rest.find('\n');
  gw::cli::HttpRequest request;
  request.method = kMethods[(flags >> 4) & 7];
  request.target = rest.substr(0, newline);
  request.body = newline == std::string::npos ? "" : rest.substr(newline + 1);
  const bool token = flags & 1, host = flags & 2;
  if (token) request.headers["authorization"] = std::string("Token ") + kToken;
  request.headers["host"] = host ? "127.0.0.1:" + std::to_string(kPort) : "attacker.example";
  if (flags & 4) request.headers["origin"] = "http://attacker.example";
  if (flags & 8) request.headers["if-match"] = "\"" + EditsVersion() + "\"";
  const bool tokenInTarget = request.target.find(kToken) != std::string::npos;

  const gw::cli::HttpResponse response = api.Handle(request);
  // GW_FUZZ_SHOW=1 prints each answer, for replaying an input by hand.
  static const bool show = std::getenv("GW_FUZZ_SHOW") != nullptr;
  if (show)
    std::fprintf(stderr, "%s %s -> %d %s\n", request.method.c_str(), request.target.c_str(),
                 response.status, response.body.substr(0, 300).c_str());
  ++g_tally.requests;
  if (response.status == 403) ++g_tally.refused;
  if (response.status / 100 == 2) ++g_tally.answered;
  Require(response.status != 500, "the studio failed: " + response.body.substr(0, 300));
  Require(host || response.status == 403, "a request from another Host was answered");
  Require(token || tokenInTarget || response.status == 403,
          "a request without the token was answered");
  const bool api_ = request.target.rfind("/api/", 0) == 0;
  if (api_ || response.contentType == "application/json") {
    try {
      (void)gw::cli::Json::parse(response.body);
    } catch (const gw::cli::Json::parse_error&) {
      Fail("an answer of the API is no JSON: " + response.body.substr(0, 200));
    }
  }
  if (response.status == 200 && request.method == "PUT" &&
      request.target.rfind("/api/glyphs/", 0) == 0)
    ++g_tally.saved;
  if (response.status == 200 && request.method == "PUT" &&
      request.target.rfind("/api/settings", 0) == 0)
    ++g_tally.settings;
  if (response.status == 200 && request.method == "POST") ++g_tally.exported;
  if (!g_losses.Check(CheckFolder())) g_tally.lost = g_losses.count();
  return 0;
}
