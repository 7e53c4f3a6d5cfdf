// Home: the library session and what the application knows about itself, until the home
// summary command answers for real.
import { useEffect, useState } from "react";
import type { AppInfo } from "../generated/commands";
import { useFrame } from "../app/context";

let homePainted = false;

export function HomeScreen() {
  const { invoke, session, reloadToken, report } = useFrame();
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    invoke("get_app_info", {}).then(
      (answer) => current && setInfo(answer),
      (error: Error) => current && setFailure(error.message),
    );
    return () => {
      current = false;
    };
  }, [invoke, reloadToken]);

  // The first paint of Home in this page, for start-up measurements (debug level, so only a
  // log filter that asks for it keeps it).
  useEffect(() => {
    if (homePainted) return;
    homePainted = true;
    requestAnimationFrame(() => {
      const mark = performance.mark("tamrel-home-first-paint");
      report({
        level: "debug",
        target: "frontend.startup",
        event: "home_first_paint",
        message: "The Home screen painted for the first time.",
        stack: null,
        fields: { sinceNavigationMs: Math.round(mark.startTime), atUnixMs: Date.now() },
      });
    });
  }, [report]);

  return (
    <section className="screen" aria-labelledby="home-title" data-screen="home">
      <h1 id="home-title">Home</h1>
      <div className="card">
        <h2>Your library</h2>
        {session ? (
          <dl className="facts">
            <dt>State</dt>
            <dd data-fact="session-state">
              {session.ready ? "Open" : session.restoring ? "Being restored" : session.recoveryRequired ? "Needs recovery" : "Opening"}
            </dd>
            <dt>Generation</dt>
            <dd>{session.generation}</dd>
          </dl>
        ) : (
          <p>Reading the library session…</p>
        )}
      </div>
      <div className="card">
        <h2>This installation</h2>
        {failure && <p className="field-error">{failure}</p>}
        {info && (
          <dl className="facts">
            <dt>Version</dt>
            <dd>{info.appVersion}</dd>
            <dt>Library schema</dt>
            <dd>{info.databaseSchemaVersion}</dd>
            <dt>Data folder</dt>
            <dd className="path">{info.dataDirectory}</dd>
          </dl>
        )}
      </div>
    </section>
  );
}
