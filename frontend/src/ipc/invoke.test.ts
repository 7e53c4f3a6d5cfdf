import { describe, expect, it, vi } from "vitest";
import type { TamrelBridge } from "../bridge";
import { CommandError, decodeRejection } from "./commandError";
import { createInvoke, invocationArguments } from "./invoke";

function bridgeAnswering(answer: (command: string, args: unknown) => Promise<unknown>) {
  const calls: { command: string; args: unknown }[] = [];
  const bridge: TamrelBridge = {
    invoke: (command, args) => {
      calls.push({ command, args });
      return answer(command, args);
    },
    shell: () => Promise.resolve(null),
    listen: () => Promise.resolve(() => Promise.resolve(null)),
    emit: () => Promise.resolve(null),
  };
  return { bridge, calls };
}

describe("invoke", () => {
  it("sends the input's members with the session's generation and resolves with the answer", async () => {
    let generation: number | null = null;
    const { bridge, calls } = bridgeAnswering(() => Promise.resolve({ generation: 3 }));
    const invoke = createInvoke({ bridge, generation: () => generation });

    await invoke("get_settings", {});
    generation = 4;
    await invoke("save_ui_checkpoint", { input: { section: "home" } });

    expect(calls).toEqual([
      { command: "get_settings", args: {} },
      { command: "save_ui_checkpoint", args: { input: { section: "home" }, libraryGeneration: 4 } },
    ]);
    expect(invocationArguments({ a: 1 }, 0)).toEqual({ a: 1, libraryGeneration: 0 });
  });

  // Every form of rejection becomes one CommandError, seen by the observer and by the caller.
  it.each([
    [{ code: "invalid_ui_scale", message: "Interface scale must be between 80% and 140%." }, "invalid_ui_scale", "record"],
    ["invalid args `input` for command `save_settings`: missing field `theme`", "invalid_arguments", "arguments"],
    [new SyntaxError("JSON Parse error: Unexpected identifier"), "invalid_reply", "reply"],
    [{ code: 7 }, "invalid_reply", "reply"],
    [null, "invalid_reply", "reply"],
    ["The application bridge is not available.", "bridge_unavailable", "bridge"],
  ])("rejection %j becomes %s", async (reason, code, kind) => {
    const { bridge } = bridgeAnswering(() => Promise.reject(reason));
    const seen: CommandError[] = [];
    const invoke = createInvoke({ bridge, generation: () => 1, onFailure: (error) => seen.push(error) });

    const failure = await invoke("get_settings", {}).catch((error: unknown) => error);

    expect(failure).toBeInstanceOf(CommandError);
    expect(failure).toMatchObject({ code, kind, command: "get_settings" });
    expect(seen).toEqual([failure]);
  });

  it("keeps the error record's message and the argument-error text as they came", () => {
    expect(decodeRejection("x", { code: "c", message: "The message." }).message).toBe("The message.");
    expect(decodeRejection("x", "invalid args `input`").message).toBe("invalid args `input`");
  });

  it("treats an empty reply as an unreadable one, never as success", async () => {
    const { bridge } = bridgeAnswering(() => Promise.resolve(undefined));
    const onFailure = vi.fn();
    const invoke = createInvoke({ bridge, generation: () => null, onFailure });
    await expect(invoke("get_settings", {})).rejects.toMatchObject({ code: "invalid_reply" });
    expect(onFailure).toHaveBeenCalledOnce();
  });
});
