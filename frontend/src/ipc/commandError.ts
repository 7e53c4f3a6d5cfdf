// One value for every way a command can fail, whatever form the rejection took:
//  - "record": the back end's error record {code, message};
//  - "arguments": the shell's text for arguments that did not decode (a plain string);
//  - "reply": an answer that was not JSON or not an answer at all (code "invalid_reply");
//  - "bridge": the bridge itself failed (code "bridge_unavailable").

export type CommandErrorKind = "record" | "arguments" | "reply" | "bridge";

export class CommandError extends Error {
  readonly code: string;
  readonly command: string;
  readonly kind: CommandErrorKind;

  constructor(command: string, code: string, message: string, kind: CommandErrorKind) {
    super(message);
    this.name = "CommandError";
    this.command = command;
    this.code = code;
    this.kind = kind;
  }
}

export const ErrorCodes = {
  invalidArguments: "invalid_arguments",
  invalidReply: "invalid_reply",
  bridgeUnavailable: "bridge_unavailable",
  generationChanged: "library_generation_changed",
  restoreInProgress: "library_restore_in_progress",
  recoveryRequired: "library_recovery_required",
} as const;

function isErrorRecord(value: unknown): value is { code: string; message: string } {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return typeof record.code === "string" && typeof record.message === "string";
}

// Turns whatever a command call rejected with into a CommandError.
export function decodeRejection(command: string, reason: unknown): CommandError {
  if (reason instanceof CommandError) return reason;
  if (isErrorRecord(reason)) return new CommandError(command, reason.code, reason.message, "record");
  if (typeof reason === "string") {
    if (reason === "The application bridge is not available.") {
      return new CommandError(command, ErrorCodes.bridgeUnavailable, reason, "bridge");
    }
    return new CommandError(command, ErrorCodes.invalidArguments, reason, "arguments");
  }
  // The bridge parses the answer as JSON; a reply that is not JSON rejects with that failure.
  const detail = reason instanceof Error ? reason.message : "the reply has no error record";
  return new CommandError(command, ErrorCodes.invalidReply, `The reply to ${command} could not be read: ${detail}`, "reply");
}
