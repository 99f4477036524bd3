// Browser tests: how status records and polls reach the page.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  kOfflineInstalled,
  kOfflineMissing,
  kOnline,
  readState,
  useLauncher,
} from "./harness.mjs";

const withPage = useLauncher();
const withLauncher = (body) => withPage(null, body);

const kChecking = {
  statusText: "Checking…",
  dot: "off",
  progress: null,
  primary: "Start Kova",
  primaryMode: null,
  primaryEnabled: false,
  desksEnabled: [false, false],
};

describe("rendering a status record", () => {
  test("before any record the page is checking and asks for the status once", () =>
    withLauncher(async ({ page, bridge }) => {
      assert.deepEqual(await readState(page), kChecking);
      assert.deepEqual(await bridge.calls(), [
        { command: "get_status", args: {}, options: undefined, settled: false },
      ]);
    }));

  const rows = [
    {
      name: "not installed",
      record: kOfflineMissing,
      want: { statusText: "Ready to install Kova", dot: "off", primary: "Install & Start", primaryMode: "start", primaryEnabled: true, desksEnabled: [false, false] },
    },
    {
      name: "installed and stopped",
      record: { ...kOfflineInstalled, message: "Stopped by hand" },
      want: { statusText: "Stopped by hand", dot: "off", primary: "Start Kova", primaryMode: "start", primaryEnabled: true, desksEnabled: [false, false] },
    },
    {
      name: "online",
      record: kOnline,
      want: { statusText: "Online — desk is ready", dot: "on", primary: "Stop Kova", primaryMode: "stop", primaryEnabled: true, desksEnabled: [true, true] },
    },
    {
      name: "online decides the label even without kova",
      record: { ...kOnline, managed: false, kovaInstalled: false },
      want: { statusText: "Online — desk is ready", dot: "on", primary: "Stop Kova", primaryMode: "stop", primaryEnabled: true, desksEnabled: [true, true] },
    },
    {
      name: "empty message while online",
      record: { ...kOnline, message: "" },
      want: { statusText: "Online", dot: "on", primary: "Stop Kova", primaryMode: "stop", primaryEnabled: true, desksEnabled: [true, true] },
    },
    {
      name: "missing message and flags",
      record: {},
      want: { statusText: "Offline", dot: "off", primary: "Install & Start", primaryMode: "start", primaryEnabled: true, desksEnabled: [false, false] },
    },
    {
      name: "non-string message",
      record: { online: false, kovaInstalled: true, message: 42 },
      want: { statusText: "Offline", dot: "off", primary: "Start Kova", primaryMode: "start", primaryEnabled: true, desksEnabled: [false, false] },
    },
    {
      name: "markup in the message stays text",
      record: { ...kOfflineInstalled, message: "<b>not bold</b>" },
      want: { statusText: "<b>not bold</b>", dot: "off", primary: "Start Kova", primaryMode: "start", primaryEnabled: true, desksEnabled: [false, false] },
    },
  ];

  for (const { name, record, want } of rows) {
    test(name, () =>
      withLauncher(async ({ page, bridge }) => {
        await bridge.resolve("get_status", record);
        assert.deepEqual(await readState(page), { progress: null, ...want });
      }));
  }

  test("a later record replaces an earlier one", () =>
    withLauncher(async ({ page, bridge }) => {
      await bridge.resolve("get_status", kOnline);
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOfflineMissing);
      const state = await readState(page);
      assert.equal(state.primary, "Install & Start");
      assert.equal(state.dot, "off");
      assert.deepEqual(state.desksEnabled, [false, false]);
    }));
});

describe("polling", () => {
  const polls = async (bridge) => (await bridge.calls()).filter((c) => c.command === "get_status").length;

  test("polls every 2500 ms from load while each poll is answered in time", () =>
    withLauncher(async ({ page, bridge }) => {
      assert.equal(await polls(bridge), 1);
      await bridge.resolve("get_status", kOfflineInstalled);
      await page.clock.runFor(2499);
      assert.equal(await polls(bridge), 1);
      await page.clock.runFor(1);
      assert.equal(await polls(bridge), 2);
      for (let tick = 0; tick < 2; tick++) {
        await bridge.resolve("get_status", kOfflineInstalled);
        await page.clock.runFor(2500);
      }
      assert.equal(await polls(bridge), 4);
    }));

  // A slow host (a probe that waits its whole time, a command ahead of it on the worker) must not
  // collect a queue of polls: each would delay the next press by another probe.
  test("no poll is sent while the previous one is out; the next tick after its answer sends one", () =>
    withLauncher(async ({ page, bridge }) => {
      await page.clock.runFor(60000);
      assert.equal(await polls(bridge), 1);
      await bridge.resolve("get_status", kOnline);
      assert.equal(await polls(bridge), 1, "an answer does not send the next poll by itself");
      await page.clock.runFor(2500);
      assert.equal(await polls(bridge), 2);
      // A failed answer frees the way like any other.
      await bridge.reject("get_status", "Status is unavailable");
      await page.clock.runFor(2500);
      assert.equal(await polls(bridge), 3);
      assert.equal((await bridge.pending("get_status")).length, 1);
    }));

  test("a poll that brings the same record rewrites no text", () =>
    withLauncher(async ({ page, bridge }) => {
      await bridge.resolve("get_status", kOnline);
      await page.evaluate(() => {
        window.__textWrites = 0;
        new MutationObserver((records) => {
          window.__textWrites += records.length;
        }).observe(document.body, { childList: true, characterData: true, subtree: true });
      });
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", kOnline);
      assert.equal(await page.evaluate(() => window.__textWrites), 0);
      await page.clock.runFor(2500);
      await bridge.resolve("get_status", { ...kOnline, message: "changed" });
      assert.ok(await page.evaluate(() => window.__textWrites) > 0);
    }));

  const failures = [
    { name: "a sentence", value: "Status is unavailable", shown: "Status is unavailable" },
    { name: "a non-string value", value: 503, shown: "503" },
  ];
  for (const { name, value, shown } of failures) {
    test(`a failed poll shows ${name} and changes nothing else`, () =>
      withLauncher(async ({ page, bridge }) => {
        await bridge.resolve("get_status", kOnline);
        await page.clock.runFor(2500);
        await bridge.reject("get_status", value);
        assert.deepEqual(await readState(page), {
          statusText: shown,
          dot: "on",
          progress: null,
          primary: "Stop Kova",
          primaryMode: "stop",
          primaryEnabled: true,
          desksEnabled: [true, true],
        });
      }));
  }
});
