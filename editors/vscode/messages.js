'use strict';
// Velk's error and warning messages as file-and-line problems.
//
// A message names its file only when the line lies in an include file, or after one in the
// main input:  ERROR: Line 7 (in "chords.inc", line 5): message
// Otherwise the line is the input's own and the message names no file:  ERROR: Line 7: message
// The first form is read with the pattern of the extension's problem matcher (package.json),
// so that the velk task and the matcher of a hand-written task agree on it; the second can
// only be placed by whoever knows which file Velk read, which the velk task does.
const path = require('path');
const manifest = require('./package.json');

const namedMatcher = manifest.contributes.problemMatchers.find((m) => m.name === 'velk').pattern;
const NAMED = new RegExp(namedMatcher.regexp);
const PLAIN = /^(ERROR|WARNING): Line (\d+): (.*)$/;

// One problem of Velk's text `line`, or null: {file, line, severity, message}, with `file` as
// the message gives it (null for the input's own lines) and `line` counted from 1.
function parseMessage(line) {
  let m = NAMED.exec(line);
  if (m) {
    return {
      file: m[namedMatcher.file],
      line: Number(m[namedMatcher.line]),
      severity: m[namedMatcher.severity].toLowerCase(),
      message: m[namedMatcher.message],
    };
  }
  m = PLAIN.exec(line);
  if (m) return { file: null, line: Number(m[2]), severity: m[1].toLowerCase(), message: m[3] };
  return null;
}

// Every problem in the screen text of a run that read `input` in the folder `cwd`, each with
// the full path of its file: names in messages are relative to the folder Velk ran in.
function findProblems(text, input, cwd) {
  const problems = [];
  for (const line of text.split(/\r?\n/)) {
    const problem = parseMessage(line);
    if (!problem) continue;
    problem.file = problem.file === null ? path.resolve(cwd, input) : path.resolve(cwd, problem.file);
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
