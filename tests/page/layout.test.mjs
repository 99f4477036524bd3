// Browser tests: what the page looks like in the 420 x 560 window, offline, and the
// image files the page and the package ship.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import {
  drawnFaces,
  kOfflineMissing,
  kOnline,
  kRepoRoot,
  useLauncher,
} from "./harness.mjs";

const withPage = useLauncher();
const withLauncher = (body) => withPage(null, body);

// Jumps style transitions to their end so computed values are the final ones.
function finishTransitions(page) {
  return page.evaluate(() => {
    for (const animation of document.getAnimations()) {
      if (animation instanceof CSSTransition) animation.finish();
    }
  });
}

function measure(page) {
  return page.evaluate(() => {
    const box = (selector) => {
      const r = document.querySelector(selector).getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: r.width, height: r.height };
    };
    const children = [...document.querySelector("main.desk").children].filter((el) => !el.hidden);
    return {
      mask: box(".mask"),
      status: box("#status"),
      progress: box("#progress"),
      primary: box("#btn-primary"),
      row: box(".row"),
      trade: box("#btn-trade"),
      control: box("#btn-control"),
      contentTop: Math.min(...children.map((el) => el.getBoundingClientRect().top)),
      contentBottom: Math.max(...children.map((el) => el.getBoundingClientRect().bottom)),
      contentLeft: Math.min(...children.map((el) => el.getBoundingClientRect().left)),
      contentRight: Math.max(...children.map((el) => el.getBoundingClientRect().right)),
      footer: document.querySelector(".foot").textContent,
      version: document.getElementById("ver").textContent,
    };
  });
}

describe("document", () => {
  test("head carries its parts in order, with our own font stylesheet and no outside host", () =>
    withLauncher(async ({ page }) => {
      const head = await page.evaluate(() =>
        [...document.head.children].map((el) => ({
          tag: el.tagName.toLowerCase(),
          attrs: Object.fromEntries([...el.attributes].map((a) => [a.name, a.value])),
          text: el.textContent,
        })),
      );
      assert.equal(await page.evaluate(() => document.doctype?.name), "html");
      assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
      assert.equal(await page.evaluate(() => document.characterSet), "UTF-8");
      assert.deepEqual(
        head.map(({ tag, attrs }) => [tag, attrs.rel ?? attrs.type ?? attrs.name ?? Object.keys(attrs)[0] ?? null]),
        [
          ["meta", "charset"],
          ["meta", "viewport"],
          ["title", null],
          ["link", "stylesheet"],
          ["script", "module"],
          ["link", "stylesheet"],
        ],
      );
      const [, viewport, title, fonts, script, style] = head;
      assert.equal(viewport.attrs.content, "width=device-width, initial-scale=1.0");
      assert.equal(title.text, "Kova");
      assert.deepEqual(fonts.attrs, { rel: "stylesheet", href: "/assets/fonts.css" });
      // The build names its script and stylesheet by their content; the offline test below lists them.
      const { src, ...module } = script.attrs;
      assert.deepEqual(module, { type: "module", crossorigin: "" });
      assert.match(src, /^\/assets\/index-[\w-]+\.js$/);
      const { href, ...sheet } = style.attrs;
      assert.deepEqual(sheet, { rel: "stylesheet", crossorigin: "" });
      assert.match(href, /^\/assets\/index-[\w-]+\.css$/);
    }));

  test("renders fully offline from the page's own files, asking nothing elsewhere", () =>
    withLauncher(async ({ page, bridge, blocked, server }) => {
      const seen = server.requested.length;
      await page.reload();
      await bridge.resolve("get_status", kOnline);
      await page.evaluate(() => document.fonts.ready);
      const rendered = await page.evaluate(() => ({
        image: document.querySelector(".mask").complete && document.querySelector(".mask").naturalWidth,
        background: getComputedStyle(document.body).backgroundColor,
        status: document.getElementById("status-text").textContent,
      }));
      assert.deepEqual(rendered, { image: 320, background: "rgb(4, 6, 10)", status: "Online — desk is ready" });
      // Only the latin subset of each face the page shows: its texts have nothing beyond it.
      assert.deepEqual(new Set(server.requested.slice(seen)), new Set([
        "/index.html",
        "/assets/index-CfV_l6CQ.js",
        "/assets/index-tYPgzh0L.css",
        "/assets/mask-CqjHkV6E.png",
        "/assets/fonts.css",
        "/assets/fonts/michroma-latin-400-normal.woff2",
        "/assets/fonts/oxanium-latin-500-normal.woff2",
        "/assets/fonts/sora-latin-400-normal.woff2",
        "/assets/fonts/sora-latin-600-normal.woff2",
      ]));
      assert.deepEqual(blocked, []);
    }));
});

describe("layout at 420 x 560", () => {
  const states = [
    { name: "checking", drive: async () => {} },
    { name: "not installed", drive: async ({ bridge }) => bridge.resolve("get_status", kOfflineMissing) },
    { name: "online", drive: async ({ bridge }) => bridge.resolve("get_status", kOnline) },
    {
      name: "starting, progress shown",
      drive: async ({ page, bridge }) => {
        await bridge.resolve("get_status", kOfflineMissing);
        await page.click("#btn-primary");
        // The press's scale(.98) eases back over 0.15 s of real time; measure the size at rest.
        await page.evaluate(() =>
          Promise.all(document.getElementById("btn-primary").getAnimations().map((a) => a.finished)));
      },
    },
  ];

  for (const { name, drive } of states) {
    test(`${name}: sizes hold and everything fits`, () =>
      withLauncher(async (launcher) => {
        await drive(launcher);
        const m = await measure(launcher.page);
        assert.deepEqual([m.mask.width, m.mask.height], [132, 132]);
        assert.equal(m.primary.width, 280);
        assert.equal(m.row.width, 280);
        assert.deepEqual([m.trade.width, m.control.width], [136, 136]);
        assert.equal(m.primary.left, 70, "centred");
        assert.ok(m.contentTop >= 28 && m.contentBottom <= 560 - 22, `content ${m.contentTop}..${m.contentBottom}`);
        assert.ok(m.contentLeft >= 28 && m.contentRight <= 420 - 28);
        assert.equal(m.footer, "Paper by default · v0.1.0");
        assert.equal(m.version, "0.1.0");
      }));
  }

  test("button labels stay on one line in Sora and in the wider fallback face", () =>
    withLauncher(async ({ page }) => {
      const lineCounts = () =>
        page.evaluate(async () => {
          await document.fonts.ready;
          return ["btn-primary", "btn-trade", "btn-control"].map((id) => {
            const range = document.createRange();
            range.selectNodeContents(document.getElementById(id));
            return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
          });
        });
      const kButtons = ["#btn-primary", "#btn-trade", "#btn-control"];
      const inSora = async () =>
        Object.values(await drawnFaces(page, kButtons)).map((faces) => faces.join() === "Sora SemiBold");
      assert.deepEqual(await inSora(), [true, true, true]);
      assert.deepEqual(await lineCounts(), [1, 1, 1]);
      // What shows before the faces arrive, or if they never do.
      await page.route("**/*.woff2", (route) => route.abort());
      await page.reload();
      assert.deepEqual(await inSora(), [false, false, false]);
      assert.deepEqual(await lineCounts(), [1, 1, 1]);
    }));

  test("the hidden progress line adds no gap; shown, it adds its height and one gap", () =>
    withLauncher(async ({ page, bridge }) => {
      await bridge.resolve("get_status", kOfflineMissing);
      const hidden = await measure(page);
      // status margin 4 + gap 10 + primary margin 8, and nothing for the progress line.
      assert.equal(hidden.primary.top - hidden.status.bottom, 22);

      await page.click("#btn-primary");
      const shown = await measure(page);
      assert.ok(shown.progress.height >= 18);
      assert.equal(
        shown.contentBottom - shown.contentTop,
        hidden.contentBottom - hidden.contentTop + shown.progress.height + 10,
      );
    }));

  test("overflowing content is clipped, never scrolled", () =>
    withLauncher(async ({ page, bridge }) => {
      await bridge.resolve("get_status", { ...kOnline, message: "A very long answer. ".repeat(200) });
      const overflowing = await page.evaluate(() => document.querySelector("main").scrollHeight > 560);
      assert.ok(overflowing, "fixture must overflow the window");
      await page.mouse.move(210, 280);
      await page.mouse.wheel(0, 800);
      await page.keyboard.press("End");
      const scroll = await page.evaluate(() => ({
        window: window.scrollY,
        root: document.documentElement.scrollTop,
        body: document.body.scrollTop,
        main: document.querySelector("main").scrollTop,
        scrollbar: window.innerWidth - document.documentElement.clientWidth,
      }));
      assert.deepEqual(scroll, { window: 0, root: 0, body: 0, main: 0, scrollbar: 0 });
    }));

  test("no text can be selected", () =>
    withLauncher(async ({ page, bridge }) => {
      await bridge.resolve("get_status", kOnline);
      await page.mouse.move(2, 2);
      await page.mouse.down();
      await page.mouse.move(418, 558, { steps: 5 });
      await page.mouse.up();
      await page.dblclick(".brand");
      const dragged = await page.evaluate(() => String(window.getSelection()));
      await page.keyboard.press("Control+A");
      const all = await page.evaluate(() => String(window.getSelection()));
      assert.deepEqual([dragged, all], ["", ""]);
    }));
});

describe("looks", () => {
  test("the status dot per state", () =>
    withLauncher(async ({ page, bridge }) => {
      const dot = () =>
        page.evaluate(() => {
          const el = document.getElementById("dot");
          const s = getComputedStyle(el);
          return {
            size: [el.offsetWidth, el.offsetHeight],
            background: s.backgroundColor,
            glow: s.boxShadow,
            animation: s.animationName === "none" ? "none" : `${s.animationName} ${s.animationDuration} ${s.animationTimingFunction} ${s.animationIterationCount}`,
          };
        });
      const off = { size: [8, 8], background: "rgb(95, 111, 126)", glow: "none", animation: "none" };
      assert.deepEqual(await dot(), off);
      await bridge.resolve("get_status", kOnline);
      assert.deepEqual(await dot(), { ...off, background: "rgb(204, 255, 0)", glow: "rgba(204, 255, 0, 0.7) 0px 0px 10px 0px" });
      await page.click("#btn-primary");
      assert.deepEqual(await dot(), { ...off, background: "rgb(166, 204, 0)", animation: "pulse 1.1s ease-in-out infinite" });
      const keyframes = await page.evaluate(() =>
        document.getElementById("dot").getAnimations()[0].effect.getKeyframes().map((k) => [k.offset, Number(k.opacity)]),
      );
      assert.deepEqual(keyframes, [[0, 1], [0.5, 0.35], [1, 1]]);
    }));

  // Each row puts a button into a state, points at it (and maybe presses), and reads its style.
  const kStart = { background: "linear-gradient(150deg, rgb(204, 255, 0), rgb(166, 204, 0))", color: "rgb(10, 14, 20)", border: "0px none rgb(10, 14, 20)" };
  const kStop = { background: "none", color: "rgb(234, 241, 247)", border: "1px solid rgba(255, 255, 255, 0.08)" };
  const kGhost = { background: "none", color: "rgb(234, 241, 247)", border: "1px solid rgba(255, 255, 255, 0.08)" };
  const kEnabled = { opacity: "1", cursor: "pointer", filter: "none", transform: "none" };
  const kDisabled = { opacity: "0.35", cursor: "not-allowed", filter: "none", transform: "none" };
  const looks = [
    { name: "start, idle", record: kOfflineMissing, button: "#btn-primary", want: { ...kStart, ...kEnabled } },
    { name: "start, hovered", record: kOfflineMissing, button: "#btn-primary", hover: true, want: { ...kStart, ...kEnabled, filter: "brightness(1.05)" } },
    { name: "start, pressed", record: kOfflineMissing, button: "#btn-primary", hover: true, press: true, want: { ...kStart, ...kEnabled, filter: "brightness(1.05)", transform: "matrix(0.98, 0, 0, 0.98, 0, 0)" } },
    { name: "stop, idle", record: kOnline, button: "#btn-primary", want: { ...kStop, ...kEnabled } },
    { name: "stop, hovered", record: kOnline, button: "#btn-primary", hover: true, want: { ...kStop, ...kEnabled, filter: "brightness(1.05)", border: "1px solid rgba(204, 255, 0, 0.45)" } },
    { name: "stop, disabled and hovered", record: kOnline, busy: true, button: "#btn-primary", hover: true, want: { ...kStop, ...kDisabled, border: "1px solid rgba(204, 255, 0, 0.45)" } },
    { name: "start, disabled and pressed", record: kOfflineMissing, busy: true, button: "#btn-primary", hover: true, press: true, want: { ...kStart, ...kDisabled } },
    { name: "desk, disabled and hovered", record: kOfflineMissing, button: "#btn-trade", hover: true, want: { ...kGhost, ...kDisabled } },
    { name: "desk, hovered", record: kOnline, button: "#btn-trade", hover: true, want: { ...kGhost, ...kEnabled, color: "rgb(204, 255, 0)", border: "1px solid rgba(204, 255, 0, 0.4)" } },
    { name: "desk, pressed", record: kOnline, button: "#btn-control", hover: true, press: true, want: { ...kGhost, ...kEnabled, color: "rgb(204, 255, 0)", border: "1px solid rgba(204, 255, 0, 0.4)", transform: "matrix(0.98, 0, 0, 0.98, 0, 0)" } },
  ];

  for (const { name, record, busy, button, hover, press, want } of looks) {
    test(`button look: ${name}`, () =>
      withLauncher(async ({ page, bridge }) => {
        await bridge.resolve("get_status", record);
        if (busy) await page.click("#btn-primary");
        await page.mouse.move(0, 0);
        if (hover) {
          const r = await page.locator(button).boundingBox();
          await page.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
        }
        if (press) await page.mouse.down();
        await finishTransitions(page);
        const got = await page.$eval(button, (el) => {
          const s = getComputedStyle(el);
          return {
            background: s.backgroundImage === "none" ? (s.backgroundColor === "rgba(0, 0, 0, 0)" ? "none" : s.backgroundColor) : s.backgroundImage,
            color: s.color,
            border: `${s.borderTopWidth} ${s.borderTopStyle} ${s.borderTopColor}`,
            opacity: s.opacity,
            cursor: s.cursor,
            filter: s.filter,
            transform: s.transform,
          };
        });
        if (press) await page.mouse.up();
        assert.deepEqual(got, want);
      }));
  }
});

describe("image files", () => {
  // Reads the IHDR chunk, which a valid PNG must carry first.
  function pngHeader(bytes) {
    const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.ok(bytes.subarray(0, 8).equals(signature), "PNG signature");
    assert.equal(bytes.toString("latin1", 12, 16), "IHDR");
    return {
      width: bytes.readUInt32BE(16),
      height: bytes.readUInt32BE(20),
      bitDepth: bytes[24],
      colourType: bytes[25],
      interlace: bytes[28],
    };
  }

  const files = [
    ["page/assets/mask-CqjHkV6E.png", 320],
    ["icons/32x32.png", 32],
    ["icons/128x128.png", 128],
    ["icons/128x128@2x.png", 256],
  ];
  for (const [file, size] of files) {
    test(`${file} is ${size} x ${size} 8-bit RGBA, not interlaced`, async () => {
      const header = pngHeader(await readFile(path.join(kRepoRoot, file)));
      assert.deepEqual(header, { width: size, height: size, bitDepth: 8, colourType: 6, interlace: 0 });
    });
  }

  test("the logo stands on a fully transparent ground with lime lenses", () =>
    withLauncher(async ({ page }) => {
      const pixels = await page.evaluate(async () => {
        const img = document.querySelector(".mask");
        await img.decode();
        const canvas = document.createElement("canvas");
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const ctx = canvas.getContext("2d");
        ctx.drawImage(img, 0, 0);
        const { data, width, height } = ctx.getImageData(0, 0, canvas.width, canvas.height);
        let borderAlpha = 0;
        for (let i = 0; i < width; i++) {
          for (const [x, y] of [[i, 0], [i, height - 1], [0, i], [width - 1, i]]) {
            borderAlpha = Math.max(borderAlpha, data[(y * width + x) * 4 + 3]);
          }
        }
        // Count opaque, lime pixels: strong red and green, little blue.
        let lime = 0;
        for (let p = 0; p < data.length; p += 4) {
          const [r, g, b, a] = data.subarray(p, p + 4);
          if (a === 255 && g > 200 && r > 150 && b < 80) lime++;
        }
        return { borderAlpha, lime, total: width * height };
      });
      assert.equal(pixels.borderAlpha, 0);
      assert.ok(pixels.lime > pixels.total * 0.05, `lime pixels: ${pixels.lime}`);
    }));
});
