#!/usr/bin/env python3
"""Figures of the browser build (not a test): download sizes raw and gzip-compressed, time from
navigation to the first frame and to the main menu in headless Chromium, and the cost of a frame
(median, 99th percentile) while the first level plays by its recorded script, beside the desktop
build's mean frame time for the same run (offscreen window, fixed frame time, unpaced).

Usage: bench/web/web_bench.py [--site build/web] [--desktop build/relwithdebinfo/app/traproad]
"""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import cdp  # noqa: E402
import web_test  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build", "relwithdebinfo", "app", "traproad"))
    o = ap.parse_args()
    total = total_gz = 0
    for name in ("index.html", "traproad.js", "traproad.wasm", "traproad.data"):
        data = open(os.path.join(o.site, name), "rb").read()
        gz = len(gzip.compress(data, 9))
        total, total_gz = total + len(data), total_gz + gz
        print(f"{name}: {len(data) / 1e6:.2f} MB, gzip {gz / 1e6:.2f} MB")
    print(f"all: {total / 1e6:.2f} MB, gzip {total_gz / 1e6:.2f} MB")

    script = os.path.join(web_test.SCRIPTS, web_test.LEVEL_SCRIPT)
    site = web_test.Site(o.site)
    browser = cdp.Browser(tempfile.mkdtemp())
    try:
        game = web_test.Game(browser)
        game.page.send("Page.navigate", {"url": site.url + "index.html?seed=1&network=Online"
                                         f"&input=scripts/{web_test.LEVEL_SCRIPT}"})
        start = time.monotonic()
        game.wait("Module.frames >= 1", 300, "no first frame")
        first = time.monotonic() - start
        game.wait(f"JSON.stringify(Module.inspect()).includes({web_test.json.dumps(web_test.PLAY)})", 300, "no menu")
        menu = time.monotonic() - start
        print(f"navigation to first frame {first:.2f} s, to main menu {menu:.2f} s")
        game.page.eval("window.__ms = []; Object.defineProperty(Module, 'frameMs', {set(v) { __ms.push([v, performance.now()]); }}); 0")
        game.wait("JSON.stringify(Module.inspect()).includes('\"CurrentState\":\"Win\"')", 600, "no win")
        samples = game.page.eval("__ms")
        ms = sorted(v for v, _ in samples)
        gaps = sorted(b[1] - a[1] for a, b in zip(samples, samples[1:]))
        print(f"web frame while playing: the game's own work median {statistics.median(ms):.2f} ms,"
              f" p99 {ms[int(len(ms) * 0.99)]:.2f} ms; frame to frame (with the drawing) median"
              f" {statistics.median(gaps):.2f} ms, p99 {gaps[int(len(gaps) * 0.99)]:.2f} ms over {len(ms)} frames")
    finally:
        browser.close()
        site.close()
    data = tempfile.mkdtemp()
    frames = 1100
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    t = time.monotonic()
    subprocess.run([o.desktop, "--dt", "0.0166667", "--seed", "1", "--network", "Online", "--data-dir", data,
                    "--input", script, "--frames", str(frames)], env=env, check=True, capture_output=True)
    wall = time.monotonic() - t
    print(f"desktop (offscreen window, unpaced): {1000 * wall / frames:.2f} ms a frame on average over {frames} frames,"
          " start-up included")


if __name__ == "__main__":
    main()
