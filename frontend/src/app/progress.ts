// Reading the progress events for the status area and the session lock. Their payloads come
// from the back end; anything unexpected in them is ignored rather than trusted.

export interface OperationProgress {
  key: string;
  text: string;
  finished: boolean;
}

function record(payload: unknown): Record<string, unknown> | null {
  return typeof payload === "object" && payload !== null && !Array.isArray(payload)
    ? (payload as Record<string, unknown>)
    : null;
}

function percentOf(fields: Record<string, unknown>): string {
  const permille = fields.permille;
  return typeof permille === "number" && permille >= 0 && permille <= 1000 ? ` (${Math.floor(permille / 10)}%)` : "";
}

// "tamrel-operation-progress": one line per operation, gone when it finished.
export function operationProgressOf(payload: unknown): OperationProgress | null {
  const fields = record(payload);
  if (!fields) return null;
  const key = typeof fields.operationId === "string" ? fields.operationId : "operation";
  const text = typeof fields.message === "string" && fields.message !== "" ? fields.message : "Working…";
  const finished = fields.completed === true || fields.done === true;
  return { key, text: text + percentOf(fields), finished };
}

// "tamrel-library-upgrade-progress": why the screens are locked, or null once the upgrade
// (or its recovery) has completed.
export function upgradeLockOf(payload: unknown): string | null {
  const fields = record(payload);
  if (!fields || fields.completed === true) return null;
  const message = typeof fields.message === "string" && fields.message !== "" ? fields.message : "Working…";
  return `The library is being updated: ${message}${percentOf(fields)}`;
}
