#include "shell_gtk/gtk_shell.h"

#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "base/json/json.h"
#include "base/task_runtime.h"
#include "logging/diagnostic_log.h"
#include "platform/application_data_directory.h"
#include "ipc/bridge/secret_inputs.h"
#include "shell_gtk/automation.h"
#include "shell_gtk/bridge_intake.h"
#include "shell_gtk/gtk_message_dialogs.h"
#include "shell_gtk/navigation_policy.h"
#include "shell_gtk/page_scripts.h"
#include "shell_gtk/scheme_responses.h"
#include "shell_gtk/synthetic_keys.h"
#include "shell_gtk/system_opener.h"

namespace tamrel {
namespace {

// The window's and the web view's own colour, which shows through the transparent page.
constexpr GdkRGBA kWindowBackground{13.0 / 255.0, 17.0 / 255.0, 23.0 / 255.0, 1.0};
constexpr std::string_view kWindowBackgroundCss = "window { background-color: #0D1117; }";

struct UiTask {
  std::function<void()> task;
};

gboolean run_ui_task(gpointer data) {
  static_cast<UiTask*>(data)->task();
  return G_SOURCE_REMOVE;
}

void free_ui_task(gpointer data) { delete static_cast<UiTask*>(data); }

// The directory of the running program, from the kernel's own link.
std::optional<std::filesystem::path> program_directory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return program.parent_path();
}

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  GInputStream* stream = nullptr;
  gint64 length = 0;
  if (response.file.valid()) {
    length = static_cast<gint64>(response.file_size);
    stream = g_unix_input_stream_new(response.file.release(), TRUE);
  } else {
    auto* body = new std::string(std::move(response.body));
    length = static_cast<gint64>(body->size());
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
    stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
  }
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
}

std::string text_of(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

// One window and its web view. The GTK pointers are set once on the user-interface thread and
// used only there; the rest is guarded by the shell's mutex.
struct WindowRecord {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  bool destroyed = false;
  // Counts the pages the web view has shown; an answer meant for an earlier page is dropped.
  std::uint64_t page_generation = 0;
  std::set<std::string, std::less<>> listened_events;
};

// A bridge call waiting for its answer; user-interface thread only.
struct PendingReply {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* script_context = nullptr;
  std::string window_label;
  std::uint64_t page_generation = 0;
};

struct GtkShell::State {
  explicit State(GtkShellOptions given)
      : options(std::move(given)),
        identifier(options.context->configuration().identifier),
        router(options.context->access_table()) {}

  GtkShellOptions options;
  std::string identifier;
  ManagedStateRegistry registry;
  ShellOperationRouter router;
  std::vector<std::string> page_scripts;
  BridgeInvokeHandler invoke;
  std::optional<BridgeEndpoint> endpoint;
  // Reads posted messages off this thread; declared after the endpoint it feeds.
  std::unique_ptr<BridgeIntake> intake;

  mutable std::mutex mutex;
  std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows;
  std::function<CloseRequestAnswer(std::string_view)> close_handler;
  std::map<FrontendListenerId, std::pair<std::string, FrontendEventHandler>> listeners;
  FrontendListenerId next_listener = 1;
  std::atomic<bool> loop_stopped{false};

  // User-interface thread only.
  WebKitWebContext* web_context = nullptr;
  // The script context of the first bridge message, kept for the life of the process: it keeps
  // the user-interface process's script engine alive instead of tearing it down and building it
  // again whenever no message is pending.
  JSCContext* kept_script_context = nullptr;
  std::map<std::uint64_t, PendingReply> replies;
  std::uint64_t next_reply = 1;

  // Dialog answers leave the user-interface thread here, one after another.
  TaskPool answers{TaskPoolOptions{.thread_name = "tamrel-dialog-answers", .maximum_threads = 1}};

  GtkShell* shell = nullptr;

  WindowRecord* record(std::string_view label) const {
    auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second.get();
  }

  // Looks the window up and hands `change` its GTK window on the user-interface thread.
  Result<void> change_window(std::string_view label, std::function<void(GtkWindow*)> change) {
    {
      std::lock_guard lock(mutex);
      const WindowRecord* found = record(label);
      if (found == nullptr || found->destroyed) return std::unexpected(shell_errors::window_not_found(label));
    }
    return shell->post_to_ui_thread([this, owned = std::string(label), change = std::move(change)] {
      GtkWindow* window = nullptr;
      {
        std::lock_guard lock(mutex);
        const WindowRecord* found = record(owned);
        if (found != nullptr && !found->destroyed) window = found->window;
      }
      if (window != nullptr) change(window);
    });
  }

  // Sends the event to the pages that listen to it (all, or only `target`'s); UI thread.
  void deliver_to_pages(const std::string& name, const json::Value& payload, const std::optional<std::string>& target) {
    const std::string script = event_delivery_script(name, payload);
    std::vector<WebKitWebView*> views;
    {
      std::lock_guard lock(mutex);
      for (const auto& [label, each] : windows) {
        if (each->destroyed || each->view == nullptr || (target && *target != label)) continue;
        if (each->listened_events.contains(name)) views.push_back(each->view);
      }
    }
    for (WebKitWebView* view : views) {
      webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    }
  }

  void answer_reply(std::uint64_t id, const std::string& answer) {
    auto found = replies.find(id);
    if (found == replies.end()) return;
    PendingReply pending = found->second;
    replies.erase(found);
    bool page_present = false;
    {
      std::lock_guard lock(mutex);
      const WindowRecord* window = record(pending.window_label);
      page_present = window != nullptr && !window->destroyed && window->page_generation == pending.page_generation;
    }
    if (page_present) {
      JSCValue* value = jsc_value_new_string(pending.script_context, answer.c_str());
      webkit_script_message_reply_return_value(pending.reply, value);
      g_object_unref(value);
    }
    webkit_script_message_reply_unref(pending.reply);
    g_object_unref(pending.script_context);
  }

  void window_destroyed(const std::string& label) {
    bool any_left = false;
    {
      std::lock_guard lock(mutex);
      if (WindowRecord* found = record(label)) {
        found->destroyed = true;
        found->window = nullptr;
        found->view = nullptr;
        found->listened_events.clear();
      }
      for (const auto& [each_label, each] : windows) any_left = any_left || !each->destroyed;
    }
    if (!any_left) {
      loop_stopped.store(true);
      gtk_main_quit();
    }
  }
};

namespace {

struct WindowSignalData {
  GtkShell::State* state;
  std::string label;
};

void free_window_signal_data(gpointer data, GClosure*) { delete static_cast<WindowSignalData*>(data); }

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* bound = static_cast<WindowSignalData*>(data);
  std::function<CloseRequestAnswer(std::string_view)> handler;
  {
    std::lock_guard lock(bound->state->mutex);
    handler = bound->state->close_handler;
  }
  if (!handler) return FALSE;
  return handler(bound->label) == CloseRequestAnswer::Prevent ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* bound = static_cast<WindowSignalData*>(data);
  bound->state->window_destroyed(bound->label);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* bound = static_cast<WindowSignalData*>(data);
  std::lock_guard lock(bound->state->mutex);
  if (WindowRecord* found = bound->state->record(bound->label)) {
    // A new page listens to nothing yet; answers for the old one are dropped.
    ++found->page_generation;
    found->listened_events.clear();
  }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* bound = static_cast<WindowSignalData*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = text_of(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  const PageRequest request =
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? PageRequest::new_window : PageRequest::navigation;
  if (page_request_allowed(request, uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Another origin, a file dropped on the page, window.open or a link to a new window: the
  // main frame stays on the front end and no window is made.
  webkit_policy_decision_ignore(decision);
  if (const auto& trace = bound->state->options.trace) trace->refused_request(page_request_name(request), uri);
  return TRUE;
}

GtkWidget* on_create_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* bound = static_cast<WindowSignalData*>(data);
  GtkShell::State& state = *bound->state;
  std::uint64_t generation = 0;
  WebKitWebView* view = nullptr;
  {
    std::lock_guard lock(state.mutex);
    const WindowRecord* found = state.record(bound->label);
    if (found == nullptr || found->destroyed) return FALSE;
    generation = found->page_generation;
    view = found->view;
  }
  // The caller is who the shell knows posted, whatever the message says.
  const std::string page = text_of(webkit_web_view_get_uri(view));
  ShellCaller caller{.window_label = bound->label,
                     .webview_label = bound->label,
                     .origin = is_frontend_address(page) ? ContentOrigin::local() : ContentOrigin::remote(page)};
  std::optional<std::string> posted;
  if (jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    posted = text_of(text);
    if (text != nullptr && request_text_names_secret_command(text)) explicit_bzero(text, std::strlen(text));
    g_free(text);
  }

  JSCContext* script_context = jsc_value_get_context(value);
  if (state.kept_script_context == nullptr) state.kept_script_context = JSC_CONTEXT(g_object_ref(script_context));
  const std::uint64_t id = state.next_reply++;
  state.replies.emplace(id, PendingReply{webkit_script_message_reply_ref(reply),
                                         JSC_CONTEXT(g_object_ref(script_context)), bound->label,
                                         generation});
  GtkShell* shell = state.shell;
  state.intake->post(std::move(caller), std::move(posted), [shell, state_pointer = &state, id](std::string answer) {
    // Answers reach the page on the user-interface thread; when the loop is gone, so is the page.
    (void)shell->post_to_ui_thread(
        [state_pointer, id, answer = std::move(answer)] { state_pointer->answer_reply(id, answer); });
  });
  return TRUE;
}

void on_frontend_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  const std::string uri = text_of(webkit_uri_scheme_request_get_uri(request));
  if (!is_frontend_address(uri)) {
    finish_scheme_request(request, not_found_response());
    return;
  }
  finish_scheme_request(request,
                        frontend_response(*state->options.context, text_of(webkit_uri_scheme_request_get_path(request))));
}

void on_file_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  auto directory = state->shell->application_data_directory();
  if (!directory) {
    finish_scheme_request(request, file_asset_response({}, ""));
    return;
  }
  finish_scheme_request(request, file_asset_response(*directory, text_of(webkit_uri_scheme_request_get_path(request))));
}

void on_asset_protocol_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  finish_scheme_request(request, state->options.asset_protocol(text_of(webkit_uri_scheme_request_get_uri(request))));
}

// The persistent website data of the web view: beside the library, never inside one of its
// managed folders (assets, documents, transfers), and a cache under the user's cache folder.
WebKitWebsiteDataManager* website_data_manager(const std::optional<std::filesystem::path>& data_directory,
                                               const std::string& identifier) {
  const std::filesystem::path data = data_directory ? *data_directory / "webview"
                                                    : std::filesystem::path(g_get_user_data_dir()) / identifier / "webview";
  const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / identifier / "webview";
  return WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                  data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
}

void set_window_background(GtkWindow* window) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kWindowBackgroundCss.data(), static_cast<gssize>(kWindowBackgroundCss.size()),
                                  nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// The large icon scaled to the sizes window managers ask for; one huge icon may exceed what the
// X server takes in one request.
GList* icon_list(GdkPixbuf* source) {
  GList* icons = nullptr;
  for (int size : {256, 128, 64, 48, 32, 16}) {
    icons = g_list_append(icons, gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_BILINEAR));
  }
  return icons;
}

}  // namespace

[[noreturn]] void end_process(int status) {
  (void)flush_diagnostic_log(std::chrono::seconds(1));
  std::fflush(nullptr);
  ::_exit(status);
}

GtkShell::GtkShell(GtkShellOptions options) : state_(std::make_unique<State>(std::move(options))) {
  state_->shell = this;
  // Owning the default context from the start makes every post from another thread queue for
  // this thread instead of acquiring the context and running GTK calls elsewhere.
  g_main_context_acquire(g_main_context_default());
  state_->endpoint.emplace(BridgeEndpoint::Handlers{
      .invoke = [this](Invocation invocation) {
        BridgeInvokeHandler handler;
        {
          std::lock_guard lock(state_->mutex);
          handler = state_->invoke;
        }
        if (!handler) {
          invocation.responder.reject_with_text("The application's commands are not available yet.");
          return;
        }
        handler(std::move(invocation));
      },
      .call_shell_operation =
          [this](const ShellCaller& caller, std::string_view module, std::string_view operation, const json::Value& args) {
            ShellOperationResult result = state_->router.call_shell_operation(caller, module, operation, args);
            if (!result && state_->options.trace && module == kOpenerPluginName && operation == "open_url") {
              const json::Value* url = args.is_object() ? args.as_object().find("url") : nullptr;
              state_->options.trace->refused_request("open-url", url != nullptr && url->is_string() ? url->as_string() : "");
            }
            return result;
          },
      .run_shell_operation = state_->options.run_shell_operation,
  });
  state_->intake = std::make_unique<BridgeIntake>(*state_->endpoint);
}

GtkShell::~GtkShell() = default;

Result<std::filesystem::path> GtkShell::application_data_directory() const {
  return tamrel::application_data_directory(state_->identifier);
}

std::optional<std::filesystem::path> GtkShell::resource_directory() const {
  const auto program = program_directory();
  if (!program) return std::nullopt;
  std::error_code error;
  const std::filesystem::path resources = (*program / ".." / "share" / "tamrel").lexically_normal();
  if (!std::filesystem::is_directory(resources, error)) return std::nullopt;
  return resources;
}

bool GtkShell::has_window(std::string_view label) const {
  std::lock_guard lock(state_->mutex);
  const WindowRecord* found = state_->record(label);
  return found != nullptr && !found->destroyed;
}

Result<void> GtkShell::set_window_title(std::string_view label, std::string_view title) {
  return state_->change_window(label, [title = std::string(title)](GtkWindow* window) {
    gtk_window_set_title(window, title.c_str());
  });
}

Result<void> GtkShell::set_window_icon(std::string_view label, RgbaPixels icon) {
  if (icon.width == 0 || icon.height == 0 || icon.bytes.size() != std::size_t{icon.width} * icon.height * 4) {
    return std::unexpected(CommandError("shell_invalid_icon", "The window icon's pixels do not match its size."));
  }
  GBytes* pixels = g_bytes_new(icon.bytes.data(), icon.bytes.size());
  const int width = static_cast<int>(icon.width);
  const int height = static_cast<int>(icon.height);
  auto changed = state_->change_window(label, [pixels, width, height](GtkWindow* window) {
    GdkPixbuf* image = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4);
    GList* icons = icon_list(image);
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
    g_object_unref(image);
    g_bytes_unref(pixels);
  });
  if (!changed) g_bytes_unref(pixels);
  return changed;
}

Result<void> GtkShell::hide_window(std::string_view label) {
  return state_->change_window(label, [](GtkWindow* window) { gtk_widget_hide(GTK_WIDGET(window)); });
}

Result<void> GtkShell::show_window(std::string_view label) {
  return state_->change_window(label, [](GtkWindow* window) { gtk_window_present(window); });
}

Result<void> GtkShell::destroy_window(std::string_view label) {
  return state_->change_window(label, [](GtkWindow* window) { gtk_widget_destroy(GTK_WIDGET(window)); });
}

void GtkShell::set_close_request_handler(std::function<CloseRequestAnswer(std::string_view label)> handler) {
  std::lock_guard lock(state_->mutex);
  state_->close_handler = std::move(handler);
}

Result<void> GtkShell::emit_event(std::string_view name, std::string_view payload_json) {
  auto payload = json::parse(payload_json);
  if (!payload) {
    return std::unexpected(CommandError("shell_invalid_event", "The event's payload is not JSON text."));
  }
  if (state_->options.trace) state_->options.trace->event_to_page(name, *payload);
  return post_to_ui_thread([state = state_.get(), name = std::string(name), payload = std::move(*payload)] {
    state->deliver_to_pages(name, payload, std::nullopt);
  });
}

FrontendListenerId GtkShell::listen_frontend_event(std::string name, FrontendEventHandler handler) {
  std::lock_guard lock(state_->mutex);
  const FrontendListenerId id = state_->next_listener++;
  state_->listeners.emplace(id, std::make_pair(std::move(name), std::move(handler)));
  return id;
}

void GtkShell::unlisten_frontend_event(FrontendListenerId id) {
  std::lock_guard lock(state_->mutex);
  state_->listeners.erase(id);
}

void GtkShell::show_message_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) {
  auto answer_off_ui = [state = state_.get(), on_answer = std::move(on_answer)](DialogAnswer answer) {
    if (!state->answers.spawn([on_answer, answer = std::move(answer)] { on_answer(answer); })) {
      on_answer(DialogAnswer::cancel());
    }
  };
  auto shown = post_to_ui_thread([state = state_.get(), dialog = std::move(dialog), answer_off_ui] {
    GtkWindow* parent = nullptr;
    {
      std::lock_guard lock(state->mutex);
      const WindowRecord* main = state->record(kMainWindowLabel);
      if (main != nullptr && !main->destroyed && main->window != nullptr &&
          gtk_widget_get_visible(GTK_WIDGET(main->window))) {
        parent = main->window;
      }
    }
    present_message_dialog(dialog, parent, answer_off_ui);
  });
  if (!shown) answer_off_ui(DialogAnswer::cancel());
}

Result<void> GtkShell::post_to_ui_thread(std::function<void()> task) {
  if (state_->loop_stopped.load()) return std::unexpected(shell_errors::event_loop_stopped());
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_ui_task, new UiTask{std::move(task)}, free_ui_task);
  return {};
}

void GtkShell::exit_process(int status) { end_process(status); }

ManagedStateRegistry& GtkShell::managed_state() { return state_->registry; }

Result<void> GtkShell::open_url(std::string_view url, std::optional<std::string_view> program) {
  if (program) return std::unexpected(shell_errors::not_supported("open a link with a named program"));
  return launch_default_for_uri(url);
}

Result<void> GtkShell::reveal_path(const std::filesystem::path& path) { return reveal_in_file_manager(path); }

ShellOperationRouter& GtkShell::router() { return state_->router; }

const AccessTable& GtkShell::access_table() const { return state_->options.context->access_table(); }

void GtkShell::add_page_script(std::string source) { state_->page_scripts.push_back(std::move(source)); }

std::vector<std::string> GtkShell::choose_files(const FileDialogRequest& request) {
  auto chosen = std::make_shared<std::promise<std::vector<std::string>>>();
  std::future<std::vector<std::string>> answer = chosen->get_future();
  auto posted = post_to_ui_thread([state = state_.get(), request, chosen] {
    GtkWindow* parent = nullptr;
    {
      std::lock_guard lock(state->mutex);
      if (const WindowRecord* main = state->record(kMainWindowLabel); main != nullptr && !main->destroyed) {
        parent = main->window;
      }
    }
    const GtkFileChooserAction action = request.mode == FileDialogRequest::Mode::Save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(request.title.c_str(), parent, action, nullptr, nullptr);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_select_multiple(files, request.multiple ? TRUE : FALSE);
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    if (request.default_path) {
      const std::filesystem::path path(*request.default_path);
      if (request.mode == FileDialogRequest::Mode::Save) {
        if (path.has_parent_path()) gtk_file_chooser_set_current_folder(files, path.parent_path().c_str());
        gtk_file_chooser_set_current_name(files, path.filename().c_str());
      } else {
        gtk_file_chooser_set_filename(files, path.c_str());
      }
    }
    for (const FileDialogFilter& each : request.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, each.name.c_str());
      for (const std::string& extension : each.extensions) {
        gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
      }
      gtk_file_chooser_add_filter(files, filter);
    }
    auto* waiting = new std::shared_ptr<std::promise<std::vector<std::string>>>(chosen);
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                       std::unique_ptr<std::shared_ptr<std::promise<std::vector<std::string>>>> promise(
                           static_cast<std::shared_ptr<std::promise<std::vector<std::string>>>*>(data));
                       std::vector<std::string> paths;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                         for (GSList* each = names; each != nullptr; each = each->next) {
                           paths.emplace_back(static_cast<const char*>(each->data));
                         }
                         g_slist_free_full(names, g_free);
                       }
                       (*promise)->set_value(std::move(paths));
                       g_object_unref(dialog);
                     }),
                     waiting);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  if (!posted) return {};
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return {};
  }
}

void GtkShell::set_invoke_handler(BridgeInvokeHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->invoke = std::move(handler);
}

std::expected<void, std::string> GtkShell::initialise_toolkit() {
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected(std::string("the graphical display could not be opened (GTK could not initialise)"));
  }
  accept_synthetic_key_events();
  return {};
}

std::expected<void, std::string> GtkShell::create_windows() {
  State& state = *state_;
  if (state.web_context == nullptr) {
    const auto data_directory = application_data_directory();
    WebKitWebsiteDataManager* manager =
        website_data_manager(data_directory ? std::optional(*data_directory) : std::nullopt, state.identifier);
    state.web_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_register_uri_scheme(state.web_context, std::string(kFrontendScheme).c_str(), on_frontend_request,
                                           &state, nullptr);
    webkit_web_context_register_uri_scheme(state.web_context, std::string(kFileAssetScheme).c_str(),
                                           on_file_asset_request, &state, nullptr);
    webkit_web_context_register_uri_scheme(state.web_context, std::string(kAssetProtocolScheme).c_str(),
                                           on_asset_protocol_request, &state, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(state.web_context);
    for (std::string_view scheme : {kFrontendScheme, kFileAssetScheme, kAssetProtocolScheme}) {
      webkit_security_manager_register_uri_scheme_as_secure(security, std::string(scheme).c_str());
    }
    // The front end's module scripts, fonts and fetches are requests in CORS mode to its own origin.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kFrontendScheme).c_str());
    if (state.options.automation) {
      enable_automation(state.web_context, state.options.context->configuration().product_name,
                        [&state]() -> WebKitWebView* {
                          std::lock_guard lock(state.mutex);
                          const WindowRecord* main = state.record(kMainWindowLabel);
                          return main != nullptr && !main->destroyed ? main->view : nullptr;
                        });
    }
  }

  for (const WindowSettings& settings : state.options.context->configuration().windows) {
    if (!settings.created_at_start) continue;
    {
      std::lock_guard lock(state.mutex);
      if (state.record(settings.label) != nullptr) continue;
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, std::string(kBridgeMessageHandler).c_str(), nullptr)) {
      g_object_unref(content);
      return std::unexpected(std::string("the web view's message handler could not be registered"));
    }
    std::vector<std::string> scripts{std::string(bridge_script_source())};
    scripts.insert(scripts.end(), state.page_scripts.begin(), state.page_scripts.end());
    for (const std::string& source : scripts) {
      WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }

    WebKitSettings* web_settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(web_settings, settings.scripts_enabled ? TRUE : FALSE);
    webkit_settings_set_enable_developer_extras(web_settings, settings.developer_tools ? TRUE : FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.web_context,
                                              "user-content-manager", content, "settings", web_settings,
                                              "is-controlled-by-automation",
                                              state.options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(web_settings);
    g_object_unref(content);
    webkit_web_view_set_background_color(view, &kWindowBackground);

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_default_size(window, static_cast<gint>(settings.size.width), static_cast<gint>(settings.size.height));
    if (settings.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (settings.minimum_size) {
      GdkGeometry geometry{};
      geometry.min_width = static_cast<gint>(settings.minimum_size->width);
      geometry.min_height = static_cast<gint>(settings.minimum_size->height);
      gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(window, settings.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(window, settings.decorated ? TRUE : FALSE);
    set_window_background(window);
    accept_synthetic_keys_for(widget);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    auto record = std::make_unique<WindowRecord>();
    record->label = settings.label;
    record->window = window;
    record->view = view;
    {
      std::lock_guard lock(state.mutex);
      state.windows.emplace(settings.label, std::move(record));
    }
    const auto bind = [&state, label = settings.label](GObject* object, const char* signal, GCallback callback) {
      g_signal_connect_data(object, signal, callback, new WindowSignalData{&state, label}, free_window_signal_data,
                            GConnectFlags{});
    };
    bind(G_OBJECT(window), "delete-event", G_CALLBACK(on_delete_event));
    bind(G_OBJECT(window), "destroy", G_CALLBACK(on_destroy));
    bind(G_OBJECT(view), "load-changed", G_CALLBACK(on_load_changed));
    bind(G_OBJECT(view), "decide-policy", G_CALLBACK(on_decide_policy));
    g_signal_connect(view, "create", G_CALLBACK(on_create_web_view), nullptr);
    const std::string message_signal = "script-message-with-reply-received::" + std::string(kBridgeMessageHandler);
    bind(G_OBJECT(webkit_web_view_get_user_content_manager(view)), message_signal.c_str(),
         G_CALLBACK(on_script_message));

    if (settings.maximized) gtk_window_maximize(window);
    const std::string page = std::string(kFrontendOrigin) + "/" + settings.page;
    webkit_web_view_load_uri(view, page.c_str());
    if (settings.visible) gtk_widget_show_all(widget);
  }
  return {};
}

void GtkShell::run_main_loop() {
  gtk_main();
  state_->loop_stopped.store(true);
}

bool GtkShell::run_on_ui_and_wait(std::function<void()> task) {
  if (g_main_context_is_owner(g_main_context_default())) {
    task();
    return true;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  if (!post_to_ui_thread([task = std::move(task), done] {
        task();
        done->set_value();
      })) {
    return false;
  }
  try {
    finished.get();
    return true;
  } catch (const std::future_error&) {
    return false;
  }
}

std::vector<std::string> GtkShell::window_labels() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> labels;
  for (const auto& [label, each] : state_->windows) {
    if (!each->destroyed) labels.push_back(label);
  }
  return labels;
}

GtkWindow* GtkShell::gtk_window(std::string_view label) const {
  std::lock_guard lock(state_->mutex);
  const WindowRecord* found = state_->record(label);
  return found != nullptr && !found->destroyed ? found->window : nullptr;
}

WebKitWebView* GtkShell::web_view(std::string_view label) const {
  std::lock_guard lock(state_->mutex);
  const WindowRecord* found = state_->record(label);
  return found != nullptr && !found->destroyed ? found->view : nullptr;
}

void GtkShell::set_page_listening(std::string_view webview_label, std::string_view event, bool listening) {
  std::lock_guard lock(state_->mutex);
  WindowRecord* found = state_->record(webview_label);
  if (found == nullptr || found->destroyed) return;
  if (listening) {
    found->listened_events.emplace(event);
  } else if (auto entry = found->listened_events.find(event); entry != found->listened_events.end()) {
    found->listened_events.erase(entry);
  }
}

void GtkShell::deliver_page_event(std::string_view name, const json::Value& payload,
                                  std::optional<std::string_view> target_label) {
  if (state_->options.trace) state_->options.trace->event_from_page(name, payload);
  std::vector<FrontendEventHandler> handlers;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& [id, listener] : state_->listeners) {
      if (listener.first == name) handlers.push_back(listener.second);
    }
  }
  const std::string payload_json = json::write(payload);
  for (const FrontendEventHandler& handler : handlers) handler(payload_json);
  (void)post_to_ui_thread([state = state_.get(), name = std::string(name), payload,
                           target = target_label ? std::optional<std::string>(*target_label) : std::nullopt] {
    state->deliver_to_pages(name, payload, target);
  });
}

}  // namespace tamrel
