// The studio's HTTP API and pages as a function of a request, apart from any socket: who may ask
// (the token, the Host, the Origin), what may be asked (no paths, bounded bodies, well-formed
// JSON), and the answers of the session.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "studio_session.h"

namespace gw::cli {

struct HttpRequest {
  std::string method;                          // "GET", "PUT", ...
  std::string target;                          // "/api/glyphs?token=..."
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Bodies larger than this are refused before they are read whole: no request of the page is near.
inline constexpr std::size_t kMaxRequestBodyBytes = std::size_t{1} << 20;

class StudioApi {
 public:
  StudioApi(StudioSession& session, std::string token, int port);
  HttpResponse Handle(const HttpRequest& request);

 private:
  HttpResponse Route(const HttpRequest& request, const std::string& path, bool tokenInQuery);
  HttpResponse Page(const std::string& path, bool tokenInQuery);
  HttpResponse GlyphRoute(const HttpRequest& request, const std::string& rest);

  StudioSession& session_;
  std::string token_;
  std::string host_, localhost_;  // "127.0.0.1:PORT", "localhost:PORT"
};

// Whether two secrets are equal, in a time that depends on their lengths only.
bool SameSecret(const std::string& a, const std::string& b);

}  // namespace gw::cli
