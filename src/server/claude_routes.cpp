// Routes of the assistant runner.
#include "server/router.h"

namespace ombrel::server {

void add_claude_routes(Router&) {}

}  // namespace ombrel::server
