import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vitest/config";

// React's JSX goes through esbuild's automatic runtime; no React plugin is needed for a
// production build, and the page is never served by Vite's dev server inside the program.
export default defineConfig({
  plugins: [tailwindcss()],
  // Escaped, the script is all Latin-1, which the web engine keeps at one byte a character
  // instead of two for the whole script.
  esbuild: { jsx: "automatic", charset: "ascii" },
  // The text catalogs arrive as one JSON text each: the engine reads JSON far faster than it
  // compiles and runs an object literal of hundreds of keys.
  json: { namedExports: false, stringify: true },
  build: {
    // The asset table embeds whatever lands here: the page, its script, the views' scripts that
    // it imports when a view is first opened, and one stylesheet.
    assetsInlineLimit: 0,
    // The views' scripts are fetched from the program itself when they are opened; a preload
    // list would fetch them all at start, which is what the split avoids.
    modulePreload: false,
    sourcemap: false,
    emptyOutDir: true,
    rollupOptions: {
      // Radix and lucide mark their modules "use client" for server rendering, which this page never does.
      onwarn(warning, warn) {
        if (warning.code === "MODULE_LEVEL_DIRECTIVE") return;
        warn(warning);
      },
    },
  },
  test: {
    environment: "node",
    include: ["src/**/*.test.{ts,tsx}"],
    // Rendering tests wait on timers and the fake bridge; a loaded machine stretches them past 5 s.
    testTimeout: 15_000,
    // The theme test reads the theme's own text; every other stylesheet stays out of the tests.
    css: { include: [/styles\/theme\.css/] },
  },
});
