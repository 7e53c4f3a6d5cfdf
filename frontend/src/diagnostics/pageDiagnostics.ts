// Feeds the diagnostic queue from the page: uncaught errors, unhandled rejections and failed
// commands. Only error texts go in, scrubbed by the queue; never an argument of a call.
import { CommandError, ErrorCodes } from "../ipc/commandError";
import type { DiagnosticEvent, DiagnosticQueue } from "./diagnosticQueue";

// The report of a failed command: its name and code; the message only when the failure is
// the page's own (a reply it could not read), since a refusal's message may quote input.
export function commandFailureEvent(error: CommandError): DiagnosticEvent | null {
  if (error.command === "record_webview_diagnostic_batch") return null;
  const unexpected = error.kind === "reply" || error.kind === "arguments";
  return {
    level: unexpected ? "error" : "warn",
    target: "frontend.commands",
    event: error.code === ErrorCodes.invalidReply ? "invalid_reply" : "command_failed",
    message: error.kind === "reply" ? error.message : `The command ${error.command} failed with ${error.code}.`,
    stack: null,
    fields: { command: error.command, code: error.code },
  };
}

function stackOf(value: unknown): string | null {
  return value instanceof Error && typeof value.stack === "string" ? value.stack : null;
}

function messageOf(value: unknown): string {
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  if (typeof value === "string") return value;
  return "A value that is not an error was thrown.";
}

export function installPageDiagnostics(queue: DiagnosticQueue, target: Window): void {
  target.addEventListener("error", (event: ErrorEvent) => {
    queue.push({
      level: "error",
      target: "frontend.window",
      event: "uncaught_error",
      message: event.error !== undefined && event.error !== null ? messageOf(event.error) : event.message,
      stack: stackOf(event.error),
      fields: { line: event.lineno ?? null, column: event.colno ?? null },
    });
  });
  target.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
    // A failed command was reported when it failed.
    if (event.reason instanceof CommandError) return;
    queue.push({
      level: "error",
      target: "frontend.window",
      event: "unhandled_rejection",
      message: messageOf(event.reason),
      stack: stackOf(event.reason),
      fields: null,
    });
  });
}
