#!/usr/bin/env python3
"""Serves the browser build's folder as a static host would: each file's precompressed copy
(NAME.br or NAME.gz, written beside it by scripts/web) where the browser accepts that encoding,
with its Content-Encoding and Vary; the wasm as application/wasm, so the browser compiles it
while it downloads; the manifest as application/manifest+json; revalidation (ETag, 304) instead
of stale copies, so the page's files never come from two builds; and the service worker allowed
over the whole site.

Usage: serve.py FOLDER [--port N] [--bind ADDRESS]
Also used by tests/web and bench/web (make_server)."""
import argparse
import email.utils
import http.server
import os
import posixpath
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".data": "application/octet-stream",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 excluded)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    site = "."
    extra = {}  # URL prefix -> folder (tests serve their scripts beside the page)
    quiet = True
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)

    def local_path(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        for prefix, folder in self.extra.items():
            if path.startswith(prefix):
                return os.path.join(folder, os.path.basename(path))
        # Never outside the site: normalise, then drop every leading separator and dot-dot.
        clean = posixpath.normpath(path).lstrip("/")
        if clean in ("", "."):
            clean = "index.html"
        parts = [p for p in clean.split("/") if p not in ("", ".", "..")]
        return os.path.join(self.site, *parts)

    def do_HEAD(self):
        self.respond(head=True)

    def do_GET(self):
        self.respond(head=False)

    def respond(self, head):
        path = self.local_path()
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or path.endswith((".br", ".gz")):
            self.send_error(404)
            return
        ext = os.path.splitext(path)[1].lower()
        body_path, coding = path, None
        ok = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in ok and os.path.isfile(path + suffix):
                body_path, coding = path + suffix, name
                break
        st = os.stat(body_path)
        etag = f'"{st.st_mtime_ns:x}-{st.st_size:x}{"-" + coding if coding else ""}"'
        self.send_response(304 if etag in (self.headers.get("If-None-Match") or "") else 200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        # Every file is checked again on each visit (names carry no build stamp); the service
        # worker keeps the copies that play offline.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        if any(os.path.isfile(path + s) for _, s in ENCODINGS):
            self.send_header("Vary", "Accept-Encoding")
        if coding:
            self.send_header("Content-Encoding", coding)
        if os.path.basename(path) == "sw.js":
            self.send_header("Service-Worker-Allowed", "/")
        if self._status == 304:
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_header("Content-Length", str(st.st_size))
        self.end_headers()
        if head:
            return
        try:
            with open(body_path, "rb") as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the browser went away (a reload, a closed tab)

    def send_response(self, code, message=None):
        self._status = code
        super().send_response(code, message)


class Server:
    """The site on a port of 127.0.0.1 (0: any free one), served from a thread."""

    def __init__(self, site, port=0, bind="127.0.0.1", extra=None, quiet=True):
        handler = type("SiteHandler", (Handler,), {"site": os.path.abspath(site), "extra": dict(extra or {}),
                                                   "quiet": quiet})
        self.httpd = http.server.ThreadingHTTPServer((bind, port), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.url = f"http://{bind}:{self.port}/"
        self.thread = None

    def start(self):
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        return self

    def close(self):
        """Stops serving and frees the port (the site is then offline)."""
        if self.thread:
            self.httpd.shutdown()
        self.httpd.server_close()


def make_server(site, port=0, extra=None):
    return Server(site, port, extra=extra).start()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--bind", default="127.0.0.1")
    o = ap.parse_args()
    server = Server(o.folder, o.port, o.bind, quiet=False)
    print(f"serving {o.folder} on {server.url} (Ctrl-C stops)", flush=True)
    try:
        server.httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    server.close()


if __name__ == "__main__":
    main()
