// The typed command client. The page calls commands only through `invoke(name, input)`, whose
// input and result types come from the command table (generated/commands.ts). Every call
// carries the library generation the page knows, so a request prepared for a library that was
// replaced meanwhile is refused instead of run against the new one. Every failure rejects with a
// CommandError and is reported to the failure observer first; nothing is swallowed.
import type { CommandName, Commands } from "../generated/commands";
import type { TamrelBridge } from "../bridge";
import { CommandError, decodeRejection } from "./commandError";

export type CommandInput<K extends CommandName> = Commands[K]["input"];
export type CommandResult<K extends CommandName> = Commands[K]["result"];

export interface InvokeOptions {
  bridge: TamrelBridge;
  // The library generation to send; null before the session was read (the back end then
  // assumes the first library of the process).
  generation: () => number | null;
  // Sees every failure before the caller does.
  onFailure?: (error: CommandError) => void;
}

export type Invoke = <K extends CommandName>(name: K, input: CommandInput<K>) => Promise<CommandResult<K>>;

// The argument object the bridge sends: the input's members and `libraryGeneration`.
export function invocationArguments(input: object, generation: number | null): Record<string, unknown> {
  const args: Record<string, unknown> = { ...(input as Record<string, unknown>) };
  if (generation !== null) args.libraryGeneration = generation;
  return args;
}

export function createInvoke(options: InvokeOptions): Invoke {
  return async function invoke<K extends CommandName>(name: K, input: CommandInput<K>): Promise<CommandResult<K>> {
    const args = invocationArguments(input as object, options.generation());
    let answer: unknown;
    try {
      answer = await options.bridge.invoke(name, args);
    } catch (reason) {
      const error = decodeRejection(name, reason);
      options.onFailure?.(error);
      throw error;
    }
    if (answer === undefined) {
      const error = decodeRejection(name, new Error("the reply was empty"));
      options.onFailure?.(error);
      throw error;
    }
    return answer as CommandResult<K>;
  };
}

export { CommandError };
