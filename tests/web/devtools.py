"""Headless Chromium driven through the DevTools protocol over a pipe (--remote-debugging-pipe),
with Python's standard library alone, and a static file server on 127.0.0.1.

  with Browser(chromium) as browser:
      page = browser.open("http://127.0.0.1:PORT/")
      value = page.evaluate("1 + 1")
      png = page.screenshot()
"""

import base64
import fcntl
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    # The page plays sound without a click.
    "--autoplay-policy=no-user-gesture-required",
]


def find_chromium(setting=None):
    """The browser to run: `setting` (a path or name), $CHROMIUM, or chromium on PATH."""
    for name in (setting, os.environ.get("CHROMIUM"), "chromium", "chromium-browser"):
        if name:
            found = shutil.which(name)
            if found:
                return found
    return None


class ProtocolError(Exception):
    pass


class Browser:
    """One headless Chromium with a fresh profile, ended when the block ends."""

    def __init__(self, chromium, window=(1280, 860)):
        self.profile = tempfile.mkdtemp(prefix="velk-chromium-")
        command = [chromium, *CHROMIUM_FLAGS, f"--user-data-dir={self.profile}",
                   f"--window-size={window[0]},{window[1]}", "--remote-debugging-pipe"]
        if os.getuid() == 0:
            command.append("--no-sandbox")  # Chromium refuses to run as root in its sandbox
        # The browser reads commands from descriptor 3 and writes answers to descriptor 4.
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        def onto_3_and_4():
            # Both ends are first moved above 4, so that neither is overwritten by the other.
            high_read = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD, 10)
            high_write = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD, 10)
            os.dup2(high_read, 3)
            os.dup2(high_write, 4)
        self.process = subprocess.Popen(
            command, pass_fds=(3, 4), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=onto_3_and_4)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.next_id = 0
        self.buffer = b""
        self.events = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self.send("Browser.close")
        except (ProtocolError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise ProtocolError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None):
        """Sends one command and returns its result; events that arrive meanwhile are kept."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, session=None):
        """The first event `method` (of `session`), waiting for it if it has not come yet."""
        while True:
            for index, event in enumerate(self.events):
                if event.get("method") == method and (session is None or event.get("sessionId") == session):
                    return self.events.pop(index)
            self.events.append(self._read_message())

    def open(self, url):
        """A new tab on `url`, returned once the page has loaded."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session)
        page.send("Page.enable")
        page.send("Runtime.enable")
        # Every request the page makes is kept among the events (Network.requestWillBeSent).
        page.send("Network.enable")
        page.navigate(url)
        return page


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session

    def send(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})
        self.browser.wait_event("Page.loadEventFired", self.session)

    def evaluate(self, expression):
        """The value of `expression` (a promise is awaited); a thrown error raises ProtocolError."""
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True})
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise ProtocolError(f"in the page: {text}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20.0):
        """Evaluates `expression` until it is true; its value, or ProtocolError at `timeout`."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise ProtocolError(f"still false after {timeout} s: {expression}")
            time.sleep(0.02)

    def go_offline(self):
        """From now on every request of the page fails as it would without a network, and the
        browser's HTTP cache is emptied (a service worker's storage stays)."""
        self.send("Network.clearBrowserCache")
        self.send("Network.emulateNetworkConditions",
                  {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def screenshot(self):
        """The page as it looks, a PNG file's bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".mjs": "text/javascript", ".js": "text/javascript", ".wasm": "application/wasm",
                      ".json": "application/json", ".svg": "image/svg+xml"}

    def __init__(self, *args, served, **kwargs):
        self.served = served
        super().__init__(*args, **kwargs)

    def log_request(self, code="-", size="-"):
        self.served.append(self.path)

    def log_message(self, *args):
        pass


class StaticServer:
    """Serves `folder` on 127.0.0.1 at a free port the system picks, until the block ends or
    stop(). `served` lists the path of every request answered, from any page or worker."""

    def __init__(self, folder):
        self.served = []
        handler = functools.partial(QuietHandler, directory=str(folder), served=self.served)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        """Stops serving: the port is closed, and requests to it are refused."""
        if self.thread.is_alive():
            self.server.shutdown()
            self.server.server_close()
            self.thread.join()
