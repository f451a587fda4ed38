"""The Windows zip (cpack -G ZIP) holds what a user needs, and its velk.exe runs on its own.

  check_zip.py CPACK BUILD_DIR WINE

Makes the zip from BUILD_DIR's CPack configuration in a scratch folder, checks that it holds
velk.exe (stripped), the manual as plain text, the README, the guide, every example of the
gallery and the editor files, and that velk.exe needs no library beside it: unpacked alone, under Wine it turns the
unpacked first example into the expected score.
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import zipfile

WANTED = ["velk.exe", "velk.txt", "README.md", "docs/language.md", "examples/velk.orc",
          "examples/chords.inc", "editors/vim/syntax/velk.vim", "editors/vim/ftdetect/velk.vim",
          "editors/vim/compiler/velk.vim", "editors/vscode/package.json",
          "editors/vscode/extension.js"]


def pe_symbols_and_sections(exe):
    """The COFF symbol count of a PE file and the names of its sections."""
    data = exe.read_bytes()
    pe = int.from_bytes(data[0x3C:0x40], "little")
    coff = pe + 4
    sections = int.from_bytes(data[coff + 2:coff + 4], "little")
    symbols = int.from_bytes(data[coff + 12:coff + 16], "little")
    optional = int.from_bytes(data[coff + 16:coff + 18], "little")
    table = coff + 20 + optional
    names = [data[table + 40 * k:table + 40 * k + 8].rstrip(b"\0").decode("latin-1") for k in range(sections)]
    return symbols, names


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    cpack, build_dir, wine = argv[1], pathlib.Path(argv[2]).resolve(), argv[3]
    source_examples = pathlib.Path(__file__).resolve().parents[2] / "examples"
    with tempfile.TemporaryDirectory(prefix="velk-zip-") as scratch:
        scratch = pathlib.Path(scratch)
        done = subprocess.run([cpack, "-G", "ZIP", "--config", str(build_dir / "CPackConfig.cmake"),
                               "-B", str(scratch / "out")], capture_output=True, text=True)
        zips = list((scratch / "out").glob("*.zip"))
        if done.returncode != 0 or len(zips) != 1:
            print(f"cpack failed ({done.returncode}):\n{done.stdout}{done.stderr}")
            return 1
        with zipfile.ZipFile(zips[0]) as archive:
            archive.extractall(scratch / "unpacked")
        tops = list((scratch / "unpacked").iterdir())
        if len(tops) != 1:
            print(f"the zip holds {len(tops)} top folders, not one")
            return 1
        top = tops[0]
        wanted = WANTED + [f"examples/{p.name}" for p in source_examples.glob("*.vk")]
        missing = [name for name in wanted if not (top / name).is_file()]
        if missing:
            print("not in the zip: " + ", ".join(missing))
            return 1
        # A stripped velk.exe: no symbol table and no debugging sections (".debug_info", or
        # "/4" and the like, as long section names are written).
        symbols, sections = pe_symbols_and_sections(top / "velk.exe")
        debug = [name for name in sections if name.startswith((".debug", "/"))]
        if symbols or debug:
            print(f"velk.exe is not stripped: {symbols} symbols, sections {debug}")
            return 1
        manual = (top / "velk.txt").read_bytes()
        if b"SYNOPSIS" not in manual or b"\b" in manual or b"\x1b" in manual:
            print("velk.txt is no plain-text manual")
            return 1
        examples = top / "examples"
        env = dict(os.environ, WINETMP="Z:" + str(scratch).replace("/", "\\"))
        run = subprocess.run([wine, str(top / "velk.exe"), "-s", "first.vk", "first.sco"], cwd=examples,
                             env=env, stdin=subprocess.DEVNULL, capture_output=True)
        if run.returncode != 0:
            print(f"the zipped velk.exe failed ({run.returncode}):\n{run.stderr.decode('latin-1')}")
            return 1
        if (examples / "first.sco").read_bytes() != (source_examples / "expected" / "first.sco").read_bytes():
            print("the zipped velk.exe wrote another score for first.vk")
            return 1
    print(f"{zips[0].name}: {len(wanted)} files checked, velk.exe runs alone")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
