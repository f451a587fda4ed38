'use strict';
// Velk's error and warning messages as file-and-line problems.
//
// The velk task runs Velk with --diagnostics=gnu, which writes every error and warning about a
// line as  FILE:LINE:COLUMN: error: message  with FILE as Velk opened it from the folder it ran
// in (include files too), and a message about the run as a whole as  velk: error: message.
// The first form is read with the pattern of the extension's problem matcher (package.json),
// so that the velk task and the matcher of a hand-written task agree on it; the second is put
// on the input's first line, since the velk task knows which file Velk read.
const path = require('path');
const manifest = require('./package.json');

const matcher = manifest.contributes.problemMatchers.find((m) => m.name === 'velk').pattern;
const PLACED = new RegExp(matcher.regexp);
const WHOLE = /^velk: (error|warning): (.*)$/;

// One problem of Velk's text `line`, or null: {file, line, column, severity, message}, with
// `file` as the message gives it (null for a message about the whole run) and `line` and
// `column` counted from 1.
function parseMessage(line) {
  let m = WHOLE.exec(line);
  if (m) return { file: null, line: 1, column: 1, severity: m[1], message: m[2] };
  m = PLACED.exec(line);
  if (!m) return null;
  return {
    file: m[matcher.file],
    line: Number(m[matcher.line]),
    column: Number(m[matcher.column]),
    severity: m[matcher.severity],
    message: m[matcher.message],
  };
}

// Every problem in the screen text of a run that read `input` in the folder `cwd`, each with
// the full path of its file: names in messages are relative to the folder Velk ran in.
function findProblems(text, input, cwd) {
  const problems = [];
  for (const line of text.split(/\r?\n/)) {
    const problem = parseMessage(line);
    if (!problem) continue;
    problem.file = path.resolve(cwd, problem.file === null ? input : problem.file);
    problems.push(problem);
  }
  return problems;
}

// The file a run writes when the task names none: the input's name with .sco, or .mid for a
// MIDI file.
function defaultOutput(input, options) {
  const parsed = path.parse(input);
  return path.join(parsed.dir, parsed.name + (options.includes('-m') ? '.mid' : '.sco'));
}

module.exports = { parseMessage, findProblems, defaultOutput };
