// Routes that keep the artist's work on disk: projects, backups, trash,
// exports, the projects-folder setting and the folder windows.
#include <chrono>
#include <cstdint>
#include <limits>

#include "app/settings.h"
#include "platform/platform.h"
#include "server/background_writer.h"
#include "server/body_buffer.h"
#include "server/project_parts.h"
#include "server/router.h"
#include "server/storage.h"
#include "util/base64.h"
#include "util/json_check.h"
#include "util/random_text.h"
#include "util/text.h"
#include "util/time_format.h"
#include "util/webp_from_png.h"

namespace ombrel::server {
namespace {

using nlohmann::json;

constexpr double kWebpQuality = 0.92;  // when the page sends no quality

Response os_error(const std::error_code& ec) { return error_response(ec.message()); }

Response list(Shared& shared, const Request&) {
  const fs::path folder = shared.projects_folder();
  std::error_code ec;
  json projects = list_projects(folder, ec);
  if (ec) return os_error(ec);
  return json_response({{"folder", util::path_text(folder)}, {"projects", std::move(projects)}});
}

Response load(Shared& shared, const Request& req) {
  const fs::path path = project_path(shared.projects_folder(), req.param("name"));
  std::string bytes;
  if (const auto ec = platform::read_file(path, bytes)) {
    return error_response(ec == std::errc::no_such_file_or_directory ? "not found" : ec.message());
  }
  return {200, "application/json", std::move(bytes), {}};
}

// The project of "name" as its parts (server/project_parts.h): the page
// opening it downloads each layer picture as its bytes, not as base64 text
// to decode. The marks standing for the pictures in its structure are new
// at each answer and named in the header X-Ombrel-Mark. A file that is not
// JSON is refused as a save would refuse it.
Response load_parts(Shared& shared, const Request& req) {
  return project_parts_answer(project_path(shared.projects_folder(), req.param("name")));
}

// Backs up the just-saved project file and keeps only this project's newest
// backups. Project files are only ever replaced by rename, so the backup may
// share the saved file rather than write its bytes a second time.
std::error_code write_backup(const fs::path& folder, const std::string& clean, const fs::path& saved) {
  const fs::path backups = folder / "Backups";
  std::error_code ec;
  fs::create_directories(backups, ec);
  if (ec) return ec;
  const std::string stamp = util::local_stamp_minutes(std::chrono::system_clock::now());
  if ((ec = copy_file_atomically(saved, backups / util::path_from_text(backup_file_name(clean, stamp))))) return ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(util::path_text(it->path().filename()));
  }
  if (ec) return ec;
  for (const auto& name : backups_to_remove(clean, std::move(names))) {
    std::error_code ignored;
    fs::remove(backups / util::path_from_text(name), ignored);
  }
  return {};
}

// How much of a body arriving is gathered before it goes to the disk: few
// writes, yet the disk starts long before the body is all there.
constexpr std::size_t kWriteSlice = std::size_t{4} << 20;

// Bodies from this size on are written around the system's cache. Below it
// the cache wins: a write returns at once and the disk catches up while the
// rest arrives (86 MB saved in about 115 ms through the cache, 160 ms around
// it); above it the cache's hunger for fresh memory costs more than it saves.
constexpr std::size_t kAroundCacheFrom = std::size_t{128} << 20;

// Receives a body into `kept` and hands it, as it arrives, to `writer`,
// which writes it to a replacement of `path` on a thread of its own. The
// replacement is opened with the first piece, so a body refused before any
// arrives touches no disk. An error opening it is kept in `ec` and the rest
// of the body still read. False when the body was refused or cut short.
bool receive_into_file(const Request& req, const fs::path& path, FileReplacement& file, BackgroundWriter& writer,
                       BodyBuffer& kept, std::error_code& ec) {
  bool opened = false;
  std::size_t handed = 0;  // how much of `kept` the writer has been given
  // Whole blocks of the disk, so that they can go to it directly; the
  // last slice takes the rest.
  const auto hand_over = [&](bool last) {
    std::size_t n = kept.size() - handed;
    if (!last) n -= n % platform::NewFile::kDirectBlock;
    if (!ec) writer.write(kept.text().substr(handed, n));
    handed += n;
  };
  const bool ok = req.read_body(
      [&](std::string_view piece) {
        if (!opened) {
          opened = true;
          // A body not received in place still arrives without growing.
          if (req.body_length) kept.reserve(*req.body_length);
          std::error_code folder_ec;
          fs::create_directories(path.parent_path(), folder_ec);
          ec = folder_ec ? folder_ec : file.open();
        }
        // The writer reads its slices where they are: the buffer may move
        // (a body longer than announced, or of no announced length) only
        // once they are written.
        if (piece.size() > kept.capacity() - kept.size()) writer.wait_idle();
        kept.append(piece);
        if (kept.size() - handed >= kWriteSlice) hand_over(false);
      },
      [&kept](std::size_t length) { return kept.room_for(length); });
  if (ok && opened) hand_over(true);
  return ok;
}

Response save(Shared& shared, const Request& req) {
  // The project is stored as the page sent it; it is only checked. It goes
  // to the disk as it arrives, and the disk finishes while it is checked.
  const fs::path folder = shared.projects_folder();
  const fs::path path = project_path(folder, req.param("name"));
  FileReplacement file(path, req.body_length.value_or(0) >= kAroundCacheFrom);
  BodyBuffer body;
  // Done with the file and the body, which it reads, before they go.
  BackgroundWriter writer(file);
  std::error_code ec;
  if (!receive_into_file(req, path, file, writer, body, ec)) return {};  // the HTTP layer answers
  if (!ec) writer.end();
  const std::string error = util::json_error_in_place(body.text());
  if (!error.empty()) return error_response("not valid project data: " + error);
  if (ec || (ec = writer.wait()) || (ec = file.commit())) return os_error(ec);
  if (req.has_param("backup")) {
    if ((ec = write_backup(folder, util::clean_name(req.param("name")), path))) return os_error(ec);
  }
  return json_response({{"ok", true}, {"path", util::path_text(path)}});
}

Response trash(Shared& shared, const Request& req) {
  const fs::path folder = shared.projects_folder();
  const fs::path trash_folder = folder / ".trash";
  std::error_code ec;
  fs::create_directories(trash_folder, ec);
  if (ec) return os_error(ec);
  const fs::path path = project_path(folder, req.param("name"));
  const auto millis = util::now_millis();
  const fs::path target = trash_folder / util::path_from_text(trash_file_name(util::path_text(path.stem()), millis));
  fs::rename(path, target, ec);
  if (ec) return os_error(ec);
  return json_response({{"ok", true}});
}

Response rename(Shared& shared, const Request& req) {
  json body;
  std::string parse_error;
  if (!util::parse_json(req.body, body, parse_error)) return error_response(parse_error);
  const fs::path folder = shared.projects_folder();
  const fs::path from = project_path(folder, json_text(body, "from"));
  const fs::path to = project_path(folder, json_text(body, "to"));
  std::error_code ec;
  // The target may only exist when it is the source itself (a change of
  // letter case on a file system that ignores case); on a case-sensitive
  // disk "Cat.brv" beside "cat.brv" is another project and must survive.
  if (fs::exists(to, ec)) {
    std::error_code same_ec;
    if (!fs::equivalent(from, to, same_ec) || same_ec) {
      return error_response("A project with that name already exists.", 409);
    }
  }
  fs::rename(from, to, ec);
  if (ec) return os_error(ec);
  return json_response({{"ok", true}});
}

Response read_settings(Shared& shared, const Request&) {
  return json_response({{"projectsFolder", util::path_text(shared.projects_folder())},
                        {"defaultFolder", util::path_text(shared.default_folder)}});
}

Response change_settings(Shared& shared, const Request& req) {
  json body;
  std::string parse_error;
  if (!util::parse_json(req.body, body, parse_error)) return error_response(parse_error);
  const std::string wanted = json_text(body, "projectsFolder");
  if (!wanted.empty()) {
    fs::path folder = util::path_from_text(wanted);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return os_error(ec);
    const fs::path canonical = fs::canonical(folder, ec);
    shared.set_projects_folder(ec ? folder : strip_extended_prefix(canonical));
  }
  const json answer = {{"projectsFolder", util::path_text(shared.projects_folder())}};
  if (auto ec = write_settings(shared.settings_path, shared.projects_folder())) return os_error(ec);
  return json_response(answer);
}

Response export_picture(Shared& shared, const Request& req) {
  json body;
  std::string parse_error;
  if (!util::parse_json(req.body, body, parse_error)) return error_response(parse_error);
  const fs::path exports = shared.projects_folder() / "Exports";
  std::error_code ec;
  fs::create_directories(exports, ec);
  if (ec) return os_error(ec);
  std::string ext = json_text(body, "ext");
  if (ext != "png" && ext != "jpg" && ext != "gif" && ext != "webp") ext = "png";
  std::string data = json_text(body, "data");
  if (const std::size_t at = data.find("base64,"); at != std::string::npos) data.erase(0, at + 7);
  const auto first = data.find_first_not_of(" \t\r\n\f\v");
  const auto last = data.find_last_not_of(" \t\r\n\f\v");
  data = first == std::string::npos ? std::string() : data.substr(first, last - first + 1);
  std::string bytes, decode_error;
  if (!util::base64_decode(data, bytes, decode_error)) return error_response(decode_error);
  // A canvas that cannot encode WebP hands over a PNG; the WebP is made here.
  if (ext == "webp" && util::is_png(bytes)) {
    const json q = body.is_object() ? body.value("quality", json(kWebpQuality)) : json(kWebpQuality);
    std::string webp;
    if (!util::webp_from_png(bytes, q.is_number() ? q.get<double>() : kWebpQuality, webp, decode_error)) {
      return error_response(decode_error);
    }
    bytes = std::move(webp);
  }
  const fs::path path = exports / util::path_from_text(util::clean_name(json_text(body, "name")) + "." + ext);
  if ((ec = write_file_atomically(path, bytes))) return os_error(ec);
  return json_response({{"ok", true}, {"path", util::path_text(path)}});
}

Response pick_folder(Shared& shared, const Request&) {
  const platform::FolderChoice choice =
      shared.desktop->pick_folder("Choose where Ombrel keeps your projects", shared.projects_folder());
  if (!choice.error.empty()) return error_response(choice.error);
  if (!choice.path) return json_response({{"path", nullptr}});
  return json_response({{"path", util::path_text(*choice.path)}});
}

Response open_folder(Shared& shared, const Request& req) {
  json body;
  std::string ignored;
  util::parse_json(req.body, body, ignored);  // a body that is not JSON counts as none
  const std::string sub = json_text(body, "sub");
  fs::path folder = shared.projects_folder();
  if (sub == "Backups" || sub == "Exports") folder /= sub;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return os_error(ec);
  if ((ec = shared.desktop->show_folder(folder))) return os_error(ec);
  return json_response({{"ok", true}});
}

}  // namespace

void add_project_routes(Router& router) {
  router.add("GET", "/api/projects", list);
  router.add("GET", "/api/project", load);
  router.add("GET", "/api/project/parts", load_parts);
  router.add_streaming("POST", "/api/project", save);
  router.add("DELETE", "/api/project", trash);
  router.add("POST", "/api/project/rename", rename);
  router.add("GET", "/api/settings", read_settings);
  router.add("POST", "/api/settings", change_settings);
  router.add("POST", "/api/export-png", export_picture);
  router.add("POST", "/api/pick-folder", pick_folder);
  router.add("POST", "/api/open-folder", open_folder);
}

}  // namespace ombrel::server
