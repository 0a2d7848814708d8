#!/usr/bin/env python3
"""Packs a folder into one data file and its index, for the page to fetch after the game has
started (web/index.html): NAME.data holds the files end to end, NAME.json lists them as
{"files": [{"path": "/assets/...", "start": S, "end": E}], "size": total}. Rewrites the pair only
when its content changed, so an unchanged package keeps its date (and the server its ETag).

Usage: pack.py FOLDER MOUNT OUTPUT_BASE"""
import json
import os
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    folder, mount, base = sys.argv[1:]
    files, blobs, pos = [], [], 0
    for d, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            if name.startswith("."):
                continue
            full = os.path.join(d, name)
            with open(full, "rb") as f:
                data = f.read()
            rel = os.path.relpath(full, folder).replace(os.sep, "/")
            files.append({"path": mount.rstrip("/") + "/" + rel, "start": pos, "end": pos + len(data)})
            blobs.append(data)
            pos += len(data)
    data = b"".join(blobs)
    index = json.dumps({"files": files, "size": pos}, indent=1).encode()
    for path, content in ((base + ".data", data), (base + ".json", index)):
        try:
            with open(path, "rb") as f:
                if f.read() == content:
                    continue
        except OSError:
            pass
        with open(path + ".part", "wb") as f:
            f.write(content)
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
