/*
 * Keeps the routes in a vector in the order they were added and finds one by a linear scan on
 * exact path and method. dispatch runs the match, falls back to page files for GET outside /api/,
 * and turns any escaped exception into a 500 answer.
 */
#include "server/router.h"

#include <exception>

#include "server/access_key.h"
#include "server/page_files.h"

namespace ombrel::server {

void Router::add(std::string method, std::string path, Handler handler) {
  routes_.push_back({std::move(method), std::move(path), std::move(handler)});
}

void Router::add_streaming(std::string method, std::string path, Handler handler) {
  // The trailing true marks the route as streaming, which streams_body reports to the HTTP layer.
  routes_.push_back({std::move(method), std::move(path), std::move(handler), true});
}

const Route* Router::find(const std::string& method, const std::string& path) const {
  // The first match in the order of adding wins, so a "*" route added before a specific one for
  // the same path shadows it.
  for (const Route& route : routes_) {
    if (route.path == path && (route.method == "*" || route.method == method)) return &route;
  }
  return nullptr;
}

bool Router::streams_body(const std::string& method, const std::string& path) const {
  const Route* route = find(method, path);
  return route && route->streams_body;
}

Response Router::dispatch(Shared& shared, const Request& request) const {
  try {
    if (const Route* route = find(request.method, request.path)) return route->handler(shared, request);
    // rfind at 0 is a prefix test: GET "/api/unknown" gets the JSON 404, not a page file.
    if (request.method == "GET" && request.path.rfind("/api/", 0) != 0) {
      return serve_page_file(request);
    }
    return error_response("not found", 404);
  } catch (const std::exception& e) {
    // The exception's own message becomes the error text the page sees.
    return error_response(e.what(), 500);
  } catch (...) {
    return error_response("internal error", 500);
  }
}

Router make_router() {
  Router router;
  router.add("GET", "/", open_page);
  add_project_routes(router);
  add_app_routes(router);
  add_claude_routes(router);
  return router;
}

}  // namespace ombrel::server
