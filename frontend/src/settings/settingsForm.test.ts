import { describe, expect, it } from "vitest";
import type { AppSettingsDto } from "../generated/commands";
import { allFields, draftOf, fieldOfRefusal, numberOfText, settingsOfDraft } from "./settingsForm";

const defaults: AppSettingsDto = {
  theme: "dark", uiFont: "plex", cardFont: "plex", uiScale: 100, cardBaseSize: 18, motionPreference: "system",
  materialPreference: "automatic", decorativeArtwork: true, celebrationsEnabled: true, tutorialsEnabled: false,
  confirmDeletions: true, practiceShuffle: true, displayQuestionOnAnswer: true, desiredRetention: 0.9,
  dailyNewLimit: 20, dailyReviewLimit: 200, newDayStartHour: 4, guidePdfTheme: "sage", guidePdfIncludeNotes: true,
  lectureAudioWithNewLessons: true, speechAutoSendSeconds: 2,
};

describe("settings form", () => {
  it("has one control for each of the 21 settings and round-trips them", () => {
    expect(new Set(allFields.map((field) => field.key)).size).toBe(21);
    expect(allFields.map((field) => field.key).sort()).toEqual(Object.keys(defaults).sort());
    expect(settingsOfDraft(draftOf(defaults))).toEqual(defaults);
  });

  // Text that is no number of the field's kind is sent as -1, which every numeric setting refuses.
  it.each<[string, "integer" | "decimal", number]>([
    ["0.85", "decimal", 0.85],
    [" 42 ", "integer", 42],
    ["", "integer", -1],
    ["abc", "decimal", -1],
    ["2.5", "integer", -1],
    ["1e3", "integer", -1],
    ["99999999999999999999", "integer", -1],
    ["-3", "integer", -3],
  ])("%j as %s is %d", (text, kind, expected) => {
    expect(numberOfText(text, kind)).toBe(expected);
  });

  it("places each refusal of save_settings beside its field", () => {
    const draft = { ...draftOf(defaults), dailyReviewLimit: "20000", cardFont: "custom:<b>" };
    expect(fieldOfRefusal("invalid_desired_retention", draft)).toBe("desiredRetention");
    expect(fieldOfRefusal("invalid_daily_limit", draft)).toBe("dailyReviewLimit");
    expect(fieldOfRefusal("invalid_daily_limit", { ...draft, dailyNewLimit: "x" })).toBe("dailyNewLimit");
    expect(fieldOfRefusal("invalid_font", { ...draft, uiFont: "comic" })).toBe("uiFont");
    expect(fieldOfRefusal("database_error", draft)).toBeNull();
  });
});
