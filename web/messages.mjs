// Velk's errors and warnings read from its screen text, each placed at its file and line:
//   ERROR: Line 7: message                        a line of the main input
//   ERROR: Line 7 (in "chords.inc", line 5): ...  a line of an include file (or after one)
//   ERROR: Line 7 (in "b.inc" at "sub/b.inc", line 5): ...  the same, opened under that path
// A message may run over several lines; Velk then echoes the line it read with a caret under
// the place, and may add lines of its own after it, up to a blank line. Where Velk can say more
// it writes a line starting "hint:" after the message, before or after the echo; the hint of a
// problem is those lines, and the lines after the caret, as Velk wrote them. Messages without a
// line ("WARNING: Tempo #2 conflicts ...") are kept with line 0.

const QUOTED = '"((?:[^"\\\\]|\\\\.)*)"';
const HEAD = new RegExp(`^(ERROR|WARNING): (?:Line (\\d+)(?: \\(in ${QUOTED}(?: at ${QUOTED})?, line (\\d+)\\))?: )?(.*)$`);
// A quoted name as Velk escapes it: a backslash before a quote, a backslash or a control code.
const unquote = (text) => text.replace(/\\(x[0-9a-fA-F]{2}|.)/g, (_, c) => (c.length === 3 ? String.fromCharCode(parseInt(c.slice(1), 16)) : c));
const CARET = /^[ \t]*\^$/;
const HINT = /^hint:/;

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
      // The path it was opened under names the file best; without one, the name written.
      file: head[3] === undefined ? null : unquote(head[4] === undefined ? head[3] : head[4]),
      line: head[5] ? Number(head[5]) : head[2] ? Number(head[2]) : 0,
      column: -1,
      message: head[6],
      echo: '',
      hint: '',
    };
    // The message's own lines, up to a blank line, the next message, or the echoed line that a
    // caret line follows.
    let j = i + 1;
    const rest = [];
    const hint = [];
    while (j < lines.length && lines[j] !== '' && !HEAD.test(lines[j])) {
      if (j + 1 < lines.length && CARET.test(lines[j + 1])) break;
      (HINT.test(lines[j]) ? hint : rest).push(lines[j++]);
    }
    if (j + 1 < lines.length && lines[j] !== '' && CARET.test(lines[j + 1])) {
      problem.echo = lines[j];
      problem.column = lines[j + 1].indexOf('^');
      j += 2;
      while (j < lines.length && lines[j] !== '' && !HEAD.test(lines[j])) hint.push(lines[j++]);
    }
    problem.hint = hint.join('\n');
    if (rest.length) problem.message += ` ${rest.join(' ')}`;
    problems.push(problem);
    i = j - 1;
  }
  return problems;
}
