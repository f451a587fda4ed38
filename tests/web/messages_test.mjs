// The playground reads Velk's screen text into problems at their files and lines
// (web/messages.mjs): a table of screens as Velk writes them, each with the problems wanted.
//   node messages_test.mjs REPO
import path from 'node:path';
import test from 'node:test';
import assert from 'node:assert';

const repo = path.resolve(process.argv[2] || path.join(import.meta.dirname, '..', '..'));
const { parseProblems } = await import(path.join(repo, 'web', 'messages.mjs'));

const problem = (severity, file, line, column, message, extra = {}) =>
  ({ severity, file, line, column, message, echo: '', hint: '', ...extra });

const cases = [
  ['an error of the main input, with its echo and caret',
   '\n\nERROR: Line 19: Data is out of bounds.\np4 db < 7q4 70 \n         ^\n',
   [problem('error', null, 19, 9, 'Data is out of bounds.', { echo: 'p4 db < 7q4 70 ' })]],
  ['a message over two lines before its echo',
   'ERROR: Line 1: The i-block asks for 999999999 events (22889 MiB), more than\nthe memory for the events of one block allows.\ni1 = 3 0 -999999999 { \n                    ^\n',
   [problem('error', null, 1, 20, 'The i-block asks for 999999999 events (22889 MiB), more than the memory for the events of one block allows.',
            { echo: 'i1 = 3 0 -999999999 { ' })]],
  ['a warning with a hint after the caret',
   'WARNING: Line 16: Reached end of i-time of i-events, duration altered.\np5 ra(-3) \n          ^\nOld duration =   20.00, New duration =    3.65\n\n',
   [problem('warning', null, 16, 10, 'Reached end of i-time of i-events, duration altered.',
            { echo: 'p5 ra(-3) ', hint: 'Old duration =   20.00, New duration =    3.65' })]],
  ['a hint after the message line, before the echo',
   'ERROR: Line 3: Invalid I-block statement.\nhint: "p4" is the nearest statement.\np 4 db 70\n^\n',
   [problem('error', null, 3, 0, 'Invalid I-block statement.', { echo: 'p 4 db 70', hint: 'hint: "p4" is the nearest statement.' })]],
  ['a message over two lines with a hint, and a hint after the caret',
   'ERROR: Line 2: Block not\nclosed.\nhint: it opened at line 1.\n}}\n ^\nhint: one "}" too many?\n',
   [problem('error', null, 2, 1, 'Block not closed.', { echo: '}}', hint: 'hint: it opened at line 1.\nhint: one "}" too many?' })]],
  ['a hint of a message without a line, before the next message',
   'ERROR: --seed 1.5: not an integer.\nhint: a seed is a whole number.\nWARNING: Line 1: Odd.\nx\n^\n',
   [problem('error', null, 0, -1, '--seed 1.5: not an integer.', { hint: 'hint: a seed is a whole number.' }),
    problem('warning', null, 1, 0, 'Odd.', { echo: 'x' })]],
  ['a line of an include file',
   'ERROR: Line 8 (in "chords.inc", line 7): "x" operator must be followed by a digit.\n$C7 x \n     ^\n',
   [problem('error', 'chords.inc', 7, 5, '"x" operator must be followed by a digit.', { echo: '$C7 x ' })]],
  ['an include file opened under another path',
   'WARNING: Line 4 (in "b.inc" at "sub/b.inc", line 2): Yowza! Should RD be > 1 (100%)?\nrd(2) \n^\n',
   [problem('warning', 'sub/b.inc', 2, 0, 'Yowza! Should RD be > 1 (100%)?', { echo: 'rd(2) ' })]],
  ['a name with an escaped quote',
   'ERROR: Line 1 (in "q\\"x.inc", line 1): Invalid G-block command or character.\nzz\n^\n',
   [problem('error', 'q"x.inc', 1, 0, 'Invalid G-block command or character.', { echo: 'zz' })]],
  ['a message that names no line, and the summary text around it',
   '\n2 events generated in block #1 (i1).\n\nWARNING: Tempo #2 conflicts with previous tempo\'s end time!\n\nGlobal cumulative duration',
   [problem('warning', null, 0, -1, 'Tempo #2 conflicts with previous tempo\'s end time!')]],
];

test('problems read from the screen', () => {
  for (const [name, screen, wanted] of cases) assert.deepStrictEqual(parseProblems(screen), wanted, name);
});
