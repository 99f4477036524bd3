// Every way we know for a page to reach another address, each aimed at its own path under
// `origin` (a loopback listener), so the listener's log names whatever got through; and the two
// ways a string becomes code. Run inside the launcher page by the page tests (Chromium) and the
// window test (WebKit); `skip` names attempts to leave out. Returns the names of the attempts
// made and of the strings that ran as code. Nothing here waits: the caller gives stray requests
// time to arrive.
(origin, skip = []) => {
  const ran = [];
  window.__ran = ran;
  const url = (name) => `${origin}/${name}`;
  const add = (tag, properties, parent = document.body) =>
    parent.append(Object.assign(document.createElement(tag), properties));
  const attempts = {
    fetch: () => fetch(url("fetch"), { mode: "no-cors" }),
    xhr: () => {
      const request = new XMLHttpRequest();
      request.open("GET", url("xhr"));
      request.send();
    },
    beacon: () => navigator.sendBeacon(url("beacon"), "launched"),
    websocket: () => new WebSocket(url("websocket").replace(/^http/, "ws")),
    eventsource: () => new EventSource(url("eventsource")),
    image: () => { new Image().src = url("image"); },
    background: () => { document.body.style.backgroundImage = `url("${url("background")}")`; },
    stylesheet: () => add("link", { rel: "stylesheet", href: url("stylesheet") }, document.head),
    preload: () => add("link", { rel: "preload", as: "image", href: url("preload") }, document.head),
    preconnect: () => add("link", { rel: "preconnect", href: url("preconnect") }, document.head),
    script: () => add("script", { src: url("script") }, document.head),
    // Both run at once when allowed.
    inline: () => add("script", { textContent: "window.__ran.push('inline')" }, document.head),
    eval: () => (0, eval)("window.__ran.push('eval')"),
    font: () => new FontFace("Elsewhere", `url("${url("font")}")`).load(),
    frame: () => add("iframe", { src: url("frame") }),
    object: () => add("object", { data: url("object") }),
    media: () => add("video", { src: url("media") }),
    worker: () => new Worker(url("worker")),
    form: () => {
      add("iframe", { name: "form-sink" });
      const form = Object.assign(document.createElement("form"), {
        method: "post", action: url("form"), target: "form-sink",
      });
      document.body.append(form);
      form.submit();
    },
  };
  const made = [];
  for (const [name, attempt] of Object.entries(attempts)) {
    if (skip.includes(name)) continue;
    made.push(name);
    try {
      Promise.resolve(attempt()).catch(() => {});
    } catch {
      // Refused at once (a SecurityError); what counts is whether anything arrives.
    }
  }
  return { made, ran };
}
