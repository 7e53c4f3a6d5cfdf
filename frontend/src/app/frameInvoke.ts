// The invoke the frame gives the screens: every failure is reported to the page's diagnostics
// and, when the library was replaced meanwhile (a stale generation), the frame is told so that
// it reads the session again and the screens reload, keeping what the learner typed.
import type { TamrelBridge } from "../bridge";
import type { DiagnosticEvent } from "../diagnostics/diagnosticQueue";
import { commandFailureEvent } from "../diagnostics/pageDiagnostics";
import { ErrorCodes } from "../ipc/commandError";
import { createInvoke, type Invoke } from "../ipc/invoke";

export interface FrameInvokeOptions {
  bridge: TamrelBridge;
  generation: () => number | null;
  report: (event: DiagnosticEvent) => void;
  onLibraryChanged: () => void;
}

export function createFrameInvoke(options: FrameInvokeOptions): Invoke {
  return createInvoke({
    bridge: options.bridge,
    generation: options.generation,
    onFailure: (failure) => {
      const report = commandFailureEvent(failure);
      if (report) options.report(report);
      if (failure.code === ErrorCodes.generationChanged) options.onLibraryChanged();
    },
  });
}
