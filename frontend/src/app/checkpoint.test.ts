import { describe, expect, it } from "vitest";
import type { TamrelBridge } from "../bridge";
import { createInvoke } from "../ipc/invoke";
import { restoreRoute, routeOfCheckpoint, saveRoute, sectionOfRoute, type Route } from "./checkpoint";

// A back end that keeps one checkpoint the way the commands do.
function checkpointBackEnd(initial: unknown, readFails = false) {
  let stored: unknown = initial;
  const log: string[] = [];
  const bridge: TamrelBridge = {
    invoke: (command, args) => {
      log.push(command);
      if (command === "get_ui_checkpoint") {
        return readFails ? Promise.reject({ code: "file_error", message: "The file could not be read." }) : Promise.resolve(stored);
      }
      if (command === "save_ui_checkpoint") {
        stored = { schemaVersion: 2, updatedAt: 1, ...(args as { input: object }).input };
        return Promise.resolve(null);
      }
      if (command === "clear_ui_checkpoint") {
        stored = null;
        return Promise.resolve(null);
      }
      return Promise.reject({ code: "unknown_native_command", message: "?" });
    },
    shell: () => Promise.resolve(null),
    listen: () => Promise.resolve(() => Promise.resolve(null)),
    emit: () => Promise.resolve(null),
  };
  return { invoke: createInvoke({ bridge, generation: () => 0 }), log, stored: () => stored };
}

describe("interface checkpoint", () => {
  it.each<[Route, Route]>([
    ["home", "home"],
    ["settings", "settings"],
    ["about", "settings"],
  ])("a page left on %s opens on %s at the next start", async (left, opened) => {
    const backEnd = checkpointBackEnd(null);
    await saveRoute(backEnd.invoke, left);
    expect(backEnd.stored()).toMatchObject({ section: sectionOfRoute(left) });
    expect(await restoreRoute(backEnd.invoke)).toBe(opened);
  });

  it.each([null, undefined, 7, "settings", {}, { section: "decks" }, { section: { settings: null } }])(
    "checkpoint %j opens Home",
    (checkpoint) => {
      expect(routeOfCheckpoint(checkpoint)).toBe("home");
    },
  );

  it("clears a checkpoint that cannot be read and opens Home", async () => {
    const backEnd = checkpointBackEnd({ section: "settings" }, true);
    expect(await restoreRoute(backEnd.invoke)).toBe("home");
    expect(backEnd.log).toEqual(["get_ui_checkpoint", "clear_ui_checkpoint"]);
    expect(backEnd.stored()).toBeNull();
  });
});
