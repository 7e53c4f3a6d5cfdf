import { describe, expect, it } from "vitest";
import type { TamrelBridge } from "../bridge";
import type { DiagnosticEvent } from "../diagnostics/diagnosticQueue";
import { createFrameInvoke } from "./frameInvoke";

function frameOver(rejection: unknown) {
  const reports: DiagnosticEvent[] = [];
  let libraryChanged = 0;
  const bridge: TamrelBridge = {
    invoke: () => Promise.reject(rejection),
    shell: () => Promise.resolve(null),
    listen: () => Promise.resolve(() => Promise.resolve(null)),
    emit: () => Promise.resolve(null),
  };
  const invoke = createFrameInvoke({
    bridge,
    generation: () => 0,
    report: (event) => reports.push(event),
    onLibraryChanged: () => (libraryChanged += 1),
  });
  return { invoke, reports, changed: () => libraryChanged };
}

describe("the frame's invoke", () => {
  it("reloads the session when the library changed, and still fails the call", async () => {
    const frame = frameOver({
      code: "library_generation_changed",
      message: "The active library changed. Refresh this view; the old request was not executed.",
    });
    await expect(frame.invoke("get_settings", {})).rejects.toMatchObject({ code: "library_generation_changed" });
    expect(frame.changed()).toBe(1);
    expect(frame.reports).toMatchObject([{ event: "command_failed", fields: { command: "get_settings", code: "library_generation_changed" } }]);
  });

  it("reports an unreadable reply as an error with its own code", async () => {
    const frame = frameOver(new SyntaxError("Unexpected token"));
    await expect(frame.invoke("get_settings", {})).rejects.toMatchObject({ code: "invalid_reply" });
    expect(frame.changed()).toBe(0);
    expect(frame.reports).toMatchObject([{ level: "error", event: "invalid_reply" }]);
  });

  it("never reports a refusal's message, which may quote what was typed", async () => {
    const frame = frameOver('invalid args `input` for command `save_settings`: invalid value: "my notes"');
    await expect(frame.invoke("save_settings", { input: {} as never })).rejects.toMatchObject({ kind: "arguments" });
    expect(JSON.stringify(frame.reports)).not.toContain("my notes");
  });
});
