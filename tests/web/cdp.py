"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe (no sockets, no
downloads): Debian's chromium, started headless with a fresh profile."""
import fcntl
import json
import os
import queue
import shutil
import subprocess
import threading


def find_chromium():
    for name in (os.environ.get("TRAPROAD_CHROMIUM", ""), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError("no chromium on PATH (apt-get install chromium, or set TRAPROAD_CHROMIUM)")


class Browser:
    def __init__(self, profile_dir, executable=None):
        # Pipes moved to fds 3 (commands in) and 4 (answers out), where Chromium expects them.
        cmd_r, cmd_w = os.pipe()
        out_r, out_w = os.pipe()
        hi_cmd_r = fcntl.fcntl(cmd_r, fcntl.F_DUPFD, 10)
        hi_out_w = fcntl.fcntl(out_w, fcntl.F_DUPFD, 10)

        def wire():
            os.dup2(hi_cmd_r, 3)
            os.dup2(hi_out_w, 4)

        args = [executable or find_chromium(), "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-default-browser-check", "--enable-unsafe-swiftshader", "--mute-audio",
                "--autoplay-policy=user-gesture-required", "--remote-debugging-pipe",
                "--user-data-dir=" + profile_dir, "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium will not start as root with its sandbox
        # For measuring by hand: TRAPROAD_BROWSER_FLAGS adds flags (say
        # "--js-flags=--trace-wasm-compilation-times"), TRAPROAD_BROWSER_LOG names a file that
        # takes the browser's own output.
        args += os.environ.get("TRAPROAD_BROWSER_FLAGS", "").split()
        log_path = os.environ.get("TRAPROAD_BROWSER_LOG")
        log = open(log_path, "ab") if log_path else subprocess.DEVNULL
        self.proc = subprocess.Popen(args, preexec_fn=wire, pass_fds=(3, 4, hi_cmd_r, hi_out_w),
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        if log_path:
            log.close()
        for fd in (cmd_r, out_w, hi_cmd_r, hi_out_w):
            os.close(fd)
        self.out = os.fdopen(cmd_w, "wb", buffering=0)
        self.inp = os.fdopen(out_r, "rb", buffering=0)
        self.next_id = 0
        self.lock = threading.Lock()
        self.waiting = {}
        self.events = queue.Queue()
        self.listeners = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buf = b""
        while True:
            chunk = self.inp.read(1 << 16)
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                if "id" in msg:
                    with self.lock:
                        box = self.waiting.pop(msg["id"], None)
                    if box:
                        box.put(msg)
                else:
                    for listener in list(self.listeners):
                        listener(msg)
        for box in list(self.waiting.values()):
            box.put({"error": {"message": "browser closed"}})

    def send(self, method, params=None, session=None, timeout=60):
        with self.lock:
            self.next_id += 1
            msg_id = self.next_id
            box = queue.Queue()
            self.waiting[msg_id] = box
        msg = {"id": msg_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.out.write(json.dumps(msg).encode() + b"\0")
        answer = box.get(timeout=timeout)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Page:
    """One tab, attached in flat mode; keeps its console messages and exceptions."""

    def __init__(self, browser):
        self.browser = browser
        self.target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = browser.send("Target.attachToTarget", {"targetId": self.target, "flatten": True})["sessionId"]
        self.console = []  # (level, text)
        self.handlers = []  # called with (method, params) for each of this tab's events
        browser.listeners.append(self._event)
        for domain in ("Runtime", "Log", "Page"):
            self.send(domain + ".enable")

    def _event(self, msg):
        if msg.get("sessionId") != self.session:
            return
        method, p = msg.get("method"), msg.get("params", {})
        for handler in list(self.handlers):
            handler(method, p)
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append((p.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            self.console.append(("error", d.get("exception", {}).get("description") or d.get("text", "")))
        elif method == "Log.entryAdded":
            e = p.get("entry", {})
            self.console.append((e.get("level"), e.get("text", "") + " " + e.get("url", "")))

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def eval(self, expression, timeout=60):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": True}, timeout)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise RuntimeError(d.get("exception", {}).get("description") or d.get("text"))
        return r.get("result", {}).get("value")

    def close(self):
        """Closes the tab as a player would (the page hears its pagehide)."""
        self.browser.listeners.remove(self._event)
        self.browser.send("Target.closeTarget", {"targetId": self.target})

    def errors(self):
        return [text for level, text in self.console if level == "error"]
