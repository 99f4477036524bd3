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
  test("polls every 2500 ms from load", () =>
    withLauncher(async ({ page, bridge }) => {
      const count = async () => (await bridge.calls()).filter((c) => c.command === "get_status").length;
      assert.equal(await count(), 1);
      await page.clock.runFor(2499);
      assert.equal(await count(), 1);
      await page.clock.runFor(1);
      assert.equal(await count(), 2);
      await page.clock.runFor(5000);
      assert.equal(await count(), 4);
    }));

  test("polls do not wait for earlier ones and render in order of arrival", () =>
    withLauncher(async ({ page, bridge }) => {
      await page.clock.runFor(5000);
      assert.equal((await bridge.pending("get_status")).length, 3);
      // Newest answers first; the oldest one arrives last and is what stands.
      await bridge.settleNth("get_status", 2, "resolve", kOnline);
      assert.equal((await readState(page)).primary, "Stop Kova");
      await bridge.settleNth("get_status", 1, "resolve", kOfflineMissing);
      assert.equal((await readState(page)).primary, "Install & Start");
      await bridge.settleNth("get_status", 0, "resolve", { ...kOfflineInstalled, message: "oldest" });
      assert.equal((await readState(page)).statusText, "oldest");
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
