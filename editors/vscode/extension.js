'use strict';
// The velk task: runs Velk on a score file in the file's folder, shows its screen text in the
// terminal as it comes, and turns its errors and warnings into problems of the right files.
//
// Velk runs with --diagnostics=gnu, so that every message about a line names its file as Velk
// opened it; a message about the whole run names none, and the task puts it on the input.
const path = require('path');
const { spawn } = require('child_process');
const vscode = require('vscode');
const { findProblems, defaultOutput } = require('./messages');

const SEVERITY = { error: vscode.DiagnosticSeverity.Error, warning: vscode.DiagnosticSeverity.Warning };

// Runs one velk task: `definition` has its variables resolved.
class VelkRun {
  constructor(definition, diagnostics) {
    this.definition = definition;
    this.diagnostics = diagnostics;
    this.writeEmitter = new vscode.EventEmitter();
    this.closeEmitter = new vscode.EventEmitter();
    this.onDidWrite = this.writeEmitter.event;
    this.onDidClose = this.closeEmitter.event;
    this.child = null;
  }

  open() {
    const folders = vscode.workspace.workspaceFolders;
    const base = folders && folders.length ? folders[0].uri.fsPath : process.cwd();
    const input = path.resolve(base, this.definition.file || '');
    const options = this.definition.options || [];
    const cwd = path.dirname(input);
    const output = this.definition.output || defaultOutput(path.basename(input), options);
    const program = vscode.workspace.getConfiguration('velk').get('executable') || 'velk';
    // Every message as FILE:LINE:COLUMN, include files named as Velk opened them.
    const args = ['--diagnostics=gnu', ...options, path.basename(input), output];
    this.diagnostics.clear();
    this.write(`> ${program} ${args.join(' ')}\n`);
    let text = '';
    const take = (chunk) => {
      text += chunk;
      this.write(String(chunk));
    };
    this.child = spawn(program, args, { cwd });
    this.child.stdout.on('data', take);
    this.child.stderr.on('data', take);
    this.child.on('error', (err) => {
      // A missing program is told in the terminal; the "close" that follows ends the task.
      this.write(`\nVelk could not be started (${err.message}); the setting velk.executable names the program.\n`);
    });
    this.child.on('close', (code) => {
      this.report(findProblems(text, path.basename(input), cwd));
      // A run ended by a signal, or a program that never started, counts as a failure.
      this.closeEmitter.fire(typeof code === 'number' && code >= 0 ? code : 1);
    });
  }

  close() {
    if (this.child) this.child.kill();
  }

  write(text) {
    this.writeEmitter.fire(text.replace(/\r?\n/g, '\r\n'));
  }

  report(problems) {
    const byFile = new Map();
    for (const p of problems) {
      const line = Math.max(p.line - 1, 0);
      const column = Math.max(p.column - 1, 0);
      const diagnostic = new vscode.Diagnostic(new vscode.Range(line, column, line, Number.MAX_SAFE_INTEGER),
                                               p.message, SEVERITY[p.severity]);
      diagnostic.source = 'velk';
      if (!byFile.has(p.file)) byFile.set(p.file, []);
      byFile.get(p.file).push(diagnostic);
    }
    for (const [file, list] of byFile) this.diagnostics.set(vscode.Uri.file(file), list);
  }
}

function makeTask(definition, diagnostics, name) {
  const execution = new vscode.CustomExecution(async (resolved) => new VelkRun(resolved, diagnostics));
  const task = new vscode.Task(definition, vscode.TaskScope.Workspace, name, 'velk', execution, []);
  task.group = vscode.TaskGroup.Build;
  return task;
}

function activate(context) {
  const diagnostics = vscode.languages.createDiagnosticCollection('velk');
  context.subscriptions.push(diagnostics);
  context.subscriptions.push(vscode.tasks.registerTaskProvider('velk', {
    provideTasks: () => [makeTask({ type: 'velk', file: '${file}' }, diagnostics, 'run on the current file')],
    resolveTask: (task) => makeTask(task.definition, diagnostics, task.name),
  }));
}

function deactivate() {}

module.exports = { activate, deactivate };
