#!/usr/bin/env python3
"""The browser build of the game (scripts/web) played in headless Chromium on a phone-sized,
touch-enabled page, checked against the desktop build on the same machine:

- touch: the loading scene shows, PLAY is tapped, the on-screen forward button held and JUMP
  tapped by touch events at the recorded script's times, and the first level is won with a
  clean console; a reload then starts at the next level (progress in IndexedDB);
- offline: with the site's server stopped after those visits, a reload reaches the main menu
  from the service worker's copies and PLAY starts the stored level;
- script: the same level won by its recorded script (?input=) with the same seed and frame time
  ends as in the desktop build, with the player in the same place, and the main menu and play
  frames look like the desktop build's (same objects in the same places, within a tolerance for
  the different rasterisers), and the run's end stores the won level as the desktop's does;
- ways out: the level won by its script and the page closed, left, or frozen and then killed,
  at the win or while the advertisement after it shows: the next visit offers the next level;
- phone: on a phone's page (412 x 915 CSS pixels at a density of 2.625) the bytes on the wire of
  a first visit up to the main menu stay within 2.0 MB, and the largest render target (the
  canvas's drawing buffer, every texture or renderbuffer drawn into) within 2.1 million pixels.

Nothing here depends on the machine's speed: no check is a time.

Usage: web_test.py --site build/web --desktop build/relwithdebinfo/app/traproad
Prints one line per check and closes with "N passed, N failed".
"""
import argparse
import base64
import hashlib
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

SCRIPTS = os.path.join(ROOT, "tests", "levels", "scripts")
LEVEL_SCRIPT = "chapter0_level0.txt"  # the first level of the first chapter
WIDTH, HEIGHT = 540, 960
DT = "0.0166667"
SEED = "1"
PLAY = "UIManager/PanelContainer/MainPanel/PlayButton"
FORWARD = "ForwardButton"
JUMP = "JumpButton"
SHOTS = {"menu.png": 3.0, "play.png": 9.5}


# ---- the dump ---------------------------------------------------------------------------------

def objects(dump):
    def walk(objs):
        for o in objs:
            yield o
            yield from walk(o.get("children", []))
    for scene in dump.get("scenes", []):
        yield from walk(scene.get("objects", []))


def find(dump, suffix):
    for o in objects(dump):
        if o.get("path", "") == suffix or o.get("path", "").endswith("/" + suffix):
            return o
    return None


def component(obj, type_name):
    for c in (obj or {}).get("components", []):
        if c.get("type") == type_name:
            return c.get("fields", {})
    return None


def game_manager(dump):
    for o in objects(dump):
        f = component(o, "GameManager")
        if f is not None:
            return f
    return None


# ---- PNG files --------------------------------------------------------------------------------

def read_png(data):
    """RGBA rows of an 8-bit RGBA or RGB PNG (what the game's screenshots are)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, color = body[8], body[9]
            assert depth == 8 and color in (2, 6), "only 8-bit RGB(A) PNGs"
            bpp = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def block_means(png, block=20):
    width, height, bpp, rows = png
    out = []
    for by in range(0, height - block + 1, block):
        line = []
        for bx in range(0, width - block + 1, block):
            s = [0, 0, 0]
            for y in range(by, by + block):
                r = rows[y]
                for x in range(bx, bx + block):
                    for ch in range(3):
                        s[ch] += r[x * bpp + ch]
            line.append([v / (block * block) for v in s])
        out.append(line)
    return out


def image_difference(a_png, b_png):
    """Mean and 95th-percentile colour difference (0..255) of 20 x 20 pixel blocks: the same
    objects in the same places give small numbers whatever the rasteriser does at edges."""
    a, b = block_means(read_png(a_png)), block_means(read_png(b_png))
    assert len(a) == len(b) and len(a[0]) == len(b[0]), "screenshots of different sizes"
    diffs = sorted(sum(abs(x - y) for x, y in zip(pa, pb)) / 3
                   for ra, rb in zip(a, b) for pa, pb in zip(ra, rb))
    return sum(diffs) / len(diffs), diffs[int(len(diffs) * 0.95)]


# ---- the site and the two builds --------------------------------------------------------------

class Site:
    """The web build on 127.0.0.1, served as a static host would (web/serve.py), with the
    recorded scripts under /scripts/. close() takes it off the network; open() brings it back
    on the same address (the same origin, so the page's storage and service worker stay)."""

    def __init__(self, site_dir):
        self.site_dir = site_dir
        self.port = 0
        self.server = None
        self.open()
        self.url = self.server.url

    def open(self):
        self.server = serve.make_server(self.site_dir, self.port, extra={"/scripts/": SCRIPTS})
        self.port = self.server.port

    def close(self):
        if self.server:
            self.server.close()
            self.server = None


def run_desktop(exe, script_text, seconds, shots, work):
    data = tempfile.mkdtemp(prefix="desktop-data-", dir=work)
    script = os.path.join(work, "desktop-input.txt")
    with open(script, "w") as f:
        f.write(script_text)
    args = [exe, "--dt", DT, "--seed", SEED, "--network", "Online", "--data-dir", data,
            "--input", script, "--seconds", str(seconds), "--inspect", os.path.join(work, "desktop.json")]
    for name, t in shots.items():
        args += ["--screenshot", f"{os.path.join(work, 'desktop-' + name)}@{t}"]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=600)
    if r.returncode != 0:
        raise RuntimeError("desktop run failed: " + r.stderr[-2000:])
    with open(os.path.join(work, "desktop.json")) as f:
        dump = json.load(f)
    with open(os.path.join(data, "prefs.json")) as f:
        prefs = json.load(f)
    images = {}
    for name in shots:
        with open(os.path.join(work, "desktop-" + name), "rb") as f:
            images[name] = f.read()
    return dump, prefs, images, r.stderr


class Game:
    """The page in a phone-sized tab with touch emulation."""

    def __init__(self, browser, width=WIDTH, height=HEIGHT, density=1):
        self.page = cdp.Page(browser)
        self.height = height
        self.page.send("Emulation.setDeviceMetricsOverride",
                       {"width": width, "height": height, "deviceScaleFactor": density, "mobile": True})
        self.page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.touches = {}

    def open(self, url):
        self.page.send("Page.navigate", {"url": url})

    def wait(self, expression, timeout, what, every=0.05):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                v = self.page.eval(expression)
            except RuntimeError:
                v = None
            if v:
                return v
            time.sleep(every)
        raise TimeoutError(what)

    def started(self, timeout=300):
        self.wait("typeof Module === 'object' && Module.calledRun === true", timeout, "the game did not start")

    def dump(self):
        return self.page.eval("Module.inspect()")

    def game_time(self):
        return self.page.eval("Module.frames || 0") * float(DT)

    def read_file(self, path):
        b64 = self.page.eval(
            f"(() => {{ const d = FS.readFile({json.dumps(path)}); let s = '';"
            " for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));"
            " return btoa(s); })()")
        return base64.b64decode(b64)

    def centre(self, obj):
        rect = component(obj, "UiRect")
        (x0, y0), (x1, y1) = rect["screenMin"], rect["screenMax"]
        # Screen pixels have their origin at the bottom-left; the page's at the top-left.
        return (x0 + x1) / 2, self.height - (y0 + y1) / 2

    def touch(self, kind, touch_id, point=None):
        """touchStart adds a finger (the event lists every finger down); touchEnd lifts one (the
        event lists the lifted finger, as this Chromium takes it)."""
        if kind == "touchStart":
            self.touches[touch_id] = point
            points = self.touches
        else:
            points = {touch_id: self.touches.pop(touch_id)}
        self.page.send("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": p[0], "y": p[1], "id": i} for i, p in points.items()]})


# Sizes of what the page's WebGL draws into: every texture and renderbuffer attached to a frame
# buffer, and the canvas's drawing buffer. window.__largestTarget() gives the largest in pixels.
TARGET_WATCH = """
(() => {
  const P = window.WebGL2RenderingContext && WebGL2RenderingContext.prototype;
  if (!P) return;
  const sizes = new WeakMap();
  let largest = 0;
  const wrap = (name, after) => {
    const f = P[name];
    P[name] = function () { const r = f.apply(this, arguments); after(this, arguments); return r; };
  };
  wrap('texImage2D', (gl, a) => { if (a[1] === 0 && typeof a[3] === 'number' && typeof a[4] === 'number')
    sizes.set(gl.getParameter(gl.TEXTURE_BINDING_2D), [a[3], a[4]]); });
  wrap('texStorage2D', (gl, a) => sizes.set(gl.getParameter(gl.TEXTURE_BINDING_2D), [a[3], a[4]]));
  wrap('renderbufferStorage', (gl, a) => sizes.set(gl.getParameter(gl.RENDERBUFFER_BINDING), [a[2], a[3]]));
  wrap('renderbufferStorageMultisample', (gl, a) =>
    sizes.set(gl.getParameter(gl.RENDERBUFFER_BINDING), [a[3], a[4]]));
  const note = (o) => { const s = o && sizes.get(o); if (s) largest = Math.max(largest, s[0] * s[1]); };
  wrap('framebufferTexture2D', (gl, a) => note(a[3]));
  wrap('framebufferRenderbuffer', (gl, a) => note(a[3]));
  window.__largestTarget = () => {
    const c = document.getElementById('canvas');
    return Math.max(largest, c ? c.width * c.height : 0);
  };
})();
"""


# ---- the checks -------------------------------------------------------------------------------

class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print(f"ok: {what}")
        else:
            self.failed += 1
            print(f"FAILED: {what} {detail}")
        sys.stdout.flush()
        return ok


def script_lines(text):
    for line in text.splitlines():
        words = line.split(None, 2)
        if len(words) >= 2:
            yield float(words[0]), words[1], words[2] if len(words) > 2 else ""


def play_by_touch(game, checks, site, script_text):
    """Plays the level with touches at the script's times. The page runs at a fixed frame time,
    so the game's clock is frames x dt whatever speed the browser draws at; a touch sent after
    frame n is handled in frame n + 1, the frame in which the script would have played it."""
    game.open(site.url + f"index.html?seed={SEED}&network=Online&dt={DT}")
    game.started()
    seen_loading = game.wait(
        "(() => { const d = Module.inspect(); return d && d.scenes.some(s => s.name.toLowerCase() === 'loading'); })()",
        60, "no loading scene")
    checks.check(seen_loading, "the loading scene shows")
    game.wait(f"(() => {{ const d = Module.inspect(); return JSON.stringify(d).includes({json.dumps(PLAY)}); }})()",
              120, "no main menu")
    dt = float(DT)

    def run_to(n):  # runs the game up to frame n and holds it there
        game.page.eval(f"Module.holdAt = {n}")
        game.wait(f"Module.frames >= {n}", 300, f"frame {n} did not come")

    def tap(touch_id, point, n):
        game.touch("touchStart", touch_id, point)
        run_to(n)  # held for one frame, as the script's click and key-press are
        game.touch("touchEnd", touch_id)

    game.page.eval("Module.holdAt = Module.frames")
    buttons = {}
    for t, verb, arg in script_lines(script_text):
        # The frame in which the script plays this line; a touch sent while the game is held
        # after the frame before it is handled at that frame's input poll.
        n = math.ceil(t / dt - 1e-3)
        if verb == "key-press":
            # A key jumps as it goes down; the on-screen button as the finger lifts (a click):
            # the touch starts a frame earlier so that the jump comes in the same frame.
            n -= 1
        run_to(n - 1)
        if verb == "click":
            play = find(game.dump(), PLAY)
            checks.check(play is not None and play.get("active"), "the main menu shows PLAY")
            tap(10, game.centre(play), n)
            continue
        if not buttons:
            d = game.dump()
            buttons = {"Up": game.centre(find(d, FORWARD)), "Space": game.centre(find(d, JUMP))}
        touch_id = 1 if arg == "Up" else 2
        if verb == "key-down":
            game.touch("touchStart", touch_id, buttons[arg])
        elif verb == "key-up":
            game.touch("touchEnd", touch_id)
        elif verb == "key-press":
            tap(touch_id, buttons[arg], n)
    for touch_id in list(game.touches):
        game.touch("touchEnd", touch_id)
    game.page.eval("Module.holdAt = undefined")


GAME_MANAGER = ("(() => { const d = Module.inspect(); const f = (o) => o.components &&"
                " o.components.find(c => c.type === 'GameManager');"
                " for (const s of d.scenes) for (const o of s.objects) { const c = f(o); if (c) return c.fields; }"
                " return null; })()")
MENU = f"(() => {{ const d = Module.inspect(); return JSON.stringify(d).includes({json.dumps(PLAY)}); }})()"
# The game manager once its first frame has read the stored progress and built that level: the
# menu's objects are in the scene from its load, a frame before.
GAME_MANAGER_STARTED = ("(() => { const g = " + GAME_MANAGER + "; return g && g.currentLevelInstance ? g : null; })()")


def offline_start(game, checks, site):
    """After the visits so far, with the server stopped: a reload reaches the main menu and a tap
    on PLAY starts the stored level (the second of the first chapter)."""
    game.wait("navigator.serviceWorker.controller !== null && window.traproadOffline === true", 120,
              "the service worker did not take the page over")
    game.wait("!Module.saving()", 60, "the saved files did not reach IndexedDB")
    site.close()
    try:
        game.page.console.clear()
        game.page.send("Page.reload")
        game.started()
        game.wait(MENU, 120, "no main menu offline")
        play = find(game.dump(), PLAY)
        checks.check(play is not None and play.get("active"), "offline, a reload reaches the main menu")
        game.touch("touchStart", 12, game.centre(play))
        time.sleep(0.3)
        game.touch("touchEnd", 12)
        gm = game.wait("(() => { const g = " + GAME_MANAGER + "; return g && g.CurrentState === 'Playing' ? g : null; })()",
                       120, "PLAY did not start a level offline")
        checks.check(gm.get("currentChapterIndex") == 0 and gm.get("currentLevelIndex") == 1,
                     "offline, PLAY starts the stored level",
                     f"chapter {gm.get('currentChapterIndex')} level {gm.get('currentLevelIndex')}")
        errors = game.page.errors()
        checks.check(not errors, "no console error offline", "\n".join(errors[:10]))
    finally:
        site.open()


def new_build(game, checks, served):
    """Puts a new build in the site's place (its page changed, so its worker's list and stamp
    differ), reloads: the page says a new version is ready; taking it reloads into the new
    build, whose worker keeps only its own cache."""
    page = os.path.join(served, "index.html")
    old_digest = hashlib.sha256(open(page, "rb").read()).hexdigest()
    with open(page) as f:
        html = f.read()
    with open(page, "w") as f:
        f.write(html.replace("</head>", '<meta name="build" content="next">\n</head>', 1))
    for suffix in (".br", ".gz"):
        if os.path.exists(page + suffix):
            os.remove(page + suffix)
    new_digest = hashlib.sha256(open(page, "rb").read()).hexdigest()
    worker = os.path.join(served, "sw.js")
    text = open(worker).read()
    old_stamp = text.split("const BUILD = '", 1)[1].split("'", 1)[0]
    assert old_digest in text, "the worker does not list the page's digest"
    text = text.replace(old_digest, new_digest).replace(f"const BUILD = '{old_stamp}'", "const BUILD = 'next'")
    for suffix in (".br", ".gz"):
        if os.path.exists(worker + suffix):
            os.remove(worker + suffix)
    with open(worker, "w") as f:
        f.write(text)
    game.page.send("Page.reload")
    game.started()
    game.wait(MENU, 120, "no main menu before the update")
    # The browser looks for a new worker on its own at a navigation; ask once more as a page may,
    # so a check it put off on a busy machine does not leave the test waiting.
    game.page.eval("navigator.serviceWorker.getRegistration()"
                   ".then((r) => r ? r.update().then(() => true, () => false) : false)")
    offered = game.wait("!document.getElementById('update').classList.contains('hidden')", 120,
                        "the page did not say a new version is ready")
    running_old = game.page.eval("document.querySelector('meta[name=build]') === null")
    checks.check(offered and running_old, "a new build is offered while the page runs the old one")
    game.page.eval("document.querySelector('#update button').click(); 0")
    game.wait("document.querySelector('meta[name=build]') !== null && typeof Module === 'object'"
              " && Module.calledRun === true", 120, "taking the new version did not start it")
    game.wait(MENU, 120, "no main menu in the new build")
    kept = game.page.eval("caches.keys().then((k) => k.filter((n) => n.startsWith('traproad-')))")
    checks.check(kept == ["traproad-next"], "the new build runs with only its own kept files", str(kept))


# What the site's origin still stores, asked from one of its plain files (no game runs there).
LEFT_IN_STORAGE = ("(async () => ({databases: (await indexedDB.databases()).map((d) => d.name),"
                   " local: localStorage.length}))()")
EMPTY_STORAGE = ("(async () => { localStorage.clear(); for (const d of await indexedDB.databases())"
                 " await new Promise((done) => { const r = indexedDB.deleteDatabase(d.name);"
                 " r.onsuccess = r.onerror = r.onblocked = done; }); return true; })()")


def navigate(page, url):
    page.send("Page.navigate", {"url": url})
    end = time.monotonic() + 60
    while page.eval("location.href") != url and time.monotonic() < end:
        time.sleep(0.05)


def clear_site(page, site):
    """Takes the tab off the site first (its page copies the saved files into storage as it goes
    away: after the clearing that would bring them back), then clears every kind of storage of
    the site's origin, so the next visit is a first one. The browser may still be deleting the
    stored files when the clearing returns: a plain file of the site is opened to see that nothing
    is left, and whatever is left is removed from there before the next visit."""
    navigate(page, "about:blank")
    page.send("Storage.clearDataForOrigin", {"origin": site.url.rstrip("/"), "storageTypes": "all"})
    navigate(page, site.url + "icon.svg")
    left = page.eval(LEFT_IN_STORAGE)
    if left["databases"] or left["local"]:
        print(f"storage left after the clearing: {left}; removed", flush=True)
        page.eval(EMPTY_STORAGE)
        left = page.eval(LEFT_IN_STORAGE)
        assert not left["databases"] and not left["local"], f"the site's storage cannot be emptied: {left}"
    navigate(page, "about:blank")


STORED_LEVEL = ("(() => { const p = '/data/prefs.json'; if (!FS.analyzePath(p).exists) return null;"
                " return JSON.parse(FS.readFile(p, {encoding: 'utf8'})).ints.CurrentLevel ?? null; })()")
AD_CLOSE = "AdOverlay/FullScreen/Close"
# The page's copy of the saved files (web/index.html) holds the next level.
COPY_HOLDS_WIN = ("(() => { const t = localStorage.getItem('traproad-data-folder'); if (!t) return false;"
                  " const f = JSON.parse(t).files['/data/prefs.json'];"
                  " return !!f && JSON.parse(atob(f)).ints.CurrentLevel === 1; })()")


def ad_shows(dump):
    """The advertisement after a level is on the screen, its close button laid out."""
    close = find(dump, AD_CLOSE)
    rect = component(close, "UiRect")
    return bool(close and close.get("activeInHierarchy") and rect and rect["screenMax"][0] > 0)

# The ways a won level's page goes away, and when: right as the level is won (the win walk), or
# while the advertisement after it shows.
WAYS_OUT = [
    ("the tab is closed", "win"),
    ("the page is left for another", "advertisement"),
    ("the page is frozen, as a phone's browser does to a page in the background, then killed", "win"),
    ("the tab is closed", "advertisement"),
]


def ways_out(browser, game, checks, site):
    """The level won by its recorded script, the page going away at once: the next visit offers
    the next level."""
    for way, moment in WAYS_OUT:
        clear_site(game.page, site)
        player = Game(browser)
        try:
            player.open(site.url + f"index.html?seed={SEED}&network=Online&dt={DT}&input=scripts/{LEVEL_SCRIPT}")
            player.started()
            if moment == "win":
                # Asked seldom: each dump of the scenes is a frame's time the game does not run.
                player.wait("(() => { const g = " + GAME_MANAGER + "; return g && g.CurrentState === 'Win'; })()",
                            300, "the level was not won", every=0.25)
            else:
                end = time.monotonic() + 300
                while not ad_shows(player.dump()):
                    if time.monotonic() > end:
                        raise TimeoutError("no advertisement after the level")
                    time.sleep(0.25)
            if way.startswith("the page is frozen"):
                player.page.send("Page.setWebLifecycleState", {"state": "frozen"})
                # Killed once what the frozen page wrote has reached the browser (seen from another
                # page of the site), with no time for anything else.
                watcher = Game(browser)
                watcher.open(site.url + "icon.svg")
                try:
                    watcher.wait(COPY_HOLDS_WIN, 60, "")
                except TimeoutError:
                    pass
                watcher.page.close()
                try:
                    player.page.send("Page.crash", timeout=5)
                except Exception:  # the renderer goes without an answer
                    pass
                player.page.close()
            elif way == "the page is left for another":
                player.page.send("Page.navigate", {"url": "about:blank"})
                player.page.close()
            else:
                player.page.close()
        except Exception:
            player.page.close()
            raise
        again = Game(browser)
        try:
            again.open(site.url + f"index.html?seed={SEED}&network=Online")
            again.started()
            again.wait(MENU, 120, "no main menu on the next visit")
            gm = again.wait(GAME_MANAGER_STARTED, 120, "no game manager on the next visit")
            checks.check(gm.get("currentChapterIndex") == 0 and gm.get("currentLevelIndex") == 1,
                         f"{way} at the {moment}: the next visit offers the next level",
                         f"chapter {gm.get('currentChapterIndex')} level {gm.get('currentLevelIndex')}")
            errors = again.page.errors()
            checks.check(not errors, f"no console error on the visit after {way} at the {moment}",
                         "\n".join(errors[:10]))
        finally:
            clear_site(again.page, site)
            again.page.close()


WIRE_LIMIT = 2.0e6      # bytes of a first visit up to the main menu, as sent (compressed)
TARGET_LIMIT = 2.1e6    # pixels of the largest render target on a phone's screen
PHONE = (412, 915, 2.625)


def phone_visit(browser, checks, site):
    """A first visit on a phone's page, nothing kept: the bytes on the wire up to the main menu
    with the rest of the data in, and the largest render target."""
    game = Game(browser, *PHONE)
    clear_site(game.page, site)
    game.page.send("Network.enable")
    game.page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    game.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": TARGET_WATCH})
    wire = {}

    def on_event(method, p):
        if method == "Network.loadingFinished":
            wire[p["requestId"]] = p.get("encodedDataLength", 0)
    game.page.handlers.append(on_event)
    try:
        game.open(site.url + f"index.html?seed={SEED}&network=Online")
        game.started()
        game.wait(MENU, 300, "no main menu on the phone's page")
        game.wait("Module.dataReady === true", 300, "the rest of the data did not come")
        time.sleep(1)  # the last requests' ends
        total = sum(wire.values())
        print(f"bytes on the wire, first visit to the main menu: {total / 1e6:.2f} MB in {len(wire)} requests")
        checks.check(total <= WIRE_LIMIT, f"a first visit sends at most {WIRE_LIMIT / 1e6:.1f} MB",
                     f"{total / 1e6:.2f} MB")
        largest = game.page.eval("window.__largestTarget()")
        print(f"largest render target on a {PHONE[0]} x {PHONE[1]} page at {PHONE[2]}: {largest / 1e6:.2f} Mpx")
        checks.check(largest <= TARGET_LIMIT, f"no render target above {TARGET_LIMIT / 1e6:.1f} Mpx on a phone",
                     f"{largest / 1e6:.2f} Mpx")
        errors = game.page.errors()
        checks.check(not errors, "no console error on the phone's page", "\n".join(errors[:10]))
    finally:
        game.page.handlers.remove(on_event)


def window_shape(game, checks, site):
    """?window=800x450: the canvas is that size; the game is a 360 x 450 column in its middle,
    between bars, with the menu laid out inside it."""
    game.page.console.clear()
    game.open(site.url + f"index.html?window=800x450&network=Online&dt={DT}&seconds=3.2&screenshot=wide.png@3.0&inspect")
    game.started()
    game.wait("window.traproadExit !== undefined", 300, "the landscape run did not end")
    width, height, bpp, rows = read_png(game.read_file("/shots/wide.png"))
    checks.check((width, height) == (800, 450), "?window sets the canvas's size", f"{width} x {height}")
    bar = bytes([0x1B, 0x27, 0x33])
    sides = [rows[y][x * bpp:x * bpp + 3] for y in range(0, height, 15) for x in list(range(0, 220, 15)) + list(range(580, 800, 15))]
    middle = [rows[y][x * bpp:x * bpp + 3] for y in range(0, height, 15) for x in range(220, 580, 15)]
    checks.check(all(p == bar for p in sides) and sum(p != bar for p in middle) > len(middle) * 9 // 10,
                 "a landscape canvas shows the game in a 4:5 column between bars",
                 f"{sum(p != bar for p in sides)} of {len(sides)} side pixels not bars")
    play = component(find(json.loads(game.read_file("/inspect.json")), PLAY), "UiRect")
    checks.check(play is not None and 0 <= play["screenMin"][0] and play["screenMax"][0] <= 360,
                 "the menu is laid out in the column", json.dumps(play)[:200])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build", "relwithdebinfo", "app", "traproad"))
    ap.add_argument("--keep", help="keep screenshots and dumps in this folder")
    opts = ap.parse_args()
    work = opts.keep or tempfile.mkdtemp(prefix="traproad-web-")
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(SCRIPTS, LEVEL_SCRIPT)) as f:
        script_text = f.read()
    last = max(t for t, _, _ in script_lines(script_text))
    seconds = last + 4  # the win walk and the level's end, as in the level tests

    checks = Checks()
    # A copy of the site: the update check puts a new build in its place.
    served = os.path.join(work, "site")
    shutil.rmtree(served, ignore_errors=True)
    shutil.copytree(opts.site, served)
    site = Site(served)
    profile = tempfile.mkdtemp(prefix="traproad-chromium-")
    browser = cdp.Browser(profile)
    try:
        game = Game(browser)
        # -- touch play, then a reload --
        play_by_touch(game, checks, site, script_text)
        # In a window the win is followed by the interstitial advertisement, which a player
        # closes; the game moves on to the next level after it.
        game.wait("(() => { const d = Module.inspect(); const s = JSON.stringify(d); return s.includes('AdOverlay/FullScreen/Close'); })()",
                  120, "no advertisement after the level")
        close = None
        end = time.monotonic() + 120
        while time.monotonic() < end and not (close and close.get("active") and component(close, "UiRect")["screenMax"][0] > 0):
            close = find(game.dump(), "AdOverlay/FullScreen/Close")
            time.sleep(0.2)
        game.touch("touchStart", 11, game.centre(close))
        time.sleep(0.3)
        game.touch("touchEnd", 11)
        won = game.wait("(() => { const d = Module.inspect(); const s = JSON.stringify(d);"
                        " return FS.analyzePath('/data/prefs.json').exists &&"
                        " JSON.parse(FS.readFile('/data/prefs.json', {encoding: 'utf8'})).ints.CurrentLevel === 1; })()",
                        120, "the level was not won")
        gm = game_manager(game.dump())
        checks.check(won and gm and gm.get("totalFailCount") == 0, "the first level is won by touch",
                     json.dumps(gm)[:300] if gm else "")
        errors = game.page.errors()
        checks.check(not errors, "no console error while playing by touch", "\n".join(errors[:10]))
        game.wait("!Module.saving()", 60, "the saved files did not reach IndexedDB")
        game.page.send("Page.reload")
        game.started()
        game.wait(f"(() => {{ const d = Module.inspect(); return JSON.stringify(d).includes({json.dumps(PLAY)}); }})()",
                  120, "no main menu after the reload")
        gm = game.wait(GAME_MANAGER_STARTED, 120, "no game manager after the reload")
        checks.check(gm.get("currentChapterIndex") == 0 and gm.get("currentLevelIndex") == 1,
                     "after a reload the game starts at the next level",
                     f"chapter {gm.get('currentChapterIndex')} level {gm.get('currentLevelIndex')}")

        # -- offline: the server stopped, the page from the service worker's copies --
        offline_start(game, checks, site)
        # -- a new build on the site: the page offers it and, when taken, runs it alone --
        new_build(game, checks, served)

        # -- the recorded script, against the desktop build --
        clear_site(game.page, site)
        game.page.console.clear()
        query = f"index.html?seed={SEED}&network=Online&dt={DT}&input=scripts/{LEVEL_SCRIPT}&seconds={seconds}&inspect"
        for name, t in SHOTS.items():
            query += f"&screenshot={name}@{t}"
        game.open(site.url + query)
        game.started()
        game.wait("window.traproadExit !== undefined", 600, "the scripted run did not end")
        web_dump = json.loads(game.read_file("/inspect.json"))
        web_prefs = json.loads(game.read_file("/data/prefs.json"))
        web_images = {name: game.read_file("/shots/" + name) for name in SHOTS}
        errors = game.page.errors()
        checks.check(not errors, "no console error in the scripted run", "\n".join(errors[:10]))

        desk_dump, desk_prefs, desk_images, _ = run_desktop(opts.desktop, script_text, seconds, SHOTS, work)
        for name, data in web_images.items():
            with open(os.path.join(work, "web-" + name), "wb") as f:
                f.write(data)
        wgm, dgm = game_manager(web_dump), game_manager(desk_dump)
        checks.check(wgm.get("CurrentState") == "Win" and dgm.get("CurrentState") == "Win",
                     "the recorded script wins the level in both builds",
                     f"web {wgm.get('CurrentState')} desktop {dgm.get('CurrentState')}")
        same = {k: (wgm.get(k), dgm.get(k))
                for k in ("currentChapterIndex", "currentLevelIndex", "totalFailCount", "currentLevelFailCount")}
        checks.check(all(a == b for a, b in same.values()), "both builds end in the same game state", str(same))
        print(f"stored progress: web {web_prefs.get('ints')} desktop {desk_prefs.get('ints')}")
        stored = {k: (web_prefs.get("ints", {}).get(k), desk_prefs.get("ints", {}).get(k))
                  for k in ("CurrentChapter", "CurrentLevel")}
        checks.check(stored["CurrentLevel"] == (1, 1) and stored["CurrentChapter"][0] == stored["CurrentChapter"][1],
                     "the run's end stores the won level in both builds", str(stored))
        wp, dp = find(web_dump, "Player"), find(desk_dump, "Player")
        distance = math.dist(wp["position"], dp["position"]) if wp and dp else float("inf")
        checks.check(distance < 1e-3, "the player ends where the desktop build's does",
                     f"web {wp and wp['position']} desktop {dp and dp['position']}")
        print(f"player: web {wp['position']} desktop {dp['position']} distance {distance:.2e}")

        for name in SHOTS:
            mean, p95 = image_difference(web_images[name], desk_images[name])
            print(f"{name}: block difference mean {mean:.2f}, 95th percentile {p95:.2f} (of 255)")
            checks.check(mean < 6 and p95 < 20, f"the {name[:-4]} frame matches the desktop build's",
                         f"mean {mean:.2f} p95 {p95:.2f}")
        # The comparison tells different frames apart.
        mean, p95 = image_difference(web_images["menu.png"], desk_images["play.png"])
        checks.check(mean >= 6 or p95 >= 20, "the menu and play frames differ", f"mean {mean:.2f} p95 {p95:.2f}")
        # -- ?window: a landscape canvas in the page shows the game in a 4:5 column --
        window_shape(game, checks, site)

        # -- the page going away right after a win --
        ways_out(browser, game, checks, site)

        # -- a phone's first visit --
        phone_visit(browser, checks, site)
    except Exception as e:  # a step that could not run is a failure with its reason
        checks.check(False, "the browser test ran to the end", repr(e))
    finally:
        browser.close()
        site.close()
        shutil.rmtree(profile, ignore_errors=True)
        if not opts.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
