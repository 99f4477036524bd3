// Browser tests: the primary button's start and stop sequences and the desk buttons.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  kOfflineInstalled,
  kOfflineMissing,
  kOnline,
  readState,
  useLauncher,
} from "./harness.mjs";

// Opens the page and renders `record` as its first status.
const withLauncher = useLauncher();

const commandsOf = async (bridge) => (await bridge.calls()).map((c) => c.command);
const actionCommands = async (bridge) => (await commandsOf(bridge)).filter((c) => c !== "get_status");

const kOnlineLook = {
  statusText: "Online",
  dot: "on",
  progress: null,
  primary: "Stop Kova",
  primaryMode: "stop",
  primaryEnabled: true,
  desksEnabled: [true, true],
};

describe("primary button", () => {
  test("start: installs, then starts, then refreshes", () =>
    withLauncher(kOfflineMissing, async ({ page, bridge }) => {
      await page.click("#btn-primary");
      assert.deepEqual(await readState(page), {
        statusText: "Ready to install Kova",
        dot: "busy",
        progress: "Installing Kova if needed…",
        primary: "Install & Start",
        primaryMode: "start",
        primaryEnabled: false,
        desksEnabled: [false, false],
      });
      // start_gateway must wait for ensure_runtime's answer.
      assert.deepEqual(await actionCommands(bridge), ["ensure_runtime"]);

      await bridge.resolve("ensure_runtime", kOfflineInstalled);
      assert.deepEqual(await actionCommands(bridge), ["ensure_runtime", "start_gateway"]);
      assert.equal((await readState(page)).progress, "Starting desk…");

      // The action's record is rendered while still busy: label and text follow it,
      // the dot keeps pulsing and nothing can be pressed until the closing refresh.
      await bridge.resolve("start_gateway", kOnline);
      assert.deepEqual(await readState(page), {
        statusText: "Online — desk is ready",
        dot: "busy",
        progress: null,
        primary: "Stop Kova",
        primaryMode: "stop",
        primaryEnabled: false,
        desksEnabled: [false, false],
      });
      assert.equal((await bridge.pending("get_status")).length, 1, "closing refresh");
      assert.equal(await page.locator("#progress").textContent(), "");

      await bridge.resolve("get_status", { ...kOnline, message: "" });
      assert.deepEqual(await readState(page), kOnlineLook);

      const calls = await bridge.calls();
      for (const call of calls) assert.deepEqual(call.args, {}, call.command);
    }));

  test("stop: the desk buttons stay as they were until the next render", () =>
    withLauncher(kOnline, async ({ page, bridge }) => {
      await page.click("#btn-primary");
      assert.deepEqual(await readState(page), {
        statusText: "Online — desk is ready",
        dot: "busy",
        progress: "Stopping…",
        primary: "Stop Kova",
        primaryMode: "stop",
        primaryEnabled: false,
        desksEnabled: [true, true],
      });
      assert.deepEqual(await actionCommands(bridge), ["stop_gateway"]);

      await bridge.resolve("stop_gateway", kOfflineInstalled);
      assert.deepEqual(await readState(page), {
        statusText: "Offline",
        dot: "busy",
        progress: null,
        primary: "Start Kova",
        primaryMode: "start",
        primaryEnabled: false,
        desksEnabled: [false, false],
      });

      await bridge.resolve("get_status", { ...kOfflineInstalled, message: "Stopped" });
      assert.deepEqual(await readState(page), {
        statusText: "Stopped",
        dot: "off",
        progress: null,
        primary: "Start Kova",
        primaryMode: "start",
        primaryEnabled: true,
        desksEnabled: [false, false],
      });
    }));

  // A page loaded again while a start still runs has its polls queued behind that start: until
  // one answers, a press would queue a second start.
  test("nothing can be pressed before the first record, which enables the button", () =>
    withLauncher(null, async ({ page, bridge }) => {
      assert.equal((await readState(page)).primaryEnabled, false);
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await page.evaluate(() => {
        const button = document.getElementById("btn-primary");
        button.disabled = false;
        button.click();
        button.disabled = true;
      });
      // A failed poll is no record: the page still does not know the state.
      await bridge.reject("get_status", "Status is unavailable");
      assert.equal((await readState(page)).primaryEnabled, false);
      assert.deepEqual(await actionCommands(bridge), []);

      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOfflineInstalled);
      assert.equal((await readState(page)).primaryEnabled, true);
      await page.click("#btn-primary");
      assert.deepEqual(await actionCommands(bridge), ["ensure_runtime"]);
    }));

  test("a second press while busy does nothing", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      await page.click("#btn-primary");
      // The button is disabled, so press it the way only script could.
      await page.evaluate(() => {
        const button = document.getElementById("btn-primary");
        button.disabled = false;
        button.click();
      });
      assert.deepEqual(await actionCommands(bridge), ["ensure_runtime"]);
    }));

  const failures = [
    {
      name: "ensure_runtime",
      first: kOfflineMissing,
      answers: [],
      error: "uv could not be installed: the installer exited with status 1",
      commands: ["ensure_runtime"],
      label: "Install & Start",
    },
    {
      name: "start_gateway",
      first: kOfflineInstalled,
      answers: [["ensure_runtime", kOfflineInstalled]],
      error: "The gateway did not answer within 45 seconds",
      commands: ["ensure_runtime", "start_gateway"],
      label: "Start Kova",
    },
    {
      name: "stop_gateway",
      first: kOnline,
      answers: [],
      error: "Could not stop the gateway: Operation not permitted (os error 1)",
      commands: ["stop_gateway"],
      label: "Stop Kova",
    },
  ];

  for (const { name, first, answers, error, commands, label } of failures) {
    test(`a failing ${name} shows its sentence until the closing refresh`, () =>
      withLauncher(first, async ({ page, bridge }) => {
        await page.click("#btn-primary");
        for (const [command, value] of answers) await bridge.resolve(command, value);
        await bridge.reject(name, error);

        assert.deepEqual(await actionCommands(bridge), commands);
        const failed = await readState(page);
        assert.deepEqual(
          { statusText: failed.statusText, dot: failed.dot, progress: failed.progress, primary: failed.primary, primaryEnabled: failed.primaryEnabled },
          { statusText: error, dot: "off", progress: null, primary: label, primaryEnabled: false },
        );
        assert.equal(await page.locator("#progress").textContent(), "");

        await bridge.resolve("get_status", { ...kOnline, message: "" });
        assert.deepEqual(await readState(page), kOnlineLook);
      }));
  }

  test("a failing closing refresh leaves the controls until a poll succeeds", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      await page.click("#btn-primary");
      await bridge.resolve("ensure_runtime", kOfflineInstalled);
      await bridge.resolve("start_gateway", kOnline);
      await bridge.reject("get_status", "Status is unavailable");
      const stuck = await readState(page);
      assert.equal(stuck.statusText, "Status is unavailable");
      assert.equal(stuck.dot, "busy");
      assert.equal(stuck.primaryEnabled, false);
      assert.deepEqual(stuck.desksEnabled, [false, false]);

      await page.clock.runFor(2500);
      await bridge.resolve("get_status", { ...kOnline, message: "" });
      assert.deepEqual(await readState(page), kOnlineLook);
    }));
});

describe("polls during an action", () => {
  test("an answer that arrives while busy is dropped, whenever it was sent", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      await page.clock.runFor(2500); // sent before the press
      await page.click("#btn-primary");
      const before = await readState(page);
      await bridge.resolve("get_status", kOnline);
      await page.clock.runFor(2500); // sent during the action
      await bridge.resolve("get_status", kOnline);
      assert.deepEqual(await readState(page), before);

      // Still a start: the dropped answers did not change the online flag.
      await bridge.resolve("ensure_runtime", kOfflineInstalled);
      assert.deepEqual(await actionCommands(bridge), ["ensure_runtime", "start_gateway"]);
    }));

  // The host runs one command at a time: a poll sent during the last step of an action waits
  // behind it, and then is as fresh as any refresh sent after it.
  test("after a long action the poll that waited is the closing refresh, and a press comes next", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      await page.click("#btn-primary");
      await bridge.resolve("ensure_runtime", null);
      await page.clock.runFor(45000);
      assert.deepEqual(await commandsOf(bridge), ["get_status", "ensure_runtime", "start_gateway", "get_status"]);
      await bridge.resolve("start_gateway", kOnline);
      assert.equal((await commandsOf(bridge)).length, 4, "the closing refresh asked again");

      await bridge.resolve("get_status", { ...kOnline, message: "" });
      assert.deepEqual(await readState(page), kOnlineLook);
      await page.click("#btn-primary");
      assert.deepEqual((await bridge.pending()).map((c) => c.command), ["stop_gateway"]);
    }));

  test("a failing poll is shown while busy without ending the busy look", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      await page.click("#btn-primary");
      await page.clock.runFor(2500);
      await bridge.reject("get_status", "Status is unavailable");
      const state = await readState(page);
      assert.equal(state.statusText, "Status is unavailable");
      assert.equal(state.dot, "busy");
      assert.equal(state.progress, "Installing Kova if needed…");
      assert.equal(state.primaryEnabled, false);
    }));
});

describe("desk buttons", () => {
  const desks = [
    { name: "trading", button: "#btn-trade", which: "terminal" },
    { name: "control", button: "#btn-control", which: "control" },
  ];

  for (const { name, button, which } of desks) {
    test(`the ${name} button asks for the ${which} desk and changes nothing on success`, () =>
      withLauncher(kOnline, async ({ page, bridge }) => {
        const before = await readState(page);
        await page.click(button);
        const calls = await bridge.pending("open_desk");
        assert.deepEqual(calls.map((c) => c.args), [{ which }]);
        await bridge.resolve("open_desk", null);
        assert.deepEqual(await readState(page), before);
      }));
  }

  test("a refusal shows in the status text and leaves the buttons enabled", () =>
    withLauncher(kOnline, async ({ page, bridge }) => {
      await page.click("#btn-control");
      await bridge.reject("open_desk", "The gateway is not running");
      const state = await readState(page);
      assert.equal(state.statusText, "The gateway is not running");
      assert.equal(state.dot, "on");
      assert.deepEqual(state.desksEnabled, [true, true]);
    }));
});

describe("host notices", () => {
  const notice = (page, detail) =>
    page.evaluate((detail) => window.dispatchEvent(new CustomEvent("kova-notice", { detail })), detail);

  test("a notice shows in the status text like a refused desk press, and the next poll replaces it", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      const before = await readState(page);
      await notice(page, "Start Kova first");
      assert.deepEqual(await readState(page), { ...before, statusText: "Start Kova first" });
      // Only a sentence is shown.
      await notice(page, { message: "not a sentence" });
      await notice(page, null);
      assert.equal((await readState(page)).statusText, "Start Kova first");

      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOfflineInstalled);
      assert.equal((await readState(page)).statusText, "Offline");
    }));

  test("a notice before the first record waits for it and then stands over its text", () =>
    withLauncher(null, async ({ page, bridge }) => {
      await notice(page, "An older notice");
      await notice(page, "Start Kova first");
      assert.equal((await readState(page)).statusText, "Checking…");
      await bridge.resolve("get_status", kOfflineMissing);
      assert.deepEqual(await readState(page), {
        statusText: "Start Kova first",
        dot: "off",
        progress: null,
        primary: "Install & Start",
        primaryMode: "start",
        primaryEnabled: true,
        desksEnabled: [false, false],
      });
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOfflineMissing);
      assert.equal((await readState(page)).statusText, "Ready to install Kova");
    }));
});
