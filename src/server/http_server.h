// The HTTP layer: binds 127.0.0.1, turns each HTTP request into a Request,
// checks where it comes from, and hands it to the router. The HTTP library
// stays inside this module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/shared.h"
#include "server/router.h"

namespace ombrel::server {

inline constexpr std::size_t kMaxBodyBytes = 314572800;  // 300 MiB

class HttpServer {
 public:
  explicit HttpServer(Router router);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1 on the first free port of `ports`, then on any free port
  // when `any_port_last` is set. Returns the bound port, or 0 with `error`.
  std::uint16_t bind(const std::vector<std::uint16_t>& ports, bool any_port_last, std::string& error);
  // Serves on a thread of its own until stop().
  void start(std::shared_ptr<Shared> shared);
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ombrel::server
