#include "shell_gtk/shell_plugins.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "base/json/json.h"
#include "shell_gtk/page_scripts.h"

namespace tamrel {

struct MessageArguments {
  std::string message;
  std::optional<std::string> title;
  std::optional<std::string> kind;
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
};

constexpr auto describe_json(json::For<MessageArguments>) {
  return json::record<MessageArguments>(
             "MessageArguments", json::required("message", &MessageArguments::message),
             json::optional("title", &MessageArguments::title), json::optional("kind", &MessageArguments::kind),
             json::optional("okLabel", &MessageArguments::ok_label),
             json::optional("cancelLabel", &MessageArguments::cancel_label))
      .ignoring_unknown_keys();
}

constexpr auto describe_json(json::For<FileDialogFilter>) {
  return json::record<FileDialogFilter>("FileDialogFilter", json::required("name", &FileDialogFilter::name),
                                        json::required("extensions", &FileDialogFilter::extensions))
      .ignoring_unknown_keys();
}

struct FileDialogArguments {
  std::optional<std::string> title;
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> default_path;
  std::vector<FileDialogFilter> filters;
};

constexpr auto describe_json(json::For<FileDialogArguments>) {
  return json::record<FileDialogArguments>(
             "FileDialogArguments", json::optional("title", &FileDialogArguments::title),
             json::defaulted("multiple", &FileDialogArguments::multiple),
             json::defaulted("directory", &FileDialogArguments::directory),
             json::optional("defaultPath", &FileDialogArguments::default_path),
             json::defaulted("filters", &FileDialogArguments::filters))
      .ignoring_unknown_keys();
}

struct OpenerUrlArguments {
  std::string url;
  std::optional<std::string> with;
};

constexpr auto describe_json(json::For<OpenerUrlArguments>) {
  return json::record<OpenerUrlArguments>("OpenerUrlArguments", json::required("url", &OpenerUrlArguments::url),
                                          json::optional("with", &OpenerUrlArguments::with))
      .ignoring_unknown_keys();
}

struct RevealArguments {
  std::optional<std::string> path;
  std::vector<std::string> paths;
};

constexpr auto describe_json(json::For<RevealArguments>) {
  return json::record<RevealArguments>("RevealArguments", json::optional("path", &RevealArguments::path),
                                       json::defaulted("paths", &RevealArguments::paths))
      .ignoring_unknown_keys();
}

namespace {

// The arguments of a direct operation as its record, or the failure text the caller sees.
template <class T>
std::expected<T, std::string> operation_arguments(const ShellOperationCall& call) {
  auto decoded = json::decode<T>(call.args);
  if (!decoded) {
    return std::unexpected(fmt::format("invalid args for command {}: {}", call.operation, decoded.error().message()));
  }
  return std::move(*decoded);
}

MessageDialogKind dialog_kind_named(const std::optional<std::string>& kind) {
  if (kind == "warning") return MessageDialogKind::Warning;
  if (kind == "error") return MessageDialogKind::Error;
  return MessageDialogKind::Info;
}

ShellOperationResult show_message(Shell& shell, const ShellOperationCall& call) {
  auto arguments = operation_arguments<MessageArguments>(call);
  if (!arguments) return std::unexpected(arguments.error());
  MessageDialog dialog{.title = arguments->title.value_or(""),
                       .message = std::move(arguments->message),
                       .kind = dialog_kind_named(arguments->kind)};
  if (arguments->ok_label && arguments->cancel_label) {
    dialog.buttons = ConfirmationButtons{*arguments->ok_label, *arguments->cancel_label};
  } else {
    dialog.ok_label = arguments->ok_label;
  }
  return json::Value(ask_message_dialog(shell, std::move(dialog)).get().text());
}

ShellOperationResult choose_files(ShellPluginHost& host, const ShellOperationCall& call, FileDialogRequest::Mode mode) {
  auto arguments = operation_arguments<FileDialogArguments>(call);
  if (!arguments) return std::unexpected(arguments.error());
  const FileDialogRequest request{.mode = mode,
                                  .multiple = mode == FileDialogRequest::Mode::Open && arguments->multiple,
                                  .directory = mode == FileDialogRequest::Mode::Open && arguments->directory,
                                  .title = arguments->title.value_or(""),
                                  .default_path = std::move(arguments->default_path),
                                  .filters = std::move(arguments->filters)};
  std::vector<std::string> chosen = host.choose_files(request);
  if (chosen.empty()) return json::Value(nullptr);
  if (!request.multiple) return json::Value(std::move(chosen.front()));
  json::Array paths;
  for (std::string& path : chosen) paths.emplace_back(std::move(path));
  return json::Value(std::move(paths));
}

ShellOperationResult open_url(ShellPluginHost& host, const ShellOperationCall& call) {
  auto arguments = operation_arguments<OpenerUrlArguments>(call);
  if (!arguments) return std::unexpected(arguments.error());
  const std::optional<std::string_view> program =
      arguments->with ? std::optional<std::string_view>(*arguments->with) : std::nullopt;
  if (!native_opener_accepts(host.access_table(), arguments->url)) {
    return std::unexpected(opener_refusal(arguments->url, program));
  }
  if (auto opened = host.shell().open_url(arguments->url, program); !opened) {
    return std::unexpected(opened.error().message);
  }
  return json::Value(nullptr);
}

ShellOperationResult reveal_item(Shell& shell, const ShellOperationCall& call) {
  auto arguments = operation_arguments<RevealArguments>(call);
  if (!arguments) return std::unexpected(arguments.error());
  if (arguments->path) arguments->paths.insert(arguments->paths.begin(), *arguments->path);
  if (arguments->paths.empty()) return std::unexpected(std::string("invalid args for command reveal_item: no path"));
  for (const std::string& path : arguments->paths) {
    if (auto revealed = shell.reveal_path(path); !revealed) return std::unexpected(revealed.error().message);
  }
  return json::Value(nullptr);
}

}  // namespace

void ShellPluginList::add(ShellPlugin plugin) {
  std::erase_if(plugins_, [&](const ShellPlugin& each) { return each.name == plugin.name; });
  plugins_.push_back(std::move(plugin));
}

std::vector<std::string> ShellPluginList::names() const {
  std::vector<std::string> names;
  for (const ShellPlugin& plugin : plugins_) names.push_back(plugin.name);
  return names;
}

std::expected<void, std::string> ShellPluginList::initialise_all(ShellPluginHost& host) const {
  for (const ShellPlugin& plugin : plugins_) {
    Result<void> initialised = plugin.initialise ? plugin.initialise(host) : Result<void>();
    if (!initialised) {
      return std::unexpected(fmt::format("plugin {} failed to initialise: {}", plugin.name, initialised.error().message));
    }
  }
  return {};
}

ShellPlugin platform_plugin() {
  // Its listener operations are in the access table but have no handler on purpose.
  return ShellPlugin{std::string(kPlatformPluginName), [](ShellPluginHost&) -> Result<void> { return {}; }};
}

ShellPlugin dialog_plugin() {
  return ShellPlugin{std::string(kDialogPluginName), [](ShellPluginHost& host) -> Result<void> {
                       ShellOperationRouter& router = host.router();
                       const std::string module(kDialogPluginName);
                       router.register_handler(module, "message", [&host](const ShellOperationCall& call) {
                         return show_message(host.shell(), call);
                       });
                       router.register_handler(module, "open", [&host](const ShellOperationCall& call) {
                         return choose_files(host, call, FileDialogRequest::Mode::Open);
                       });
                       router.register_handler(module, "save", [&host](const ShellOperationCall& call) {
                         return choose_files(host, call, FileDialogRequest::Mode::Save);
                       });
                       return {};
                     }};
}

ShellPlugin opener_plugin() {
  return ShellPlugin{std::string(kOpenerPluginName), [](ShellPluginHost& host) -> Result<void> {
                       ShellOperationRouter& router = host.router();
                       const std::string module(kOpenerPluginName);
                       router.register_handler(module, "open_url", [&host](const ShellOperationCall& call) {
                         return open_url(host, call);
                       });
                       router.register_handler(module, "reveal_item", [&host](const ShellOperationCall& call) {
                         return reveal_item(host.shell(), call);
                       });
                       host.add_page_script(link_click_script_source());
                       return {};
                     }};
}

ShellPluginList default_shell_plugins() {
  ShellPluginList plugins;
  plugins.add(platform_plugin());
  plugins.add(dialog_plugin());
  plugins.add(opener_plugin());
  return plugins;
}

bool native_opener_accepts(const AccessTable& table, std::string_view url) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http:", "https:", "mailto:", "tel:"};
  const bool known_scheme = std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      const char c = url[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
    }
    return true;
  });
  return known_scheme && opener_allows(table, url);
}

}  // namespace tamrel
