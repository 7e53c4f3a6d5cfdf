#include "shell_gtk/page_scripts.h"

#include "base/json/json.h"

namespace tamrel {
namespace {

// Object.freeze keeps page code from replacing the entry points another script relies on.
constexpr std::string_view kBridgeScript = R"JS((function () {
  "use strict";
  if (window.__tamrel) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tamrel;
  var listeners = new Map();
  var nextListener = 1;

  function decodeBase64(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes.buffer;
  }

  function post(envelope) {
    if (!channel) return Promise.reject("The application bridge is not available.");
    return channel.postMessage(JSON.stringify(envelope)).then(function (answerText) {
      var answer = JSON.parse(answerText);
      if (Object.prototype.hasOwnProperty.call(answer, "ok")) return answer.ok;
      if (Object.prototype.hasOwnProperty.call(answer, "okBytes")) return decodeBase64(answer.okBytes);
      throw answer.err;
    });
  }

  function argumentsOrEmpty(args) {
    return args === undefined ? {} : args;
  }

  var api = {
    invoke: function (cmd, args) {
      return post({ kind: "invoke", cmd: cmd, args: argumentsOrEmpty(args) });
    },
    shell: function (module, operation, args) {
      return post({ kind: "shell", module: module, operation: operation, args: argumentsOrEmpty(args) });
    },
    listen: function (event, handler) {
      var forEvent = listeners.get(event);
      var first = !forEvent;
      if (first) {
        forEvent = new Map();
        listeners.set(event, forEvent);
      }
      var id = nextListener;
      nextListener += 1;
      forEvent.set(id, handler);
      var registered = first ? api.shell("event", "listen", { event: event }) : Promise.resolve(null);
      return registered.then(function () {
        return function unlisten() {
          var current = listeners.get(event);
          if (!current || !current.delete(id) || current.size > 0) return Promise.resolve(null);
          listeners.delete(event);
          return api.shell("event", "unlisten", { event: event });
        };
      });
    },
    emit: function (event, payload) {
      return api.shell("event", "emit", { event: event, payload: payload === undefined ? null : payload });
    },
    __deliver: function (event, payload) {
      var forEvent = listeners.get(event);
      if (!forEvent) return;
      Array.from(forEvent.values()).forEach(function (handler) {
        try {
          handler({ event: event, payload: payload });
        } catch (failure) {
          setTimeout(function () { throw failure; });
        }
      });
    }
  };
  Object.defineProperty(window, "__tamrel", { value: Object.freeze(api), writable: false, configurable: false });
})();
)JS";

constexpr std::string_view kLinkClickRule = R"JS(function tamrelLinkToOpen(click) {
  "use strict";
  if (!click || click.defaultPrevented || click.button !== 0 || click.metaKey || click.altKey) return null;
  var href = typeof click.href === "string" ? click.href : "";
  var target = typeof click.target === "string" ? click.target : "";
  if (href === "") return null;
  if (target !== "_blank" && !click.ctrlKey && !click.shiftKey) return null;
  var scheme = /^([A-Za-z][A-Za-z0-9+.\-]*):/.exec(href);
  if (!scheme) return null;
  var name = scheme[1].toLowerCase();
  if (name !== "http" && name !== "https" && name !== "mailto" && name !== "tel") return null;
  return href;
}
)JS";

// Listens on the window in the bubbling phase, so that the page's own handlers have run and
// `defaultPrevented` says whether they handled the click.
constexpr std::string_view kLinkClickListener = R"JS(
  window.addEventListener("click", function (event) {
    var element = event.target;
    var link = element && typeof element.closest === "function" ? element.closest("a[href]") : null;
    if (!link) return;
    var href = tamrelLinkToOpen({
      button: event.button,
      defaultPrevented: event.defaultPrevented,
      metaKey: event.metaKey,
      altKey: event.altKey,
      ctrlKey: event.ctrlKey,
      shiftKey: event.shiftKey,
      href: link.href,
      target: link.target
    });
    if (!window.__tamrel) return;
    if (href === null) {
      // A click that would open another scheme in a new window goes to the native opener too,
      // which refuses it, so that the refusal is the application's own and not the engine's.
      var newWindow = link.target === "_blank" || event.ctrlKey || event.shiftKey;
      var leaving = typeof link.href === "string" && link.href.indexOf("tamrel://localhost/") !== 0;
      if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey || !newWindow || !leaving) return;
      href = link.href;
    }
    event.preventDefault();
    window.__tamrel.shell("opener", "open_url", { url: href }).catch(function () {});
  });
)JS";

}  // namespace

std::string_view bridge_script_source() { return kBridgeScript; }

std::string_view link_click_rule_source() { return kLinkClickRule; }

std::string link_click_script_source() {
  std::string script = "(function () {\n";
  script += kLinkClickRule;
  script += kLinkClickListener;
  script += "})();\n";
  return script;
}

std::string event_delivery_script(std::string_view event_name, const json::Value& payload) {
  std::string script = "window.__tamrel && window.__tamrel.__deliver(";
  script += json::write(json::Value(event_name));
  script += ", ";
  script += json::write(payload);
  script += ");";
  return script;
}

}  // namespace tamrel
