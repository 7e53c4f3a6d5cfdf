// Settings: every learner setting of get_settings / save_settings with its own control and its
// limits, the command's refusal beside the field it is about (nothing saved, the typed text
// kept), and the diagnostics panel.
import { useEffect, useRef, useState } from "react";
import type { AppSettingsDto } from "../generated/commands";
import { useFrame } from "../app/context";
import { CommandError } from "../ipc/commandError";
import { isTheme, rememberChosenTheme } from "../app/theme";
import {
  draftOf,
  fieldOfRefusal,
  settingGroups,
  settingsOfDraft,
  type SettingField,
  type SettingKey,
  type SettingsDraft,
} from "../settings/settingsForm";
import { DiagnosticsPanel } from "./DiagnosticsPanel";

interface Refusal {
  field: SettingKey | null;
  message: string;
  code: string;
}

export default function SettingsScreen() {
  const { invoke, reloadToken } = useFrame();
  const [saved, setSaved] = useState<AppSettingsDto | null>(null);
  const [draft, setDraft] = useState<SettingsDraft | null>(null);
  const [dirty, setDirtyState] = useState(false);
  const dirtyRef = useRef(false);
  const setDirty = (value: boolean) => {
    dirtyRef.current = value;
    setDirtyState(value);
  };
  const [refusal, setRefusal] = useState<Refusal | null>(null);
  const [status, setStatus] = useState<string>("");
  const [panel, setPanel] = useState<"settings" | "diagnostics">("settings");

  useEffect(() => {
    let current = true;
    invoke("get_settings", {}).then(
      (settings) => {
        if (!current) return;
        setSaved(settings);
        // A reload after the library changed keeps what the learner is typing.
        setDraft((previous) => (previous !== null && dirtyRef.current ? previous : draftOf(settings)));
      },
      (error: CommandError) => current && setRefusal({ field: null, message: error.message, code: error.code }),
    );
    return () => {
      current = false;
    };
  }, [invoke, reloadToken]);

  const change = (key: SettingKey, value: string | boolean) => {
    setDraft((previous) => (previous ? { ...previous, [key]: value } : previous));
    setDirty(true);
    setStatus("");
  };

  const save = async () => {
    if (!draft) return;
    setStatus("Saving…");
    try {
      const answer = await invoke("save_settings", { input: settingsOfDraft(draft) });
      setSaved(answer);
      setDraft(draftOf(answer));
      setDirty(false);
      setRefusal(null);
      setStatus("Settings saved.");
      if (isTheme(answer.theme) && answer.theme !== saved?.theme) rememberChosenTheme(answer.theme);
    } catch (failure) {
      const error = failure instanceof CommandError ? failure : new CommandError("save_settings", "unknown", String(failure), "reply");
      setRefusal({ field: fieldOfRefusal(error.code, draft), message: error.message, code: error.code });
      setStatus("Nothing was saved.");
    }
  };

  const revert = () => {
    if (saved) setDraft(draftOf(saved));
    setDirty(false);
    setRefusal(null);
    setStatus("");
  };

  return (
    <section className="screen" aria-labelledby="settings-title" data-screen="settings">
      <h1 id="settings-title">Settings</h1>
      <div className="tabs" role="tablist" aria-label="Settings panels">
        {(["settings", "diagnostics"] as const).map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            id={`tab-${name}`}
            aria-selected={panel === name}
            aria-controls={`panel-${name}`}
            onClick={() => setPanel(name)}
          >
            {name === "settings" ? "Learner settings" : "Diagnostics"}
          </button>
        ))}
      </div>
      {panel === "diagnostics" ? (
        <div role="tabpanel" id="panel-diagnostics" aria-labelledby="tab-diagnostics">
          <DiagnosticsPanel />
        </div>
      ) : (
        <form
          role="tabpanel"
          id="panel-settings"
          aria-labelledby="tab-settings"
          className="settings-form"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          {refusal && refusal.field === null && (
            <p className="field-error" role="alert">
              {refusal.message} <code>{refusal.code}</code>
            </p>
          )}
          {draft === null ? (
            <p>Reading the settings…</p>
          ) : (
            settingGroups.map((group) => (
              <fieldset key={group.title}>
                <legend>{group.title}</legend>
                {group.fields.map((field) => (
                  <SettingControl
                    key={field.key}
                    field={field}
                    value={draft[field.key] as string | boolean}
                    refusal={refusal?.field === field.key ? refusal : null}
                    onChange={(value) => change(field.key, value)}
                  />
                ))}
              </fieldset>
            ))
          )}
          <div className="form-actions">
            <button type="submit" className="primary" disabled={draft === null} data-action="save-settings">
              Save settings
            </button>
            <button type="button" onClick={revert} disabled={!dirty}>
              Revert
            </button>
            <span className="form-status" role="status" data-status="settings">
              {status}
            </span>
          </div>
        </form>
      )}
    </section>
  );
}

function SettingControl(props: {
  field: SettingField;
  value: string | boolean;
  refusal: Refusal | null;
  onChange: (value: string | boolean) => void;
}) {
  const { field, value, refusal, onChange } = props;
  const id = `setting-${field.key}`;
  const hintId = `${id}-hint`;
  const errorId = `${id}-error`;
  const describedBy = [field.kind === "integer" || field.kind === "decimal" || field.kind === "text" ? hintId : "", refusal ? errorId : ""]
    .filter(Boolean)
    .join(" ");
  return (
    <div className={`setting${refusal ? " refused" : ""}`} data-setting={field.key}>
      {field.kind === "switch" ? (
        <label className="switch" htmlFor={id}>
          <input id={id} type="checkbox" checked={value === true} onChange={(event) => onChange(event.target.checked)} />
          {field.label}
        </label>
      ) : (
        <>
          <label htmlFor={id}>{field.label}</label>
          {field.kind === "choice" ? (
            <select id={id} value={String(value)} aria-invalid={refusal !== null} aria-describedby={describedBy || undefined} onChange={(event) => onChange(event.target.value)}>
              {field.choices.map((choice) => (
                <option key={choice} value={choice}>
                  {choice}
                </option>
              ))}
            </select>
          ) : (
            <input
              id={id}
              type="text"
              inputMode={field.kind === "text" ? "text" : field.kind === "integer" ? "numeric" : "decimal"}
              value={String(value)}
              aria-invalid={refusal !== null}
              aria-describedby={describedBy || undefined}
              onChange={(event) => onChange(event.target.value)}
            />
          )}
          {field.kind !== "choice" && (
            <span className="hint" id={hintId}>
              {field.limits}
            </span>
          )}
        </>
      )}
      {refusal && (
        <p className="field-error" id={errorId} role="alert" data-refusal={refusal.code}>
          {refusal.message}
        </p>
      )}
    </div>
  );
}
