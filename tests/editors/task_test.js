'use strict';
// The extension's velk task (editors/vscode/extension.js) run on the real velk, with a small
// stand-in for the part of VS Code's API that the extension uses: the task it offers runs
// Velk in the score's folder, shows the screen text in the terminal, writes the score or MIDI
// file next to the input, and files Velk's messages as problems of the right file and line.
//   node task_test.js VELK REPO
const fs = require('fs');
const os = require('os');
const path = require('path');
const Module = require('module');
const test = require('node:test');
const assert = require('node:assert');

const velk = path.resolve(process.argv[2]);
const repo = path.resolve(process.argv[3] || path.join(__dirname, '..', '..'));

// The stand-in: it records what the extension registers and the problems it sets.
const world = { provider: null, problems: new Map(), cleared: 0, executable: velk, workspace: null };
class EventEmitter {
  constructor() {
    this.listeners = [];
    this.event = (listener) => this.listeners.push(listener);
  }
  fire(value) { for (const l of this.listeners) l(value); }
}
const vscode = {
  EventEmitter,
  DiagnosticSeverity: { Error: 0, Warning: 1, Information: 2, Hint: 3 },
  Range: class { constructor(l0, c0, l1, c1) { Object.assign(this, { l0, c0, l1, c1 }); } },
  Diagnostic: class { constructor(range, message, severity) { Object.assign(this, { range, message, severity }); } },
  Uri: { file: (fsPath) => ({ fsPath }) },
  TaskScope: { Workspace: 2 },
  TaskGroup: { Build: { id: 'build' } },
  CustomExecution: class { constructor(callback) { this.callback = callback; } },
  Task: class {
    constructor(definition, scope, name, source, execution, matchers) {
      Object.assign(this, { definition, scope, name, source, execution, matchers });
    }
  },
  languages: {
    createDiagnosticCollection: () => ({
      set: (uri, list) => world.problems.set(uri.fsPath, list),
      clear: () => { world.problems.clear(); world.cleared += 1; },
      dispose() {},
    }),
  },
  tasks: { registerTaskProvider: (type, provider) => { world.provider = { type, provider }; return { dispose() {} }; } },
  workspace: {
    get workspaceFolders() { return [{ uri: { fsPath: world.workspace } }]; },
    getConfiguration: (section) => ({ get: (key) => (section === 'velk' && key === 'executable' ? world.executable : undefined) }),
  },
};
const resolveFilename = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  return request === 'vscode' ? 'vscode' : resolveFilename.call(this, request, ...rest);
};
require.cache.vscode = { id: 'vscode', filename: 'vscode', loaded: true, exports: vscode };

const extension = require(path.join(repo, 'editors', 'vscode', 'extension.js'));
extension.activate({ subscriptions: [] });

const folders = [];
process.on('exit', () => folders.forEach((dir) => fs.rmSync(dir, { recursive: true, force: true })));
function scoreFolder(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velk-task-'));
  folders.push(dir);
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  return dir;
}

// Runs a task with `definition` (its variables resolved, as VS Code hands it over) to its end.
async function runTask(definition) {
  const task = world.provider.provider.resolveTask({ definition, name: 'a task' });
  const terminal = await task.execution.callback(definition);
  let shown = '';
  terminal.onDidWrite((text) => { shown += text; });
  const code = await new Promise((resolve) => {
    terminal.onDidClose(resolve);
    terminal.open(undefined);
  });
  const problems = {};
  for (const [file, list] of world.problems) {
    problems[path.relative(world.workspace, file)] = list.map((d) => `${d.severity}:${d.range.l0}:${d.message}`);
  }
  return { code, shown, problems };
}

test('the task offered runs on the file in the editor', () => {
  assert.strictEqual(world.provider.type, 'velk');
  const [task] = world.provider.provider.provideTasks();
  assert.deepStrictEqual(task.definition, { type: 'velk', file: '${file}' });
  assert.deepStrictEqual(task.matchers, [], 'a matcher would file the named problems twice');
});

test('a good score is written next to the input', async () => {
  world.workspace = scoreFolder({ 'piece.vk': 'i1 = 4 0 2 {\np2 1\np3 1\np4 60\n}\n' });
  const { code, shown, problems } = await runTask({ type: 'velk', file: 'piece.vk' });
  assert.strictEqual(code, 0, shown);
  assert.match(fs.readFileSync(path.join(world.workspace, 'piece.sco'), 'utf8'), /^i1 /m);
  assert.deepStrictEqual(problems, {});
  assert.ok(!/[^\r]\n/.test(shown), 'every line feed of the terminal comes with a carriage return');
});

test('options and a MIDI file', async () => {
  world.workspace = scoreFolder({ 'song.vk': 'i1 = 5 0 2 {\np2 1\np3 1\np4 db 80\np5 no c4\n}\n' });
  const { code, shown } = await runTask({ type: 'velk', file: path.join(world.workspace, 'song.vk'), options: ['-s', '-m'] });
  assert.strictEqual(code, 0, shown);
  assert.strictEqual(fs.readFileSync(path.join(world.workspace, 'song.mid')).subarray(0, 4).toString(), 'MThd');
});

test('errors and warnings become problems of the input', async () => {
  world.workspace = scoreFolder({ 'piece.vk': 'i1 = 4 0 -2 {\np2 1 2 3\np3 1\np4 1 <3\np5 1\n}\n' });
  const { code, shown, problems } = await runTask({ type: 'velk', file: 'piece.vk', output: 'other.sco' });
  assert.strictEqual(code, 1, shown);
  assert.match(shown, /^piece\.vk:5:\d+: error: P-field out of bounds/m);
  assert.deepStrictEqual(problems, {
    'piece.vk': ['1:1:Reached end of i-time or i-events -- event(s) not added.', '1:4:Previous loop terminated.',
                 '0:4:P-field out of bounds! (More than specified in i-header)'],
  });
});

test('a new run clears the problems of the last', async () => {
  world.workspace = scoreFolder({ 'piece.vk': 'i1 = 4 0 4 {\np2 1\np3 1\n}\n' });
  assert.deepStrictEqual((await runTask({ type: 'velk', file: 'piece.vk' })).problems,
                         { 'piece.vk': ['0:3:Whoops, some p-fields were skipped.'] });
  fs.writeFileSync(path.join(world.workspace, 'piece.vk'), 'i1 = 4 0 4 {\np2 1\np3 1\np4 1\n}\n');
  assert.deepStrictEqual((await runTask({ type: 'velk', file: 'piece.vk' })).problems, {});
});

test('a program that cannot be started', async () => {
  world.workspace = scoreFolder({ 'piece.vk': '' });
  world.executable = path.join(world.workspace, 'no-velk-here');
  try {
    const { code, shown } = await runTask({ type: 'velk', file: 'piece.vk' });
    assert.strictEqual(code, 1);
    assert.match(shown, /Velk could not be started .*velk\.executable/);
  } finally {
    world.executable = velk;
  }
});
