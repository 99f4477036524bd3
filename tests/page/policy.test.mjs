// Browser tests: the page under the launcher's content policy. It works as before, and nothing
// it could be made to request leaves for another address.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import {
  kOfflineMissing,
  kOnline,
  kRepoRoot,
  launchBrowser,
  openLauncher,
  readState,
  startListener,
  startServer,
} from "./harness.mjs";

const kAttempts = await readFile(path.join(kRepoRoot, "tests/support/request_attempts.js"), "utf8");
// Chromium opens a connection for a preconnect hint, and ahead of a frame's or a form's
// navigation, before it asks the policy; no request follows. So here only requests count, and the
// preconnect is left out. And code evaluated through the DevTools protocol may run eval whatever
// the policy says, so eval is left out too. The window test holds the launcher's WebKit to both.
const kSkip = ["preconnect", "eval"];

let browser;
let listener;
const servers = {};
before(async () => {
  browser = await launchBrowser();
  listener = await startListener();
  servers.policy = await startServer();
  servers.none = await startServer({ policy: "" });
});
after(async () => {
  await browser?.close();
  await listener?.close();
  await Promise.all(Object.values(servers).map((server) => server.close()));
});

async function withPage(server, body) {
  const launcher = await openLauncher(browser, server, { allow: [listener.origin] });
  try {
    await body(launcher);
  } finally {
    await launcher.context.close();
  }
}

// Makes every attempt from inside the page, gives stray requests a moment, and answers what the
// listener heard and which directives refused something.
async function attemptRequests(page) {
  listener.heard.paths.length = 0;
  listener.heard.connections = 0;
  const { made, ran } = await page.evaluate(`(${kAttempts})(${JSON.stringify(listener.origin)}, ${JSON.stringify(kSkip)})`);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const violations = await page.evaluate(() => [...new Set(window.__violations)].sort());
  return { made, ran, heard: { ...listener.heard, paths: [...listener.heard.paths].sort() }, violations };
}

describe("content policy", () => {
  test("the page loads, renders and runs its controls without a single refusal", () =>
    withPage(servers.policy, async ({ page, bridge, blocked }) => {
      await page.evaluate(() => document.fonts.ready);
      await bridge.resolve("get_status", kOfflineMissing);
      await page.click("#btn-primary");
      await bridge.resolve("ensure_runtime", kOfflineMissing);
      await bridge.resolve("start_gateway", kOnline);
      await bridge.resolve("get_status", kOnline);
      assert.equal((await readState(page)).statusText, "Online — desk is ready");
      const loaded = await page.evaluate(() => ({
        logo: document.querySelector(".mask").naturalWidth,
        stylesheet: getComputedStyle(document.body).backgroundColor,
        brandFace: document.fonts.check("22px Michroma"),
      }));
      assert.deepEqual(loaded, { logo: 320, stylesheet: "rgb(4, 6, 10)", brandFace: true });
      assert.deepEqual(await page.evaluate(() => window.__violations), []);
      assert.deepEqual(blocked, []);
    }));

  test("nothing the page tries reaches another address, and no string runs as code", () =>
    withPage(servers.policy, async ({ page }) => {
      const { made, ran, heard, violations } = await attemptRequests(page);
      assert.deepEqual(heard.paths, []);
      assert.deepEqual(ran, []);
      assert.deepEqual(violations, [
        "connect-src", "font-src", "form-action", "frame-src", "img-src", "media-src", "object-src",
        "script-src-elem", "style-src-elem",
      ]);
      assert.ok(made.length > 10, `attempts made: ${made}`);
    }));

  // Without the policy the same attempts do arrive, so the test above is not vacuous.
  test("served without the policy, the same attempts arrive", () =>
    withPage(servers.none, async ({ page }) => {
      const { ran, heard, violations } = await attemptRequests(page);
      assert.deepEqual(violations, []);
      assert.deepEqual(ran, ["inline"]);
      for (const name of ["fetch", "image", "stylesheet", "script", "font", "frame", "form"]) {
        assert.ok(heard.paths.includes(`/${name}`), `${name} did not arrive: ${heard.paths}`);
      }
    }));
});
