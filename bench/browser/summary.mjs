// The medians and spread the browser measurements report.
export function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), min: sorted[0], max: sorted.at(-1), p25: at(0.25), p75: at(0.75), p90: at(0.9) };
}

export const fixed = (value) => value.toFixed(1);
