// What the host needs from the operating system. Everything outside
// src/platform/ talks to the OS only through these declarations; each
// platform folder (linux/, later windows/) implements them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ombrel::platform {

namespace fs = std::filesystem;

// ---- Known folders -------------------------------------------------------

// The per-user folder where applications keep their settings; nullopt when
// it cannot be resolved.
std::optional<fs::path> roaming_app_data();
// The user's home folder; "." when it cannot be resolved.
fs::path home_folder();
// The assistant's private work folder: in the per-user runtime folder, else
// in the user's cache folder.
fs::path assistant_folder();
// Where the single-instance socket lives (a per-user runtime folder).
fs::path runtime_folder(const fs::path& app_data_fallback);
// The user's download folder.
fs::path download_folder();

// ---- Files -----------------------------------------------------------------

// Reads a whole file (at most `limit` bytes of it) into `out`. Any failure,
// a folder or an unreadable file included, is reported with the system's
// error and leaves `out` empty.
std::error_code read_file(const fs::path& path, std::string& out, std::size_t limit = SIZE_MAX);
// Creates `path` as a new file with `mode` (never over an existing file or
// through a symbolic link), writes `data` and flushes it to the disk.
std::error_code write_new_file_synced(const fs::path& path, std::string_view data, unsigned mode = 0644);
// A new file written from its start to its end in pieces, then flushed to
// the disk. Closed unsynced when destroyed.
class NewFile {
 public:
  static constexpr std::size_t kDirectBlock = 4096;

  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Creates `path` with `mode`, never over an existing file or through a
  // symbolic link. `around_cache` is for large files written once: their
  // blocks go from the program's memory to the disk without the system
  // first taking memory to cache them (where the system allows it).
  std::error_code create(const fs::path& path, unsigned mode = 0644, bool around_cache = false);
  // Appends all of `data`. Around the cache, every write that starts and
  // ends at a multiple of kDirectBlock bytes goes straight to the disk and
  // returns when it is there; the first that does not, and all after it,
  // go through the cache.
  std::error_code write(std::string_view data);
  // Asks the system to start putting what was written so far on the disk
  // and returns without waiting, so that the sync at the end finds little
  // left to do. Where the system has no such request it does nothing.
  void start_writeback();
  // Waits until everything written is on the disk. May run on another
  // thread than the writes once they are done.
  std::error_code sync();
  // Closes the file, reporting a late write failure.
  std::error_code close();

 private:
  std::intptr_t handle_ = -1;
  std::uint64_t written_ = 0;
  std::uint64_t writeback_from_ = 0;  // where the next start_writeback() begins
  bool around_cache_ = false;
  struct FreeAligned {
    void operator()(char* memory) const;
  };
  std::unique_ptr<char, FreeAligned> staging_;  // aligned memory the direct writes go from
};

// Flushes a folder's entries (a rename inside it) to the disk.
std::error_code sync_folder(const fs::path& folder);
// Makes `path` a folder only this account can enter (mode 0700), creating
// missing parents. An existing one is used only when it is a real folder of
// this account (not a symbolic link); its mode is then narrowed to 0700.
std::error_code make_private_folder(const fs::path& path);
// Makes the new name `to` hold the content of the file `from` without
// passing it through the program: a hard link where the file system allows
// one (both names then share one file, so only for files that are replaced
// by rename and never written in place), else a copy made in the kernel and
// flushed to the disk. `to` must not exist.
std::error_code link_or_copy_file(const fs::path& from, const fs::path& to);

// Keeps the file at `path` open, when there is one, so that replacing it by
// a rename leaves its blocks in place: the system frees them only when the
// hold is dropped, which the caller may do off its critical path (freeing a
// large file's blocks takes tens of milliseconds). Null when there is no
// file to keep or it cannot be opened.
std::shared_ptr<void> hold_file(const fs::path& path);

// Reserves a new file in `folder` for a download suggested as `suggested`:
// only its last path component is used, and " (1)", " (2)", ... go before
// the extension while the name is taken. The empty file is created so that a
// second download at the same moment picks another name.
std::optional<fs::path> reserve_download_file(const fs::path& folder, const std::string& suggested,
                                              std::error_code& ec);

// ---- Memory ----------------------------------------------------------------

// Asks the system to back the untouched memory at `data` with large pages
// where it can. Filling a fresh buffer costs a page fault per small page,
// which on some machines (virtual ones above all) dominates receiving,
// checking or reading a project of many megabytes. Harmless where the system
// has no such pages or the range is small.
void prefer_large_pages(void* data, std::size_t size);
// Reserves room for `size` bytes in `buffer` (its content unchanged), in
// large pages where the system has them.
void reserve_large(std::string& buffer, std::size_t size);

// A block of memory for large data that passes through once (a project
// being saved): its start is aligned for writes around the system's cache
// (NewFile::kDirectBlock), and it is backed by large pages where the system
// has them, so that filling it costs a page fault per 2 MB instead of per
// 4 KB. Its content starts undefined. Empty when the memory cannot be had.
class LargeBlock {
 public:
  LargeBlock() = default;
  explicit LargeBlock(std::size_t size);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* base_ = nullptr;     // what the system handed out
  std::size_t mapped_ = 0;   // its length
  char* data_ = nullptr;     // the aligned start inside it
  std::size_t size_ = 0;
};

// ---- Randomness ------------------------------------------------------------

// Fills `data` with bytes from the system's random source (unpredictable,
// fit for keys).
std::error_code random_bytes(void* data, std::size_t size);

// ---- Sockets ---------------------------------------------------------------

// Options for the server's listening socket: address reuse only, so that a
// port held by another program is seen as taken.
void prepare_listen_socket(std::intptr_t socket);

// What waiting on a connected socket found.
enum class SocketWait { ready, timed_out, failed };
// Waits up to `timeout` until `socket` has bytes to read (or the peer has
// closed, which a read then reports), or, with `for_write`, room to send.
SocketWait wait_socket(std::intptr_t socket, bool for_write, std::chrono::microseconds timeout);
// Receives up to `size` bytes: the count, 0 when the peer has closed, -1 on
// an error. Blocks until something arrives.
std::ptrdiff_t socket_receive(std::intptr_t socket, void* data, std::size_t size);
// Sends up to `size` bytes without raising a signal when the peer is gone:
// the count sent, or -1 on an error.
std::ptrdiff_t socket_send(std::intptr_t socket, const void* data, std::size_t size);
// The numeric address and port of the peer (`remote`) or of this end; an
// empty address and port 0 when they cannot be had.
void socket_address(std::intptr_t socket, bool remote, std::string& ip, int& port);
// Ends a connection without losing what was sent on it: shuts the sending
// side (the peer gets every byte sent, then the end), reads and drops what
// the peer still sends until it closes or `linger` passes, then closes. A
// socket closed with bytes unread (a request queued behind the last one
// answered, a body refused unread) would reset the connection instead, and
// the peer would lose the answers it had not read yet.
void close_socket_gracefully(std::intptr_t socket, std::chrono::milliseconds linger);

// ---- Processes -------------------------------------------------------------

// Starts `program` with `args` (argv[1..]) without a shell and without
// waiting for it; the child is reaped in the background.
std::error_code start_detached(const std::string& program, const std::vector<std::string>& args);
// The folders of the executable search path ($PATH), in order; empty
// entries are skipped. Without $PATH, the system's usual folders.
std::vector<fs::path> search_path();
// The same for a given $PATH text.
std::vector<fs::path> split_search_path(std::string_view text);
// Searches the executable search path for `name`; empty when not found.
fs::path find_on_path(const std::string& name);
// Shows a folder in the desktop's file manager; an error when that program
// could not be started or reported that it failed.
std::error_code show_folder(const fs::path& folder);
// What this desktop calls its file manager ("Show in ..." labels).
std::string file_manager_label();

// A child process with pipes to its three standard streams.
struct ChildResult {
  int exit_code = -1;   // -1 when it did not exit normally
  bool timed_out = false;
  bool output_cut = false;  // an output was longer than the 64 MiB kept
  std::string out;
  std::string err;
};
struct ChildSpec {
  fs::path program;
  std::vector<std::string> args;             // argv[1..]
  std::map<std::string, std::string> env;    // the whole environment of the child
  fs::path cwd;
  std::string input;                         // written to its standard input, then closed
  std::chrono::milliseconds limit{300000};   // killed after this long
  std::chrono::milliseconds poll{150};       // how often the waiter looks at the child
  std::size_t max_output = SIZE_MAX;         // bytes kept of each output; the rest is read and dropped
};
// Runs a child to its end (or kills and reaps it at the limit). The error is
// set when the child cannot be started.
ChildResult run_child(const ChildSpec& child, std::error_code& ec);
// This process's environment as a map.
std::map<std::string, std::string> current_environment();

// ---- Assistant tool --------------------------------------------------------

// Where this platform looks for the assistant's command-line tool (Claude
// Code). The search itself (order, version comparison) is portable; these are
// the places and names it is given.
struct ClaudePlaces {
  std::optional<std::string> override_path;   // OMBREL_CLAUDE_EXE when set
  std::vector<fs::path> installed;            // copies the official installers make, in order
  std::vector<fs::path> versioned_roots;      // folders of ROOT/*/claude-code/VERSION/EXE
  std::string versioned_exe;                  // EXE inside a version folder
  std::vector<fs::path> search_path;          // the executable search path, in order
  std::vector<std::string> search_names;      // names tried in each search-path folder
};
ClaudePlaces claude_places();
// True when `path` is a file this platform can start as a program.
bool is_program_file(const fs::path& path);

// Opens a terminal window titled `title` that runs `command` (argv[0] first,
// no shell) with `banner` lines printed before it. Returns the empty text, or
// a message when no terminal emulator is installed or it cannot be started.
std::string open_terminal(const std::string& title, const std::vector<std::string>& banner,
                              const std::vector<std::string>& command);

// ---- Single instance -------------------------------------------------------

// What a second launch hands to the running copy.
struct SecondLaunch {
  std::vector<std::string> args;   // its whole argument list, program path first
  fs::path cwd;                    // its working folder
};

// The running copy's hold on the single instance: keeps the lock and answers
// later launches until it is destroyed.
class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;
  // Starts answering second launches; `on_launch` runs on a listener thread.
  virtual void listen(std::function<void(const SecondLaunch&)> on_launch) = 0;
};

struct InstanceClaim {
  std::unique_ptr<InstanceGuard> guard;   // set when this copy is the first
  bool handed_over = false;               // another copy runs and took `launch`
  std::error_code error;                  // neither could be done
};

// Claims the single instance keyed on `app_id` in `folder`, or hands `launch`
// to the copy that holds it.
InstanceClaim claim_single_instance(const fs::path& folder, const std::string& app_id, const SecondLaunch& launch);

// ---- Window shell ------------------------------------------------------------

// Result of the folder chooser: a path, nothing (cancelled), or an error text.
struct FolderChoice {
  std::optional<fs::path> path;
  std::string error;
};

// The services of the main window that server routes use. Implemented by the
// GTK shell and by the window-less shell used in tests and servers.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows the folder chooser owned by the main window and waits until the
  // user closes it (called from a request thread).
  virtual FolderChoice pick_folder(const std::string& title, const fs::path& start) = 0;
  // Brings the main window forward (restore, focus); failures are ignored.
  virtual void raise_main_window() = 0;
  // Destroys the main window without asking again; the program then ends.
  virtual void destroy_main_window() = 0;
  // True when a main window exists.
  virtual bool has_window() const = 0;
  // Shows a folder in the file manager.
  virtual std::error_code show_folder(const fs::path& folder) { return platform::show_folder(folder); }
  // Asks the artist, without waiting for the answer, whether to keep waiting
  // for a page that has not answered a close request: `on_answer(true)` when
  // they chose to close without saving, `on_answer(false)` to wait. Without
  // a window nobody can answer, so nothing is asked.
  virtual void ask_still_busy(std::function<void(bool close)> on_answer) { (void)on_answer; }
  // Takes the question away unanswered (the page answered after all).
  virtual void dismiss_still_busy() {}
};

// Options of the main window.
struct WindowOptions {
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  std::string url;
};

// The window shell: the main window with its web view and the event loop.
class WindowShell : public Desktop {
 public:
  // Called on the event-loop thread when the user asks to close the main
  // window; returning false keeps it open.
  using CloseHandler = std::function<bool()>;

  virtual bool create_main_window(const WindowOptions& options, std::string& error) = 0;
  virtual void set_close_handler(CloseHandler handler) = 0;
  // Runs the event loop until the main window is gone.
  virtual void run() = 0;
};

// The desktop window shell, or nullptr with `error` when there is no display
// to open a window on.
std::shared_ptr<WindowShell> make_window_shell(int& argc, char**& argv, std::string& error);
// Desktop services for a program that serves without a window.
std::shared_ptr<Desktop> make_windowless_desktop();
// True when a window can be opened (a display is there and it is not turned off).
bool window_wanted();

// Termination signals (Ctrl+C, a service stop) are blocked in every thread
// and awaited by the main thread of a window-less run.
void block_termination_signals();
void wait_for_termination_signal();

}  // namespace ombrel::platform
