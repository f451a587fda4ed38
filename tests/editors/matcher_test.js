'use strict';
// Velk's messages read as problems: the pattern of the extension's problem matcher $velk
// (editors/vscode/package.json), read the way VS Code applies it, and the reader of the velk
// task (editors/vscode/messages.js), both on what the real velk prints with --diagnostics=gnu.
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
  return { file: m[p.file], line: Number(m[p.line]), column: Number(m[p.column]), severity: m[p.severity],
           message: m[p.message] };
}

// Runs velk on `files` ({name: text}) in a new folder; returns its screen text and the folder.
const folders = [];
process.on('exit', () => folders.forEach((dir) => fs.rmSync(dir, { recursive: true, force: true })));
function runVelk(files, input, args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velk-matcher-'));
  folders.push(dir);
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  const run = spawnSync(velk, ['--diagnostics=gnu', ...args, input, 'out.sco'], { cwd: dir, encoding: 'utf8' });
  return { dir, text: run.stdout + run.stderr };
}

test('lines in the GNU form, and lines that are no problems', () => {
  const named = [
    ['chords.inc:5:3: error: Invalid command.', 'chords.inc', 5, 3, 'error', 'Invalid command.'],
    ['sub dir/odd (1).inc:2:1: warning: Previous loop terminated.', 'sub dir/odd (1).inc', 2, 1, 'warning',
     'Previous loop terminated.'],
    ['C:\\scores\\a.vk:4:7: error: Bad i-number.', 'C:\\scores\\a.vk', 4, 7, 'error', 'Bad i-number.'],
  ];
  for (const [line, file, number, column, severity, message] of named) {
    const expected = { file, line: number, column, severity, message };
    assert.deepStrictEqual(matcherProblem(line), expected, line);
    assert.deepStrictEqual(parseMessage(line), expected, line);
  }
  for (const line of ['\tExpanding macro "C7" into line 20...', 'ERROR: Line 4: Invalid command.',
                      'Input\t= "piece.vk"', 'p2 1 2 3 ', '       ^', 'a.vk:x:1: error: Invalid command.']) {
    assert.strictEqual(matcherProblem(line), null, line);
    assert.strictEqual(parseMessage(line), null, line);
  }
  // A message about the whole run names no file: the task puts it on the input.
  assert.deepStrictEqual(parseMessage('velk: error: Bad include file name: "x"'),
                         { file: null, line: 1, column: 1, severity: 'error', message: 'Bad include file name: "x"' });
});

// Real output: the input's own lines, include files nested in a folder, and messages that
// Velk writes out itself.
const cases = [
  ['a missing p-field', { 'piece.vk': 'i1 = 4 0 4 {\np2 1\np3 1\n}\n' },
   ['piece.vk:4:error:Whoops, some p-fields were skipped.']],
  ['warnings, then an error', { 'piece.vk': 'i1 = 4 0 -2 {\np2 1 2 3\np3 1\np4 1 <3\np5 1\n}\n' },
   ['piece.vk:2:warning:Reached end of i-time or i-events -- event(s) not added.',
    'piece.vk:5:warning:Previous loop terminated.',
    'piece.vk:5:error:P-field out of bounds! (More than specified in i-header)']],
  ['a message Velk writes out itself', { 'piece.vk': '; a call\ni1 = 4 0 1 {\np2 1\np3 1\np4 $nowhere\n}\n' },
   ['piece.vk:5:error:There is no macro "nowhere" in your input file!']],
  ['a nested include found beside its parent',
   { 'main.vk': '#include |sub/a.inc|\n', 'sub/a.inc': '; a\n#include |b.inc|\n',
     'sub/b.inc': '; b\nte(96)\nfoo\n' },
   ['sub/b.inc:3:error:Invalid G-block command or character.']],
];

test('real output', () => {
  for (const [name, files, expected] of cases) {
    const input = Object.keys(files)[0];
    const { dir, text } = runVelk(files, input);
    const matched = text.split('\n').map(matcherProblem).filter(Boolean);
    assert.deepStrictEqual(matched.map((p) => `${p.file}:${p.line}:${p.severity}:${p.message}`), expected,
                           `${name}:\n${text}`);
    for (const p of matched) assert.ok(fs.existsSync(path.join(dir, p.file)), `${name}: ${p.file}`);
    const problems = findProblems(text, input, dir);
    assert.deepStrictEqual(problems.map((p) => `${path.relative(dir, p.file)}:${p.line}:${p.severity}:${p.message}`),
                           expected, name);
  }
});
