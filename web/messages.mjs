// Velk's errors and warnings read from its screen text, each placed at its file and line:
//   ERROR: Line 7: message                        a line of the main input
//   ERROR: Line 7 (in "chords.inc", line 5): ...  a line of an include file (or after one)
// A message may run over several lines; Velk then echoes the line it read with a caret under
// the place, and may add lines of its own after it (the hint), up to a blank line. Messages
// without a line ("WARNING: Tempo #2 conflicts ...") are kept with line 0.

const HEAD = /^(ERROR|WARNING): (?:Line (\d+)(?: \(in "((?:[^"\\]|\\.)*)", line (\d+)\))?: )?(.*)$/;
const CARET = /^[ \t]*\^$/;

// The problems of `screen`: {severity: "error" | "warning", file (null for the main input),
// line (from 1; 0 when the message names none), column (from 0, or -1), message, echo, hint}.
export function parseProblems(screen) {
  const lines = screen.split('\n');
  const problems = [];
  for (let i = 0; i < lines.length; ++i) {
    const head = HEAD.exec(lines[i]);
    if (!head) continue;
    const problem = {
      severity: head[1].toLowerCase(),
      file: head[3] === undefined ? null : head[3],
      line: head[4] ? Number(head[4]) : head[2] ? Number(head[2]) : 0,
      column: -1,
      message: head[5],
      echo: '',
      hint: '',
    };
    // The message's own lines, up to a blank line, the next message, or the echoed line that a
    // caret line follows.
    let j = i + 1;
    const rest = [];
    while (j < lines.length && lines[j] !== '' && !HEAD.test(lines[j])) {
      if (j + 1 < lines.length && CARET.test(lines[j + 1])) break;
      rest.push(lines[j++]);
    }
    if (j + 1 < lines.length && lines[j] !== '' && CARET.test(lines[j + 1])) {
      problem.echo = lines[j];
      problem.column = lines[j + 1].indexOf('^');
      j += 2;
      const hint = [];
      while (j < lines.length && lines[j] !== '' && !HEAD.test(lines[j])) hint.push(lines[j++]);
      problem.hint = hint.join('\n');
    }
    if (rest.length) problem.message += ` ${rest.join(' ')}`;
    problems.push(problem);
    i = j - 1;
  }
  return problems;
}
