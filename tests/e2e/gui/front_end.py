#!/usr/bin/python3
"""GUI checks of the real front end in the real desktop program, driven through WebDriver.

    xvfb-run -a -s '-screen 0 1600x1000x24' /usr/bin/python3 front_end.py BUILD_DIR CHECK

CHECK is one of: settings, keyboard, diagnostics, bridge. The program is started with
--automation by WebKitWebDriver, so the checks go through the real shell, IPC bridge, page
policy and library. Each check starts openbox itself, uses temporary XDG directories, bounds
every wait, and writes its screenshots to BUILD_DIR/tests/e2e-gui. It needs Debian's
webkit2gtk-driver and python3-selenium, and openbox, xdotool and jq.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select
from selenium.webdriver.webkitgtk.options import Options

DRIVER = "/usr/bin/WebKitWebDriver"
PROFILE = "io.vantor.kelbrand.tamrel.dev"


class CheckFailed(Exception):
    pass


def until(what, condition, seconds=15.0, every=0.2):
    """Retries `condition` until it answers something true; fails naming `what`."""
    deadline = time.monotonic() + seconds
    last = None
    while time.monotonic() < deadline:
        try:
            last = condition()
        except WebDriverException as error:
            last = error
        if last and not isinstance(last, Exception):
            return last
        time.sleep(every)
    raise CheckFailed(f"{what} (last: {last!r})")


class Harness:
    def __init__(self, build):
        self.build = build
        self.program = os.path.join(build, "apps", "tamrel", "tamrel")
        self.headless = os.path.join(build, "apps", "tamrel-headless", "tamrel-headless")
        self.shots = os.path.join(build, "tests", "e2e-gui")
        os.makedirs(self.shots, exist_ok=True)
        self.temp = tempfile.mkdtemp(prefix="tamrel-front-end-")
        for name in ("data", "config", "cache"):
            os.makedirs(os.path.join(self.temp, name))
        os.environ.update(
            XDG_DATA_HOME=os.path.join(self.temp, "data"),
            XDG_CONFIG_HOME=os.path.join(self.temp, "config"),
            XDG_CACHE_HOME=os.path.join(self.temp, "cache"),
            ASAN_OPTIONS="detect_leaks=0",
            UBSAN_OPTIONS="print_stacktrace=1",
        )
        os.environ.pop("WAYLAND_DISPLAY", None)
        self.data = os.path.join(self.temp, "data", PROFILE)
        self.window_manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        until("the window manager runs", lambda: self.window_manager_runs(), 40)
        self.driver = None
        self.passes = 0
        self.failures = 0

    def window_manager_runs(self):
        if self.window_manager.poll() is not None:
            raise CheckFailed("openbox ended: " + self.window_manager.stderr.read().decode(errors="replace")[-300:])
        return subprocess.run(["wmctrl", "-m"], capture_output=True).returncode == 0

    def check(self, what, condition):
        try:
            ok = condition()
        except (CheckFailed, WebDriverException, AssertionError) as error:
            ok = False
            what = f"{what}: {error}"
        if ok:
            self.passes += 1
            print(f"ok: {what}")
        else:
            self.failures += 1
            print(f"FAILED: {what}", file=sys.stderr)
        return ok

    # --- the program ---

    def start(self):
        options = Options()
        options.binary_location = self.program
        options.add_argument("--automation")
        options.set_capability("browserName", "tamrel")
        self.driver = webdriver.WebKitGTK(executable_path=DRIVER, options=options)
        # The program is the driver's child; other checks may run their own beside this one.
        driver_pid = self.driver.service.process.pid
        self.program_pids = subprocess.run(["pgrep", "-P", str(driver_pid)], capture_output=True, text=True).stdout.split()
        self.driver.switch_to.window(self.driver.window_handles[0])
        self.driver.set_script_timeout(15)
        until("the page shows a screen", lambda: self.js("return document.querySelector('[data-screen]') !== null"), 30)
        return self.driver

    def stop(self):
        if self.driver is None:
            return
        try:
            self.driver.quit()
        except WebDriverException:
            pass  # Ending the session closes the browsing context; the driver then ends the program.
        self.driver = None
        # The library lock is free once the program is gone. Should it outlive the session, its
        # window is closed as a learner would (an idle close ends it), and only then is it killed.
        def alive(pid):
            try:
                with open(f"/proc/{pid}/stat") as stat:
                    return not stat.read().rsplit(") ", 1)[1].startswith("Z")
            except (OSError, IndexError):
                return False

        running = lambda: any(alive(pid) for pid in self.program_pids)
        for attempt in ("wait", "close", "kill"):
            if attempt == "close":
                subprocess.run(["wmctrl", "-c", "tamrel Dev"], capture_output=True)
            elif attempt == "kill":
                for pid in self.program_pids:
                    try:
                        os.kill(int(pid), 9)
                    except OSError:
                        pass
            try:
                until("the program has ended", lambda: not running(), 10)
                return
            except CheckFailed:
                continue
        raise CheckFailed("the program did not end")

    def finish(self):
        self.stop()
        self.window_manager.kill()
        logs = os.path.join(self.data, "diagnostics", "tamrel.jsonl")
        if os.path.exists(logs):
            shutil.copy(logs, os.path.join(self.shots, f"front-end-{os.getpid()}.jsonl"))
        shutil.rmtree(self.temp, ignore_errors=True)

    # --- the page ---

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def invoke(self, command, args=None):
        """A command through the page's own bridge: {"ok": …} or {"err": …}."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "window.__tamrel.invoke(arguments[0], arguments[1]).then((ok) => done({ok}), (err) => done({err}));",
            command, args or {})

    def screen(self):
        return self.js("const s = document.querySelector('[data-screen]'); return s ? s.dataset.screen : null")

    def open_screen(self, route):
        self.driver.find_element(By.CSS_SELECTOR, f"nav .nav-item[data-route='{route}']").click()
        until(f"the {route} screen shows", lambda: self.screen() == route)

    def setting(self, key):
        return self.driver.find_element(By.ID, f"setting-{key}")

    def type_into(self, key, text):
        field = self.setting(key)
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(Keys.DELETE)
        if text:
            field.send_keys(text)

    def status_text(self):
        return self.js("const s = document.querySelector('[data-status=settings]'); return s ? s.textContent : ''")

    def refusal(self, key):
        return self.js(
            "const e = document.querySelector(`[data-setting='${arguments[0]}'] .field-error`); return e ? e.textContent : null",
            key)

    def shot(self, name):
        self.driver.save_screenshot(os.path.join(self.shots, f"{name}.png"))

    def headless_settings(self):
        line = json.dumps({"id": 1, "cmd": "get_settings", "args": {}})
        answer = subprocess.run([self.headless, "--data-dir", self.data], input=line + "\n", capture_output=True,
                                text=True, timeout=60)
        for out in answer.stdout.splitlines():
            record = json.loads(out)
            if record.get("id") == 1:
                return record.get("ok")
        raise CheckFailed(f"tamrel-headless answered nothing: {answer.stderr[-500:]}")

    def log_events(self):
        path = os.path.join(self.data, "diagnostics", "tamrel.jsonl")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as log:
            return [json.loads(line) for line in log if line.strip()]


def check_settings(h):
    h.start()
    h.check("a fresh library opens on the Home screen", lambda: h.screen() == "home")
    h.check("Home shows the open library", lambda: until(
        "session state", lambda: h.js("const d = document.querySelector('[data-fact=session-state]'); return d && d.textContent") == "Open"))
    h.shot("front-end-home")

    h.open_screen("settings")
    until("the settings form is filled", lambda: h.setting("desiredRetention").get_attribute("value") == "0.9")
    h.shot("front-end-settings")

    # Out of range, not a number, empty: the command's own refusal beside the field, nothing saved.
    for typed in ("1.5", "abc", ""):
        h.type_into("desiredRetention", typed)
        h.driver.find_element(By.CSS_SELECTOR, "[data-action=save-settings]").click()
        h.check(f"desired retention {typed!r} is refused beside the field with the command's message", lambda: until(
            "refusal", lambda: h.refusal("desiredRetention") == "Desired retention must be between 80% and 97%."))
        h.check(f"the form keeps {typed!r} and says nothing was saved",
                lambda: h.setting("desiredRetention").get_attribute("value") == typed
                and h.status_text() == "Nothing was saved.")
    h.shot("front-end-settings-refused")
    h.check("nothing was saved", lambda: h.invoke("get_settings")["ok"]["desiredRetention"] == 0.9)

    h.type_into("desiredRetention", "0.85")
    Select(h.setting("theme")).select_by_value("synthwave")
    h.driver.find_element(By.CSS_SELECTOR, "[data-action=save-settings]").click()
    h.check("the settings are saved", lambda: until("saved", lambda: h.status_text() == "Settings saved."))
    h.check("the chosen theme applies at once", lambda: h.js("return document.documentElement.dataset.theme") == "synthwave")
    h.check("the refusal is gone", lambda: h.refusal("desiredRetention") is None)
    h.shot("front-end-settings-saved")
    h.stop()

    h.start()
    h.check("after a restart the page opens on Settings, where it was left", lambda: h.screen() == "settings")
    h.check("the theme is kept from the first paint",
            lambda: h.js("return document.documentElement.dataset.theme") == "synthwave")
    h.check("the desired retention is kept", lambda: until(
        "retention", lambda: h.setting("desiredRetention").get_attribute("value") == "0.85"))
    h.check("the theme control shows it", lambda: h.setting("theme").get_attribute("value") == "synthwave")
    h.shot("front-end-settings-synthwave")
    h.stop()

    settings = h.headless_settings()
    h.check("tamrel-headless reads the same settings on the same directory",
            lambda: settings["desiredRetention"] == 0.85 and settings["theme"] == "synthwave")


def focused(h):
    return h.js("""const e = document.activeElement;
      return e ? (e.dataset.route || e.id || e.getAttribute('data-action') || e.tagName.toLowerCase()) : null""")


def check_keyboard(h):
    h.start()
    actions = lambda: ActionChains(h.driver)
    h.check("landmarks: a labelled navigation, the main area and a status area", lambda: h.js(
        """return !!document.querySelector("nav[aria-label='Main']") && !!document.querySelector('main#main')
           && !!document.querySelector("[role=status][aria-label]")"""))

    h.js("document.activeElement && document.activeElement.blur()")
    seen = []
    for _ in range(4):
        actions().send_keys(Keys.TAB).perform()
        seen.append(focused(h))
    h.check(f"Tab walks the skip link and the navigation in order (saw {seen})",
            lambda: seen[1:4] == ["home", "settings", "about"])
    h.check("the focused item shows a visible focus ring", lambda: h.js(
        "const s = getComputedStyle(document.activeElement); return s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2"))

    # Back to Settings with Shift+Tab, then Enter opens it.
    actions().key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
    h.check("Shift+Tab goes back", lambda: focused(h) == "settings")
    actions().send_keys(Keys.ENTER).perform()
    h.check("Enter on a navigation item opens its screen", lambda: until("settings", lambda: h.screen() == "settings"))
    h.check("the navigation marks the current screen", lambda: h.js(
        "return document.querySelector('[aria-current=page]').dataset.route") == "settings")

    until("the settings form", lambda: h.setting("dailyNewLimit").get_attribute("value") == "20")
    # Tab into the form until the daily limit has focus, type and submit with Enter.
    for _ in range(60):
        if focused(h) == "setting-dailyNewLimit":
            break
        actions().send_keys(Keys.TAB).perform()
    h.check("the daily limit is reachable with Tab", lambda: focused(h) == "setting-dailyNewLimit")
    actions().key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys("35").send_keys(Keys.ENTER).perform()
    h.check("Enter in a field saves the form", lambda: until("saved", lambda: h.status_text() == "Settings saved."))
    h.check("the value reached the library", lambda: h.invoke("get_settings")["ok"]["dailyNewLimit"] == 35)

    actions().key_down(Keys.ALT).send_keys("3").key_up(Keys.ALT).perform()
    h.check("Alt+3 opens About", lambda: until("about", lambda: h.screen() == "about"))
    h.check("the screen's content takes the focus", lambda: focused(h) == "main")
    until("the licence list", lambda: h.js("return document.querySelectorAll('.licences summary').length") >= 4)
    actions().send_keys(Keys.TAB).perform()
    actions().send_keys(Keys.ENTER).perform()
    h.check("a licence text opens from the keyboard", lambda: until("licence", lambda: h.js(
        "const d = document.querySelector('.licences details[open] pre'); return d && d.textContent.length > 200")))
    h.shot("front-end-about")

    actions().key_down(Keys.ALT).send_keys("1").key_up(Keys.ALT).perform()
    h.check("Alt+1 goes Home", lambda: until("home", lambda: h.screen() == "home"))

    # The smallest window: the sidebar becomes a bar and everything stays reachable.
    window = subprocess.run(["xdotool", "search", "--name", "^tamrel Dev$"], capture_output=True, text=True).stdout.split()
    if window:
        subprocess.run(["wmctrl", "-ir", window[0], "-b", "remove,maximized_vert,maximized_horz"])
        subprocess.run(["xdotool", "windowsize", window[0], "380", "520"])
        h.check("at 380 × 520 the navigation is a bar across the top", lambda: until("bar", lambda: h.js(
            "const n = document.querySelector('nav.sidebar').getBoundingClientRect(); return n.width > n.height && n.top === 0")))
        time.sleep(1.5)  # the next frame of the resized window
        h.shot("front-end-narrow")


def check_diagnostics(h):
    h.start()
    h.check("the served page's policy has no script-src exception for eval", lambda: "unsafe-eval" not in h.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch('/').then((r) => done(r.headers.get('Content-Security-Policy') || 'none'), (e) => done('unsafe-eval: ' + e));"))

    h.js("setTimeout(() => { throw new Error('e2e thrown from page script'); }, 0);")
    h.js("Promise.reject(new TypeError('e2e rejected promise'));")

    def logged(event, text):
        h.invoke("flush_diagnostics")
        return any(line.get("event") == event and text in json.dumps(line) for line in h.log_events())

    h.check("an uncaught page error reaches diagnostics/tamrel.jsonl",
            lambda: until("uncaught_error", lambda: logged("uncaught_error", "e2e thrown from page script")))
    h.check("an unhandled rejection does too",
            lambda: until("unhandled_rejection", lambda: logged("unhandled_rejection", "e2e rejected promise")))
    h.check("under the page's own target", lambda: any(
        line.get("target") == "tamrel.frontend.window" for line in h.log_events() if line.get("event") == "uncaught_error"))

    # A failed command is reported by name and code, never with what was typed.
    h.open_screen("settings")
    until("the settings form", lambda: h.setting("uiFont").get_attribute("value") == "plex")
    h.type_into("uiFont", "secret typed text <b>")
    h.driver.find_element(By.CSS_SELECTOR, "[data-action=save-settings]").click()
    until("the refusal", lambda: h.refusal("uiFont"))
    h.check("a refused command is logged with its code", lambda: until(
        "command_failed", lambda: logged("command_failed", "invalid_font")))
    h.check("and nothing the learner typed is in the log", lambda: not any(
        "secret typed text" in json.dumps(line) for line in h.log_events()))

    # The diagnostics panel: current filter, a temporary filter, a flush.
    h.driver.find_element(By.ID, "tab-diagnostics").click()
    until("the panel", lambda: h.js("const f = document.querySelector('[data-fact=filter]'); return f && f.textContent"))
    field = h.driver.find_element(By.ID, "diagnostic-filter")
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys("debug")
    h.driver.find_element(By.ID, "diagnostic-minutes").send_keys("2")
    h.driver.find_element(By.CSS_SELECTOR, ".diagnostics button[type=submit]").click()
    h.check("a temporary filter applies and shows", lambda: until("filter", lambda: h.js(
        "return document.querySelector('[data-fact=filter]').textContent") == "debug"))
    h.check("it is logged as temporary", lambda: until("changed", lambda: any(
        line.get("event") == "diagnostic_filter_changed" and line.get("fields", {}).get("temporary") is True
        and line.get("fields", {}).get("expiresInSeconds") == 120 for line in (h.invoke("flush_diagnostics") and h.log_events()))))
    h.driver.find_element(By.ID, "diagnostic-minutes").send_keys("0")  # "20" minutes
    h.driver.find_element(By.ID, "diagnostic-minutes").send_keys(Keys.CONTROL, "a")
    h.driver.find_element(By.ID, "diagnostic-minutes").send_keys("99")
    h.driver.find_element(By.CSS_SELECTOR, ".diagnostics button[type=submit]").click()
    h.check("more than an hour is refused with the command's message", lambda: until("refusal", lambda: h.js(
        "const e = document.querySelector('.diagnostics .field-error'); return e && e.textContent")
        == "Temporary diagnostic filters must last between one minute and one hour."))
    h.shot("front-end-diagnostics")


def check_bridge(h):
    """What the page may and may not do through the shell, and the link-click rule."""
    opened = os.path.join(h.temp, "opened")
    open(opened, "w").close()
    applications = os.path.join(h.temp, "data", "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "tamrel-e2e-opener.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=tamrel e2e opener\n"
                    f"Exec=sh -c 'echo \"$1\" >> {opened}' opener %u\n"
                    "MimeType=x-scheme-handler/https;text/plain;\nNoDisplay=true\n")
    with open(os.path.join(h.temp, "config", "mimeapps.list"), "w") as defaults:
        defaults.write("[Default Applications]\nx-scheme-handler/https=tamrel-e2e-opener.desktop\n")
    h.start()

    session = until("the library session", lambda: (h.invoke("get_library_session").get("ok") or {}).get("ready") and h.invoke("get_library_session")["ok"])
    h.check("the page reads the library session", lambda: session == {
        "generation": 0, "ready": True, "restoring": False, "recoveryRequired": False, "lastRestore": None})
    h.check("the hashed inline script of the page ran", lambda: h.js("return document.documentElement.dataset.inlineScript") == "ran")
    h.check("an injected inline script without a hash does not run", lambda: h.js(
        """const s = document.createElement('script'); s.textContent = "document.documentElement.dataset.injected = 'ran'";
           document.head.appendChild(s); return document.documentElement.dataset.injected === undefined"""))

    def shell(module, operation, args):
        return h.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "window.__tamrel.shell(arguments[0], arguments[1], arguments[2]).then((ok) => done({ok}), (err) => done({err}));",
            module, operation, args)

    h.check("window.set_title is refused by the access table",
            lambda: shell("window", "set_title", {"title": "x"}) == {"err": "Command window.set_title not allowed by ACL"})
    h.check("window.inner_size answers a positive size",
            lambda: (lambda size: size["width"] > 0 and size["height"] > 0)(shell("window", "inner_size", {})["ok"]))
    h.check("the opener refuses a file URL", lambda: shell("opener", "open_url", {"url": "file:///etc/hostname"})
            == {"err": "Not allowed to open url file:///etc/hostname"})
    h.check("the platform plugin's listener operation finds no handler",
            lambda: shell("tamrel-platform", "register_listener", {"event": "x"}) == {"err": "Command register_listener not found"})

    # Links at fixed places, clicked as a learner would (xdotool clicks on the window itself).
    h.js("""for (const [cls, href, top] of [['web', 'https://example.invalid/e2e', 20], ['file', 'file:///etc/hostname', 120]]) {
              const a = document.createElement('a'); a.href = href; a.target = '_blank'; a.rel = 'noopener';
              a.textContent = cls; a.className = 'e2e-link-' + cls;
              a.style.cssText = `position:fixed;left:20px;top:${top}px;width:280px;height:80px;z-index:1000;background:#fff`;
              document.body.appendChild(a); }""")
    window = until("the window", lambda: subprocess.run(["xdotool", "search", "--name", "^tamrel Dev$"], capture_output=True, text=True).stdout.split())[0]

    def opened_lines():
        with open(opened) as f:
            return [line.strip() for line in f if line.strip()]

    subprocess.run(["xdotool", "mousemove", "--window", window, "60", "60", "click", "1"])
    h.check("a web link with target _blank reaches the system opener", lambda: until(
        "opened", lambda: opened_lines() == ["https://example.invalid/e2e"]))
    subprocess.run(["xdotool", "mousemove", "--window", window, "60", "160", "click", "1"])
    time.sleep(2)
    h.check("a file link reaches nothing", lambda: opened_lines() == ["https://example.invalid/e2e"])
    windows_before = subprocess.run(["wmctrl", "-l"], capture_output=True, text=True).stdout.count("\n")
    subprocess.run(["xdotool", "mousemove", "--window", window, "60", "60", "click", "2"])
    time.sleep(2)
    h.check("a middle click on the web link opens no window and reaches no opener", lambda:
            subprocess.run(["wmctrl", "-l"], capture_output=True, text=True).stdout.count("\n") == windows_before
            and opened_lines() == ["https://example.invalid/e2e"])
    h.check("the page is still the front end", lambda: h.driver.current_url.startswith("tamrel://localhost/"))


CHECKS = {"settings": check_settings, "keyboard": check_keyboard, "diagnostics": check_diagnostics, "bridge": check_bridge}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CHECKS:
        print(f"usage: front_end.py BUILD_DIR {{{'|'.join(CHECKS)}}}", file=sys.stderr)
        return 64
    h = Harness(os.path.abspath(sys.argv[1]))
    try:
        CHECKS[sys.argv[2]](h)
    except (CheckFailed, WebDriverException) as error:
        h.failures += 1
        print(f"FAILED: {error}", file=sys.stderr)
    finally:
        h.finish()
    print(f"{h.passes} passed, {h.failures} failed")
    return 0 if h.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
