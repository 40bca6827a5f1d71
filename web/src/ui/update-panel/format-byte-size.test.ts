import { describe, expect, it } from "vitest";
import { formatByteSize } from "./format-byte-size";

describe("formatByteSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [10240, "10 KB"],
    [5242880, "5.0 MB"],
    [1099511627776, "1024 GB"],
  ])("%d bytes read %s", (count, text) => {
    expect(formatByteSize(count)).toBe(text);
  });
});
