// The window shell on Linux: a GTK 3 window holding a WebKitGTK web view.
// GTK may only be touched on the event-loop thread; calls from request
// threads are marshalled there and wait for the result when they need one.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/pen_sample.h"
#include "platform/platform.h"

namespace ombrel::platform {
namespace {

// Runs `fn` on the GTK thread (the default main context) and returns at once.
void run_on_gtk_thread(std::function<void()> fn) {
  auto boxed = std::make_unique<std::function<void()>>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed.release(), [](gpointer data) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)); });
}

bool env_on(const char* name) {
  const char* v = std::getenv(name);
  return v && std::string_view(v) == "1";
}

// Saves a download from the page into the download folder under a name of
// its own; the page's project copies, palettes and brushes arrive this way.
gboolean decide_download_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  std::error_code ec;
  const auto file = reserve_download_file(download_folder(), suggested ? suggested : "", ec);
  if (!file) {
    g_printerr("Ombrel couldn't save a download: %s\n", ec.message().c_str());
    webkit_download_cancel(download);
    return TRUE;
  }
  gchar* uri = g_filename_to_uri(file->c_str(), nullptr, nullptr);
  // The reserved empty file is ours to replace.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

// A download that fails leaves no empty reserved file behind.
void download_failed(WebKitDownload* download, GError* error, gpointer) {
  const gchar* uri = webkit_download_get_destination(download);
  g_printerr("Ombrel couldn't save a download to %s: %s\n", uri ? uri : "?", error ? error->message : "?");
  if (!uri) return;
  gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
  if (!path) return;
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0) fs::remove(path, ec);
  g_free(path);
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_download_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
}

// window.open from the page (printing opens one) gets a window of its own
// with a web view related to the opener's, so that they share the session.
GtkWidget* create_popup_view(WebKitWebView* opener, WebKitNavigationAction*, gpointer);

void show_popup(WebKitWebView* view, gpointer) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Ombrel");
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
  gtk_window_set_icon_name(GTK_WINDOW(window), "com.tolmere.ombrel");
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // window.close() from the popup's page closes its window.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  // The window shows the title of the popup's page.
  g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer w) {
                     const gchar* title = webkit_web_view_get_title(v);
                     if (title && *title) gtk_window_set_title(GTK_WINDOW(w), title);
                   }),
                   window);
  gtk_widget_show_all(window);
}

GtkWidget* create_popup_view(WebKitWebView* opener, WebKitNavigationAction*, gpointer) {
  GtkWidget* view = webkit_web_view_new_with_related_view(opener);
  g_signal_connect(view, "create", G_CALLBACK(create_popup_view), nullptr);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(show_popup), nullptr);
  return view;
}

// Test runs read page loads on standard output.
void report_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) {
    const gchar* uri = webkit_web_view_get_uri(view);
    g_print("ombrel: page loaded %s\n", uri ? uri : "");
  }
}

gboolean report_load_failure(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  g_print("ombrel: page failed to load %s: %s\n", uri ? uri : "", error ? error->message : "");
  return FALSE;
}

// WebKit's own menu (Back, Forward, Stop, Reload) means nothing in this
// window; text fields keep theirs for cut, copy and paste.
gboolean filter_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}

// The page's file inputs name MIME types; the chooser offers them in groups
// with names an artist knows (WebKit's own chooser has one nameless filter).
struct FileGroup {
  const char* name;
  std::vector<std::string> mimes;
  std::vector<std::string> patterns;
};

std::vector<FileGroup> file_groups(const gchar* const* mimes) {
  FileGroup projects{"Ombrel projects", {}, {}};
  FileGroup pictures{"Pictures", {}, {}};
  FileGroup others{"Supported files", {}, {}};
  for (auto* m = mimes; m && *m; ++m) {
    const std::string_view mime(*m);
    if (mime == "application/x-ombrel-project") {
      projects.mimes.emplace_back(mime);
      projects.patterns.emplace_back("*.brv");  // before `make install` registers the type
    } else if (mime.substr(0, 6) == "image/") {
      pictures.mimes.emplace_back(mime);
    } else {
      others.mimes.emplace_back(mime);
    }
  }
  std::vector<FileGroup> groups;
  for (auto* g : {&projects, &pictures, &others}) {
    if (!g->mimes.empty()) groups.push_back(std::move(*g));
  }
  return groups;
}

GtkFileFilter* make_filter(const std::string& name, const std::vector<const FileGroup*>& groups) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  for (const auto* g : groups) {
    for (const auto& m : g->mimes) gtk_file_filter_add_mime_type(filter, m.c_str());
    for (const auto& p : g->patterns) gtk_file_filter_add_pattern(filter, p.c_str());
  }
  return filter;
}

gboolean run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  const auto groups = file_groups(webkit_file_chooser_request_get_mime_types(request));
  if (groups.empty()) return FALSE;  // no types named: WebKit's chooser lists everything
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Open", GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, webkit_file_chooser_request_get_select_multiple(request));
  std::vector<const FileGroup*> all;
  for (const auto& g : groups) all.push_back(&g);
  if (groups.size() > 1) {
    std::string name;
    for (const auto& g : groups) name += (name.empty() ? "" : " and ") + std::string(g.name);
    gtk_file_chooser_add_filter(chooser, make_filter(name, all));
  }
  for (const auto& g : groups) gtk_file_chooser_add_filter(chooser, make_filter(g.name, {&g}));
  g_object_ref(request);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* req = static_cast<WebKitFileChooserRequest*>(data);
                     GSList* names = response == GTK_RESPONSE_ACCEPT
                                         ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d))
                                         : nullptr;
                     if (names) {
                       std::vector<const gchar*> files;
                       for (GSList* n = names; n; n = n->next) files.push_back(static_cast<const gchar*>(n->data));
                       files.push_back(nullptr);
                       webkit_file_chooser_request_select_files(req, files.data());
                       g_slist_free_full(names, g_free);
                     } else {
                       webkit_file_chooser_request_cancel(req);
                     }
                     g_object_unref(req);
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   request);
  gtk_widget_show_all(dialog);
  return TRUE;
}

// Desktop tests and benchmarks drive the page through a script file: on
// SIGUSR1 its text runs in the page as the body of an async function, and
// the value it resolves to (as JSON) or its error goes to standard output.
void script_done(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    g_print("ombrel: script failed %s\n", error ? error->message : "?");
    if (error) g_error_free(error);
  } else {
    char* json = jsc_value_to_string(value);
    g_print("ombrel: script result %s\n", json ? json : "null");
    g_free(json);
    g_object_unref(value);
  }
  fflush(stdout);
}

// Without a GPU render node, GL is Mesa's software rasteriser, and the web
// view's GPU canvas path on it crashes the web process now and then (seen
// with WebKitGTK 2.50 under Xvfb: a segfault in its Skia GPU worker inside
// swrast while layers were filtered), losing the open picture. Canvases are
// then drawn on the CPU.
bool has_gpu_render_node() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

// Test runs see in the log when the page's web process ended under them.
void report_web_process_end(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  g_print("ombrel: web process ended (%s)\n", reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                                             : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
                                                                                                   : "ended by the program");
  fflush(stdout);
}

void run_test_script(WebKitWebView* view) {
  const char* path = std::getenv("OMBREL_TEST_SCRIPT");
  gchar* body = nullptr;
  if (!path || !g_file_get_contents(path, &body, nullptr, nullptr)) {
    g_print("ombrel: script failed cannot read OMBREL_TEST_SCRIPT\n");
    fflush(stdout);
    return;
  }
  // The script's value travels as JSON text made in the page: the web view
  // cannot hand back every kind of value (it refuses some as "Unsupported
  // result type"), but it always hands back a string.
  gchar* wrapped = g_strconcat("const result = await (async () => {\n", body,
                               "\n})();\nreturn JSON.stringify(result === undefined ? null : result);", nullptr);
  webkit_web_view_call_async_javascript_function(view, wrapped, -1, nullptr, nullptr, nullptr, nullptr, script_done,
                                                 nullptr);
  g_free(wrapped);
  g_free(body);
}


// ---- The tablet's pen -------------------------------------------------------
// WebKitGTK hands a pen to the page as a mouse. The shell reads each press,
// motion and release of a pen or eraser over the web view itself and passes
// the page a sample (app/pen_sample.h) before WebKit takes the event.

// Hands samples to the page one script evaluation at a time: while one runs,
// only the newest sample waits, so a 200 Hz pen never queues work in the web
// view.
class PenSender {
 public:
  PenSender() = default;
  PenSender(const PenSender&) = delete;
  PenSender& operator=(const PenSender&) = delete;

  void send(WebKitWebView* view, const ombrel::PenSample& sample) {
    if (running_) {
      waiting_ = sample;
      return;
    }
    start(view, sample);
  }

 private:
  void start(WebKitWebView* view, const ombrel::PenSample& sample) {
    running_ = true;
    const std::string script = ombrel::pen_sample_script(sample);
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, done, this);
  }

  static void done(GObject* source, GAsyncResult* result, gpointer self) {
    auto* sender = static_cast<PenSender*>(self);
    auto* view = WEBKIT_WEB_VIEW(source);
    // a page that is not ready yet (or another page) just misses the sample
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, nullptr)) g_object_unref(value);
    sender->running_ = false;
    if (sender->waiting_) {
      const auto next = *sender->waiting_;
      sender->waiting_.reset();
      sender->start(view, next);
    }
  }

  bool running_ = false;
  std::optional<ombrel::PenSample> waiting_;
};

ombrel::PointerSource source_of(GdkEvent* event) {
  GdkDevice* device = gdk_event_get_source_device(event);
  switch (device ? gdk_device_get_source(device) : GDK_SOURCE_MOUSE) {
    case GDK_SOURCE_PEN:
      return ombrel::PointerSource::pen;
    case GDK_SOURCE_ERASER:
      return ombrel::PointerSource::eraser;
    case GDK_SOURCE_MOUSE:
      return ombrel::PointerSource::mouse;
    default:
      return ombrel::PointerSource::other;
  }
}

// GDK scales an axis from the device's range to its own: pressure to 0..1
// and tilt to -1..1, on X11 and on Wayland alike.
std::optional<ombrel::AxisReading> axis_of(GdkEvent* event, GdkAxisUse use, double min) {
  double v = 0;
  if (!gdk_event_get_axis(event, use, &v)) return std::nullopt;
  return ombrel::AxisReading{v, min, 1};
}

// The event's place in the widget's own coordinates: events may come
// through a child window of the web view.
void widget_point(GtkWidget* widget, GdkEvent* event, double& x, double& y) {
  gdk_event_get_coords(event, &x, &y);
  GdkWindow* target = gtk_widget_get_window(widget);
  GdkWindow* from = gdk_event_get_window(event);
  while (from && from != target) {
    gdk_window_coords_to_parent(from, x, y, &x, &y);
    from = gdk_window_get_parent(from);
  }
  if (!from) {  // not inside the widget's window: go through the screen
    double rx = 0, ry = 0;
    int ox = 0, oy = 0;
    gdk_event_get_root_coords(event, &rx, &ry);
    gdk_window_get_origin(target, &ox, &oy);
    x = rx - ox;
    y = ry - oy;
  }
  if (!gtk_widget_get_has_window(widget)) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    x -= a.x;
    y -= a.y;
  }
}

// What GTK reported for a press, motion or release over the web view.
ombrel::PenReading read_pen_event(WebKitWebView* view, GdkEvent* event) {
  ombrel::PenReading r;
  r.source = source_of(event);
  widget_point(GTK_WIDGET(view), event, r.x, r.y);
  r.zoom = webkit_web_view_get_zoom_level(view);
  GdkModifierType state{};
  gdk_event_get_state(event, &state);
  guint button = 0;
  gdk_event_get_button(event, &button);
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type == GDK_BUTTON_PRESS && button == 1) {
    r.down = true;
  } else if (type == GDK_BUTTON_RELEASE && button == 1) {
    r.down = false;
  } else {
    r.down = (state & GDK_BUTTON1_MASK) != 0;
  }
  r.pressure = axis_of(event, GDK_AXIS_PRESSURE, 0);
  r.tilt_x = axis_of(event, GDK_AXIS_XTILT, -1);
  r.tilt_y = axis_of(event, GDK_AXIS_YTILT, -1);
  r.time = gdk_event_get_time(event);
  return r;
}

// Desktop tests have no tablet under Xvfb: with the hooks on and
// OMBREL_TEST_PEN naming a file that holds "PRESSURE" or "PRESSURE eraser",
// the mouse is read as a pen of that pressure (the file is read at each
// event, so a test changes it between strokes).
void make_test_pen(ombrel::PenReading& r) {
  static const char* file = env_on("OMBREL_TEST_HOOKS") ? std::getenv("OMBREL_TEST_PEN") : nullptr;
  if (!file || r.source != ombrel::PointerSource::mouse) return;
  gchar* text = nullptr;
  if (!g_file_get_contents(file, &text, nullptr, nullptr)) return;
  gchar* end = nullptr;
  const double pressure = g_ascii_strtod(text, &end);
  if (end != text) {
    r.source = std::strstr(end, "eraser") ? ombrel::PointerSource::eraser : ombrel::PointerSource::pen;
    r.pressure = ombrel::AxisReading{pressure, 0, 1};
  }
  g_free(text);
}

class GtkShell final : public WindowShell {
 public:
  GtkShell() = default;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  bool create_main_window(const WindowOptions& options, std::string& error) override {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (!window_) {
      error = "the main window could not be created";
      return false;
    }
    gtk_window_set_title(window_, options.title.c_str());
    gtk_window_set_default_size(window_, options.width, options.height);
    GdkGeometry hints{};
    hints.min_width = options.min_width;
    hints.min_height = options.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_icon_name(window_, "com.tolmere.ombrel");

    WebKitSettings* settings = webkit_settings_new();
    g_object_set(settings, "javascript-can-access-clipboard", TRUE, "javascript-can-open-windows-automatically",
                 TRUE, "enable-fullscreen", TRUE, nullptr);
    if (!has_gpu_render_node()) webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
    // The canvas that shows the document is as large as the document: in
    // compositing mode every change of it went through a whole-canvas
    // upload that cost 300 to 500 ms a frame at A4 (a frame of a stroke
    // took 16 ms without it). OMBREL_WEBVIEW_COMPOSITING=1 keeps the mode.
    if (!env_on("OMBREL_WEBVIEW_COMPOSITING"))
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Test runs read the page's console on standard output.
    if (env_on("OMBREL_WEBVIEW_CONSOLE")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
    g_object_unref(settings);
    g_signal_connect(view_, "permission-request", G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request,
                                                                    gpointer) -> gboolean {
                       // The page is our own; let it use the clipboard.
                       if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
                         webkit_permission_request_allow(request);
                         return TRUE;
                       }
                       return FALSE;
                     }),
                     nullptr);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(view_, "create", G_CALLBACK(create_popup_view), nullptr);
    g_signal_connect(webkit_web_view_get_context(view_), "download-started", G_CALLBACK(download_started), nullptr);
    if (env_on("OMBREL_WEBVIEW_CONSOLE")) {
      g_signal_connect(view_, "load-changed", G_CALLBACK(report_load), nullptr);
      g_signal_connect(view_, "load-failed", G_CALLBACK(report_load_failure), nullptr);
      g_signal_connect(view_, "web-process-terminated", G_CALLBACK(report_web_process_end), nullptr);
    }
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                       static_cast<GtkShell*>(self)->restart_page(reason);
                     }),
                     this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(filter_context_menu), nullptr);
    // The pen's samples go to the page before WebKit takes the event, which
    // is never consumed here.
    for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event"}) {
      g_signal_connect(view_, signal, G_CALLBACK(+[](GtkWidget* widget, GdkEvent* event, gpointer self) -> gboolean {
                         static_cast<GtkShell*>(self)->pen_event(WEBKIT_WEB_VIEW(widget), event);
                         return FALSE;
                       }),
                       this);
    }
    g_signal_connect(view_, "run-file-chooser", G_CALLBACK(run_file_chooser), nullptr);
    // The desktop's keys come before the page's: Ctrl+Q closes the window
    // (through the close handshake), and the page is never reloaded by
    // F5 or Ctrl+R, which would drop the painting.
    g_signal_connect(window_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer self) -> gboolean {
                       auto* shell = static_cast<GtkShell*>(self);
                       const guint mods = key->state & gtk_accelerator_get_default_mod_mask();
                       const guint k = gdk_keyval_to_lower(key->keyval);
                       const bool ctrl = (mods & ~GDK_SHIFT_MASK) == GDK_CONTROL_MASK;
                       if (ctrl && k == GDK_KEY_q && mods == GDK_CONTROL_MASK) {
                         if (shell->window_) gtk_window_close(shell->window_);
                         return TRUE;
                       }
                       if ((ctrl && k == GDK_KEY_r) || key->keyval == GDK_KEY_F5) return TRUE;
                       return FALSE;
                     }),
                     this);

    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       auto* shell = static_cast<GtkShell*>(self);
                       const bool allow = !shell->close_handler_ || shell->close_handler_();
                       return allow ? FALSE : TRUE;
                     }),
                     this);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* shell = static_cast<GtkShell*>(self);
                       shell->window_ = nullptr;
                       shell->view_ = nullptr;
                       shell->window_alive_ = false;
                       shell->busy_dialog_ = nullptr;  // went with its parent
                       gtk_main_quit();
                     }),
                     this);
    // Desktop tests may load a page of their own (to keep the page's close
    // handling out of the way, or to start downloads and windows), and with
    // the hooks on SIGUSR2 asks to close the window as its close button does
    // and on SIGUSR1 runs the script named by OMBREL_TEST_SCRIPT in the page.
    // Their page scripts reach the page's modules by importing them, which
    // gives the page's own copies only when the page loaded them one by one
    // ("?modules") rather than bundled.
    const char* test_page = env_on("OMBREL_TEST_HOOKS") ? std::getenv("OMBREL_TEST_PAGE_URL") : nullptr;
    std::string url = options.url;
    const char* script = env_on("OMBREL_TEST_HOOKS") ? std::getenv("OMBREL_TEST_SCRIPT") : nullptr;
    if (script && *script) url += url.find('?') == std::string::npos ? "?modules" : "&modules";
    webkit_web_view_load_uri(view_, test_page && *test_page ? test_page : url.c_str());
    if (env_on("OMBREL_TEST_HOOKS")) {
      g_unix_signal_add(SIGUSR2, +[](gpointer self) -> gboolean {
        auto* shell = static_cast<GtkShell*>(self);
        if (shell->window_) gtk_window_close(shell->window_);
        return G_SOURCE_CONTINUE;
      }, this);
      g_unix_signal_add(SIGUSR1, +[](gpointer self) -> gboolean {
        auto* shell = static_cast<GtkShell*>(self);
        if (shell->view_) run_test_script(shell->view_);
        return G_SOURCE_CONTINUE;
      }, this);
    }
    gtk_widget_show_all(GTK_WIDGET(window_));
    window_alive_ = true;
    return true;
  }

  void set_close_handler(CloseHandler handler) override { close_handler_ = std::move(handler); }

  void run() override { gtk_main(); }

  FolderChoice pick_folder(const std::string& title, const fs::path& start) override {
    auto done = std::make_shared<std::promise<FolderChoice>>();
    auto result = done->get_future();
    run_on_gtk_thread([this, title, start, done] {
      GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), window_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                      "_Cancel", GTK_RESPONSE_CANCEL, "_Select",
                                                      GTK_RESPONSE_ACCEPT, nullptr);
      if (!start.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start.c_str());
      FolderChoice choice;
      if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (name) {
          choice.path = fs::path(name);
          g_free(name);
        }
      }
      gtk_widget_destroy(dialog);
      done->set_value(std::move(choice));
    });
    return result.get();
  }

  void raise_main_window() override {
    run_on_gtk_thread([this] {
      if (window_) gtk_window_present(window_);
    });
  }

  void destroy_main_window() override {
    run_on_gtk_thread([this] {
      if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    });
  }

  bool has_window() const override { return window_alive_; }

  void ask_still_busy(std::function<void(bool close)> on_answer) override {
    run_on_gtk_thread([this, on_answer = std::move(on_answer)]() mutable {
      if (!window_) return;
      if (busy_dialog_) gtk_widget_destroy(busy_dialog_);
      busy_answer_ = std::move(on_answer);
      busy_dialog_ = gtk_message_dialog_new(window_, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                            GTK_BUTTONS_NONE, "Ombrel is still busy.");
      gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(busy_dialog_),
                                               "It may be saving your painting. Closing now loses what is not "
                                               "saved yet.");
      gtk_window_set_title(GTK_WINDOW(busy_dialog_), "Close Ombrel");
      gtk_dialog_add_buttons(GTK_DIALOG(busy_dialog_), "_Close without saving", kBusyClose, "_Wait", kBusyWait,
                             nullptr);
      gtk_dialog_set_default_response(GTK_DIALOG(busy_dialog_), kBusyWait);
      g_signal_connect(busy_dialog_, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer self) {
                         auto* shell = static_cast<GtkShell*>(self);
                         auto answer = std::move(shell->busy_answer_);
                         shell->busy_answer_ = nullptr;
                         shell->busy_dialog_ = nullptr;
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                         // Escape or the dialog's own close button means wait.
                         if (answer) answer(response == kBusyClose);
                       }),
                       this);
      gtk_widget_show_all(busy_dialog_);
    });
  }

  void dismiss_still_busy() override {
    run_on_gtk_thread([this] {
      if (!busy_dialog_) return;
      GtkWidget* dialog = busy_dialog_;
      busy_dialog_ = nullptr;
      busy_answer_ = nullptr;
      gtk_widget_destroy(dialog);
    });
  }

 private:
  // The page's engine process crashed or ran out of memory: the window would
  // stay blank and every click would do nothing. The page is loaded again and
  // the artist told what was lost; a page that keeps ending at once is left
  // alone after a few tries, so the window never loops.
  void restart_page(WebKitWebProcessTerminationReason reason) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !view_ || !window_) return;
    const gint64 now = g_get_monotonic_time();
    if (now - restarts_since_ > 60 * G_USEC_PER_SEC) {
      restarts_since_ = now;
      restarts_ = 0;
    }
    const bool restart = ++restarts_ <= kMaxPageRestarts;
    if (restart) webkit_web_view_reload(view_);
    GtkWidget* note = gtk_message_dialog_new(
        window_, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s",
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "Ombrel's page ran out of memory." : "Ombrel's page stopped unexpectedly.");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(note), "%s",
        restart ? "It has been started again. Changes since the last save or autosave could not be kept; your "
                  "projects and their backups are in the gallery."
                : "It stopped again right after starting, so it was not started once more. Close Ombrel and open "
                  "it again; your projects and their backups are in the gallery.");
    gtk_window_set_title(GTK_WINDOW(note), "Ombrel's page stopped");
    g_signal_connect(note, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show_all(note);
  }

  void pen_event(WebKitWebView* view, GdkEvent* event) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type != GDK_BUTTON_PRESS && type != GDK_BUTTON_RELEASE && type != GDK_MOTION_NOTIFY) return;
    ombrel::PenReading reading = read_pen_event(view, event);
    make_test_pen(reading);
    if (const auto sample = ombrel::pen_sample(reading)) pen_.send(view, *sample);
  }

  static constexpr gint kBusyClose = 1;
  static constexpr gint kBusyWait = 2;
  GtkWidget* busy_dialog_ = nullptr;
  std::function<void(bool)> busy_answer_;
  static constexpr int kMaxPageRestarts = 3;  // within a minute
  int restarts_ = 0;
  gint64 restarts_since_ = 0;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> window_alive_{false};
  CloseHandler close_handler_;
  PenSender pen_;
};

}  // namespace

std::shared_ptr<WindowShell> make_window_shell(int& argc, char**& argv, std::string& error) {
  if (!gtk_init_check(&argc, &argv)) {
    error = "cannot open the display";
    return nullptr;
  }
  return std::make_shared<GtkShell>();
}

}  // namespace ombrel::platform
