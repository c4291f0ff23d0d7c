#include "server/http_server.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>

#include <httplib.h>

#include "platform/platform.h"
#include "server/access_key.h"
#include "server/buffered_socket.h"
#include "server/connection_threads.h"
#include "util/json_check.h"

namespace ombrel::server {
namespace {

// The library's task queue, served by our connection threads.
class ConnectionQueue : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { threads_.run(std::move(fn)); }
  // Waits for running connections so none outlives the server.
  void shutdown() override { threads_.wait_idle(); }

 private:
  ConnectionThreads threads_;
};

// The library's view of a connection, read through our buffer.
class BufferedStream : public httplib::Stream {
 public:
  explicit BufferedStream(BufferedSocket& socket) : socket_(socket) {}
  bool is_readable() const override { return socket_.readable(); }
  bool is_writable() const override { return socket_.writable(); }
  ssize_t read(char* ptr, size_t size) override { return socket_.read(ptr, size); }
  ssize_t write(const char* ptr, size_t size) override { return socket_.write(ptr, size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    platform::socket_address(socket_.socket(), true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    platform::socket_address(socket_.socket(), false, ip, port);
  }
  socket_t socket() const override { return static_cast<socket_t>(socket_.socket()); }

 private:
  BufferedSocket& socket_;
};

// The connection whose requests this thread is serving, so that a body can
// be read straight from its buffer.
thread_local BufferedSocket* serving_connection = nullptr;

// The library's server with its own connection loop: the same requests per
// connection, keep-alive wait and timeouts, but every connection is read
// through a large buffer, so a body of many megabytes arrives in large reads
// instead of one wait and one small read per few kilobytes.
class BufferedServer : public httplib::Server {
 private:
  bool process_and_close_socket(socket_t sock) override {
    using namespace std::chrono;
    BufferedSocket socket(sock, seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                          seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
    BufferedStream stream(socket);
    const auto serving = [this] { return svr_sock_ != INVALID_SOCKET; };
    serving_connection = &socket;
    bool ok = false;
    for (std::size_t left = keep_alive_max_count_;
         left > 0 && serving() && socket.wait_for_request(seconds(keep_alive_timeout_sec_), serving); --left) {
      bool closed = false;
      ok = process_request(stream, left == 1, closed, nullptr);
      if (!ok || closed) break;
    }
    serving_connection = nullptr;
    // A client that reads our answers closes its end soon after ours; one
    // that keeps sending is cut off after a while, and sooner when the
    // server stops.
    platform::close_socket_gracefully(sock, serving() ? milliseconds(1000) : milliseconds(100));
    return ok;
  }
};

// Sends the body as it is, whatever encodings the client accepts: the
// library would compress JSON, HTML, CSS and scripts for a browser, which on
// the loopback costs far more time than it saves (a large project spent
// minutes in its Brotli encoder), and the project bytes must arrive unchanged.
// It compresses neither an empty body nor one given with its length.
void apply_response(Response r, httplib::Response& res) {
  res.status = r.status;
  res.set_header("Cache-Control", r.cache_control);
  for (const auto& [name, value] : r.headers) res.set_header(name.c_str(), value);
  if (r.body.empty()) {
    res.set_content(std::string(), r.content_type.c_str());
    return;
  }
  auto body = std::make_shared<std::string>(std::move(r.body));
  res.set_content_provider(body->size(), r.content_type.c_str(),
                           [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             return sink.write(body->data() + offset, length);
                           });
}

// A request with neither a length nor chunks has no body (HTTP/1.1) and is
// not waited for.
bool has_body(const httplib::Request& req) {
  return req.has_header("Transfer-Encoding") || req.has_header("Content-Length");
}

// The body's length when the client announced it (and sends no chunks).
std::optional<std::size_t> announced_length(const httplib::Request& req) {
  if (req.has_header("Transfer-Encoding") || !req.has_header("Content-Length")) return std::nullopt;
  return static_cast<std::size_t>(std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10));
}

// Reads the request body into one string of the announced length. False
// when the library refused or lost the body; it has then set the status
// (413 past the limit, 400 for a broken request).
bool read_body(const httplib::Request& req, const httplib::ContentReader& read, std::string& body) {
  if (!has_body(req)) return true;
  // The library refuses a length past the limit before reading; the spare
  // bytes let the JSON check read the body in place.
  if (const auto announced = announced_length(req); announced && *announced <= kMaxBodyBytes) {
    platform::reserve_large(body, *announced + util::kJsonSpareBytes);
  }
  return read([&body](const char* data, std::size_t size) {
    body.append(data, size);
    return true;
  });
}

// Passes a body's pieces on to a route's `take` until it throws; the pieces
// after that are dropped, so that the whole body is still read and none of
// it is taken for the next request on the connection. rethrow() passes the
// exception on once the body is through.
class PieceTaker {
 public:
  explicit PieceTaker(const Request::BodyPieces& take) : take_(take) {}
  void operator()(std::string_view piece) {
    if (failure_) return;
    try {
      take_(piece);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  const Request::BodyPieces& take_;
  std::exception_ptr failure_;
};

// Hands the body's pieces to `take` as they arrive. False as for
// read_body().
bool read_body_in_pieces(const httplib::Request& req, const httplib::ContentReader& read,
                         const Request::BodyPieces& take) {
  if (!has_body(req)) return true;
  PieceTaker taker(take);
  const bool ok = read([&taker](const char* data, std::size_t size) {
    taker(std::string_view(data, size));
    return true;
  });
  taker.rethrow();
  return ok;
}

// The same straight from the connection, without the library's copy of
// every few kilobytes, for a body of a length within the limit that the
// library would pass on unchanged: into the route's room when it gives
// some (large receives, no copy), else from the connection's buffer. False
// when the body was cut short.
bool read_straight_in_pieces(BufferedSocket& connection, std::size_t length, const Request::BodyPieces& take,
                             const Request::BodyRoom& room) {
  PieceTaker taker(take);
  char* into = room ? room(length) : nullptr;
  while (length > 0) {
    std::string_view piece;
    if (into) {
      const std::ptrdiff_t n = connection.read(into, length);
      if (n <= 0) return false;
      piece = std::string_view(into, static_cast<std::size_t>(n));
      into += n;
    } else {
      piece = connection.take(length);
      if (piece.empty()) return false;
    }
    length -= piece.size();
    taker(piece);
  }
  taker.rethrow();
  return true;
}

// Every Cookie header of a request joined into one list.
std::string cookies_of(const httplib::Request& req) {
  std::string all;
  const std::size_t n = req.get_header_value_count("Cookie");
  for (std::size_t i = 0; i < n; ++i) all += (all.empty() ? "" : "; ") + req.get_header_value("Cookie", i);
  return all;
}

}  // namespace

struct HttpServer::Impl {
  Router router;
  // Held through the library's type: our server class is private to this
  // file, and a field of it would give Impl a member no other file can name.
  std::unique_ptr<httplib::Server> server = std::make_unique<BufferedServer>();
  std::shared_ptr<Shared> shared;
  std::thread thread;
  std::atomic<std::uint16_t> port{0};
};

HttpServer::HttpServer(Router router) : impl_(std::make_unique<Impl>()) {
  impl_->router = std::move(router);
  auto& svr = *impl_->server;
  // The library's default sets SO_REUSEPORT, which would let a second copy
  // share our port and defeat the port search; allow only address reuse.
  svr.set_socket_options([](socket_t sock) { platform::prepare_listen_socket(sock); });
  svr.set_tcp_nodelay(true);
  svr.set_payload_max_length(kMaxBodyBytes);
  // httplib owns and deletes the queue it is given.
  svr.new_task_queue = [] { return new ConnectionQueue(); };

  // Where a request comes from, and for the API whether it carries the key,
  // is checked before its body is read or any route runs.
  svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::uint16_t port = impl_->port.load();
    const bool host_ok = req.has_header("Host") && host_allowed(req.get_header_value("Host"), port);
    const bool origin_ok = !req.has_header("Origin") || origin_allowed(req.get_header_value("Origin"), port);
    if (!host_ok || !origin_ok) {
      apply_response(error_response("forbidden", 403), res);
      return httplib::Server::HandlerResponse::Handled;
    }
    // The path as the router will see it, so that no spelling of an API
    // path slips past.
    std::string path;
    std::map<std::string, std::string> query;
    decode_target(req.target, path, query);
    if (path.rfind("/api/", 0) == 0 &&
        !carries_key(cookies_of(req), req.get_header_value(kKeyHeader), impl_->shared->access_key, port)) {
      apply_response(error_response(kWrongKey, 403), res);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  const auto request_of = [](const httplib::Request& req) {
    Request request;
    request.method = req.method;
    decode_target(req.target, request.path, request.query);
    request.if_none_match = req.get_header_value("If-None-Match");
    return request;
  };
  const auto handle = [this, request_of](const httplib::Request& req, httplib::Response& res) {
    apply_response(impl_->router.dispatch(*impl_->shared, request_of(req)), res);
  };
  // Methods that may carry a body read it here rather than in the library,
  // which would grow it step by step and then have it copied. A route that
  // takes its body as it arrives gets a reader instead.
  const auto handle_with_body = [this, request_of](const httplib::Request& req, httplib::Response& res,
                                                   const httplib::ContentReader& read) {
    Request request = request_of(req);
    if (!impl_->router.streams_body(request.method, request.path)) {
      if (read_body(req, read, request.body)) apply_response(impl_->router.dispatch(*impl_->shared, request), res);
      return;
    }
    bool read_once = false, refused = false;
    request.body_length = announced_length(req);
    BufferedSocket* const connection = serving_connection;
    const bool straight = connection && request.body_length && *request.body_length <= kMaxBodyBytes &&
                          !req.has_header("Content-Encoding");
    request.read_body = [&](const Request::BodyPieces& take, const Request::BodyRoom& room) {
      read_once = true;
      if (!straight) {
        refused = !read_body_in_pieces(req, read, take);
      } else if ((refused = !read_straight_in_pieces(*connection, *request.body_length, take, room))) {
        res.status = 400;  // as the library answers a body cut short
      }
      return !refused;
    };
    Response response = impl_->router.dispatch(*impl_->shared, request);
    // A route that answered without its body still has it read.
    if (!read_once) request.read_body([](std::string_view) {}, nullptr);
    // The library answers a refused body itself.
    if (!refused) apply_response(std::move(response), res);
  };
  svr.Get(".*", handle);
  svr.Options(".*", handle);
  svr.Post(".*", handle_with_body);
  svr.Put(".*", handle_with_body);
  svr.Delete(".*", handle_with_body);
  svr.Patch(".*", handle_with_body);

  // Answers the HTTP layer produces itself (a body over the limit, a
  // request it cannot parse) still travel as JSON errors; the program's own
  // answers (all with Cache-Control) pass unchanged.
  svr.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (res.has_header("Cache-Control")) return httplib::Server::HandlerResponse::Unhandled;
    const std::string message = res.status == 413
        ? "the request body is larger than the 300 MiB limit"
        : res.status == 404 ? "not found" : "bad request";
    apply_response(error_response(message, res.status), res);
    return httplib::Server::HandlerResponse::Handled;
  }));
}

HttpServer::~HttpServer() { stop(); }

std::uint16_t HttpServer::bind(const std::vector<std::uint16_t>& ports, bool any_port_last, std::string& error) {
  for (const std::uint16_t p : ports) {
    if (impl_->server->bind_to_port("127.0.0.1", p)) {
      impl_->port = p;
      return p;
    }
  }
  if (any_port_last) {
    const int p = impl_->server->bind_to_any_port("127.0.0.1");
    if (p > 0) {
      impl_->port = static_cast<std::uint16_t>(p);
      return impl_->port;
    }
  }
  error = std::error_code(errno, std::generic_category()).message();
  return 0;
}

void HttpServer::start(std::shared_ptr<Shared> shared) {
  impl_->shared = std::move(shared);
  impl_->thread = std::thread([this] { impl_->server->listen_after_bind(); });
}

void HttpServer::stop() {
  if (!impl_ || !impl_->thread.joinable()) return;
  impl_->server->stop();
  impl_->thread.join();
}

}  // namespace ombrel::server
