// Checks every request the way trusted local tools do, then routes it to the session.
#include "studio_api.h"

#include <cctype>

#include "web_assets.h"

namespace gw::cli {

namespace {

// The content type stays at HttpResponse's default, application/json, and the -1 makes the dump
// compact, without line breaks.
HttpResponse JsonResponse(const Reply& reply) {
  HttpResponse response;
  response.status = reply.status;
  // Bytes that are no UTF-8 (a file name, a parser's quote of the body) become U+FFFD rather than
  // stop the answer.
  response.body = reply.body.dump(-1, ' ', false, Json::error_handler_t::replace);
  return response;
}

// Refusals take the same way out as the session's answers, so the page can read every body of the
// API as JSON.
HttpResponse Refused(int status, const std::string& reason) {
  return JsonResponse(Refusal(status, reason));
}

// The map's keys are in lower case, so `name` must be too. A missing header and an empty one both
// give an empty string.
std::string Header(const HttpRequest& request, const std::string& name) {
  const auto found = request.headers.find(name);
  return found == request.headers.end() ? std::string() : found->second;
}

// The value of `name` in a query string, taken as it is (a token is hex digits).
std::string QueryValue(const std::string& query, const std::string& name) {
  std::size_t at = 0;
  // In "a=1&token=ff" the first pair ends at 3, the next starts at 4 and yields "ff". Stepping
  // past the final end makes `at` larger than the size, which ends the loop; `at` equal to the
  // size is still valid for substr.
  while (at <= query.size()) {
    std::size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    // The match is anchored at the pair's start and includes the '=', so "xtoken=1" is not taken
    // for "token". The first match wins.
    if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return {};
}

std::string CookieValue(const std::string& cookies, const std::string& name) {
  std::size_t at = 0;
  while (at < cookies.size()) {
    while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
    std::size_t end = cookies.find(';', at);
    if (end == std::string::npos) end = cookies.size();
    const std::string pair = cookies.substr(at, end - at);
    if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
    // Stops on the ';' itself; the skipping loop at the top of the next turn passes it and the
    // space after it.
    at = end;
  }
  return {};
}

// A request target names a route, never a file: anything that could walk a file tree is refused
// rather than resolved.
bool LooksLikeAPath(const std::string& path) {
  // The emptiness test has to stay first, as it guards path[0]. Nothing here decodes escapes, so a
  // '%' is refused outright; "%2e%2e" would otherwise pass the test for "..".
  return path.empty() || path[0] != '/' || path.find("..") != std::string::npos ||
         path.find("//") != std::string::npos || path.find('\\') != std::string::npos ||
         path.find('%') != std::string::npos || path.find(':') != std::string::npos ||
         path.find('\0') != std::string::npos;
}

// Takes exactly four hex digits of either case, so the value can't exceed 0xffff. For "b6c8" it
// grows 11, 182, 2924, 46792. After a bad digit *code holds a partial value and must not be used.
bool ParseCode(const std::string& text, unsigned* code) {
  if (text.size() != 4) return false;
  *code = 0;
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    *code = *code * 16 +
            static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                      ? c - '0'
                                      : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  return true;
}

// Fills either *json or *refusal, and the caller returns the refusal as it stands. An empty body
// is a syntax error here, which is why DELETE skips the call for one.
bool ParseBody(const std::string& body, Json* json, HttpResponse* refusal) {
  try {
    *json = Json::parse(body);
    return true;
  } catch (const Json::exception& error) {  // a syntax error, a number out of range
    *refusal = Refused(400, std::string("malformed JSON: ") + error.what());
    return false;
  }
}

// The version the page's change is made to: If-Match, or the body's "version".
std::string VersionAsked(const HttpRequest& request, const Json& body) {
  // The header wins over the body. W/"ab12", "ab12" in quotes and a bare ab12 all give ab12, so
  // the ETag of GET /api/glyphs can be sent back unchanged.
  std::string version = Header(request, "if-match");
  if (version.rfind("W/", 0) == 0) version.erase(0, 2);
  // The length test keeps a lone quote, which is both front and back, from being taken for a pair.
  if (version.size() >= 2 && version.front() == '"' && version.back() == '"')
    version = version.substr(1, version.size() - 2);
  // After a DELETE without a body the Json is null, and a version that is no string is passed
  // over; both leave the result empty, which the routes answer with 428.
  if (version.empty() && body.is_object() && body.contains("version") &&
      body["version"].is_string())
    version = body["version"].get<std::string>();
  return version;
}

}  // namespace

// Differences are gathered with |= and the loop has no early exit, so the time taken doesn't tell
// where the first wrong character is. The index into b wraps because a may be longer; the length
// difference is already recorded. An empty b matches nothing, not even an empty a.
bool SameSecret(const std::string& a, const std::string& b) {
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i)
    difference |= static_cast<unsigned char>(a[i] ^ b[i % (b.empty() ? 1 : b.size())]);
  return difference == 0 && !b.empty();
}

// The session is held by reference and must outlive this object. The port has to be the one
// clients connect to, since the Host and Origin checks compare with these strings.
StudioApi::StudioApi(StudioSession& session, std::string token, int port)
    : session_(session),
      token_(std::move(token)),
      host_("127.0.0.1:" + std::to_string(port)),
      localhost_("localhost:" + std::to_string(port)) {}

// The checks run in a fixed order: host, path, token, origin, body size. Route and the session
// therefore see only requests that passed them all, and new routes belong in Route rather than
// ahead of the checks.
HttpResponse StudioApi::Handle(const HttpRequest& request) {
  // A page of another site that resolves its name to 127.0.0.1 (DNS rebinding) names its own host.
  const std::string host = Header(request, "host");
  if (host != host_ && host != localhost_)
    return Refused(403, "this studio answers to " + host_ + " and " + localhost_ + " only");
  const std::size_t question = request.target.find('?');
  const std::string path = request.target.substr(0, question);
  const std::string query =
      question == std::string::npos ? "" : request.target.substr(question + 1);
  if (LooksLikeAPath(path)) return Refused(403, "a path in a request is refused, not resolved");
  // The token may come in three ways: the query for the first visit, an "Authorization: Token ..."
  // header for tools, the cookie for the page afterwards. One match is enough.
  const std::string fromQuery = QueryValue(query, "token");
  std::string authorization = Header(request, "authorization");
  const std::string fromHeader =
      authorization.rfind("Token ", 0) == 0 ? authorization.substr(6) : std::string();
  const std::string fromCookie = CookieValue(Header(request, "cookie"), "gw_token");
  if (!SameSecret(fromQuery, token_) && !SameSecret(fromHeader, token_) &&
      !SameSecret(fromCookie, token_))
    return Refused(403, "the token is missing or wrong: open the address the studio printed");
  // GET and HEAD skip this, so no route may change anything on those methods. A request without an
  // Origin passes, as clients other than browsers commonly send none; it has shown the token by
  // now.
  if (request.method != "GET" && request.method != "HEAD") {
    const std::string origin = Header(request, "origin");
    if (!origin.empty() && origin != "http://" + host_ && origin != "http://" + localhost_)
      return Refused(403, "a change from another origin (" + origin + ") is refused");
    if (Header(request, "sec-fetch-site") == "cross-site")
      return Refused(403, "a change from another site is refused");
  }
  if (request.body.size() > kMaxRequestBodyBytes)
    return Refused(413,
                   "the body is larger than " + std::to_string(kMaxRequestBodyBytes) + " bytes");
  HttpResponse response;
  // Turns an exception from the session or a JSON access into a 500 answer instead of letting it
  // reach the caller.
  try {
    response = Route(request, path, SameSecret(fromQuery, token_));
  } catch (const std::exception& failure) {
    response = Refused(500, std::string("the studio failed: ") + failure.what());
  }
  // Appended rather than assigned, so that Location, Set-Cookie and ETag from the route survive.
  // Under default-src 'self' a browser runs no inline script or style, so the page's assets must
  // keep theirs in separate files.
  for (const auto& header : {std::pair<std::string, std::string>{"Cache-Control", "no-store"},
                             {"X-Content-Type-Options", "nosniff"},
                             {"Referrer-Policy", "no-referrer"},
                             {"X-Frame-Options", "DENY"},
                             {"Content-Security-Policy",
                              "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'"}})
    response.headers.push_back(header);
  return response;
}

HttpResponse StudioApi::Page(const std::string& path, bool tokenInQuery) {
  HttpResponse response;
  // Only "/" redirects. The browser then asks for "/" again with the cookie and no query,
  // tokenInQuery is false, and the index page is served; without that condition the redirect would
  // repeat forever.
  if (path == "/" && tokenInQuery) {
    // The token moves into a cookie the page's own requests carry, out of the address bar.
    response.status = 303;
    response.contentType = "text/plain";
    response.headers = {
        {"Location", "/"},
        {"Set-Cookie", "gw_token=" + token_ + "; HttpOnly; SameSite=Strict; Path=/"}};
    return response;
  }
  const WebAsset* asset = FindWebAsset(path == "/" ? "/index.html" : path);
  if (!asset) return Refused(404, "no such page");
  response.contentType = std::string(asset->contentType);
  response.body = std::string(asset->bytes);
  return response;
}

// `rest` is what follows "/api/glyphs/": "b6c8/modes" splits into the code "b6c8" and "/modes",
// while "b6c8" alone leaves `after` empty and means the glyph itself.
HttpResponse StudioApi::GlyphRoute(const HttpRequest& request, const std::string& rest) {
  const std::size_t slash = rest.find('/');
  const std::string codeText = rest.substr(0, slash);
  const std::string after = slash == std::string::npos ? "" : rest.substr(slash);
  unsigned code = 0;
  if (!ParseCode(codeText, &code))
    return Refused(400, "a glyph is named by the four hex digits of its code (b6c8, 0041)");
  if (after == "/modes") {
    if (request.method != "GET") return Refused(405, "GET only");
    return JsonResponse(session_.Modes(code));
  }
  if (!after.empty()) return Refused(404, "no such route");
  Json body;
  HttpResponse refusal;
  if (request.method == "PUT") {
    // The body is parsed before the version is looked for, because the version may be inside it.
    if (!ParseBody(request.body, &body, &refusal)) return refusal;
    const std::string version = VersionAsked(request, body);
    if (version.empty())
      return Refused(428,
                     "say which version of the edits file the change is made to (If-Match "
                     "or \"version\", from GET /api/glyphs)");
    return JsonResponse(session_.PutGlyph(code, body, version));
  }
  if (request.method == "DELETE") {
    // A DELETE may come without a body; its version must then be in If-Match.
    if (!request.body.empty() && !ParseBody(request.body, &body, &refusal)) return refusal;
    const std::string version = VersionAsked(request, body);
    if (version.empty())
      return Refused(428,
                     "say which version of the edits file the change is made to (If-Match "
                     "or \"version\", from GET /api/glyphs)");
    return JsonResponse(session_.RevertGlyph(code, version));
  }
  return Refused(405, "PUT or DELETE");
}

HttpResponse StudioApi::Route(const HttpRequest& request, const std::string& path,
                              bool tokenInQuery) {
  const std::string& method = request.method;
  // Whatever doesn't start with "/api/" is looked up as a page, so the token redirect never
  // applies to API calls.
  if (path.rfind("/api/", 0) != 0) {
    if (method != "GET" && method != "HEAD") return Refused(405, "GET only");
    return Page(path, tokenInQuery);
  }
  if (path == "/api/settings") {
    if (method == "GET") return JsonResponse({200, session_.Settings()});
    if (method != "PUT") return Refused(405, "GET or PUT");
    Json body;
    HttpResponse refusal;
    if (!ParseBody(request.body, &body, &refusal)) return refusal;
    return JsonResponse(session_.PutSettings(body));
  }
  if (path == "/api/glyphs") {
    if (method != "GET") return Refused(405, "GET only");
    Json body = session_.Glyphs();
    HttpResponse response = JsonResponse({200, body});
    // The tag is taken from the same body that is sent, so version and glyphs belong together. The
    // quotes are part of the ETag syntax, and VersionAsked strips them again.
    response.headers.push_back({"ETag", "\"" + body["version"].get<std::string>() + "\""});
    return response;
  }
  // 12 is the length of "/api/glyphs/"; change both together.
  if (path.rfind("/api/glyphs/", 0) == 0) return GlyphRoute(request, path.substr(12));
  if (path == "/api/strings") {
    if (method != "GET") return Refused(405, "GET only");
    return JsonResponse({200, session_.Strings()});
  }
  if (path == "/api/export") {
    if (method != "POST") return Refused(405, "POST only");
    return JsonResponse(session_.Export());
  }
  return Refused(404, "no such route");
}

}  // namespace gw::cli
