// The page's place between runs: the screen that was open, saved through save_ui_checkpoint and
// read back at start. The checkpoint's sections are the application's; a screen without a
// section of its own is saved under the section it belongs to (About under "settings"). A
// checkpoint that cannot be read is cleared and the page opens on Home; the back end itself
// moves a damaged file aside and answers null.
import type { Invoke } from "../ipc/invoke";

export type Route = "home" | "settings" | "about";
export const routes: readonly Route[] = ["home", "settings", "about"];

export type CheckpointSection = "home" | "settings";

export function sectionOfRoute(route: Route): CheckpointSection {
  return route === "home" ? "home" : "settings";
}

// The route a read checkpoint opens: its section when the page has a screen for it, else Home.
export function routeOfCheckpoint(checkpoint: unknown): Route {
  if (typeof checkpoint !== "object" || checkpoint === null) return "home";
  const section = (checkpoint as { section?: unknown }).section;
  return section === "settings" ? "settings" : "home";
}

export async function restoreRoute(invoke: Invoke): Promise<Route> {
  try {
    return routeOfCheckpoint(await invoke("get_ui_checkpoint", {}));
  } catch {
    await invoke("clear_ui_checkpoint", {}).catch(() => undefined);
    return "home";
  }
}

export async function saveRoute(invoke: Invoke, route: Route): Promise<void> {
  await invoke("save_ui_checkpoint", { input: { section: sectionOfRoute(route) } });
}
