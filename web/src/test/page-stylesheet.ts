import { compile } from "@tailwindcss/node";
import { Scanner } from "@tailwindcss/oxide";

const styles = new URL("../styles/", import.meta.url).pathname;
const sources = new URL("..", import.meta.url).pathname;

// The page's stylesheet as the build makes it: the classes its sources use, over its own rules.
export async function pageStylesheet(): Promise<string> {
  const compiler = await compile(`@import "./index.css";`, { base: styles, onDependency() {} });
  const scanner = new Scanner({ sources: [{ base: sources, pattern: "**/*", negated: false }] });
  return compiler.build(scanner.scan());
}
