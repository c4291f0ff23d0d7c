/*
 * Both accessors lock projects_mutex_, so a reader always gets a whole path while another thread
 * sets a new one.
 */
#include "app/shared.h"

namespace ombrel {

fs::path Shared::projects_folder() const {
  std::lock_guard lock(projects_mutex_);
  return projects_folder_;
}

void Shared::set_projects_folder(fs::path folder) {
  std::lock_guard lock(projects_mutex_);
  projects_folder_ = std::move(folder);
}

}  // namespace ombrel
