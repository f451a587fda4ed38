"""Renders Velk's pictures (-p) with real SVG renderers and looks at the images.

  check_pictures.py rsvg VELK EXAMPLES_DIR
      runs every example of the gallery with -p as its "; Run:  velk ..." line gives it, and
      three generated pieces: a sparse one (two instruments, one of them in two blocks), a
      dense one (one block of more notes than a picture draws singly) and one with both
      kinds of block (a dense block and a sparse block of chords beside it).
      Each picture must be well-formed XML with a viewBox, hold one class="note" element for
      every i statement of the score (every note-on of a MIDI file) that it draws note by
      note, and its embedded PNG images must decode. rsvg-convert (Debian: librsvg2-bin)
      turns it into a PNG file, which must not be blank and must show the colour of every
      instrument of the legend in the plots. The generated pieces are read further: one
      colour per instrument (the note groups of its blocks share it, the legend has one
      swatch each), the bars of the meter numbered under the seconds, and density per block
      (the sparse block's notes drawn singly beside the dense block's image).
  check_pictures.py chromium VELK EXAMPLES_DIR
      opens the picture of one example and of the generated pieces in headless Chromium
      (Debian: chromium), takes a screenshot at 1200 x 900 and checks each likewise.

Exit status 0 when every picture passes, 1 otherwise, 77 (reported as skipped) when the
renderer or Python's imaging library (Debian: python3-pil) is missing.
"""

import base64
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "examples"))
import check_examples  # noqa: E402  (the gallery's run lines and scratch copies)

SKIPPED = 77
SVG = "{http://www.w3.org/2000/svg}"
CHROMIUM_EXAMPLE = "random.vk"
DENSE_BLOCK = """i1 = 6 0 -30000 {
p2 .01
p3 .05
p4 ra(T 1 [f 1000 9000])
p5 (op) no ra(T 1 [g c3 c4])
p6 mo(T 1 e 0 1)
}
"""
CHORDS_BLOCK = """i2 = 5 0 -45 {
p2 .5
p3 .4
p4 db < 52 64 >
p5 no < c5:e:g d5:f:a >
}
"""
# name: (input, options, notes drawn singly, instruments, blocks drawn as density)
GENERATED = {
    "sparse": ("te(0 8 90 120 e)\n" + CHORDS_BLOCK + "i1 = 5 0 8 {\np2 rh 8\np3 .9\np4 db 70 76\np5 no c3 e g\n}\n"
               "i2 = 5 8 8 {\np2 rh 4\np3 .5\np4 db 80\np5 no c6 b5\n}\n", ["--meter", "3/4"], None, 2, 0),
    "dense": ("rs(5)\n" + DENSE_BLOCK, [], 0, 1, 1),
    "mixed": ("rs(5)\n" + DENSE_BLOCK + CHORDS_BLOCK, [], 135, 2, 1),
}

try:
    from PIL import Image
except ImportError:
    Image = None


def legend_colours(root):
    """The fill colours of the legend's swatches, one per i-block shown there."""
    colours = []
    for rect in root.iter(SVG + "rect"):
        if rect.get("width") == "14" and rect.get("height") == "12":
            colours.append(tuple(int(rect.get("fill")[i:i + 2], 16) for i in (1, 3, 5)))
    return colours


def plots_top(root):
    """The top of the first plot frame: the legend lies above it."""
    return min(float(r.get("y")) for r in root.iter(SVG + "rect") if r.get("class") == "frame")


def decode_png(data):
    """(width, height, rows of RGBA bytes) of a PNG file of 8-bit RGBA pixels."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
            raise ValueError(f"bad CRC of chunk {kind}")
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 6):
                raise ValueError("not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                best = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                row[i] = (row[i] + best) & 255
            elif kind != 0:
                raise ValueError(f"filter {kind}")
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def check_svg(text, notes_expected):
    """Problems of one picture's document; returns (problems, parsed root)."""
    problems = []
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return [f"not well-formed XML: {error}"], None
    if root.tag != SVG + "svg" or len(root.get("viewBox", "").split()) != 4:
        problems.append("no <svg> root with a viewBox")
    notes = [e for e in root.iter() if e.get("class") == "note"]
    if notes_expected is not None and len(notes) != notes_expected:
        problems.append(f"{len(notes)} note elements for {notes_expected} notes in the score")
    for note in notes:
        if note.find(SVG + "title") is None:
            problems.append("a note without a <title>")
            break
    for image in root.iter(SVG + "image"):
        href = image.get("href", "")
        prefix = "data:image/png;base64,"
        if not href.startswith(prefix):
            problems.append("an image that is not an embedded PNG")
            continue
        try:
            width, height, rows = decode_png(base64.b64decode(href[len(prefix):]))
        except (ValueError, zlib.error) as error:
            problems.append(f"an embedded PNG does not decode: {error}")
            continue
        if not any(row[3::4].strip(b"\0") for row in rows):
            problems.append(f"an embedded {width}x{height} image is empty")
    return problems, root


def image_problems(png, colours, top):
    """Problems of a rendered picture: blank, or an i-block's colour missing from the plots."""
    image = Image.open(png).convert("RGB")
    width, height = image.size
    if width < 600 or height < 300:
        return [f"the image is only {width}x{height}"]
    plots = image.crop((0, int(top), width, height))
    counts = plots.getcolors(maxcolors=width * height)
    problems = []
    white = sum(n for n, c in counts if min(c) >= 250)
    if white > 0.97 * plots.size[0] * plots.size[1]:
        problems.append("the plots are blank")
    for colour in colours:
        # A note's pixel is its colour over white at the note's opacity (0.3 to 1).
        def near(pixel):
            shares = [(255 - p) / (255 - c) for p, c in zip(pixel, colour) if c < 200]
            if not shares:
                return False
            a = sum(shares) / len(shares)
            return a >= 0.25 and all(abs(255 - a * (255 - c) - p) <= 14 for p, c in zip(pixel, colour))
        shown = sum(n for n, pixel in counts if near(pixel))
        if shown < 30:
            problems.append(f"the colour #{bytes(colour).hex()} shows in {shown} pixels of the plots")
    return problems


def render_rsvg(svg, png, scratch):
    done = subprocess.run(["rsvg-convert", "-w", "1200", "-o", str(png), str(svg)],
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
    return None if done.returncode == 0 else done.stderr.decode("latin-1")


def render_chromium(svg, png, scratch):
    profile = tempfile.mkdtemp(dir=scratch, prefix="chromium-profile-")
    command = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--hide-scrollbars", f"--user-data-dir={profile}", "--window-size=1200,900",
               f"--screenshot={png}"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses to run as root in its sandbox
    done = subprocess.run(command + [pathlib.Path(svg).resolve().as_uri()], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=180)
    if done.returncode != 0 or not png.exists():
        return done.stderr.decode("latin-1")[-2000:]
    return None


def notes_of(output, screen, options=()):
    """The notes a run wrote: the i statements of a score, the note-ons of a MIDI file (-M
    traces none: its block summaries count its notes)."""
    if "-M" in options:
        return sum(int(n) for n in re.findall(r"(\d+) events generated in block", screen))
    if output.suffix == ".mid":
        return screen.count("\tON\t")
    return len(check_examples.I_STATEMENT.findall(output.read_text()))


def picture_of(velk, examples_dir, scratch, example):
    """Runs the example with -p; returns (problem or None, svg path, notes written)."""
    name = example.stem + ".svg"
    status, output, _, screen = check_examples.run_velk(velk, examples_dir, scratch, example, ("-p", name))
    svg = output.parent / name
    if status != 0:
        return f"velk ended with status {status}", svg, 0
    return None, svg, notes_of(output, screen, check_examples.command_of(example)[0])


def generated_picture(velk, scratch, name):
    """Runs a generated piece with -p; returns (problem or None, svg path, notes of the score)."""
    text, options, _, _, _ = GENERATED[name]
    work = scratch / name
    work.mkdir()
    (work / "in.vk").write_text(text)
    done = subprocess.run([velk, "-s", *options, "-p", "in.svg", "in.vk", "in.sco"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if done.returncode != 0:
        return f"velk ended with status {done.returncode}", work / "in.svg", 0
    return None, work / "in.svg", len(check_examples.I_STATEMENT.findall((work / "in.sco").read_text()))


def generated_problems(name, root, notes):
    """What the picture of a generated piece must show beyond every picture's checks."""
    _, options, single, instruments, dense = GENERATED[name]
    problems = []
    fills = [g.get("fill") for g in root.iter(SVG + "g") if g.get("fill")]
    legend = [r for r in root.iter(SVG + "rect") if r.get("class") == "legend"]
    if len(legend) != instruments or len(set(fills)) > instruments:
        problems.append(f"{len(legend)} legend swatches and {len(set(fills))} note colours for {instruments} instruments")
    drawn = len([e for e in root.iter() if e.get("class") == "note"])
    if drawn != (notes if single is None else single):
        problems.append(f"{drawn} notes drawn singly")
    if len(list(root.iter(SVG + "image"))) < dense:
        problems.append("no density image for the dense block")
    bars = [t for t in root.iter(SVG + "text") if "bar-number" in (t.get("class") or "")]
    numbers = [int(t.text) for t in bars]
    if len(numbers) < 2 or numbers != sorted(numbers) or numbers[0] != 1:
        problems.append(f"bar numbers {numbers}")
    if name == "sparse":
        # At 90 beats a minute rising to 120, in 3/4: bar 2 begins at 3 beats, before 2 s.
        xs = [float(t.get("x")) for t in bars]
        if len(xs) < 3 or not xs[0] < xs[1] < xs[2]:
            problems.append(f"bars at {xs}")
        if not any(p.get("class") == "tempo-curve" for p in root.iter(SVG + "path")):
            problems.append("no tempo curve")
    return problems


def check_one(name, svg, notes, render, scratch, generated=False):
    png = svg.with_suffix(".png")
    problems, root = check_svg(svg.read_text(encoding="utf-8"), None if generated else notes)
    if root is not None and generated:
        problems += generated_problems(name.split()[0], root, notes)
    if root is not None:
        problem = render(svg, png, scratch)
        if problem:
            problems.append(f"the renderer failed: {problem}")
        else:
            # rsvg renders at the picture's own scale; Chromium fits its 1200 x 900 window, so
            # there the plots' top is not known and the whole screenshot is looked at.
            top = plots_top(root) if render is render_rsvg else 0
            problems += image_problems(png, legend_colours(root), top)
    print(f"{name}: " + ("; ".join(problems) if problems else f"ok ({png.name} looked at)"))
    return 1 if problems else 0


def main(argv):
    if len(argv) != 4 or argv[1] not in ("rsvg", "chromium"):
        print(__doc__)
        return 1
    mode, velk, examples_dir = argv[1], str(pathlib.Path(argv[2]).resolve()), pathlib.Path(argv[3]).resolve()
    program = "rsvg-convert" if mode == "rsvg" else "chromium"
    if shutil.which(program) is None:
        print(f"{program} is not installed: skipped")
        return SKIPPED
    if Image is None:
        print("Python's imaging library is not installed (python3-pil): skipped")
        return SKIPPED
    render = render_rsvg if mode == "rsvg" else render_chromium
    failures = 0
    with tempfile.TemporaryDirectory(prefix="velk-pictures-") as scratch:
        scratch = pathlib.Path(scratch)
        examples = sorted(examples_dir.glob("*.vk"))
        if mode == "chromium":
            examples = [e for e in examples if e.name == CHROMIUM_EXAMPLE]
        for example in examples:
            problem, svg, notes = picture_of(velk, examples_dir, scratch, example)
            if problem:
                print(f"{example.name}: {problem}")
                failures += 1
                continue
            failures += check_one(example.name, svg, notes, render, scratch)
        for name in GENERATED:
            problem, svg, notes = generated_picture(velk, scratch, name)
            if problem:
                print(f"{name} picture: {problem}")
                failures += 1
                continue
            failures += check_one(f"{name} picture", svg, notes, render, scratch, generated=True)
            keep = os.environ.get("VELK_KEEP_PICTURES")
            if keep:  # for looking at them: the SVG and the rendered PNG
                shutil.copy(svg, pathlib.Path(keep) / f"{name}-{mode}.svg")
                shutil.copy(svg.with_suffix(".png"), pathlib.Path(keep) / f"{name}-{mode}.png")
    print(f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
