// The page's own faces: the files are the pinned @fontsource packages' bytes, the stylesheet
// declares them as those packages do, and the page draws each part in its face.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { drawnFaces, kOnline, kPageRoot, kRepoRoot, useLauncher } from "./harness.mjs";

const withLauncher = useLauncher();

const kFamilies = { michroma: "Michroma", oxanium: "Oxanium", sora: "Sora" };
const kWeights = { Michroma: [400], Oxanium: [500, 600, 700], Sora: [400, 500, 600] };
const kFontDir = path.join(kPageRoot, "assets/fonts");
const packageDir = (family) => path.join(kRepoRoot, "node_modules/@fontsource", family);

// The @font-face rules of a stylesheet, keyed by the file name of their woff2 source.
function fontFaces(css) {
  const faces = {};
  for (const [, body] of css.matchAll(/@font-face\s*{([^}]*)}/g)) {
    const descriptor = (name) => body.match(new RegExp(`${name}:\\s*([^;]*);`))?.[1].replace(/\s+/g, " ").trim();
    const source = descriptor("src").match(/url\(["']?([^"')]*\.woff2)["']?\)/)[1];
    faces[path.basename(source)] = {
      source,
      family: descriptor("font-family").replace(/["']/g, ""),
      style: descriptor("font-style"),
      weight: descriptor("font-weight"),
      display: descriptor("font-display"),
      range: descriptor("unicode-range").replace(/\s/g, ""),
    };
  }
  return faces;
}

describe("embedded faces", () => {
  test("the committed files are the pinned packages' own bytes", async () => {
    for (const name of await readdir(kFontDir)) {
      const family = name.split("-")[0];
      const ours = await readFile(path.join(kFontDir, name));
      const theirs = await readFile(path.join(packageDir(family), "files", name));
      assert.ok(ours.equals(theirs), `${name} differs from @fontsource/${family}`);
    }
    for (const family of Object.keys(kFamilies)) {
      const ours = await readFile(path.join(kPageRoot, "licenses", `${family}-OFL.txt`), "utf8");
      const theirs = await readFile(path.join(packageDir(family), "LICENSE"), "utf8");
      assert.equal(ours, theirs, `${family}'s licence`);
      assert.match(ours, /SIL Open Font License, Version 1\.1/);
    }
  });

  test("our stylesheet declares every committed face as its package does, served from /assets/fonts/", async () => {
    const ours = fontFaces(await readFile(path.join(kPageRoot, "assets/fonts.css"), "utf8"));
    assert.deepEqual(Object.keys(ours).sort(), (await readdir(kFontDir)).sort());
    const wanted = Object.entries(kWeights).flatMap(([family, weights]) =>
      weights.flatMap((weight) => ["latin", "latin-ext"].map((subset) => `${family.toLowerCase()}-${subset}-${weight}-normal.woff2`)));
    assert.deepEqual(Object.keys(ours).sort(), wanted.sort());
    for (const [name, face] of Object.entries(ours)) {
      const family = name.split("-")[0];
      const theirs = fontFaces(await readFile(path.join(packageDir(family), `${face.weight}.css`), "utf8"))[name];
      assert.ok(theirs, `@fontsource/${family} declares no ${name}`);
      assert.deepEqual({ ...face, source: path.basename(face.source) }, { ...theirs, source: name }, name);
      assert.equal(face.source, `/assets/fonts/${name}`);
      assert.equal(face.display, "swap");
    }
  });

  test("each part of the page is drawn in its face", () =>
    withLauncher(kOnline, async ({ page }) => {
      const drawn = await drawnFaces(page, [".brand", ".sub", "#status-text", "#btn-primary", "#btn-trade", "#btn-control", ".foot"]);
      // The family names inside the files: Oxanium's medium face calls itself "Oxanium ExtraLight Medium".
      assert.deepEqual(drawn, {
        ".brand": ["Michroma"],
        ".sub": ["Oxanium ExtraLight Medium"],
        "#status-text": ["Sora"],
        "#btn-primary": ["Sora SemiBold"],
        "#btn-trade": ["Sora SemiBold"],
        "#btn-control": ["Sora SemiBold"],
        ".foot": ["Sora"],
      });
    }));
});
