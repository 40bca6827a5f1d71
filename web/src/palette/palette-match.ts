// cmdk's default fuzzy score accepts any entry that holds the typed letters in order, so
// "settings" finds a pull request by "s…e…t…t…i…n…g…s" spread over its title and author.
// Here every typed word must appear as it is typed; entries where it starts a word rank first.
export function paletteScore(value: string, search: string): number {
  const tokens = search.toLocaleLowerCase().split(/\s+/u).filter((token) => token !== "");
  if (tokens.length === 0) return 1;
  const text = value.toLocaleLowerCase();
  let wordStarts = 0;
  for (const token of tokens) {
    const at = text.indexOf(token);
    if (at < 0) return 0;
    if (startsWord(text, token)) wordStarts++;
  }
  return 0.5 + (0.5 * wordStarts) / tokens.length;
}

function startsWord(text: string, token: string): boolean {
  for (let at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + 1)) {
    if (at === 0 || !/[\p{L}\p{N}]/u.test(text[at - 1])) return true;
  }
  return false;
}
