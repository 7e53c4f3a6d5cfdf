// The page's diagnostic reports on their way to the back end's log. Events are queued and sent
// as one batch at most once a second (record_webview_diagnostic_batch takes at most 32 events
// and 65,536 encoded bytes). The queue is bounded: when it is full the oldest event is dropped,
// and the next batch starts with one event that says how many were dropped. A batch that fails
// is dropped (reporting its failure would feed the queue itself) and counted the same way.
import { redact } from "./redact";

export type DiagnosticLevel = "error" | "warn" | "info" | "debug";

export interface DiagnosticEvent {
  level: DiagnosticLevel;
  target: string;
  event: string;
  message: string;
  stack: string | null;
  fields: Record<string, string | number | boolean | null> | null;
}

export interface DiagnosticQueueOptions {
  send: (events: DiagnosticEvent[]) => Promise<unknown>;
  capacity?: number;
  intervalMs?: number;
  now?: () => number;
  schedule?: (run: () => void, delayMs: number) => void;
}

export const kMaximumBatchEvents = 32;
export const kMaximumBatchBytes = 65_536;
const kMessageLimit = 2_000;
const kStackLimit = 4_000;
// Room left for the array's brackets and separators and the dropped-count event.
const kBatchByteBudget = kMaximumBatchBytes - 1_024;

export class DiagnosticQueue {
  private readonly events: DiagnosticEvent[] = [];
  private readonly options: Required<DiagnosticQueueOptions>;
  private dropped = 0;
  private lastSentAt = Number.NEGATIVE_INFINITY;
  private scheduled = false;
  private sending = false;

  constructor(options: DiagnosticQueueOptions) {
    this.options = {
      capacity: 200,
      intervalMs: 1_000,
      now: () => Date.now(),
      schedule: (run, delayMs) => void setTimeout(run, delayMs),
      ...options,
    };
  }

  get pending(): number {
    return this.events.length;
  }

  get droppedCount(): number {
    return this.dropped;
  }

  // Queues one event, scrubbed and cut, and makes sure a batch goes out.
  push(event: DiagnosticEvent): void {
    this.events.push({
      ...event,
      message: redact(event.message, kMessageLimit),
      stack: event.stack === null ? null : redact(event.stack, kStackLimit),
    });
    while (this.events.length > this.options.capacity) {
      this.events.shift();
      this.dropped += 1;
    }
    this.arm();
  }

  // Sends the next batch now if the interval allows; otherwise when it does.
  private arm(): void {
    if (this.scheduled || this.sending) return;
    const wait = Math.max(0, this.lastSentAt + this.options.intervalMs - this.options.now());
    this.scheduled = true;
    this.options.schedule(() => {
      this.scheduled = false;
      void this.sendBatch();
    }, wait);
  }

  // The events of the next batch, taken off the queue.
  takeBatch(): DiagnosticEvent[] {
    const batch: DiagnosticEvent[] = [];
    if (this.dropped > 0) {
      batch.push({
        level: "warn",
        target: "frontend.diagnostics",
        event: "webview_diagnostics_dropped",
        message: `${this.dropped} diagnostic events of the page were dropped.`,
        stack: null,
        fields: { dropped: this.dropped },
      });
      this.dropped = 0;
    }
    let bytes = batch.length > 0 ? JSON.stringify(batch[0]).length : 0;
    while (this.events.length > 0 && batch.length < kMaximumBatchEvents) {
      const next = this.events[0]!;
      const size = new TextEncoder().encode(JSON.stringify(next)).length + 1;
      if (bytes + size > kBatchByteBudget && batch.length > 0) break;
      batch.push(next);
      this.events.shift();
      bytes += size;
    }
    return batch;
  }

  private async sendBatch(): Promise<void> {
    const batch = this.takeBatch();
    if (batch.length === 0) return;
    this.sending = true;
    this.lastSentAt = this.options.now();
    try {
      await this.options.send(batch);
    } catch {
      this.dropped += batch.length;
    } finally {
      this.sending = false;
    }
    if (this.events.length > 0) this.arm();
  }
}
