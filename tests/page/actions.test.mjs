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

  // Each row fails a press, then answers polls with `same`, the state the failure left (with
  // whatever the action installed before it failed), and then with `changed`, which ends it.
  const kStillOnline = { online: true, managed: false, kovaInstalled: false, uvInstalled: true, message: "Still online (started outside Kova)" };
  const kUvOnly = { ...kOfflineMissing, uvInstalled: true };
  const failures = [
    {
      name: "a failing ensure_runtime, uv installed but not kova",
      first: kOfflineMissing,
      steps: [["ensure_runtime", "reject", "kova could not be installed: uv tool install exited with status 1"]],
      commands: ["ensure_runtime"],
      look: { dot: "off", primary: "Install & Start" },
      same: kUvOnly,
      changed: { record: { ...kUvOnly, kovaInstalled: true, message: "Offline" }, statusText: "Offline" },
    },
    {
      name: "a first start that installs, then exits early",
      first: kOfflineMissing,
      steps: [
        ["ensure_runtime", "resolve", null],
        ["start_gateway", "reject", "Gateway exited early (exit status: 1). Try Start again."],
      ],
      commands: ["ensure_runtime", "start_gateway"],
      look: { dot: "off", primary: "Start Kova" },
      same: kOfflineInstalled,
      changed: { record: kOnline, statusText: "Online — desk is ready" },
    },
    {
      name: "a failing stop_gateway",
      first: kOnline,
      steps: [["stop_gateway", "reject", "Could not stop the gateway: Operation not permitted (os error 1)"]],
      commands: ["stop_gateway"],
      look: { dot: "off", primary: "Stop Kova" },
      same: kOnline,
      changed: { record: kOfflineInstalled, statusText: "Offline" },
    },
    {
      name: "a stop that leaves an outside gateway online",
      first: { ...kOnline, managed: false, kovaInstalled: false },
      steps: [["stop_gateway", "resolve", kStillOnline]],
      commands: ["stop_gateway"],
      look: { dot: "on", primary: "Stop Kova" },
      same: { ...kStillOnline, message: "Online — desk is ready" },
      changed: { record: { ...kOfflineMissing, uvInstalled: true }, statusText: "Ready to install Kova" },
    },
  ];

  for (const { name, first, steps, commands, look, same, changed } of failures) {
    test(`${name}: the sentence stays while the state does, and goes when it changes`, () =>
      withLauncher(first, async ({ page, bridge }) => {
        await page.click("#btn-primary");
        for (const [command, how, value] of steps) await bridge.settleNth(command, 0, how, value);
        assert.deepEqual(await actionCommands(bridge), commands);
        const [command, how, value] = steps.at(-1);
        const sentence = how === "reject" ? value : value.message;
        const failed = await readState(page);
        assert.deepEqual(
          { statusText: failed.statusText, progress: failed.progress, primaryEnabled: failed.primaryEnabled },
          { statusText: sentence, progress: null, primaryEnabled: false },
          command,
        );
        if (how === "reject") assert.equal(failed.dot, "off");
        assert.equal(await page.locator("#progress").textContent(), "");

        // The closing refresh and later polls in the same state leave it; the controls come back.
        for (let poll = 0; poll < 3; poll++) {
          await bridge.resolve("get_status", same);
          const state = await readState(page);
          assert.deepEqual(
            { statusText: state.statusText, dot: state.dot, primary: state.primary, primaryEnabled: state.primaryEnabled },
            { statusText: sentence, ...look, primaryEnabled: true },
            `poll ${poll}`,
          );
          await page.clock.runFor(2500);
        }
        await bridge.resolve("get_status", changed.record);
        assert.equal((await readState(page)).statusText, changed.statusText);
      }));
  }

  test("a standing sentence goes with the next press's outcome, or with a failing poll's text", () =>
    withLauncher(kOfflineInstalled, async ({ page, bridge }) => {
      await page.click("#btn-primary");
      await bridge.resolve("ensure_runtime", null);
      await bridge.reject("start_gateway", "Gateway exited early (exit status: 1). Try Start again.");
      await bridge.resolve("get_status", kOfflineInstalled);

      await page.click("#btn-primary");
      await bridge.reject("ensure_runtime", "no network");
      await bridge.resolve("get_status", kOfflineInstalled);
      assert.equal((await readState(page)).statusText, "no network");

      await page.clock.runFor(2500);
      await bridge.reject("get_status", "Status is unavailable");
      assert.equal((await readState(page)).statusText, "Status is unavailable");
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOfflineInstalled);
      assert.deepEqual(await readState(page), {
        statusText: "Offline",
        dot: "off",
        progress: null,
        primary: "Start Kova",
        primaryMode: "start",
        primaryEnabled: true,
        desksEnabled: [false, false],
      });
    }));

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

  test("a refusal stays while the gateway does, and goes with the next desk press", () =>
    withLauncher(kOnline, async ({ page, bridge }) => {
      const refusal = "Could not open browser: No such file or directory (os error 2)";
      await page.click("#btn-control");
      await bridge.reject("open_desk", refusal);
      const kRefused = { ...kOnlineLook, statusText: refusal };
      assert.deepEqual(await readState(page), kRefused);
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOnline);
      assert.deepEqual(await readState(page), kRefused);

      await page.click("#btn-trade");
      await bridge.resolve("open_desk", null);
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOnline);
      assert.equal((await readState(page)).statusText, "Online — desk is ready");
    }));

  // The page still showed the gateway online; the refusal is the first sign it is not.
  test("a refusal goes when the next poll finds the gateway stopped", () =>
    withLauncher(kOnline, async ({ page, bridge }) => {
      await page.click("#btn-trade");
      await bridge.reject("open_desk", "Start Kova first");
      assert.equal((await readState(page)).statusText, "Start Kova first");
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOfflineInstalled);
      assert.equal((await readState(page)).statusText, "Offline");
    }));
});

describe("host notices", () => {
  const notice = (page, detail) =>
    page.evaluate((detail) => window.dispatchEvent(new CustomEvent("kova-notice", { detail })), detail);

  test("a notice shows in the status text like a refused desk press, and stays until the state changes", () =>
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
      assert.deepEqual(await readState(page), { ...before, statusText: "Start Kova first" });
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOnline);
      assert.equal((await readState(page)).statusText, "Online — desk is ready");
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
      assert.equal((await readState(page)).statusText, "Start Kova first");
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", { ...kOfflineMissing, uvInstalled: true });
      assert.equal((await readState(page)).statusText, "Ready to install Kova");
    }));
});

describe("host actions", () => {
  const action = (page, detail) =>
    page.evaluate((detail) => window.dispatchEvent(new CustomEvent("kova-action", { detail })), detail);
  const kUpdated = "Kova was updated from 0.3.1 to 0.4.0.";
  const kBusyLook = { dot: "busy", primaryEnabled: false, desksEnabled: [false, false] };

  test("an update looks busy step by step, its record renders still busy, and its sentence stands", () =>
    withLauncher(kOnline, async ({ page, bridge }) => {
      const before = await readState(page);
      // The pill names the action throughout: the desk it showed ready is stopped meanwhile.
      const updating = { ...before, ...kBusyLook, statusText: "Updating Kova…" };
      for (const progress of ["Updating Kova…", "Stopping…", "Updating Kova…", "Starting desk…"]) {
        await action(page, { progress });
        assert.deepEqual(await readState(page), { ...updating, progress });
        // A poll that answers meanwhile, with the gateway stopped for the update, shows nothing.
        await page.clock.runFor(2500);
        await bridge.resolve("get_status", kOfflineInstalled);
      }
      assert.deepEqual(await readState(page), { ...updating, progress: "Starting desk…" });

      await action(page, { sentence: kUpdated, status: { ...kOnline, message: kUpdated } });
      assert.deepEqual(await readState(page), { ...before, ...kBusyLook, statusText: kUpdated });
      assert.equal((await bridge.pending("get_status")).length, 1, "closing refresh");
      await bridge.resolve("get_status", kOnline);
      assert.deepEqual(await readState(page), { ...kOnlineLook, statusText: kUpdated });
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOnline);
      assert.equal((await readState(page)).statusText, kUpdated);
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOfflineInstalled);
      assert.equal((await readState(page)).statusText, "Offline");
      assert.deepEqual(await actionCommands(bridge), []);
    }));

  test("a refusal without a record stands over the closing refresh like a failed press", () =>
    withLauncher(kOfflineMissing, async ({ page, bridge }) => {
      const before = await readState(page);
      await action(page, { progress: "Updating Kova…" });
      const refusal = "Kova is not installed yet: press Install & Start to install it.";
      await action(page, { sentence: refusal, status: null });
      assert.deepEqual(await readState(page), { ...before, ...kBusyLook, statusText: refusal });
      await bridge.resolve("get_status", kOfflineMissing);
      assert.deepEqual(await readState(page), { ...before, statusText: refusal });
    }));

  // The page is loaded again in the middle of an update: the host tells it the step at once, and
  // its first poll waits behind the update on the host.
  test("a page loaded in the middle comes back busy, and the end renders its first record", () =>
    withLauncher(null, async ({ page, bridge }) => {
      await action(page, { progress: "Updating Kova…" });
      assert.deepEqual(await readState(page), {
        statusText: "Updating Kova…",
        ...kBusyLook,
        progress: "Updating Kova…",
        primary: "Start Kova",
        primaryMode: null,
      });
      await action(page, { sentence: kUpdated, status: { ...kOnline, message: kUpdated } });
      await bridge.resolve("get_status", kOnline);
      assert.deepEqual(await readState(page), { ...kOnlineLook, statusText: kUpdated });
    }));
});
