// What the frame gives every screen: the typed invoke, the library session, the token that
// changes when the library was replaced (screens then read their data again, keeping what the
// learner typed), and the error surface.
import { createContext, useContext } from "react";
import type { Invoke } from "../ipc/invoke";
import type { CommandError } from "../ipc/commandError";
import type { DiagnosticEvent } from "../diagnostics/diagnosticQueue";

export interface LibrarySessionView {
  generation: number;
  ready: boolean;
  restoring: boolean;
  recoveryRequired: boolean;
}

export interface FrameContext {
  invoke: Invoke;
  session: LibrarySessionView | null;
  reloadToken: number;
  showError: (error: CommandError) => void;
  // Queues a diagnostic event of the page for the back end's log.
  report: (event: DiagnosticEvent) => void;
}

export const Frame = createContext<FrameContext | null>(null);

export function useFrame(): FrameContext {
  const frame = useContext(Frame);
  if (frame === null) throw new Error("A screen was rendered outside the application frame.");
  return frame;
}
