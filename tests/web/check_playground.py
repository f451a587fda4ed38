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
  - renders first.vk's score with examples/velk.orc through velk.render(): a WAV file whose
    RMS is above silence and whose length is the score's;
  - follows a share link: a new tab opens the same piece;
  - and checks that Csound was fetched only for the render, and nothing from any host but the
    site's own.
Exit status 0 when all of it holds, 1 otherwise, 77 (reported as skipped) when Chromium or the
built site is missing.
"""

import base64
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


def wait_for_run(page, runs_before):
    page.wait_for(f"Number(document.body.dataset.runs || 0) > {runs_before}")


def check_page(page, examples_dir, checks):
    page.wait_for("document.body.dataset.ready === 'true'")
    first_notes = (examples_dir / "expected" / "first.sco").read_text().count("\ni")
    checks.expect(page.evaluate("document.getElementById('source').value.startsWith('; Run:  velk first.vk')"),
                  "the page opens with first.vk in the editor")
    checks.expect(picture_notes(page) == first_notes,
                  f"first.vk's picture shows {first_notes} notes, not {picture_notes(page)}")
    # Another example from the menu.
    runs = page.evaluate("Number(document.body.dataset.runs)")
    page.evaluate("(() => { const m = document.getElementById('examples'); m.value = 'random.vk';"
                  " m.dispatchEvent(new Event('change')); })()")
    wait_for_run(page, runs)
    random_notes = (examples_dir / "expected" / "random.sco").read_text().count("\ni")
    checks.expect(picture_notes(page) == random_notes,
                  f"random.vk's picture shows {random_notes} notes, not {picture_notes(page)}")
    # An error typed into first.vk.
    runs = page.evaluate("Number(document.body.dataset.runs)")
    page.evaluate("(() => { const m = document.getElementById('examples'); m.value = 'first.vk';"
                  " m.dispatchEvent(new Event('change')); })()")
    wait_for_run(page, runs)
    runs = page.evaluate("Number(document.body.dataset.runs)")
    old, new = ERROR_EDIT
    page.evaluate(f"(() => {{ const t = document.getElementById('source');"
                  f" t.value = t.value.replace({json.dumps(old)}, {json.dumps(new)});"
                  f" t.dispatchEvent(new Event('input')); }})()")
    wait_for_run(page, runs)
    marked = page.evaluate("[...document.querySelectorAll('#highlight .ln.error')].map((e) => Number(e.dataset.line))")
    checks.expect(marked == [ERROR_LINE], f"the editor marks line {ERROR_LINE} as an error, not {marked}")
    gutter = page.evaluate("[...document.querySelectorAll('#gutter .error')].map((e) => e.textContent)")
    checks.expect(gutter == [str(ERROR_LINE)], f"the gutter marks line {ERROR_LINE}, not {gutter}")
    problems = page.evaluate("[...document.querySelectorAll('#problems li')].map((e) => e.textContent)")
    checks.expect(problems == [ERROR_TEXT], f"the problem list reads {[ERROR_TEXT]}, not {problems}")
    note = page.evaluate(f"document.querySelector('#highlight .ln.error .note').textContent")
    checks.expect(note == "Data is out of bounds.", f"the line's own note reads {note!r}")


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
    same = other.evaluate("document.getElementById('source').value") == page.evaluate("document.getElementById('source').value")
    checks.expect(same, "the share link opens the same source")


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
        checks.expect(not any(u.endswith("/csound.js") for u in asked), "Csound is loaded before it is needed")
        compared = check_runs(page, examples_dir, checks)
        print(f"velk.run: {compared} runs compared with the native build's files")
        check_render(page, examples_dir, checks)
        check_share(browser, page, checks)
        origin = urlsplit(server.url).netloc
        asked = requests(browser)
        checks.expect(any(u.endswith("/csound.js") for u in asked), "velk.render loads Csound")
        foreign = [u for u in asked if not u.startswith(("data:", "blob:")) and urlsplit(u).netloc != origin]
        checks.expect(not foreign, f"requests to other hosts: {foreign}")
    if checks.failures:
        print(f"{len(checks.failures)} check(s) failed")
        return 1
    print("the playground's chain works")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
