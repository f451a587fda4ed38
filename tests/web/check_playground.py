"""The playground's whole chain in headless Chromium, driven through the DevTools protocol.

  check_playground.py SITE_DIR EXAMPLES_DIR

SITE_DIR is the built site (cmake --build BUILD --target playground gives BUILD/web), served
on 127.0.0.1 at a free port for the test's length. The test
  - opens the page: the first example is in the editor and its picture appears, one note for
    every i statement of its score; another example chosen from the menu replaces it;
  - makes an error: the editor marks its line, and the problem list gives Velk's message;
  - runs velk.run() on every example of the gallery, with and without -p, and compares the
    output file, the screen text and the picture byte for byte with EXAMPLES_DIR/expected/
    (the native build's output, which the examples.golden test holds it to);
  - plays a section of first.vk (from, to and solo in the page's fields): its score holds the
    events of the whole score that start in the section, moved to 0, and the WAV played lasts
    as long as that score; Csound is fetched by this first Play and not before; muting the
    other block gives the same score;
  - renders first.vk's score with examples/velk.orc through velk.render(): a WAV file whose
    RMS is above silence and whose length is the score's;
  - goes offline (the server stopped, the network off, the HTTP cache emptied): the page loads
    again, redraws and plays from what its service worker kept of the first visit;
  - follows a share link, still offline: a new tab opens the same piece, section included;
  - and checks that every request went to the site's own host.
Exit status 0 when all of it holds, 1 otherwise, 77 (reported as skipped) when Chromium or the
built site is missing.
"""

import base64
import contextlib
import json
import math
import pathlib
import re
import struct
import sys
from urllib.parse import urlsplit

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "examples"))
import check_examples  # noqa: E402  (the gallery's run lines)
import devtools  # noqa: E402

SKIPPED = 77
STAMP = re.compile(rb"\nVelk \([^)\n]*\)\n")
ERROR_EXAMPLE = "first.vk"
ERROR_EDIT = ("p4 db < 74", "p4 db < 7q4")  # line 19 of first.vk
ERROR_LINE = 19
ERROR_TEXT = "first.vk:19: error: Data is out of bounds."

# Runs velk in the page and hands back what it gave, bytes as base64.
RUN_IN_PAGE = """
(async (files, args) => {
  const result = await window.playground.velk.run(files, args);
  const b64 = (bytes) => { let s = ''; for (const b of bytes) s += String.fromCharCode(b); return btoa(s); };
  return { status: result.status, stdout: result.stdout, stderr: result.stderr,
           files: Object.fromEntries([...result.files].map(([n, b]) => [n, b64(b)])) };
})
"""


def normalise(data):
    return STAMP.sub(b"\nVelk (@BUILD@)\n", data)


def wav_facts(data):
    """(seconds, rms from 0 to 1) of a 16-bit PCM WAV file's bytes."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV file")
    at, rate, channels, bits, samples = 12, None, None, None, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if kind == b"fmt ":
            _, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
        elif kind == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if rate is None or samples is None or bits != 16:
        raise ValueError(f"a WAV file without 16-bit samples (bits {bits})")
    count = len(samples) // 2
    values = struct.unpack(f"<{count}h", samples[:count * 2])
    rms = math.sqrt(sum(v * v for v in values) / max(count, 1)) / 32768
    return count / channels / rate, rms


def block_notes(score, block):
    """The fields of block `block`'s i statements, as numbers."""
    notes, current = [], None
    for line in score.splitlines():
        head = re.match(r";I-block #(\d+)", line)
        if head:
            current = int(head.group(1))
        elif current == block and line.startswith("i"):
            notes.append([float(f) for f in line[1:].split()])
    return notes


def score_seconds(score):
    """Where the score's last note ends: the largest p2 + p3 of its i statements."""
    end = 0.0
    for line in score.splitlines():
        fields = line.split()
        if fields and fields[0].startswith("i") and len(fields) >= 3:
            end = max(end, float(fields[1]) + float(fields[2]))
    return end


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
            print(f"FAILED: {message}")
        return condition


def picture_notes(page):
    return page.evaluate("(() => { const r = document.getElementById('picture').shadowRoot;"
                         " return r ? r.querySelectorAll('.note').length : -1; })()")


@contextlib.contextmanager
def one_run(page):
    """Waits, at the block's end, for a run of Velk that the block started."""
    runs = page.evaluate("Number(document.body.dataset.runs)")
    yield
    page.wait_for(f"Number(document.body.dataset.runs || 0) > {runs}")


def last_score(page):
    """first.sco as the page's last run wrote it."""
    return page.evaluate("new TextDecoder().decode(window.playground.state.lastRun.files.get('first.sco'))")


def open_example(page, name):
    with one_run(page):
        page.evaluate(f"(() => {{ const m = document.getElementById('examples'); m.value = {json.dumps(name)};"
                      " m.dispatchEvent(new Event('change')); })()")


def fill(page, values):
    """Types each value of `values` into the field of its id, all at once: one redraw follows."""
    page.evaluate(f"(() => {{ for (const [id, value] of Object.entries({json.dumps(values)})) {{"
                  " const e = document.getElementById(id); e.value = value; e.dispatchEvent(new Event('input')); } })()")


def play(page):
    """Presses Play and waits for the sound; the seconds from the press to the sound."""
    page.evaluate("(() => { delete document.body.dataset.playSeconds; delete document.body.dataset.playError;"
                  " document.getElementById('play').click(); })()")
    page.wait_for("document.body.dataset.playSeconds || document.body.dataset.playError", timeout=60)
    error = page.evaluate("document.body.dataset.playError || ''")
    if error:
        raise devtools.ProtocolError(f"Play failed: {error}")
    return float(page.evaluate("document.body.dataset.playSeconds"))


def check_page(page, examples_dir, checks):
    page.wait_for("document.body.dataset.ready === 'true'")
    first_notes = (examples_dir / "expected" / "first.sco").read_text().count("\ni")
    checks.expect(page.evaluate("document.getElementById('source').value.startsWith('; Run:  velk first.vk')"),
                  "the page opens with first.vk in the editor")
    checks.expect(picture_notes(page) == first_notes,
                  f"first.vk's picture shows {first_notes} notes, not {picture_notes(page)}")
    # Another example from the menu.
    open_example(page, "random.vk")
    random_notes = (examples_dir / "expected" / "random.sco").read_text().count("\ni")
    checks.expect(picture_notes(page) == random_notes,
                  f"random.vk's picture shows {random_notes} notes, not {picture_notes(page)}")
    # An error typed into first.vk.
    open_example(page, "first.vk")
    old, new = ERROR_EDIT
    with one_run(page):
        page.evaluate(f"(() => {{ const t = document.getElementById('source');"
                      f" t.value = t.value.replace({json.dumps(old)}, {json.dumps(new)});"
                      f" t.dispatchEvent(new Event('input')); }})()")
    marked = page.evaluate("[...document.querySelectorAll('#highlight .ln.error')].map((e) => Number(e.dataset.line))")
    checks.expect(marked == [ERROR_LINE], f"the editor marks line {ERROR_LINE} as an error, not {marked}")
    gutter = page.evaluate("[...document.querySelectorAll('#gutter .error')].map((e) => e.textContent)")
    checks.expect(gutter == [str(ERROR_LINE)], f"the gutter marks line {ERROR_LINE}, not {gutter}")
    problems = page.evaluate("[...document.querySelectorAll('#problems li')].map((e) => e.textContent)")
    checks.expect(problems == [ERROR_TEXT], f"the problem list reads {[ERROR_TEXT]}, not {problems}")
    note = page.evaluate(f"document.querySelector('#highlight .ln.error .note').textContent")
    checks.expect(note == "Data is out of bounds.", f"the line's own note reads {note!r}")
    # The line is wider than the editor: its note is still in sight, whole.
    seen = page.evaluate("(() => { const n = document.querySelector('#highlight .ln.error .note').getBoundingClientRect();"
                         " const e = document.getElementById('editor').getBoundingClientRect();"
                         " const r = document.getElementById('gutter').getBoundingClientRect().right;"
                         " return [n.left >= r && n.right <= e.right, n.width >= 0.9 * document.querySelector('#highlight .ln.error .note').scrollWidth]; })()")
    checks.expect(seen == [True, True], f"the note of a long line is in the editor's view, uncut: {seen}")


def check_runs(page, examples_dir, checks):
    """Every example through velk.run, compared with the native build's expected files."""
    gallery = {p.name: p.read_text(encoding="latin-1") for p in sorted(examples_dir.iterdir())
               if p.suffix in (".vk", ".inc", ".orc")}
    expected_dir = examples_dir / "expected"
    examples = [examples_dir / n for n in gallery if n.endswith(".vk")]
    compared = 0
    for example in examples:
        options, output = check_examples.command_of(example)
        for extra in ([], ["-p", example.stem + ".svg"]):
            args = [*options, *extra, example.name, output]
            result = page.evaluate(f"{RUN_IN_PAGE}({json.dumps(gallery)}, {json.dumps(args)})")
            label = f"velk {' '.join(args)}"
            if not checks.expect(result["status"] == 0, f"{label}: status {result['status']}\n{result['stderr']}"):
                continue
            files = {n: base64.b64decode(b) for n, b in result["files"].items()}
            produced = files.get(output, b"")
            if not output.endswith(".mid"):
                produced = normalise(produced)
            checks.expect(produced == (expected_dir / (example.stem + pathlib.Path(output).suffix)).read_bytes(),
                          f"{label}: {output} differs from the native build's")
            if extra:
                checks.expect(files.get(example.stem + ".svg") == (expected_dir / (example.stem + ".svg")).read_bytes(),
                              f"{label}: the picture differs from the native build's")
            else:
                screen = normalise(result["stderr"].encode("utf-8"))
                checks.expect(screen == (expected_dir / (example.stem + ".screen")).read_bytes(),
                              f"{label}: the screen text differs from the native build's")
                stdout_file = expected_dir / (example.stem + ".stdout")
                want = stdout_file.read_bytes() if stdout_file.exists() else b""
                checks.expect(normalise(result["stdout"].encode("utf-8")) == want,
                              f"{label}: the standard output differs from the native build's")
            compared += 1
    checks.expect(compared >= 6, f"only {compared} runs were compared")
    return compared


# first.vk at 96 beats a minute: beats 8 to 16 are seconds 5 to 10; block #2 is the bass.
SECTION = {"from": "8", "to": "16", "solo": "#2"}
SECTION_SECONDS = (5.0, 10.0)
SECTION_BLOCK = 2


def check_section_play(browser, server, page, examples_dir, checks):
    """The first Play, of a section and a solo: Csound is fetched now and not before."""
    open_example(page, "first.vk")
    fill(page, SECTION)
    fetched = len(server.served)
    asked = len(requests(browser))
    checks.expect(not any(p.endswith("/csound.js") for p in server.served), "Csound is fetched before the first Play")
    seconds = play(page)
    print(f"Play of a section, the first (Csound loaded): sound after {seconds:.2f} s")
    checks.expect(any(p.endswith("/csound.js") for p in server.served[fetched:]), "the first Play fetches Csound")
    checks.expect(any(u.endswith("/csound.js") for u in requests(browser)[asked:]), "the page's request for Csound is seen")
    score = last_score(page)
    start, end = SECTION_SECONDS
    whole = block_notes((examples_dir / "expected" / "first.sco").read_text(), SECTION_BLOCK)
    wanted = [[n[0], round(n[1] - start, 3), *n[2:]] for n in whole if start <= n[1] < end]
    got = [[n[0], round(n[1], 3), *n[2:]] for n in block_notes(score, SECTION_BLOCK)]
    checks.expect(wanted and got == wanted and score.count("\ni") == len(wanted),
                  f"the section's score holds the notes {wanted} alone, not\n{score}")
    wav = page.evaluate("(() => { const b = window.playground.state.wav.bytes; let s = '';"
                        " for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));"
                        " return btoa(s); })()")
    length, rms = wav_facts(base64.b64decode(wav))
    checks.expect(abs(length - score_seconds(score)) <= 0.25 and rms > 0.001,
                  f"the section plays {length:.2f} s (RMS {rms:.4f}), its score lasts {score_seconds(score):.2f} s")
    # The other block muted instead of this one soloed: the same score.
    with one_run(page):
        fill(page, {"solo": "", "mute": "#1"})
    muted = last_score(page)
    checks.expect(muted == score, f"muting block #1 leaves the score of block #2's solo, not\n{muted}")


def check_render(page, examples_dir, checks):
    score = (examples_dir / "expected" / "first.sco").read_text()
    orchestra = (examples_dir / "velk.orc").read_text()
    encoded = page.evaluate(
        "(async (score, orchestra) => { const wav = await window.playground.velk.render(score, orchestra);"
        " let s = ''; for (let i = 0; i < wav.length; i += 0x8000) s += String.fromCharCode(...wav.subarray(i, i + 0x8000));"
        f" return btoa(s); }})({json.dumps(score)}, {json.dumps(orchestra)})")
    seconds, rms = wav_facts(base64.b64decode(encoded))
    wanted = score_seconds(score)
    print(f"velk.render: {seconds:.2f} s of sound (the score lasts {wanted:.2f} s), RMS {rms:.4f}")
    checks.expect(abs(seconds - wanted) <= 0.25, f"the WAV lasts {seconds:.2f} s, the score {wanted:.2f} s")
    # -60 dB below full scale is silence for this check; the piece plays around -20 dB.
    checks.expect(rms > 0.001, f"the WAV is silent (RMS {rms:.5f})")


def check_share(browser, page, checks):
    page.evaluate("(() => { const t = document.getElementById('source');"
                  " t.value = '; shared\\n' + t.value; t.dispatchEvent(new Event('input')); })()")
    url = page.evaluate("window.playground.shareLink()")
    checks.expect("#piece=" in url, f"the share link holds the piece: {url[:80]}")
    other = browser.open(url)
    other.wait_for("document.body.dataset.ready === 'true'")
    piece = "[document.getElementById('source').value, ...['from', 'to', 'solo', 'mute'].map((f) => document.getElementById(f).value)]"
    checks.expect(other.evaluate(piece) == page.evaluate(piece), "the share link opens the same source and section")


def check_offline(server, page, examples_dir, checks):
    """Once loaded and played, the page loads, redraws and plays with no network at all."""
    # What the service worker keeps: the page, its files and Csound, fetched by the first Play.
    page.wait_for("navigator.serviceWorker.controller && (async () => { for (const f of ['./', 'velk.wasm', 'csound.js',"
                  " 'examples/first.vk']) if (!await caches.match(f)) return false; return true; })()")
    server.stop()
    page.go_offline()
    page.navigate(server.url)
    page.wait_for("document.body.dataset.ready === 'true'")
    notes = (examples_dir / "expected" / "first.sco").read_text().count("\ni")
    checks.expect(picture_notes(page) == notes, f"offline, first.vk's picture shows {notes} notes, not {picture_notes(page)}")
    with one_run(page):
        fill(page, {"to": "4"})
    checks.expect(0 < picture_notes(page) < notes, f"offline, the picture is redrawn for beats 0 to 4: {picture_notes(page)} notes")
    seconds = play(page)
    print(f"Play offline (Csound loaded from the service worker's files): sound after {seconds:.2f} s")
    elsewhere = page.evaluate("fetch('never-served').then(() => 'fetched', () => 'failed')")
    checks.expect(elsewhere == "failed", "offline, a file nobody kept is still fetched")


def requests(browser):
    """The address of every request the browser's pages have made so far."""
    return [e["params"]["request"]["url"] for e in browser.events if e.get("method") == "Network.requestWillBeSent"]


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    site, examples_dir = pathlib.Path(argv[1]).resolve(), pathlib.Path(argv[2]).resolve()
    chromium = devtools.find_chromium()
    if not chromium:
        print("chromium is not installed (Debian: chromium): skipped")
        return SKIPPED
    if not (site / "index.html").exists() or not (site / "csound.js").exists():
        print(f"no built site in {site} (cmake --build BUILD --target playground, after npm ci in web/): skipped")
        return SKIPPED
    checks = Checks()
    with devtools.StaticServer(site) as server, devtools.Browser(chromium) as browser:
        page = browser.open(server.url)
        check_page(page, examples_dir, checks)
        asked = requests(browser)
        checks.expect(any(u.endswith("/velk.wasm") for u in asked), f"the page's requests are seen: {asked}")
        compared = check_runs(page, examples_dir, checks)
        print(f"velk.run: {compared} runs compared with the native build's files")
        check_section_play(browser, server, page, examples_dir, checks)
        check_render(page, examples_dir, checks)
        check_offline(server, page, examples_dir, checks)
        check_share(browser, page, checks)
        origin = urlsplit(server.url).netloc
        foreign = [u for u in requests(browser) if not u.startswith(("data:", "blob:")) and urlsplit(u).netloc != origin]
        checks.expect(not foreign, f"requests to other hosts: {foreign}")
    if checks.failures:
        print(f"{len(checks.failures)} check(s) failed")
        return 1
    print("the playground's chain works")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
