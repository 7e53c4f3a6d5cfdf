// The application frame: navigation (a sidebar, a bar at small window sizes), the screens, the
// status area fed by the progress events, the library-session lock, and the error surface.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Home, Info, Settings as SettingsIcon } from "lucide-react";
import { BackEndEvents, pageBridge } from "../bridge";
import type { CommandError } from "../ipc/commandError";
import { DiagnosticQueue } from "../diagnostics/diagnosticQueue";
import { installPageDiagnostics } from "../diagnostics/pageDiagnostics";
import { createFrameInvoke } from "./frameInvoke";
import { Frame, type FrameContext, type LibrarySessionView } from "./context";
import { restoreRoute, saveRoute, type Route } from "./checkpoint";
import { applyTheme, chosenTheme, systemTheme } from "./theme";
import { operationProgressOf, upgradeLockOf, type OperationProgress } from "./progress";
import { HomeScreen } from "../screens/HomeScreen";

const SettingsScreen = lazy(() => import("../screens/SettingsScreen"));
const AboutScreen = lazy(() => import("../screens/AboutScreen"));

const navigation: { route: Route; label: string; icon: typeof Home }[] = [
  { route: "home", label: "Home", icon: Home },
  { route: "settings", label: "Settings", icon: SettingsIcon },
  { route: "about", label: "About", icon: Info },
];

const bridge = pageBridge();
const diagnostics = new DiagnosticQueue({
  send: (events) => bridge.invoke("record_webview_diagnostic_batch", { input: { events } }),
});
installPageDiagnostics(diagnostics, window);

export function App() {
  const [route, setRoute] = useState<Route | null>(null);
  const [session, setSession] = useState<LibrarySessionView | null>(null);
  const [reloadToken, setReloadToken] = useState(0);
  const [error, setError] = useState<CommandError | null>(null);
  const [progress, setProgress] = useState<OperationProgress[]>([]);
  const [upgrading, setUpgrading] = useState<string | null>(null);
  const generation = useRef<number | null>(null);
  const mainRef = useRef<HTMLElement>(null);

  const reloadSessionRef = useRef<() => Promise<LibrarySessionView | null>>(async () => null);
  const invoke = useMemo(
    () =>
      createFrameInvoke({
        bridge,
        generation: () => generation.current,
        report: (event) => diagnostics.push(event),
        // The library was replaced: read the session again and let the screens reload.
        onLibraryChanged: () => void reloadSessionRef.current().then(() => setReloadToken((token) => token + 1)),
      }),
    [],
  );

  const reloadSession = useCallback(async () => {
    try {
      const read = await invoke("get_library_session", {});
      const view: LibrarySessionView = {
        generation: read.generation,
        ready: read.ready,
        restoring: read.restoring,
        recoveryRequired: read.recoveryRequired,
      };
      generation.current = view.generation;
      setSession(view);
      return view;
    } catch {
      return null;
    }
  }, [invoke]);
  reloadSessionRef.current = reloadSession;

  // Start: the theme, the session (polled until the library is open), then the saved place.
  useEffect(() => {
    applyTheme(chosenTheme() ?? systemTheme());
    let stopped = false;
    const unlisteners: Promise<() => Promise<unknown>>[] = [];
    const started = Date.now();
    const poll = async () => {
      if (stopped) return;
      const view = await reloadSession();
      if (view?.ready || Date.now() - started > 20_000) {
        setRoute(await restoreRoute(invoke));
        return;
      }
      setTimeout(() => void poll(), 200);
    };
    void poll();
    unlisteners.push(bridge.listen(BackEndEvents.lifecycle, () => void reloadSession()));
    for (const name of [BackEndEvents.libraryRestored, BackEndEvents.restoreRolledBack]) {
      unlisteners.push(
        bridge.listen(name, () => void reloadSession().then(() => setReloadToken((token) => token + 1))),
      );
    }
    unlisteners.push(
      bridge.listen(BackEndEvents.operationProgress, ({ payload }) => {
        const item = operationProgressOf(payload);
        if (!item) return;
        setProgress((items) => [...items.filter((other) => other.key !== item.key), ...(item.finished ? [] : [item])]);
      }),
    );
    unlisteners.push(
      bridge.listen(BackEndEvents.upgradeProgress, ({ payload }) => setUpgrading(upgradeLockOf(payload))),
    );
    void bridge.emit(BackEndEvents.upgradeProgressRequest, null);
    const media = typeof matchMedia === "function" ? matchMedia("(prefers-color-scheme: light)") : null;
    const followSystem = () => {
      if (chosenTheme() === null) applyTheme(systemTheme());
    };
    media?.addEventListener("change", followSystem);
    return () => {
      stopped = true;
      media?.removeEventListener("change", followSystem);
      unlisteners.forEach((unlisten) => void unlisten.then((stop) => stop()));
    };
  }, [invoke, reloadSession]);

  const navigate = useCallback(
    (next: Route) => {
      setRoute(next);
      void saveRoute(invoke, next).catch(() => undefined);
      mainRef.current?.focus();
    },
    [invoke],
  );

  // Alt+1, Alt+2 and Alt+3 open the screens from anywhere.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!event.altKey || event.ctrlKey || event.metaKey) return;
      const index = Number(event.key) - 1;
      const target = navigation[index];
      if (target) {
        event.preventDefault();
        navigate(target.route);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [navigate]);

  const frame: FrameContext = useMemo(
    () => ({ invoke, session, reloadToken, showError: setError, report: (event) => diagnostics.push(event) }),
    [invoke, session, reloadToken],
  );

  const locked = session?.restoring
    ? "The library is being restored. The screens are locked until it is done."
    : session?.recoveryRequired
      ? "The library could not be activated safely. Keep the backup and recovery files and reopen tamrel."
      : upgrading;

  return (
    <Frame.Provider value={frame}>
      <a className="skip-link" href="#main" onClick={(event) => { event.preventDefault(); mainRef.current?.focus(); }}>
        Skip to content
      </a>
      <div className="frame" data-route={route ?? "starting"}>
        <nav className="sidebar" aria-label="Main">
          <div className="brand" aria-hidden="true">tamrel</div>
          <ul>
            {navigation.map(({ route: target, label, icon: Icon }, index) => (
              <li key={target}>
                <button
                  type="button"
                  className="nav-item"
                  data-route={target}
                  aria-current={route === target ? "page" : undefined}
                  aria-keyshortcuts={`Alt+${index + 1}`}
                  onClick={() => navigate(target)}
                >
                  <Icon aria-hidden="true" size={18} />
                  <span>{label}</span>
                </button>
              </li>
            ))}
          </ul>
        </nav>
        <main id="main" ref={mainRef} tabIndex={-1} aria-busy={route === null} inert={locked !== null ? true : undefined}>
          {error && (
            <div className="error-surface" role="alert">
              <p>
                <strong>{error.message}</strong> <code>{error.code}</code>
              </p>
              <button type="button" onClick={() => setError(null)}>
                Dismiss
              </button>
            </div>
          )}
          {route === null ? (
            <p className="starting">Opening the library…</p>
          ) : (
            <Suspense fallback={<p className="starting">Loading…</p>}>
              {route === "home" && <HomeScreen />}
              {route === "settings" && <SettingsScreen />}
              {route === "about" && <AboutScreen />}
            </Suspense>
          )}
        </main>
        <section className="status-area" role="status" aria-label="Operations in progress">
          {progress.map((item) => (
            <p key={item.key}>{item.text}</p>
          ))}
        </section>
      </div>
      {locked && (
        <div className="session-lock" role="alertdialog" aria-modal="true" aria-label="Library locked">
          <p>{locked}</p>
        </div>
      )}
    </Frame.Provider>
  );
}
