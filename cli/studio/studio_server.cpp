// glyphwright studio: the session served over HTTP on 127.0.0.1 with Boost.Beast, one request at
// a time on one thread, until SIGINT or SIGTERM (console Ctrl-C on Windows) stops it.
// Boost 1.74's coroutine support uses std::exchange without including <utility>.
#include <utility>
// (before Boost)
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>

#include "command.h"
#include "console.h"
#include "platform.h"
#include "studio.h"
#include "studio_api.h"
#include "studio_options.h"
#include "studio_platform.h"
#include "studio_session.h"

namespace gw::cli {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// NewToken() writes each byte as two hex digits, so the token in the address is 64 characters
// long.
constexpr std::size_t kTokenBytes = 32;
// Read() sets this deadline anew for each request and Write() leaves it alone, so reading a
// request and sending its answer share the same 60 seconds.
constexpr auto kIdleTimeout = std::chrono::seconds(60);

// Header names reach the API in one spelling this way. The cast to unsigned char is needed because
// std::tolower is undefined for negative values, which a plain char above 0x7F can have.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One browser connection: requests read one after another, each answered before the next.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, StudioApi& api) : stream_(std::move(socket)), api_(api) {}
  // Read() calls shared_from_this(), which throws unless a shared_ptr already owns the object. So
  // the first read starts here, after make_shared, and not in the constructor.
  void Start() { Read(); }

 private:
  void Read() {
    // A parser takes in one message only, so each request gets a fresh one, and both limits have
    // to be set again on it.
    parser_.emplace();
    parser_->body_limit(kMaxRequestBodyBytes);
    parser_->header_limit(16 * 1024);
    stream_.expires_after(kIdleTimeout);
    // The handler's copy of the shared_ptr keeps the connection alive. Once no read or write is
    // pending, the last copy goes and the object is destroyed.
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
  }

  void OnRead(beast::error_code error) {
    // Tested ahead of the other errors so that the page gets a reason and not just a closed
    // connection. The rest of the body stays unread, so the connection can't serve another request
    // and is closed after the answer.
    if (error == http::error::body_limit) {
      HttpResponse refusal{413,
                           "application/json",
                           "{\"error\":\"the body is larger than " +
                               std::to_string(kMaxRequestBodyBytes) + " bytes\"}",
                           {}};
      return Write(refusal, false);
    }
    if (error) return Close();
    const http::request<http::string_body>& request = parser_->get();
    HttpRequest asked;
    asked.method = std::string(request.method_string());
    asked.target = std::string(request.target());
    for (const auto& field : request)
      asked.headers[Lower(std::string(field.name_string()))] = std::string(field.value());
    asked.body = request.body();
    // Handle() runs to its end on the one thread that runs the context, so a second connection's
    // request waits until this one is done.
    Write(api_.Handle(asked), request.keep_alive(), request.method() == http::verb::head);
  }

  void Write(const HttpResponse& answer, bool keepAlive, bool headOnly = false) {
    // The response is a member because async_write uses it until the handler runs; a local would
    // be gone by then.
    response_ = {};
    response_.result(static_cast<unsigned>(answer.status));
    response_.version(11);
    response_.set(http::field::server, "glyphwright-studio");
    response_.set(http::field::content_type, answer.contentType);
    for (const auto& [name, value] : answer.headers) response_.insert(name, value);
    response_.body() = answer.body;
    response_.keep_alive(keepAlive);
    response_.prepare_payload();
    // Cleared only after prepare_payload() has set Content-Length, so a HEAD answer states the
    // length of the body it leaves out.
    if (headOnly) response_.body().clear();
    http::async_write(stream_, response_,
                      [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                        if (error || !keepAlive) return self->Close();
                        self->Read();
                      });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  // Kept across requests: it may already hold the first bytes of the next one.
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  StudioApi& api_;
};

void Accept(tcp::acceptor& acceptor, StudioApi& api) {
  acceptor.async_accept([&acceptor, &api](beast::error_code error, tcp::socket socket) {
    // Closing the acceptor completes the pending accept with an error; returning here ends the
    // chain instead of starting another accept.
    if (!acceptor.is_open()) return;
    if (!error) std::make_shared<Connection>(std::move(socket), api)->Start();
    Accept(acceptor, api);
  });
}

std::string NewToken() {
  unsigned char bytes[kTokenBytes];
  if (!SecureRandomBytes(bytes, sizeof bytes)) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    // High half first: the byte 0xA7 becomes "a7".
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

int Serve(const StudioOptions& options) {
  const std::string token = NewToken();
  if (token.empty()) {
    WriteErr("glyphwright: studio: the system's random generator gave no token\n");
    return kFailed;
  }
  asio::io_context context(1);
  tcp::acceptor acceptor(context);
  beast::error_code error;
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"),
                               static_cast<unsigned short>(options.port));
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    WriteErr("glyphwright: studio: cannot listen on 127.0.0.1:" + std::to_string(options.port) +
             ": " + error.message() + "\n");
    return kFailed;
  }
  // With port 0 the system picks the number at bind time, so it is read back from the socket
  // before the API and the address use it.
  const int port = acceptor.local_endpoint().port();
  StudioSession session(options);
  session.SetProgramName(ProgramName());
  StudioApi api(session, token, port);
  asio::signal_set stops(context, SIGINT, SIGTERM);
  stops.async_wait([&](beast::error_code, int) {
    acceptor.close();
    context.stop();
  });
  Accept(acceptor, api);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/?token=" + token;
  WriteOut("glyphwright: studio at " + url + "\n");
  WriteOut("glyphwright: edits are saved in " + session.editsPath() +
           "; Ctrl-C stops the studio\n");
  // The socket already listens, so a browser that connects before context.run() waits in the
  // backlog.
  if (options.openBrowser && !OpenInBrowser(url))
    WriteErr("glyphwright: studio: no browser could be opened; open the address above\n");
  context.run();
  WriteOut("glyphwright: studio stopped\n");
  return kExported;
}

}  // namespace

int RunStudio(int argc, const char* const* argv) {
  StudioOptions options;
  std::string error;
  if (!ParseStudioOptions(argc, argv, &options, &error)) {
    WriteErr("glyphwright: studio: " + error + "\nTry 'glyphwright studio --help'.\n");
    return kBadUsage;
  }
  if (options.help) {
    WriteOut(StudioUsageText());
    return kExported;
  }
  if (!CheckPlatformOptions(options.exportOptions, &error)) {
    WriteErr("glyphwright: " + error + "\n");
    return kBadUsage;
  }
  // Serve() builds the session, which runs an export and may throw; such a failure ends as a
  // message and kFailed.
  try {
    return Serve(options);
  } catch (const std::exception& failure) {
    WriteErr(std::string("glyphwright: studio: ") + failure.what() + "\n");
    return kFailed;
  }
}

}  // namespace gw::cli
