// A small W3C WebDriver client over fetch: what the page tests need from
// WebKitWebDriver, nothing more.

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export class WebDriverError extends Error {
  constructor(method, path, status, value) {
    super(`${method} ${path}: ${status} ${value?.error ?? ""}: ${value?.message ?? JSON.stringify(value)}`);
    this.error = value?.error;
  }
}

async function call(base, method, path, body, timeoutMs = 60_000) {
  const response = await fetch(base + path, {
    method,
    signal: AbortSignal.timeout(timeoutMs),
    headers: body === undefined ? {} : { "content-type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let value;
  try {
    value = JSON.parse(text).value;
  } catch {
    value = { message: text };
  }
  if (!response.ok) throw new WebDriverError(method, path, response.status, value);
  return value;
}

// One element of the page, as the driver knows it.
export class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }
  #call(method, path, body) {
    return this.session.call(method, `/element/${this.id}${path}`, body);
  }
  click() {
    return this.#call("POST", "/click", {});
  }
  text() {
    return this.#call("GET", "/text");
  }
  attribute(name) {
    return this.#call("GET", `/attribute/${encodeURIComponent(name)}`);
  }
  property(name) {
    return this.#call("GET", `/property/${encodeURIComponent(name)}`);
  }
  sendKeys(text) {
    return this.#call("POST", "/value", { text });
  }
  find(css) {
    return this.#call("POST", "/element", { using: "css selector", value: css }).then((v) => this.session.element(v));
  }
  findAll(css) {
    return this.#call("POST", "/elements", { using: "css selector", value: css }).then((list) =>
      list.map((v) => this.session.element(v)),
    );
  }
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // Starts a session, which starts the program the capabilities name.
  static async create(base, capabilities) {
    const value = await call(base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    return new Session(base, value.sessionId);
  }

  call(method, path, body) {
    return call(this.base, method, `/session/${this.id}${path}`, body);
  }

  element(value) {
    return new Element(this, value[ELEMENT_KEY]);
  }

  delete() {
    return call(this.base, "DELETE", `/session/${this.id}`);
  }

  // The windows the session may drive.
  windowHandles() {
    return this.call("GET", "/window/handles");
  }

  url() {
    return this.call("GET", "/url");
  }

  title() {
    return this.call("GET", "/title");
  }

  // Runs a function body in the page; `arguments` holds `args`.
  execute(script, ...args) {
    return this.call("POST", "/execute/sync", { script, args });
  }

  // The body's last argument is the callback that ends the script.
  executeAsync(script, ...args) {
    return this.call("POST", "/execute/async", { script, args });
  }

  find(css) {
    return this.call("POST", "/element", { using: "css selector", value: css }).then((v) => this.element(v));
  }

  findAll(css) {
    return this.call("POST", "/elements", { using: "css selector", value: css }).then((list) =>
      list.map((v) => this.element(v)),
    );
  }

  // A PNG of the page as it is drawn now.
  async screenshot() {
    return Buffer.from(await this.call("GET", "/screenshot"), "base64");
  }

  setTimeouts(timeouts) {
    return this.call("POST", "/timeouts", timeouts);
  }
}

// Polls `probe` until it returns something truthy (errors count as not
// yet); fails with `what` after `timeoutMs`.
export async function waitFor(what, probe, { timeoutMs = 10_000, intervalMs = 50 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
      last = value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline)
      throw new Error(`not within ${timeoutMs} ms: ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`);
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}
