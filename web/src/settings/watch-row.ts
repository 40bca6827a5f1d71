// With no pipeline chosen every one is watched (the section says so), and each row says so too.
export function watchRowText(watched: boolean, chosenCount: number): { key: string; eye: boolean } {
  if (watched) return { key: "common.message.watching", eye: true };
  if (chosenCount === 0) return { key: "settings.watchingAll", eye: true };
  return { key: "common.message.notWatching", eye: false };
}
