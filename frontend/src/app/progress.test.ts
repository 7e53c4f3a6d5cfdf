import { describe, expect, it } from "vitest";
import { operationProgressOf, upgradeLockOf } from "./progress";

describe("progress events", () => {
  it.each([
    [{ sequence: 1, message: "Copying the library", completed: false, permille: 250 }, "The library is being updated: Copying the library (25%)"],
    [{ sequence: 2, message: "Checking", completed: false, permille: null }, "The library is being updated: Checking"],
    [{ sequence: 3, message: "Done", completed: true, permille: 1000 }, null],
    [{ sequence: 4, message: "", completed: false, permille: 4000 }, "The library is being updated: Working…"],
    ["not an object", null],
    [null, null],
  ])("upgrade progress %j locks with %j", (payload, lock) => {
    expect(upgradeLockOf(payload)).toBe(lock);
  });

  it("reads operation progress by operation and sees it finish", () => {
    expect(operationProgressOf({ operationId: "a", message: "Reading", permille: 500 })).toEqual({
      key: "a", text: "Reading (50%)", finished: false });
    expect(operationProgressOf({ operationId: "a", completed: true })).toMatchObject({ key: "a", finished: true });
    expect(operationProgressOf([1, 2])).toBeNull();
  });
});
