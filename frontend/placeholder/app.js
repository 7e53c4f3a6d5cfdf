// Marks that the external script ran too, after the inline one in the page's head.
document.documentElement.dataset.appScript = "ran";

// Once the library is open, shows the library session and reports what the page could and could
// not do through the bridge as the event "tamrel-e2e-probe".
(function () {
  "use strict";
  var api = window.__tamrel;
  var status = document.getElementById("session-status");
  if (!api) {
    if (status) status.textContent = "The application bridge is not available.";
    return;
  }

  var pollEveryMs = 250;
  var pollForMs = 10000;
  var probed = false;

  function settle(promise) {
    return promise.then(
      function (value) { return { ok: value }; },
      function (error) { return { err: error }; }
    );
  }

  // An inline script without a hash must be refused by the page's policy.
  function injectedInlineScriptRan() {
    var script = document.createElement("script");
    script.textContent = "document.documentElement.dataset.injectedScript = 'ran';";
    document.head.appendChild(script);
    return document.documentElement.dataset.injectedScript === "ran";
  }

  function probe(session) {
    if (probed) return;
    probed = true;
    if (status) status.textContent = JSON.stringify(session.ok !== undefined ? session.ok : session.err);
    Promise.all([
      settle(api.shell("window", "set_title", { title: "probe" })),
      settle(api.shell("window", "inner_size", {})),
      settle(api.shell("opener", "open_url", { url: "file:///etc/hostname" })),
      settle(api.shell("tamrel-platform", "register_listener", { event: "probe" }))
    ]).then(function (answers) {
      return api.emit("tamrel-e2e-probe", {
        session: session.ok !== undefined ? session.ok : session.err,
        hashedInlineScriptRan: document.documentElement.dataset.inlineScript === "ran",
        injectedInlineScriptRan: injectedInlineScriptRan(),
        setTitle: answers[0],
        innerSize: answers[1],
        openFileUrl: answers[2],
        registerListener: answers[3]
      });
    });
  }

  function askSession(last) {
    return settle(api.invoke("get_library_session", {})).then(function (session) {
      if ((session.ok && session.ok.ready) || last) probe(session);
      return session;
    });
  }

  api.listen("tamrel-lifecycle", function (event) {
    if (event.payload && event.payload.phase === "foreground") askSession(true);
  });

  var started = Date.now();
  (function poll() {
    if (probed) return;
    var last = Date.now() - started >= pollForMs;
    askSession(last).then(function () {
      if (!probed) setTimeout(poll, pollEveryMs);
    });
  })();
})();
