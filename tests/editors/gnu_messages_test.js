'use strict';
// Every message of the end-to-end suite in the GNU form (velk --diagnostics=gnu), found by the
// VS Code extension's problem matcher (editors/vscode/package.json) and by Vim's errorformat
// (editors/vim/compiler/velk.vim, in a headless Vim's quickfix list) at the right file and line.
// Each case runs as its cmd says with --diagnostics=gnu in front; the file and line that its
// expected screen gives each "ERROR: Line n" and "WARNING: Line n" (the input, or the include
// of "(in ...)") must come, in order, among the places both tools find, and every place they
// find must be a line of a file that exists in the case's folder.
//   node gnu_messages_test.js VELK REPO VIM
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const assert = require('node:assert');

const velk = path.resolve(process.argv[2]);
const repo = path.resolve(process.argv[3]);
const vim = process.argv[4];
const casesDir = path.join(repo, 'tests', 'e2e', 'cases');
const manifest = JSON.parse(fs.readFileSync(path.join(repo, 'editors', 'vscode', 'package.json'), 'utf8'));
const pattern = manifest.contributes.problemMatchers.find((m) => m.name === 'velk').pattern;
const regexp = new RegExp(pattern.regexp);

// The places the specified screen text gives: "ERROR: Line 7 (in "b.inc" at "sub/b.inc", line 5)".
const LABEL = /^(?:ERROR|WARNING): Line (\d+)(?: \(in "((?:[^"\\]|\\.)*)"(?: at "((?:[^"\\]|\\.)*)")?, line (\d+)\))?: /;
// A name of a label as it reads back: \" and \\ as themselves, \xNN as that byte.
function unescape(name) {
  return name.replace(/\\(x[0-9A-F]{2}|.)/g, (_, c) => (c.length === 3 ? String.fromCharCode(parseInt(c.slice(1), 16)) : c));
}

function expectedPlaces(screen) {
  const input = /\nInput\t= "(.*)"/.exec(screen);
  const places = [];
  for (const line of screen.split('\n')) {
    const m = LABEL.exec(line);
    if (!m) continue;
    if (m[2] === undefined && !input) return null;  // no banner (-q) names the input
    const file = unescape(m[3] !== undefined ? m[3] : m[2] !== undefined ? m[2] : input[1]);
    places.push(`${file}:${m[4] !== undefined ? m[4] : m[1]}`);
  }
  return places;
}

function isSubsequence(wanted, found) {
  let at = 0;
  for (const place of found) if (at < wanted.length && place === wanted[at]) ++at;
  return at === wanted.length;
}

function lineCount(file) {
  return fs.readFileSync(file, 'latin1').split(/\r\n|\r|\n/).length;
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velk-gnu-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
const compiler = path.join(repo, 'editors', 'vim');
let failures = 0, messages = 0, walked = 0;
for (const name of fs.readdirSync(casesDir).sort()) {
  const caseDir = path.join(casesDir, name);
  const work = path.join(scratch, name);
  fs.mkdirSync(work);
  for (const entry of fs.readdirSync(caseDir)) {
    if (['expected', 'cmd', '@stdin'].includes(entry)) continue;
    fs.cpSync(path.join(caseDir, entry), path.join(work, entry), { recursive: true });
  }
  const args = fs.readFileSync(path.join(caseDir, 'cmd'), 'utf8').split(/\s+/).filter(Boolean);
  const stdinFile = path.join(caseDir, '@stdin');
  const expectedScreen = path.join(caseDir, 'expected', '@stderr');
  const wanted = expectedPlaces(fs.existsSync(expectedScreen) ? fs.readFileSync(expectedScreen, 'latin1') : '');
  const tmp = path.join(work, '.tmp');
  fs.mkdirSync(tmp);
  const run = spawnSync(velk, ['--diagnostics=gnu', ...args], {
    cwd: work, env: { ...process.env, TMPDIR: tmp },
    input: fs.existsSync(stdinFile) ? fs.readFileSync(stdinFile) : '', encoding: 'latin1', timeout: 120000,
  });
  const screen = (run.stdout || '') + (run.stderr || '');
  const found = [];
  for (const line of screen.split(/\r?\n/)) {
    const m = regexp.exec(line);
    if (m) found.push(`${m[pattern.file]}:${m[pattern.line]}`);
  }
  fs.writeFileSync(path.join(work, '.screen'), screen, 'latin1');
  const fail = (why) => { failures++; console.log(`not ok: ${name}: ${why}\n${screen}`); };
  walked++;
  messages += found.length;
  if (wanted && !isSubsequence(wanted, found)) {
    fail(`wanted ${JSON.stringify(wanted)}, the matcher found ${JSON.stringify(found)}`);
    continue;
  }
  const bad = found.filter((place) => {
    const [, file, line] = /^(.*):(\d+)$/.exec(place);
    const full = path.resolve(work, file);
    return !fs.existsSync(full) || Number(line) < 1 || Number(line) > lineCount(full);
  });
  if (bad.length) {
    fail(`no such file or line: ${bad.join(', ')}`);
    continue;
  }
  if (!vim || !found.length) continue;
  // Vim's quickfix list of the same text: the valid entries with their file and line.
  const quickfix = path.join(work, '.quickfix');
  spawnSync(vim, ['-es', '-N', '-u', 'NONE', '-i', 'NONE', '-c', `set rtp^=${compiler}`, '-c', 'compiler velk',
                  '-c', 'cgetfile .screen',
                  '-c', `call writefile(map(filter(getqflist(), 'v:val.valid && v:val.bufnr'), 'bufname(v:val.bufnr) . ":" . v:val.lnum'), '.quickfix')`,
                  '-c', 'qa!'], { cwd: work, stdio: 'ignore', timeout: 60000 });
  const listed = fs.existsSync(quickfix) ? fs.readFileSync(quickfix, 'latin1').split('\n').filter(Boolean) : [];
  try {
    assert.deepStrictEqual(listed, found);
  } catch (e) {
    fail(`Vim's quickfix list ${JSON.stringify(listed)}, the matcher's ${JSON.stringify(found)}`);
  }
}
console.log(`${walked} cases, ${messages} messages placed, ${failures} failures${vim ? '' : ' (no Vim: the matcher alone)'}`);
process.exit(failures ? 1 : 0);
