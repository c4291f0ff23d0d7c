// Desktop services when the program serves without a window.
#include "platform/platform.h"

namespace ombrel::platform {
namespace {

class WindowlessDesktop final : public Desktop {
 public:
  FolderChoice pick_folder(const std::string&, const fs::path&) override {
    return {std::nullopt, "There is no Ombrel window to show the folder chooser in."};
  }
  void raise_main_window() override {}
  void destroy_main_window() override {}
  bool has_window() const override { return false; }
};

}  // namespace

std::shared_ptr<Desktop> make_windowless_desktop() { return std::make_shared<WindowlessDesktop>(); }

}  // namespace ombrel::platform
