#!/usr/bin/env python3
"""Figures of the browser build (not a test), in one run, served as a static host would
(web/serve.py: precompressed copies), each visit a fresh profile with the cache off:

- sizes: each file raw and as sent (brotli), and the whole page;
- the first drawn frame and the main menu, from navigation, over emulated 10 Mbit/s and
  1.6 Mbit/s links with 150 ms latency;
- the longest frame of the game's own work (Module.frameMs) after the first, at 4x CPU slowdown,
  from loading through the menu and PLAY to the level won by its recorded script: chapter 1
  level 1 and chapter 4 level 5 (stored as the level reached before the visit);
- the desktop build's mean frame time for the first level's script (offscreen window, unpaced).

Usage: bench/web/web_bench.py [--site build/web] [--desktop build/relwithdebinfo/app/traproad]
       [--skip-links] [--skip-cpu] [--transitions S] [--level C:L]... [--profile DIR]

With --profile, each slowed-down run also records the page's CPU profile (DevTools' sampling
profiler) into DIR/chapterC_levelL.cpuprofile and prints the functions that took the most time
in the frames that ran longer than 20 ms.
"""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import cdp  # noqa: E402
import web_test  # noqa: E402

LINKS = {"10 Mbit/s": 10e6, "1.6 Mbit/s": 1.6e6}
LATENCY_MS = 150
LEVELS = [(0, 0), (3, 4)]  # (chapter, level), 0-based


def sizes(site):
    total = total_sent = 0
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if name.endswith((".gz", ".br")) or not os.path.isfile(path):
            continue
        raw = os.path.getsize(path)
        sent = os.path.getsize(path + ".br") if os.path.exists(path + ".br") else raw
        gz = len(gzip.compress(open(path, "rb").read(), 9))
        total, total_sent = total + raw, total_sent + sent
        print(f"  {name}: {raw / 1e6:.3f} MB, gzip -9 {gz / 1e6:.3f} MB, as sent {sent / 1e6:.3f} MB")
    print(f"  all: {total / 1e6:.2f} MB, as sent {total_sent / 1e6:.2f} MB")


def fresh_page(profile, width=412, height=915, density=2.625):
    browser = cdp.Browser(profile)
    game = web_test.Game(browser, width, height, density)
    game.page.send("Network.enable")
    game.page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    return browser, game


def link_times(site, name, bits):
    profile = tempfile.mkdtemp(prefix="traproad-bench-")
    browser, game = fresh_page(profile)
    try:
        game.page.send("Network.emulateNetworkConditions", {
            "offline": False, "latency": LATENCY_MS, "downloadThroughput": bits / 8, "uploadThroughput": bits / 8})
        start = time.monotonic()
        game.open(site.url + "index.html?seed=1&network=Online")
        game.wait("typeof Module === 'object' && Module.frames >= 1", 600, "no first frame")
        first = time.monotonic() - start
        game.wait(web_test.MENU, 600, "no menu")
        menu = time.monotonic() - start
        print(f"  {name}, {LATENCY_MS} ms latency: first frame {first:.2f} s, main menu {menu:.2f} s")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def long_frame_functions(profile, spans, top=20):
    """The functions whose own samples fall in the given (start, end) spans of the page's clock, in
    milliseconds of self time, most first."""
    nodes = {n["id"]: n for n in profile["nodes"]}
    t = profile["startTime"]
    spans = sorted(spans)
    self_ms = {}
    for node, delta in zip(profile["samples"], profile["timeDeltas"]):
        t += delta
        ms = t / 1000
        if not any(a <= ms <= b for a, b in spans):
            continue
        frame = nodes[node]["callFrame"]
        name = frame["functionName"] or "(anonymous)"
        self_ms[name] = self_ms.get(name, 0) + delta / 1000
    return sorted(self_ms.items(), key=lambda kv: kv[1], reverse=True)[:top]


def longest_frame(site, chapter, level, seconds=None, profile_dir=None):
    """Loading, menu, PLAY and the level won by its script (or only its first `seconds` of game
    time: the transitions), at 4x CPU slowdown."""
    script = f"chapter{chapter}_level{level}.txt"
    profile = tempfile.mkdtemp(prefix="traproad-bench-")
    browser, game = fresh_page(profile)
    try:
        # The level reached, stored before the visit that is measured.
        game.open(site.url + "index.html?seed=1&network=Online&frames=1")
        game.wait("window.traproadExit !== undefined", 300, "the first visit did not end")
        prefs = json.dumps({"version": 1, "ints": {"CurrentChapter": chapter, "CurrentLevel": level}})
        game.page.eval(f"FS.writeFile('/data/prefs.json', {json.dumps(prefs)}); FS.syncfs(false, () => {{}}); 0")
        game.wait("!Module.saving()", 60, "the stored level did not reach IndexedDB")
        time.sleep(0.5)
        game.page.send("Emulation.setCPUThrottlingRate", {"rate": 4})
        # Every frame's cost, kept by the page from its first frame on.
        game.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.__ms = []; window.__at = [];
            Object.defineProperty(window, 'Module', { configurable: true, set(m) {
              Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true });
              let v; Object.defineProperty(m, 'frameMs', { get() { return v; },
                set(x) { v = x; __ms.push(x); __at.push(performance.now()); } });
            }});"""})
        # A fixed frame time: the script wins however slowly the frames come, and each frame's
        # own work is what is measured.
        until = f"&seconds={seconds}" if seconds else ""
        if profile_dir:
            game.page.send("Profiler.enable")
            game.page.send("Profiler.setSamplingInterval", {"interval": 200})
            game.page.send("Profiler.start")
        game.open(site.url + f"index.html?seed=1&network=Online&dt=0.0166667{until}&input=scripts/{script}")
        # Asked seldom: a dump of the scenes is itself a long task at this slowdown.
        done = ("window.traproadExit !== undefined" if seconds else
                "JSON.stringify(Module.inspect()).includes('\"CurrentState\":\"Win\"')")
        end = time.monotonic() + 3600
        while time.monotonic() < end:
            time.sleep(2)
            try:
                if game.page.eval(done):
                    break
            except RuntimeError:
                pass
        else:
            raise TimeoutError("no win")
        ms = game.page.eval("__ms")
        if profile_dir:
            # The profile's clock runs as the page's performance.now() with an offset, taken here
            # from the moment the profiler stops (off by the round trip, a few milliseconds).
            now = game.page.eval("performance.now()")
            profile = game.page.send("Profiler.stop", timeout=300)["profile"]
            os.makedirs(profile_dir, exist_ok=True)
            with open(os.path.join(profile_dir, f"chapter{chapter}_level{level}.cpuprofile"), "w") as f:
                json.dump(profile, f)
            offset = profile["endTime"] / 1000 - now
            ends = game.page.eval("__at")
            spans = [(e - d + offset, e + offset) for e, d in zip(ends, ms) if d > 20]
            # Each frame's place on the profile's clock (milliseconds), for a closer look.
            with open(os.path.join(profile_dir, f"chapter{chapter}_level{level}.frames.json"), "w") as f:
                json.dump([[i + 1, e - d + offset, e + offset] for i, (e, d) in enumerate(zip(ends, ms))], f)
            print(f"  chapter {chapter + 1} level {level + 1}: {len(spans)} frames over 20 ms; their functions:")
            for name, t in long_frame_functions(profile, spans):
                print(f"    {t:8.1f} ms  {name}")
        after_first = ms[1:]
        worst = sorted(range(len(after_first)), key=lambda i: after_first[i], reverse=True)[:3]
        what = f"first {seconds} s" if seconds else "to the win"
        print(f"  chapter {chapter + 1} level {level + 1} ({what}): longest frame {max(after_first):.1f} ms"
              f" (frames {', '.join(str(i + 2) for i in worst)}: "
              f"{', '.join(f'{after_first[i]:.1f}' for i in worst)} ms), median"
              f" {sorted(after_first)[len(after_first) // 2]:.2f} ms over {len(ms)} frames")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build", "relwithdebinfo", "app", "traproad"))
    ap.add_argument("--skip-links", action="store_true")
    ap.add_argument("--skip-cpu", action="store_true")
    ap.add_argument("--transitions", type=float, metavar="S",
                    help="measure frames only over the first S seconds of game time (loading, menu, PLAY)")
    ap.add_argument("--level", action="append", metavar="C:L",
                    help="only this level (0-based chapter and level; repeatable) for the slowed-down runs")
    ap.add_argument("--profile", metavar="DIR", help="record the slowed-down runs' CPU profiles into DIR")
    o = ap.parse_args()
    print("sizes:")
    sizes(o.site)
    site = web_test.Site(o.site)
    try:
        if not o.skip_links:
            print("links:")
            for name, bits in LINKS.items():
                link_times(site, name, bits)
        if not o.skip_cpu:
            print("longest frame at 4x CPU slowdown:")
            levels = [tuple(int(x) for x in v.split(":")) for v in o.level] if o.level else LEVELS
            for chapter, level in levels:
                longest_frame(site, chapter, level, o.transitions, o.profile)
    finally:
        site.close()
    if os.path.exists(o.desktop):
        data = tempfile.mkdtemp()
        frames = 1100
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        script = os.path.join(web_test.SCRIPTS, web_test.LEVEL_SCRIPT)
        t = time.monotonic()
        subprocess.run([o.desktop, "--dt", "0.0166667", "--seed", "1", "--network", "Online", "--data-dir", data,
                        "--input", script, "--frames", str(frames)], env=env, check=True, capture_output=True)
        wall = time.monotonic() - t
        print(f"desktop (offscreen window, unpaced): {1000 * wall / frames:.2f} ms a frame on average over"
              f" {frames} frames, start-up included")


if __name__ == "__main__":
    main()
