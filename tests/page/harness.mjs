// Shared fixture for the page tests: serves page/ on a loopback port with the launcher's content
// policy, drives Debian's Chromium, and stands in for the host with a bridge whose calls the test
// settles by hand.

import http from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

export const kRepoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const kPageRoot = path.join(kRepoRoot, "page");

const kContentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

// The policy the launcher serves its page with, read from the C++ header that defines it (a
// sequence of adjacent string literals), so both engines test the one text that ships.
async function readPagePolicy() {
  const header = await readFile(path.join(kRepoRoot, "app/access_policy.h"), "utf8");
  const literals = header.match(/kPageContentPolicy =\s*((?:"[^"]*"\s*)+);/);
  if (!literals) throw new Error("kPageContentPolicy not found in app/access_policy.h");
  return [...literals[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]).join("");
}

export const kPagePolicy = await readPagePolicy();

// Answers GET requests from page/ only, with `policy` as the Content-Security-Policy header (none
// when empty); records every path asked for.
export async function startServer({ policy = kPagePolicy } = {}) {
  const requested = [];
  const server = http.createServer(async (req, res) => {
    const urlPath = new URL(req.url, "http://localhost").pathname;
    requested.push(urlPath);
    const file = path.join(kPageRoot, path.normalize(urlPath));
    const type = kContentTypes[path.extname(file)];
    if (req.method !== "GET" || !file.startsWith(kPageRoot + path.sep) || !type) {
      res.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      const headers = { "content-type": type, "cache-control": "no-store" };
      if (policy) headers["content-security-policy"] = policy;
      res.writeHead(200, headers).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    requested,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// A loopback server that answers nothing useful and records whatever reaches it: each request's
// path, and every connection, also one that never sends a request (a preconnect).
export async function startListener() {
  const heard = { connections: 0, paths: [] };
  const server = http.createServer((req, res) => {
    heard.paths.push(new URL(req.url, "http://localhost").pathname);
    res.writeHead(204).end();
  });
  server.on("connection", () => heard.connections++);
  server.on("upgrade", (req, socket) => {
    heard.paths.push(new URL(req.url, "http://localhost").pathname);
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    heard,
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--no-first-run",
      "--disable-sync",
      "--disable-quic",
    ],
  });
}

// Runs in the page before any of its scripts: what the content policy refused, by directive.
function recordViolations() {
  window.__violations = [];
  document.addEventListener("securitypolicyviolation", (event) => {
    window.__violations.push(event.effectiveDirective);
  });
}

// Runs in the page before any of its scripts, like the host's injected bridge.
function installFakeBridge() {
  const calls = [];
  window.__bridge = { calls };
  window.kova = {
    invoke(command, args, options) {
      return new Promise((resolve, reject) => {
        calls.push({ command, args, options, resolve, reject, settled: false });
      });
    },
  };
}

// Opens the launcher page in a 420 x 560 window with the clock under the test's control:
// no timer fires unless the test advances time. Requests that leave the local server are aborted
// and listed in `blocked`, except those to the loopback origins in `allow`.
export async function openLauncher(browser, server, { allow = [] } = {}) {
  const context = await browser.newContext({ viewport: { width: 420, height: 560 } });
  const blocked = [];
  await context.route(
    (url) => url.origin !== server.origin && !allow.includes(url.origin),
    (route) => {
      blocked.push(route.request().url());
      return route.abort();
    },
  );
  const page = await context.newPage();
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await page.addInitScript(recordViolations);
  await page.addInitScript(installFakeBridge);
  await page.goto(`${server.origin}/index.html`);
  return { page, context, blocked, server, bridge: new Bridge(page) };
}

export class Bridge {
  constructor(page) {
    this.page = page;
  }

  // Every call the page has made so far, oldest first, as { command, args, options, settled }.
  calls() {
    return this.page.evaluate(() =>
      window.__bridge.calls.map(({ command, args, options, settled }) => ({ command, args, options, settled })),
    );
  }

  async pending(command) {
    return (await this.calls()).filter((call) => !call.settled && (!command || call.command === command));
  }

  // Settles the oldest unsettled call of `command`; fails the test if there is none.
  resolve(command, value) {
    return this.#settle(command, "resolve", value);
  }

  reject(command, value) {
    return this.#settle(command, "reject", value);
  }

  // Settles the `nth` unsettled call of `command` (0 = oldest).
  settleNth(command, nth, how, value) {
    return this.#settle(command, how, value, nth);
  }

  async #settle(command, how, value, nth = 0) {
    const found = await this.page.evaluate(
      ([command, how, value, nth]) => {
        const call = window.__bridge.calls.filter((c) => !c.settled && c.command === command)[nth];
        if (!call) return false;
        call.settled = true;
        call[how](value);
        return true;
      },
      [command, how, value, nth],
    );
    if (!found) throw new Error(`no pending ${command} call #${nth} to ${how}`);
    // The controller's continuations run as microtasks; one more round trip lets them finish.
    await this.page.evaluate(() => new Promise((resolve) => queueMicrotask(resolve)));
  }
}

// What the user sees of the controller's state, in one comparable object.
export function readState(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const primary = $("btn-primary");
    return {
      statusText: $("status-text").textContent,
      dot: $("dot").dataset.state,
      progress: $("progress").hidden ? null : $("progress").textContent,
      primary: primary.textContent,
      primaryMode: primary.dataset.mode ?? null,
      primaryEnabled: !primary.disabled,
      desksEnabled: [!$("btn-trade").disabled, !$("btn-control").disabled],
    };
  });
}

// The faces Chromium actually drew each selector's text with, as "Family weight?" names, once
// the page's fonts have settled. Read from the layout through the DevTools protocol, so a face
// that loaded but lost the cascade, or a silent fallback, shows as what it is.
export async function drawnFaces(page, selectors) {
  await page.evaluate(() => document.fonts.ready);
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send("DOM.enable");
    await cdp.send("CSS.enable");
    const { root } = await cdp.send("DOM.getDocument");
    const faces = {};
    for (const selector of selectors) {
      const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
      const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
      faces[selector] = fonts.map((font) => font.familyName);
    }
    return faces;
  } finally {
    await cdp.detach();
  }
}

export const kOfflineMissing = { online: false, managed: false, kovaInstalled: false, uvInstalled: false, message: "Ready to install Kova" };
export const kOfflineInstalled = { online: false, managed: false, kovaInstalled: true, uvInstalled: true, message: "Offline" };
export const kOnline = { online: true, managed: true, kovaInstalled: true, uvInstalled: true, message: "Online — desk is ready" };

// Registers one server and one browser for the calling test file and returns `withLauncher`:
// it opens a fresh page, optionally renders `record` as its first status, runs `body` and closes
// the page whatever happens.
export function useLauncher() {
  let server;
  let browser;
  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
  return async function withLauncher(record, body) {
    const launcher = await openLauncher(browser, server);
    try {
      if (record) await launcher.bridge.resolve("get_status", record);
      await body(launcher);
    } finally {
      await launcher.context.close();
    }
  };
}
