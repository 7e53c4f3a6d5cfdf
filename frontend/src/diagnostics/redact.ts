// What may go into a diagnostic report. Error texts can quote what the learner typed (a
// decoding message quotes the refused value) or carry a key, so every text is cut and scrubbed
// before it is queued: quoted passages become "…", and long unbroken runs of letters, digits
// and key punctuation that mix letters and digits (keys, tokens, identifiers) become "[redacted]";
// error codes and words stay.

const quoted = /"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|`(?:[^`\\]|\\.)*`/g;
const longRun = /[A-Za-z0-9_\-+=]{24,}/g;

export function redact(text: string, limit: number): string {
  const scrubbed = text
    .replace(quoted, '"…"')
    .replace(longRun, (run) => (/\d/.test(run) && /[A-Za-z]/.test(run) ? "[redacted]" : run));
  return scrubbed.length > limit ? scrubbed.slice(0, limit) + "…" : scrubbed;
}
