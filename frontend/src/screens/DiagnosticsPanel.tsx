// The diagnostics panel: the log's configuration, a filter change (for the rest of the run or
// for one minute to one hour) and a flush of the log.
import { useEffect, useState } from "react";
import { useFrame } from "../app/context";
import type { CommandError } from "../ipc/commandError";

// The log's configuration as get_diagnostic_configuration and set_diagnostic_filter answer it
// (their results are free JSON in the command table).
interface DiagnosticConfiguration {
  filter: string;
  logPath: string | null;
  droppedEvents: number;
  queueCapacity: number;
  maximumFileBytes: number;
}

export function DiagnosticsPanel() {
  const { invoke, reloadToken } = useFrame();
  const [configuration, setConfiguration] = useState<DiagnosticConfiguration | null>(null);
  const [filter, setFilter] = useState("");
  const [minutes, setMinutes] = useState("");
  const [message, setMessage] = useState<{ text: string; error: boolean } | null>(null);

  useEffect(() => {
    let current = true;
    invoke("get_diagnostic_configuration", {}).then(
      (read) => {
        if (!current) return;
        const answer = read as unknown as DiagnosticConfiguration;
        setConfiguration(answer);
        setFilter((typed) => (typed === "" ? answer.filter : typed));
      },
      (error: CommandError) => current && setMessage({ text: error.message, error: true }),
    );
    return () => {
      current = false;
    };
  }, [invoke, reloadToken]);

  const apply = async () => {
    const trimmed = minutes.trim();
    // Minutes become seconds; text that is not a whole number is sent as 0, which the command refuses.
    const expiresInSeconds = trimmed === "" ? null : /^\d+$/.test(trimmed) ? Number(trimmed) * 60 : 0;
    try {
      const answer = await invoke("set_diagnostic_filter", { input: { filter, expiresInSeconds } });
      setConfiguration(answer as unknown as DiagnosticConfiguration);
      setMessage({ text: expiresInSeconds === null ? "Filter changed for this run." : `Filter changed for ${trimmed} minutes.`, error: false });
    } catch (failure) {
      setMessage({ text: (failure as CommandError).message, error: true });
    }
  };

  const flush = async () => {
    try {
      const flushed = await invoke("flush_diagnostics", {});
      setMessage({ text: flushed ? "The log is written to disk." : "The log could not be flushed within a second.", error: !flushed });
    } catch (failure) {
      setMessage({ text: (failure as CommandError).message, error: true });
    }
  };

  return (
    <div className="diagnostics" data-panel="diagnostics">
      {configuration && (
        <dl className="facts">
          <dt>Current filter</dt>
          <dd data-fact="filter">{configuration.filter}</dd>
          <dt>Log file</dt>
          <dd className="path">{configuration.logPath ?? "not written"}</dd>
          <dt>Dropped events</dt>
          <dd>{configuration.droppedEvents}</dd>
        </dl>
      )}
      <form
        className="settings-form"
        onSubmit={(event) => {
          event.preventDefault();
          void apply();
        }}
      >
        <div className="setting">
          <label htmlFor="diagnostic-filter">Filter</label>
          <input id="diagnostic-filter" type="text" value={filter} onChange={(event) => setFilter(event.target.value)} aria-describedby="diagnostic-filter-hint" />
          <span className="hint" id="diagnostic-filter-hint">
            A level (error, warn, info, debug, trace), or target=level entries separated by commas.
          </span>
        </div>
        <div className="setting">
          <label htmlFor="diagnostic-minutes">For minutes (empty: for this run)</label>
          <input id="diagnostic-minutes" type="text" inputMode="numeric" value={minutes} onChange={(event) => setMinutes(event.target.value)} aria-describedby="diagnostic-minutes-hint" />
          <span className="hint" id="diagnostic-minutes-hint">
            1 to 60
          </span>
        </div>
        <div className="form-actions">
          <button type="submit" className="primary">
            Apply filter
          </button>
          <button type="button" onClick={() => void flush()}>
            Flush the log
          </button>
        </div>
        {message && (
          <p className={message.error ? "field-error" : "form-status"} role={message.error ? "alert" : "status"}>
            {message.text}
          </p>
        )}
      </form>
    </div>
  );
}
