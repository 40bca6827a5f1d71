import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { currentWindowLabel } from "./lib/bridge";
import { MainView } from "./views/MainView";
import { TrayView } from "./views/TrayView";
import "./styles/index.css";

const root = document.getElementById("root");
if (root) {
  // Until the personalization applies the saved theme, follow the system.
  const dark = window.matchMedia("(prefers-color-scheme: dark)").matches;
  document.documentElement.classList.toggle("dark", dark);
  document.documentElement.style.colorScheme = dark ? "dark" : "light";
  createRoot(root).render(<StrictMode>{currentWindowLabel() === "tray-popover" ? <TrayView /> : <MainView />}</StrictMode>);
}
