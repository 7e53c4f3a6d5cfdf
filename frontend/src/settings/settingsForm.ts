// The settings form: one control per learner setting, what each accepts (shown beside it), the
// draft the form edits as text, and where a refusal of save_settings belongs. The form does not
// judge values itself: save_settings does, and its refusal is shown beside the field it names.
// Text that is not a number (or nothing at all) is sent as -1, which every numeric setting
// refuses, so that the learner sees the command's own message for it.
import type { AppSettingsDto } from "../generated/commands";

export type SettingKey = keyof AppSettingsDto;

interface ChoiceField {
  kind: "choice";
  key: SettingKey;
  label: string;
  choices: readonly string[];
}
interface NumberField {
  kind: "integer" | "decimal";
  key: SettingKey;
  label: string;
  limits: string;
}
interface SwitchField {
  kind: "switch";
  key: SettingKey;
  label: string;
}
interface TextField {
  kind: "text";
  key: SettingKey;
  label: string;
  limits: string;
}
export type SettingField = ChoiceField | NumberField | SwitchField | TextField;

export interface SettingGroup {
  title: string;
  fields: SettingField[];
}

const fonts = "A built-in font (system, plex, sora, lato, mono, serif, …) or custom: and an installed family.";

export const settingGroups: SettingGroup[] = [
  {
    title: "Appearance",
    fields: [
      { kind: "choice", key: "theme", label: "Theme", choices: ["light", "dark", "console", "synthwave"] },
      { kind: "text", key: "uiFont", label: "Interface font", limits: fonts },
      { kind: "text", key: "cardFont", label: "Card font", limits: fonts },
      { kind: "integer", key: "uiScale", label: "Interface scale (%)", limits: "80 to 140" },
      { kind: "integer", key: "cardBaseSize", label: "Card text size (px)", limits: "12 to 32" },
      { kind: "choice", key: "motionPreference", label: "Motion", choices: ["system", "full", "reduced", "none"] },
      { kind: "choice", key: "materialPreference", label: "Material", choices: ["automatic", "rich", "simple"] },
      { kind: "switch", key: "decorativeArtwork", label: "Decorative artwork" },
      { kind: "switch", key: "celebrationsEnabled", label: "Celebrations" },
      { kind: "switch", key: "tutorialsEnabled", label: "Tutorials" },
    ],
  },
  {
    title: "Study",
    fields: [
      { kind: "decimal", key: "desiredRetention", label: "Desired retention", limits: "0.80 to 0.97" },
      { kind: "integer", key: "dailyNewLimit", label: "New cards a day", limits: "0 to 10000" },
      { kind: "integer", key: "dailyReviewLimit", label: "Reviews a day", limits: "0 to 10000" },
      { kind: "integer", key: "newDayStartHour", label: "New day starts at hour", limits: "0 to 23" },
      { kind: "switch", key: "practiceShuffle", label: "Shuffle practice" },
      { kind: "switch", key: "displayQuestionOnAnswer", label: "Show the question with the answer" },
      { kind: "switch", key: "confirmDeletions", label: "Confirm deletions" },
      { kind: "integer", key: "speechAutoSendSeconds", label: "Pause before a spoken question is sent (s)", limits: "0 to 10" },
    ],
  },
  {
    title: "Study guides and lessons",
    fields: [
      { kind: "choice", key: "guidePdfTheme", label: "Study guide PDF theme", choices: ["navy", "sage", "slate", "plum"] },
      { kind: "switch", key: "guidePdfIncludeNotes", label: "Include notes in study guide PDFs" },
      { kind: "switch", key: "lectureAudioWithNewLessons", label: "Lecture audio with new lessons" },
    ],
  },
];

export const allFields: SettingField[] = settingGroups.flatMap((group) => group.fields);

// The form's draft: numbers as the text typed, the rest as they are.
export type SettingsDraft = { [K in SettingKey]: AppSettingsDto[K] extends number ? string : AppSettingsDto[K] };

export function draftOf(settings: AppSettingsDto): SettingsDraft {
  const draft: Record<string, unknown> = {};
  for (const field of allFields) {
    const value = settings[field.key];
    draft[field.key] = field.kind === "integer" || field.kind === "decimal" ? String(value) : value;
  }
  return draft as SettingsDraft;
}

// Reads typed text as a number of the field's kind; -1 for anything else (see above).
export function numberOfText(text: string, kind: "integer" | "decimal"): number {
  const trimmed = text.trim();
  const pattern = kind === "integer" ? /^-?\d+$/ : /^-?(\d+\.?\d*|\.\d+)$/;
  if (!pattern.test(trimmed)) return -1;
  const value = Number(trimmed);
  return Number.isFinite(value) && (kind === "decimal" || Number.isSafeInteger(value)) ? value : -1;
}

export function settingsOfDraft(draft: SettingsDraft): AppSettingsDto {
  const settings: Record<string, unknown> = {};
  for (const field of allFields) {
    const value = draft[field.key];
    settings[field.key] =
      field.kind === "integer" || field.kind === "decimal" ? numberOfText(String(value), field.kind) : value;
  }
  return settings as unknown as AppSettingsDto;
}

// The field a refusal of save_settings is about.
const fieldOfCode: Record<string, SettingKey> = {
  invalid_theme: "theme",
  invalid_motion_preference: "motionPreference",
  invalid_material_preference: "materialPreference",
  invalid_ui_scale: "uiScale",
  invalid_card_size: "cardBaseSize",
  invalid_guide_pdf_theme: "guidePdfTheme",
  invalid_speech_auto_send: "speechAutoSendSeconds",
  invalid_new_day_start_hour: "newDayStartHour",
  invalid_desired_retention: "desiredRetention",
};

// For refusals that cover two fields (fonts, daily limits), the first of them that is wrong
// by the shown limits, else the first.
export function fieldOfRefusal(code: string, draft: SettingsDraft): SettingKey | null {
  const direct = fieldOfCode[code];
  if (direct) return direct;
  if (code === "invalid_daily_limit") {
    const wrong = (key: "dailyNewLimit" | "dailyReviewLimit") => {
      const value = numberOfText(String(draft[key]), "integer");
      return value < 0 || value > 10000;
    };
    return wrong("dailyNewLimit") || !wrong("dailyReviewLimit") ? "dailyNewLimit" : "dailyReviewLimit";
  }
  if (code === "invalid_font") {
    const builtIn = ["system", "plex", "sora", "lato", "mono", "serif", "albert", "roboto", "ubuntu", "atkinson",
      "humanist", "sofia-sans", "spline-sans", "roboto-slab", "space-grotesk"];
    const plausible = (font: unknown) => typeof font === "string" && (builtIn.includes(font) || font.startsWith("custom:"));
    return plausible(draft.uiFont) ? "cardFont" : "uiFont";
  }
  return null;
}
