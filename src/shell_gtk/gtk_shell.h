// GtkShell: the desktop shell of the GUI program, over GTK 3 and WebKitGTK 4.1. It creates the
// windows the application context declares (each a GtkWindow holding one web view whose label
// is the window's), serves the three URI schemes, keeps every main-frame navigation on the front
// end, carries the IPC bridge, delivers events to the pages that listen, shows native message and
// file dialogs, opens links through GIO, and ends the process.
//
// Threads. The main thread owns GTK: gtk_init, window creation and the main loop run there, and
// it acquires the default main context before anything else may post to it, so every other
// thread reaches GTK only through g_main_context_invoke (which then always queues). Members of
// the Shell interface, the plugin host and post_to_ui_thread may be called from any thread.
// Dialog answers run on a thread of their own, never on the user-interface thread. Direct shell
// operations run on the operation workers the owner gives, and wait for the user-interface
// thread where they touch GTK.
//
// The process ends through end_process(): the diagnostics log is flushed for at most one second
// and the process exits at once, without waiting for background work. When the last window is
// gone the main loop ends and run_main_loop() returns.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/bridge/invocation.h"
#include "platform/shell.h"
#include "shell_gtk/bridge_endpoint.h"
#include "shell_gtk/e2e_seams.h"
#include "shell_gtk/scheme_responses.h"
#include "shell_gtk/shell_plugins.h"
#include "startup/application_context.h"
#include "startup/shell_operation_router.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace tamrel {

struct GtkShellOptions {
  std::shared_ptr<const ApplicationContext> context;
  // Runs a direct shell operation off the user-interface thread; false when it cannot.
  BridgeWorkRunner run_shell_operation;
  // Null outside development builds or when TAMREL_E2E_TRACE is unset.
  std::shared_ptr<E2eTrace> trace;
  // The handler of the `tamrel-asset` scheme.
  std::function<SchemeResponse(std::string_view uri)> asset_protocol = serve_asset_protocol;
  // Lets a local WebDriver drive the window "main" (automation.h); off unless the command line
  // asked for it.
  bool automation = false;
};

[[noreturn]] void end_process(int status);

class GtkShell final : public Shell, public ShellPluginHost {
 public:
  // Touches no GTK; the windows come with create_windows().
  explicit GtkShell(GtkShellOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // --- Shell ---
  Result<std::filesystem::path> application_data_directory() const override;
  std::optional<std::filesystem::path> resource_directory() const override;
  bool has_window(std::string_view label) const override;
  Result<void> set_window_title(std::string_view label, std::string_view title) override;
  Result<void> set_window_icon(std::string_view label, RgbaPixels icon) override;
  Result<void> hide_window(std::string_view label) override;
  Result<void> show_window(std::string_view label) override;
  Result<void> destroy_window(std::string_view label) override;
  void set_close_request_handler(std::function<CloseRequestAnswer(std::string_view label)> handler) override;
  Result<void> emit_event(std::string_view name, std::string_view payload_json) override;
  FrontendListenerId listen_frontend_event(std::string name, FrontendEventHandler handler) override;
  void unlisten_frontend_event(FrontendListenerId id) override;
  void show_message_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) override;
  Result<void> post_to_ui_thread(std::function<void()> task) override;
  void exit_process(int status) override;
  ManagedStateRegistry& managed_state() override;
  Result<void> open_url(std::string_view url, std::optional<std::string_view> program) override;
  Result<void> reveal_path(const std::filesystem::path& path) override;

  // --- ShellPluginHost ---
  Shell& shell() override { return *this; }
  ShellOperationRouter& router() override;
  const AccessTable& access_table() const override;
  void add_page_script(std::string source) override;
  std::vector<std::string> choose_files(const FileDialogRequest& request) override;

  // --- For run_application, on the main thread ---

  // The invoke handler of application commands (set before create_windows).
  void set_invoke_handler(BridgeInvokeHandler handler);
  // gtk_init_check and the main context; an error text when there is no display.
  std::expected<void, std::string> initialise_toolkit();
  // Creates every window the context declares, shown, with its page loading.
  std::expected<void, std::string> create_windows();
  // Runs the main loop until the last window is gone.
  void run_main_loop();

  // --- For the built-in shell operations, from an operation worker ---

  // Runs `task` on the user-interface thread and waits for it (directly when already there);
  // false when the main loop has stopped.
  bool run_on_ui_and_wait(std::function<void()> task);
  // The labels of the windows that exist.
  std::vector<std::string> window_labels() const;
  // The window and its web view by label; null when absent. User-interface thread only.
  GtkWindow* gtk_window(std::string_view label) const;
  WebKitWebView* web_view(std::string_view label) const;
  // Marks the page of `webview_label` as listening (or no longer listening) to `event`.
  void set_page_listening(std::string_view webview_label, std::string_view event, bool listening);
  // An event a page emitted: to the native listeners, and to the listening pages (all of them,
  // or only `target_label`'s).
  void deliver_page_event(std::string_view name, const json::Value& payload,
                          std::optional<std::string_view> target_label);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tamrel
