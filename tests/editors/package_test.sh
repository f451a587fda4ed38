#!/bin/sh
# The VS Code extension (editors/vscode) packaged as a .vsix with @vscode/vsce, and the
# package holding the manifest, the grammar, the language configuration and the task's code.
#   package_test.sh REPO OUTDIR
# Skipped (77) without the npm packages of this folder (npm ci here) or without python3.
set -eu
repo=$1
out=$2
vsce=$repo/tests/editors/node_modules/.bin/vsce
if [ ! -x "$vsce" ]; then
  echo "@vscode/vsce is missing (run npm ci in tests/editors): skipped"
  exit 77
fi
if [ ! -x /usr/bin/python3 ]; then
  echo "no /usr/bin/python3 to read the package: skipped"
  exit 77
fi
mkdir -p "$out"
rm -f "$out/velk.vsix"
# The extension has no npm dependencies, no licence file of its own and no repository address.
(cd "$repo/editors/vscode" &&
  "$vsce" package --no-dependencies --skip-license --allow-missing-repository --out "$out/velk.vsix" </dev/null)
/usr/bin/python3 - "$out/velk.vsix" <<'PY'
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as vsix:
    names = set(vsix.namelist())
    missing = {"extension/package.json", "extension/extension.js", "extension/messages.js",
               "extension/language-configuration.json", "extension/syntaxes/velk.tmLanguage.json"} - names
    if missing:
        sys.exit(f"not in the package: {sorted(missing)}")
    manifest = vsix.read("extension.vsixmanifest").decode()
    grammar = json.loads(vsix.read("extension/syntaxes/velk.tmLanguage.json"))
if grammar["scopeName"] != "source.velk" or 'Id="velk"' not in manifest:
    sys.exit("the package does not describe the velk extension")
print(f"{sys.argv[1]}: {len(names)} files")
PY
