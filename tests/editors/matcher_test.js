'use strict';
// Velk's messages read as problems: the pattern of the extension's problem matcher $velk
// (editors/vscode/package.json), read the way VS Code applies it, and the reader of the velk
// task (editors/vscode/messages.js), both on what the real velk prints for faulty inputs and
// on lines in the form of messages about include files.
//   node matcher_test.js VELK REPO
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const test = require('node:test');
const assert = require('node:assert');

const velk = path.resolve(process.argv[2]);
const repo = path.resolve(process.argv[3] || path.join(__dirname, '..', '..'));
const extension = path.join(repo, 'editors', 'vscode');
const { findProblems, parseMessage } = require(path.join(extension, 'messages.js'));
const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));

// A match of the matcher's pattern as VS Code keeps it: one with a file, a line and a message.
const matcher = manifest.contributes.problemMatchers.find((m) => m.name === 'velk');
function matcherProblem(line) {
  const p = matcher.pattern;
  const m = new RegExp(p.regexp).exec(line);
  if (!m || !m[p.file] || !m[p.line] || !m[p.message]) return null;
  return { file: m[p.file], line: Number(m[p.line]), severity: m[p.severity].toLowerCase(), message: m[p.message] };
}

// Runs velk on `files` ({name: text}) in a new folder; returns its screen text and the folder.
const folders = [];
process.on('exit', () => folders.forEach((dir) => fs.rmSync(dir, { recursive: true, force: true })));
function runVelk(files, input, args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velk-matcher-'));
  folders.push(dir);
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  const run = spawnSync(velk, [...args, input, 'out.sco'], { cwd: dir, encoding: 'utf8' });
  return { dir, text: run.stdout + run.stderr };
}

// Lines in the form of messages about include files and about lines after an include.
const namedLines = [
  ['ERROR: Line 7 (in "chords.inc", line 5): Invalid command.', 'chords.inc', 5, 'error', 'Invalid command.'],
  ['WARNING: Line 12 (in "piece.vk", line 6): Previous loop terminated.', 'piece.vk', 6, 'warning',
   'Previous loop terminated.'],
  ['ERROR: Line 3 (in "sub dir/odd (1).inc", line 2): Bad i-number.', 'sub dir/odd (1).inc', 2, 'error', 'Bad i-number.'],
  ['ERROR: Line 40 (in "/scores/lib/tables.inc", line 31): There is no macro "T1" in your input file!',
   '/scores/lib/tables.inc', 31, 'error', 'There is no macro "T1" in your input file!'],
];

test('messages that name their file', () => {
  for (const [line, file, number, severity, message] of namedLines) {
    const expected = { file, line: number, severity, message };
    assert.deepStrictEqual(matcherProblem(line), expected, line);
    assert.deepStrictEqual(parseMessage(line), expected, line);
  }
  const problems = findProblems(namedLines.map((l) => l[0]).join('\r\n') + '\r\n', 'piece.vk', '/scores');
  assert.deepStrictEqual(problems.map((p) => `${p.file}:${p.line}:${p.message}`), [
    '/scores/chords.inc:5:Invalid command.',
    '/scores/piece.vk:6:Previous loop terminated.',
    '/scores/sub dir/odd (1).inc:2:Bad i-number.',
    '/scores/lib/tables.inc:31:There is no macro "T1" in your input file!',
  ]);
});

test('lines that are no problems', () => {
  for (const line of ['\tExpanding macro "C7" into line 20...', 'ERROR: Can\'t open "nofile.vk".',
                      'ERROR: P4 is blank ... OY!', 'Input\t= "piece.vk"', 'p2 1 2 3 ', '       ^',
                      'ERROR: Line x: Invalid command.']) {
    assert.strictEqual(matcherProblem(line), null, line);
    assert.strictEqual(parseMessage(line), null, line);
  }
});

// Real output: errors and warnings about the input's own lines name no file, so the matcher
// leaves them and the velk task puts them on the input.
const ownLineCases = [
  ['a missing p-field', 'i1 = 4 0 4 {\np2 1\np3 1\n}\n',
   ['error:4:Whoops, some p-fields were skipped.']],
  ['warnings, then an error', 'i1 = 4 0 -2 {\np2 1 2 3\np3 1\np4 1 <3\np5 1\n}\n',
   ['warning:2:Reached end of i-time or i-events -- event(s) not added.', 'warning:5:Previous loop terminated.',
    'error:5:P-field out of bounds! (More than specified in i-header)']],
  ['a message Velk writes out itself', '; a call\ni1 = 4 0 1 {\np2 1\np3 1\np4 $nowhere\n}\n',
   ['error:5:There is no macro "nowhere" in your input file!']],
  ['a g-block error', 'te(96)\n\nfoo\n', ['error:3:Invalid G-block command or character.']],
];

test('real output about the input\'s own lines', () => {
  for (const [name, input, expected] of ownLineCases) {
    const { dir, text } = runVelk({ 'piece.vk': input }, 'piece.vk');
    const problems = findProblems(text, 'piece.vk', dir);
    assert.deepStrictEqual(problems.map((p) => `${p.severity}:${p.line}:${p.message}`), expected, `${name}:\n${text}`);
    for (const p of problems) assert.strictEqual(p.file, path.join(dir, 'piece.vk'), name);
    const matched = text.split('\n').map(matcherProblem).filter(Boolean);
    assert.deepStrictEqual(matched, [], `${name}: the matcher has no file for these`);
  }
});

test('real output about an include file', (t) => {
  const { dir, text } = runVelk({ 'piece.vk': '; chords\n#include |bad.inc|\ni1 = 3 0 1 { p2 1 p3 1 }\n',
                                  'bad.inc': '#define C7 #c3:e3#\nfoo\n' }, 'piece.vk');
  const line = text.split('\n').find((l) => l.startsWith('ERROR:'));
  assert.ok(line, text);
  if (!line.includes('(in "')) {
    // This velk numbers lines of the combined text only; the named form is read from the
    // lines above.
    t.skip(`velk prints "${line}" without the file`);
    return;
  }
  assert.deepStrictEqual(matcherProblem(line), { file: 'bad.inc', line: 2, severity: 'error',
                                                 message: 'Invalid G-block command or character.' });
  assert.deepStrictEqual(findProblems(text, 'piece.vk', dir).map((p) => `${p.file}:${p.line}`),
                         [`${path.join(dir, 'bad.inc')}:2`]);
});
