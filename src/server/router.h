// The routing table: method and exact path select a handler; GET of any
// other path outside /api/ serves a page file; everything else is 404.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/shared.h"
#include "server/request.h"

namespace ombrel::server {

using Handler = std::function<Response(Shared&, const Request&)>;

struct Route {
  std::string method;   // "*" matches every method
  std::string path;
  Handler handler;
  bool streams_body = false;  // reads its body through Request::read_body
};

class Router {
 public:
  void add(std::string method, std::string path, Handler handler);
  // A route that takes its body as it arrives (Request::read_body).
  void add_streaming(std::string method, std::string path, Handler handler);
  // True when the route for `method` and `path` takes its body as it arrives.
  bool streams_body(const std::string& method, const std::string& path) const;
  // Runs the matching handler; an escaped exception becomes a 500 answer.
  Response dispatch(Shared& shared, const Request& request) const;

 private:
  const Route* find(const std::string& method, const std::string& path) const;

  std::vector<Route> routes_;
};

// Each area registers its routes.
void add_project_routes(Router& router);
void add_app_routes(Router& router);
void add_claude_routes(Router& router);

// The program's full routing table.
Router make_router();

}  // namespace ombrel::server
