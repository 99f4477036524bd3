// Browser tests: the page from the keyboard and through a screen reader, and with reduced motion.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { kOfflineInstalled, kOfflineMissing, kOnline, readState, useLauncher } from "./harness.mjs";

const withLauncher = useLauncher();

// The focused element and the ring it shows.
function focusRing(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    const s = getComputedStyle(el);
    return {
      id: el.id || el.tagName.toLowerCase(),
      visible: el.matches(":focus-visible"),
      outline: s.outlineStyle === "none" ? "none" : `${s.outlineWidth} ${s.outlineStyle} ${s.outlineColor} +${s.outlineOffset}`,
    };
  });
}

// Waits (on Node's clock: the page's is paused) until focus is no longer on `id`, and checks that it
// went to the body.
async function focusLeaves(page, id, timeoutMs = 5000) {
  const until = Date.now() + timeoutMs;
  let now = await focusRing(page);
  while (now.id === id && Date.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    now = await focusRing(page);
  }
  assert.equal(now.id, "body");
}

// The accessibility node Chromium builds for the first element matching `selector`.
async function axNode(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { root } = await cdp.send("DOM.getDocument");
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
    const { nodes } = await cdp.send("Accessibility.getPartialAXTree", { nodeId, fetchRelatives: false });
    const node = nodes[0];
    return {
      role: node.role?.value,
      ignoredFor: (node.ignoredReasons ?? []).map((reason) => reason.name),
      properties: Object.fromEntries((node.properties ?? []).map((p) => [p.name, p.value.value])),
    };
  } finally {
    await cdp.detach();
  }
}

const kRing = "2px solid rgb(204, 255, 0) +2px";

describe("keyboard", () => {
  const orders = [
    { name: "not installed", record: kOfflineMissing, stops: ["btn-primary"] },
    { name: "online", record: kOnline, stops: ["btn-primary", "btn-trade", "btn-control"] },
  ];
  for (const { name, record, stops } of orders) {
    test(`${name}: Tab visits the enabled buttons in order, each with the accent ring`, () =>
      withLauncher(record, async ({ page }) => {
        const seen = [];
        for (let i = 0; i < stops.length; i++) {
          await page.keyboard.press("Tab");
          seen.push(await focusRing(page));
        }
        assert.deepEqual(seen, stops.map((id) => ({ id, visible: true, outline: kRing })));
      }));
  }

  test("Enter and Space press the focused button", () =>
    withLauncher(kOnline, async ({ page, bridge }) => {
      await page.keyboard.press("Tab");
      await page.keyboard.press("Tab");
      await page.keyboard.press("Space");
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      const desks = (await bridge.calls()).filter((c) => c.command === "open_desk").map((c) => c.args.which);
      assert.deepEqual(desks, ["terminal", "control"]);
    }));

  // Holding a key sends key-downs marked as repeats until its key-up; Enter presses on each.
  test("a held Enter presses Start once, not Stop when the button comes back; a fresh press does", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      const actions = async () => (await bridge.calls()).map((c) => c.command).filter((c) => c !== "get_status");
      await page.keyboard.press("Tab");
      await page.keyboard.down("Enter");
      await bridge.resolve("ensure_runtime", null);
      await page.keyboard.down("Enter");
      await bridge.resolve("start_gateway", kOnline);
      await bridge.resolve("get_status", kOnline);
      assert.deepEqual(await focusRing(page), { id: "btn-primary", visible: true, outline: kRing });
      await page.keyboard.down("Enter");
      await page.keyboard.down("Enter");
      assert.deepEqual(await actions(), ["ensure_runtime", "start_gateway"]);
      await page.keyboard.up("Enter");
      await page.keyboard.press("Enter");
      assert.deepEqual(await actions(), ["ensure_runtime", "start_gateway", "stop_gateway"]);
    }));

  // The button comes back in the middle of a held key-down's dispatch, as a busy window's
  // closing refresh may answer then: the key-down was aimed at the page, its press reaches the
  // button.
  test("a held Enter aimed at the page while focus comes back to Stop presses nothing", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      const actions = async () => (await bridge.calls()).map((c) => c.command).filter((c) => c !== "get_status");
      await page.keyboard.press("Tab");
      await page.keyboard.down("Enter");
      await bridge.resolve("ensure_runtime", null);
      await bridge.resolve("start_gateway", kOnline);
      await focusLeaves(page, "btn-primary");
      await page.evaluate((record) => {
        window.addEventListener("keydown", () => {
          const poll = window.__bridge.calls.find((c) => !c.settled && c.command === "get_status");
          poll.settled = true;
          poll.resolve(record);
        }, { once: true });
      }, kOnline);
      await page.keyboard.down("Enter");
      assert.deepEqual(await focusRing(page), { id: "btn-primary", visible: true, outline: kRing });
      assert.deepEqual(await actions(), ["ensure_runtime", "start_gateway"]);
    }));

  // A key let go while another window has the focus sends its key-up there.
  test("a key held as the window loses focus is not held once it comes back", () =>
    withLauncher(kOnline, async ({ page, bridge }) => {
      const desks = async () => (await bridge.calls()).filter((c) => c.command === "open_desk").length;
      for (let i = 0; i < 2; i++) await page.keyboard.press("Tab");
      await page.keyboard.down("Enter");
      await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
      await page.keyboard.down("Enter");
      assert.equal(await desks(), 2);
    }));

  const held = [
    { key: "Enter", tabs: 2, which: "terminal" },
    { key: "Space", tabs: 3, which: "control" },
  ];
  for (const { key, tabs, which } of held) {
    test(`a held ${key} on a desk button asks for the desk once per press`, () =>
      withLauncher(kOnline, async ({ page, bridge }) => {
        const desks = async () => (await bridge.calls()).filter((c) => c.command === "open_desk").map((c) => c.args.which);
        for (let i = 0; i < tabs; i++) await page.keyboard.press("Tab");
        for (let i = 0; i < 4; i++) await page.keyboard.down(key);
        await page.keyboard.up(key);
        assert.deepEqual(await desks(), [which]);
        await page.keyboard.press(key);
        assert.deepEqual(await desks(), [which, which]);
      }));
  }

  test("a pointer press focuses without a ring, also after the keyboard showed one", () =>
    withLauncher(kOnline, async ({ page }) => {
      await page.click("#btn-trade");
      assert.deepEqual(await focusRing(page), { id: "btn-trade", visible: false, outline: "none" });
      await page.keyboard.press("Tab");
      assert.deepEqual(await focusRing(page), { id: "btn-control", visible: true, outline: kRing });
      await page.click("#btn-trade");
      assert.deepEqual(await focusRing(page), { id: "btn-trade", visible: false, outline: "none" });
    }));
});

describe("keeping the keyboard user's place", () => {
  // Each row presses the primary button, finishes the action, and says where focus ends.
  const rows = [
    {
      name: "a start pressed with Enter gives focus back to the button, ring and all",
      record: kOfflineMissing,
      press: async ({ page }) => {
        await page.keyboard.press("Tab");
        await page.keyboard.press("Enter");
      },
      finish: async ({ bridge }) => {
        await bridge.resolve("ensure_runtime", kOfflineInstalled);
        await bridge.resolve("start_gateway", kOnline);
        await bridge.resolve("get_status", kOnline);
      },
      focus: { id: "btn-primary", visible: true, outline: kRing },
    },
    {
      name: "a failed closing refresh: focus comes back with the poll that enables the button",
      record: kOnline,
      press: async ({ page }) => {
        await page.keyboard.press("Tab");
        await page.keyboard.press("Space");
      },
      finish: async ({ page, bridge }) => {
        await bridge.resolve("stop_gateway", kOfflineInstalled);
        await bridge.reject("get_status", "Status is unavailable");
        // The disabled button loses focus at the page's next rendering update, which a loaded
        // machine may not have reached yet.
        await focusLeaves(page, "btn-primary");
        await page.clock.runFor(2500);
        await bridge.resolve("get_status", kOfflineInstalled);
      },
      focus: { id: "btn-primary", visible: true, outline: kRing },
    },
    {
      name: "a pointer press is not followed by a focus move",
      record: kOfflineMissing,
      press: async ({ page }) => page.click("#btn-primary"),
      finish: async ({ bridge }) => {
        await bridge.reject("ensure_runtime", "no network");
        await bridge.resolve("get_status", kOfflineMissing);
      },
      focus: { id: "body", visible: false, outline: "none" },
    },
    {
      name: "a user who moved on to a desk button during a stop stays there",
      record: kOnline,
      press: async ({ page }) => {
        await page.keyboard.press("Tab");
        await page.keyboard.press("Enter");
      },
      finish: async ({ page, bridge }) => {
        await page.keyboard.press("Tab");
        await bridge.reject("stop_gateway", "Could not stop the gateway: Operation not permitted (os error 1)");
        await bridge.resolve("get_status", kOnline);
      },
      focus: { id: "btn-trade", visible: true, outline: kRing },
    },
  ];
  for (const { name, record, press, finish, focus } of rows) {
    test(name, () =>
      withLauncher(record, async (launcher) => {
        await press(launcher);
        assert.equal((await readState(launcher.page)).dot, "busy");
        await finish(launcher);
        assert.equal((await readState(launcher.page)).primaryEnabled, true);
        assert.deepEqual(await focusRing(launcher.page), focus);
      }));
  }
});

describe("screen reader", () => {
  test("reads the page as landmarks, text, a status and three buttons", () =>
    withLauncher(null, async ({ page, bridge }) => {
      const tree = (statusText, primary, primaryState, desks) => [
        "- main:",
        '  - img "Kova"',
        "  - paragraph: KOVA",
        "  - paragraph: Your local trading desk, one click away.",
        `  - status: ${statusText}`,
        `  - button "${primary}"${primaryState}`,
        `  - button "Trading Terminal"${desks}`,
        `  - button "Control"${desks}`,
        "  - paragraph: Paper by default · v0.1.0",
      ].join("\n");
      assert.equal(await page.locator("body").ariaSnapshot(), tree("Checking…", "Start Kova", " [disabled]", " [disabled]"));
      await bridge.resolve("get_status", kOnline);
      assert.equal(await page.locator("body").ariaSnapshot(), tree("Online — desk is ready", "Stop Kova", "", ""));
    }));

  test("the status line is a polite, whole-line live region", () =>
    withLauncher(kOfflineMissing, async ({ page }) => {
      const status = await axNode(page, "#status-text");
      assert.equal(status.role, "status");
      assert.deepEqual([status.properties.live, status.properties.atomic], ["polite", true]);
    }));

  test("the background glows and the status dot are hidden from assistive technology", () =>
    withLauncher(kOnline, async ({ page }) => {
      for (const selector of [".aurora", ".blob.b1", ".blob.b2", "#dot"]) {
        const { ignoredFor } = await axNode(page, selector);
        assert.ok(ignoredFor.some((reason) => reason.startsWith("ariaHidden")), `${selector}: ${ignoredFor}`);
      }
    }));
});

describe("reduced motion", () => {
  // Busy (the dot pulses) with the pointer pressing a button (its transitions run).
  const kPreferences = [
    { reducedMotion: "no-preference", moving: true },
    { reducedMotion: "reduce", moving: false },
  ];
  for (const { reducedMotion, moving } of kPreferences) {
    test(`${reducedMotion}: ${moving ? "the busy dot pulses and buttons ease" : "nothing animates"}`, () =>
      withLauncher(kOnline, async ({ page }) => {
        await page.emulateMedia({ reducedMotion });
        await page.click("#btn-primary");
        const box = await page.locator("#btn-trade").boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        const motion = await page.evaluate(() => ({
          running: document.getAnimations().length > 0,
          dot: getComputedStyle(document.getElementById("dot")).animationName,
          busy: document.getElementById("dot").dataset.state,
        }));
        await page.mouse.up();
        assert.deepEqual(motion, { running: moving, dot: moving ? "pulse" : "none", busy: "busy" });
      }));
  }
});
