// The page's entry: fonts, styles and the application frame.
import "@fontsource-variable/ibm-plex-sans/wght.css";
import "@fontsource/ibm-plex-mono/400.css";
import "./styles.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";

const root = document.getElementById("root");
if (root) {
  document.documentElement.dataset.appScript = "ran";
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
