// The page's one way to the back end: the bridge that the desktop shell injects as
// `window.__tamrel` before any script of the page runs. Every call resolves with the answer or
// rejects with exactly what the back end rejected with (an error record or a text).

export interface BridgeEvent {
  event: string;
  payload: unknown;
}

export type Unlisten = () => Promise<unknown>;

export interface TamrelBridge {
  invoke(command: string, args?: unknown): Promise<unknown>;
  shell(module: string, operation: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (event: BridgeEvent) => void): Promise<Unlisten>;
  emit(event: string, payload?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __tamrel?: TamrelBridge;
  }
}

// A bridge whose every call fails, for a page opened outside the program.
const missingBridge: TamrelBridge = {
  invoke: () => Promise.reject("The application bridge is not available."),
  shell: () => Promise.reject("The application bridge is not available."),
  listen: () => Promise.resolve(() => Promise.resolve(null)),
  emit: () => Promise.resolve(null),
};

export function pageBridge(): TamrelBridge {
  return typeof window !== "undefined" && window.__tamrel ? window.__tamrel : missingBridge;
}

// The events the back end sends to the page.
export const BackEndEvents = {
  lifecycle: "tamrel-lifecycle",
  operationProgress: "tamrel-operation-progress",
  upgradeProgress: "tamrel-library-upgrade-progress",
  upgradeProgressRequest: "tamrel-library-upgrade-progress-request",
  libraryRestored: "tamrel-library-restored",
  restoreRolledBack: "tamrel-library-restore-rolled-back",
} as const;
