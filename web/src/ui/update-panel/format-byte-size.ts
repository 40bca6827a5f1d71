const UNITS = ["KB", "MB", "GB"] as const;

// 1,024 per step up to GB; one decimal below ten, none from ten on.
export function formatByteSize(count: number): string {
  if (count < 1024) return `${count} B`;
  let value = count / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value >= 10 ? Math.round(value).toString() : value.toFixed(1)} ${UNITS[unit]}`;
}
