export const MAX_TITLE_UNITS = 200;
export const MAX_DESCRIPTION_UNITS = 4000;

// U+0000 to U+001F and U+007F to U+009F.
// eslint-disable-next-line no-control-regex -- control characters are what these look for
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
// eslint-disable-next-line no-control-regex -- as above, less tab and line feed
const CONTROL_BUT_TAB_AND_LF = /[\u0000-\u0008\u000b-\u001f\u007f-\u009f]/;

export function trimmedTitle(title: string): string {
  return title.trim();
}

export function descriptionLength(description: string): number {
  return description.replace(/\r\n/g, "\n").length;
}

// The back end's rule, told before anything is sent; the title is reported first.
export function validatePrText(title: string, description: string): "title" | "description" | null {
  const trimmed = trimmedTitle(title);
  if (trimmed === "" || trimmed.length > MAX_TITLE_UNITS || CONTROL.test(trimmed)) return "title";
  const lines = description.replace(/\r\n/g, "\n");
  if (lines.length > MAX_DESCRIPTION_UNITS || CONTROL_BUT_TAB_AND_LF.test(lines)) return "description";
  return null;
}

export function shortBranchName(ref: string): string {
  return ref.startsWith("refs/heads/") ? ref.slice("refs/heads/".length) : ref;
}
