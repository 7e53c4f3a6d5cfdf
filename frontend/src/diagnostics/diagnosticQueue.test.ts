import { describe, expect, it } from "vitest";
import { DiagnosticQueue, type DiagnosticEvent, kMaximumBatchBytes, kMaximumBatchEvents } from "./diagnosticQueue";
import { redact } from "./redact";

function event(message: string, extra: Partial<DiagnosticEvent> = {}): DiagnosticEvent {
  return { level: "error", target: "frontend.window", event: "uncaught_error", message, stack: null, fields: null, ...extra };
}

// A queue on a hand-driven clock: scheduled sends run only when the test says so.
function manualQueue(options: { capacity?: number; fail?: boolean } = {}) {
  let now = 0;
  const timers: { at: number; run: () => void }[] = [];
  const batches: DiagnosticEvent[][] = [];
  const queue = new DiagnosticQueue({
    capacity: options.capacity,
    now: () => now,
    schedule: (run, delay) => timers.push({ at: now + delay, run }),
    send: (events) => {
      batches.push(events);
      return options.fail ? Promise.reject(new Error("refused")) : Promise.resolve(null);
    },
  });
  const advance = async (ms: number) => {
    now += ms;
    for (;;) {
      const due = timers.findIndex((timer) => timer.at <= now);
      if (due < 0) break;
      timers.splice(due, 1)[0]!.run();
      await Promise.resolve();
      await Promise.resolve();
    }
  };
  return { queue, batches, advance };
}

describe("DiagnosticQueue", () => {
  it("sends at most one batch a second, each of at most 32 events, in order", async () => {
    const { queue, batches, advance } = manualQueue();
    for (let i = 0; i < 40; i += 1) queue.push(event(`e${i}`));
    await advance(0);
    expect(batches.map((batch) => batch.length)).toEqual([kMaximumBatchEvents]);
    await advance(999);
    expect(batches).toHaveLength(1);
    await advance(1);
    expect(batches.map((batch) => batch.length)).toEqual([32, 8]);
    expect(batches.flat().map((sent) => sent.message)).toEqual(Array.from({ length: 40 }, (_, i) => `e${i}`));
  });

  it("drops the oldest events beyond its capacity and says how many in the next batch", async () => {
    const { queue, batches, advance } = manualQueue({ capacity: 3 });
    for (let i = 0; i < 5; i += 1) queue.push(event(`e${i}`));
    await advance(0);
    expect(batches[0]!.map((sent) => sent.event)).toEqual(["webview_diagnostics_dropped", "uncaught_error", "uncaught_error", "uncaught_error"]);
    expect(batches[0]![0]!.fields).toEqual({ dropped: 2 });
    expect(batches[0]!.slice(1).map((sent) => sent.message)).toEqual(["e2", "e3", "e4"]);
  });

  it("counts a refused batch as dropped and reports it with the next event", async () => {
    const failing = manualQueue({ fail: true });
    failing.queue.push(event("lost"));
    await failing.advance(0);
    expect(failing.queue.droppedCount).toBe(1);
    await failing.advance(5_000);
    expect(failing.batches).toHaveLength(1);
  });

  it("keeps a batch under the command's encoded-size limit", async () => {
    const { queue, batches, advance } = manualQueue();
    for (let i = 0; i < 32; i += 1) queue.push(event("x".repeat(1_900), { stack: "s".repeat(3_900) }));
    for (let second = 0; second < 5; second += 1) await advance(second === 0 ? 0 : 1_000);
    expect(batches.length).toBeGreaterThan(1);
    for (const batch of batches) expect(JSON.stringify(batch).length).toBeLessThanOrEqual(kMaximumBatchBytes);
    expect(batches.flat()).toHaveLength(32);
  });
});

describe("redact", () => {
  it.each([
    ['invalid type: string "my secret answer", expected f64', 'invalid type: string "…", expected f64'],
    ["key sk-abcdefghijklmnopqrstuvwxyz0123 refused", "key [redacted] refused"],
    ["at App (tamrel://localhost/assets/index-frx80NMo.js:1:2)", "at App (tamrel://localhost/assets/index-frx80NMo.js:1:2)"],
    ["save_settings failed with invalid_desired_retention", "save_settings failed with invalid_desired_retention"],
    ["document 0123456789abcdef0123456789abcdef is gone", "document [redacted] is gone"],
  ])("%s", (text, expected) => {
    expect(redact(text, 1_000)).toBe(expected);
  });

  it("cuts long texts", () => {
    expect(redact("a b ".repeat(100), 10)).toBe("a b a b a …");
  });
});
