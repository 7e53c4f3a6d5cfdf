// About: the application's own information and the licence text of everything in the bundle.
import { useEffect, useState } from "react";
import type { AppInfo } from "../generated/commands";
import { useFrame } from "../app/context";
import type { CommandError } from "../ipc/commandError";

interface Licence {
  name: string;
  version: string;
  file: string;
}

export default function AboutScreen() {
  const { invoke, reloadToken } = useFrame();
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [licences, setLicences] = useState<Licence[]>([]);
  const [texts, setTexts] = useState<Record<string, string>>({});
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    invoke("get_app_info", {}).then(
      (answer) => current && setInfo(answer),
      (error: CommandError) => current && setFailure(error.message),
    );
    return () => {
      current = false;
    };
  }, [invoke, reloadToken]);

  useEffect(() => {
    fetch("/licenses/index.json")
      .then((response) => response.json() as Promise<Licence[]>)
      .then(setLicences, () => setFailure("The licence list could not be read."));
  }, []);

  const open = (licence: Licence) => {
    if (texts[licence.file] !== undefined) return;
    fetch(licence.file)
      .then((response) => response.text())
      .then((text) => setTexts((known) => ({ ...known, [licence.file]: text })));
  };

  return (
    <section className="screen" aria-labelledby="about-title" data-screen="about">
      <h1 id="about-title">About tamrel</h1>
      <p>Local-first flashcards and study tools.</p>
      {failure && <p className="field-error">{failure}</p>}
      {info && (
        <dl className="facts">
          <dt>Version</dt>
          <dd>{info.appVersion}</dd>
          <dt>Library</dt>
          <dd className="path">{info.databasePath}</dd>
          <dt>Images</dt>
          <dd className="path">{info.imageDirectory}</dd>
          <dt>Diagnostic log</dt>
          <dd className="path">{info.diagnosticLogPath}</dd>
        </dl>
      )}
      <h2>Licences of the bundled software</h2>
      <ul className="licences">
        {licences.map((licence) => (
          <li key={licence.name}>
            <details onToggle={(event) => (event.currentTarget.open ? open(licence) : undefined)}>
              <summary>
                {licence.name} {licence.version}
              </summary>
              <pre>{texts[licence.file] ?? "Reading…"}</pre>
            </details>
          </li>
        ))}
      </ul>
    </section>
  );
}
