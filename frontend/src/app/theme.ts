// The colour theme. The page follows the system's light or dark preference until the learner
// picks a theme in the settings; that choice is kept in the page's storage too, so that the
// script in the page's head paints the right background before the first frame.
export type Theme = "light" | "dark" | "console" | "synthwave";
export const themes: readonly Theme[] = ["light", "dark", "console", "synthwave"];
const storageKey = "tamrel.theme";

export function isTheme(value: unknown): value is Theme {
  return typeof value === "string" && (themes as readonly string[]).includes(value);
}

export function chosenTheme(): Theme | null {
  try {
    const stored = localStorage.getItem(storageKey);
    return isTheme(stored) ? stored : null;
  } catch {
    return null;
  }
}

export function systemTheme(): Theme {
  return typeof matchMedia === "function" && matchMedia("(prefers-color-scheme: light)").matches ? "light" : "dark";
}

export function applyTheme(theme: Theme): void {
  document.documentElement.dataset.theme = theme;
}

export function rememberChosenTheme(theme: Theme): void {
  try {
    localStorage.setItem(storageKey, theme);
  } catch {
    // Without storage the theme still applies for this run.
  }
  applyTheme(theme);
}
