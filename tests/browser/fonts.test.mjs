import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startBrinkel } from "./lib/brinkel.mjs";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { makeHome } from "./lib/processes.mjs";
import { LANG_OF, text } from "./lib/texts.mjs";

let home;
let brinkel;
let browser;

before(async () => {
  home = makeHome();
  brinkel = await startBrinkel({ home: home.dir, env: { LANG: LANG_OF.ko } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await brinkel?.stop();
  home?.remove();
});

// Draws each character in the title's own font and compares it with a code point no font
// has: a character the machine cannot show comes out as that same missing-glyph box.
function drawnGlyphs(title, characters) {
  return title.evaluate((element, wanted) => {
    const font = getComputedStyle(element).fontFamily;
    const canvas = document.createElement("canvas");
    canvas.width = 64;
    canvas.height = 64;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    const draw = (character) => {
      context.clearRect(0, 0, 64, 64);
      context.font = `40px ${font}`;
      context.fillStyle = "#000";
      context.textBaseline = "top";
      context.fillText(character, 4, 4);
      return Array.from(context.getImageData(0, 0, 64, 64).data);
    };
    const missing = draw("\u{10FFFD}").join();
    return wanted.map((character) => {
      const pixels = draw(character);
      let inked = 0;
      for (let at = 3; at < pixels.length; at += 4) if (pixels[at] !== 0) inked += 1;
      return { character, box: pixels.join() === missing, inked };
    });
  }, characters);
}

test("a Korean title and an emoji are drawn with real glyphs", async () => {
  const { page, close } = await openPage(browser, brinkel.pageUrl());
  try {
    const title = text("ko", "common.message.getStartedWithBrinkel");
    const shown = page.getByText(title).first();
    await shown.waitFor();
    const hangul = [...title].filter((character) => /\p{Script=Hangul}/u.test(character));
    assert.ok(hangul.length > 0, title);
    const drawn = await drawnGlyphs(shown, [...hangul, "😀"]);
    for (const glyph of drawn) {
      assert.equal(glyph.box, false, `${glyph.character} is the missing-glyph box`);
      assert.ok(glyph.inked > 0, `${glyph.character} left no ink`);
    }
  } finally {
    await close();
  }
});
