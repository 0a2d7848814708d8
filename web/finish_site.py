#!/usr/bin/env python3
"""Finishes the browser build's folder for serving (scripts/web runs it on build/web):

- sw.js gets the build's stamp and the list of the page's files with their SHA-256 digests
  (the service worker keeps exactly these, of this build);
- every file that compresses gets NAME.gz (gzip -9) and NAME.br (brotli -q 11) beside it, which
  web/serve.py (and any static host set up the same way) sends with its Content-Encoding; stale
  copies of files that are gone or no longer shrink are removed.

Usage: finish_site.py FOLDER"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

WORKER = "sw.js"
SUFFIXES = (".gz", ".br")
# A copy is kept only when it saves this share of the file at least (sounds that are already
# compressed gain nothing, and a copy costs the host room and the browser nothing).
MIN_SAVING = 0.05


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def page_files(folder):
    return sorted(n for n in os.listdir(folder)
                  if os.path.isfile(os.path.join(folder, n)) and not n.endswith(SUFFIXES)
                  and not n.startswith(".") and n != WORKER)


def write_worker(folder, files):
    path = os.path.join(folder, WORKER)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "@BUILD@" not in text or "@FILES@" not in text:
        sys.exit(f"finish_site: {path} has no @BUILD@ / @FILES@ to fill in (copied fresh from web/sw.js?)")
    digests = {n: digest(os.path.join(folder, n)) for n in files}
    stamp = hashlib.sha256(json.dumps(digests, sort_keys=True).encode()).hexdigest()[:16]
    text = text.replace("@BUILD@", stamp).replace("@FILES@", json.dumps(digests, indent=2, sort_keys=True))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return stamp


def compress(folder, name, brotli):
    path = os.path.join(folder, name)
    with open(path, "rb") as f:
        data = f.read()
    made = {}
    made[".gz"] = gzip.compress(data, 9, mtime=0)
    if brotli:
        r = subprocess.run([brotli, "-q", "11", "-c", path], capture_output=True, check=True)
        made[".br"] = r.stdout
    for suffix in SUFFIXES:
        out = path + suffix
        body = made.get(suffix)
        if body is None or len(body) > len(data) * (1 - MIN_SAVING):
            if os.path.exists(out):
                os.remove(out)
            continue
        with open(out + ".part", "wb") as f:
            f.write(body)
        os.replace(out + ".part", out)
        st = os.stat(path)
        os.utime(out, ns=(st.st_atime_ns, st.st_mtime_ns))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    brotli = shutil.which("brotli")
    if not brotli:
        print("finish_site: no brotli on PATH (apt-get install brotli): gzip copies only", file=sys.stderr)
    for n in os.listdir(folder):  # copies of files that are gone
        if n.endswith(SUFFIXES) and not os.path.isfile(os.path.join(folder, n[:-3])):
            os.remove(os.path.join(folder, n))
    files = page_files(folder)
    stamp = write_worker(folder, files)
    for name in files + [WORKER]:
        compress(folder, name, brotli)
    print(f"finish_site: build {stamp}, {len(files)} files kept by the service worker", file=sys.stderr)


if __name__ == "__main__":
    main()
