'use strict';
// The VS Code grammar (editors/vscode/syntaxes/velk.tmLanguage.json) read by vscode-textmate
// with vscode-oniguruma, the engine VS Code colours with: every example of the gallery, and a
// table of short inputs with the scope expected at chosen places.
//   node grammar_test.js REPO
// Skipped (77) without the npm packages of this folder (npm ci here).
const fs = require('fs');
const path = require('path');

const { textmate, loadVscodeGrammar } = require('./vscode_grammar');
const test = require('node:test');
const assert = require('node:assert');

const repo = path.resolve(process.argv[2] || path.join(__dirname, '..', '..'));
const examplesDir = path.join(repo, 'examples');
const grammarLoaded = loadVscodeGrammar(repo);

// Every token of `text`: {line, start, end, text, scopes}, lines and columns from 0, and the
// rule stack left after the last line.
async function tokenize(text) {
  const grammar = await grammarLoaded;
  const tokens = [];
  let stack = textmate.INITIAL;
  text.split('\n').forEach((line, index) => {
    const result = grammar.tokenizeLine(line, stack);
    for (const t of result.tokens) {
      tokens.push({ line: index, start: t.startIndex, end: t.endIndex,
                    text: line.slice(t.startIndex, t.endIndex), scopes: t.scopes });
    }
    stack = result.ruleStack;
  });
  return { tokens, stack };
}

const innermost = (token) => token.scopes[token.scopes.length - 1];
const where = (name, token) => `${name}:${token.line + 1}:${token.start + 1} "${token.text}"`;

// Checks `expected`, a list of [text, scope]: each text is looked up in `source` after the
// previous one, and the token that holds its first character must have that innermost scope.
async function expectScopes(source, expected) {
  const { tokens } = await tokenize(source);
  const lineStarts = [0];
  for (let i = 0; i < source.length; ++i) if (source[i] === '\n') lineStarts.push(i + 1);
  let from = 0;
  for (const [text, scope] of expected) {
    const at = source.indexOf(text, from);
    assert.ok(at >= 0, `"${text}" not found after offset ${from} in:\n${source}`);
    from = at + text.length;
    let line = lineStarts.length - 1;
    while (lineStarts[line] > at) --line;
    const column = at - lineStarts[line];
    const token = tokens.find((t) => t.line === line && t.start <= column && column < t.end);
    assert.strictEqual(token && innermost(token), scope, `"${text}" at ${line + 1}:${column + 1} in:\n${source}`);
  }
}

const examples = fs.readdirSync(examplesDir).filter((f) => f.endsWith('.vk') || f.endsWith('.inc')).sort();

test('the gallery has examples to read', () => {
  assert.ok(examples.includes('first.vk') && examples.includes('chords.inc'), examples.join(' '));
});

// Where a rule of the grammar fails to end, everything after it takes the wrong colours; these
// checks over whole files catch that, whichever rule it is.
for (const name of examples) {
  test(`example ${name}`, async () => {
    const source = fs.readFileSync(path.join(examplesDir, name), 'utf8');
    const { tokens, stack } = await tokenize(source);
    const lines = source.split('\n');
    const unscoped = tokens.filter((t) => t.scopes.length === 1 && t.text.trim() !== '');
    assert.deepStrictEqual(unscoped.map((t) => where(name, t)), [], 'text the grammar does not recognise');
    assert.strictEqual(stack.depth, textmate.INITIAL.depth, 'a rule still open at the end of the file');
    const firstToken = (line) => tokens.find((t) => t.line === line && t.text.trim() !== '');
    lines.forEach((text, line) => {
      const first = firstToken(line);
      if (/^\s*;/.test(text)) {
        const rest = tokens.filter((t) => t.line === line && t.start >= first.start);
        for (const t of rest) assert.ok(t.scopes.includes('comment.line.semicolon.velk'), where(name, t));
      }
      if (/^\s*p\d/.test(text)) {
        assert.strictEqual(innermost(first), 'keyword.other.pfield.velk', where(name, first));
        assert.ok(first.scopes.includes('meta.iblock.body.velk'), `statement outside a block: ${where(name, first)}`);
      }
      if (/^\s*i-?\d/.test(text)) assert.strictEqual(innermost(first), 'storage.type.iblock.velk', where(name, first));
      if (/^\s*\}/.test(text)) assert.strictEqual(innermost(first), 'punctuation.section.block.end.velk', where(name, first));
    });
    // Note names and rhythms only where Velk reads them as such.
    for (const t of tokens) {
      if (innermost(t) === 'constant.other.note.velk') {
        const contexts = ['meta.input-mode.notes.velk', 'meta.generator.velk', 'meta.macro.body.velk', 'meta.macro-call.velk'];
        assert.ok(contexts.some((c) => t.scopes.includes(c)), `note name out of place: ${where(name, t)}`);
      }
      if (innermost(t) === 'constant.numeric.rhythm.velk') {
        assert.ok(t.scopes.includes('meta.input-mode.rhythm.velk'), `rhythm out of place: ${where(name, t)}`);
      }
    }
  });
}

// The examples of the guide and the README show every feature of the language once.
test('every velk block of the guide and the README', async () => {
  for (const doc of ['docs/language.md', 'README.md']) {
    const text = fs.readFileSync(path.join(repo, doc), 'utf8');
    for (const m of text.matchAll(/^```velk[^\n]*\n([\s\S]*?)^```/gm)) {
      const line = text.slice(0, m.index).split('\n').length;
      const { tokens, stack } = await tokenize(m[1]);
      const unscoped = tokens.filter((t) => t.scopes.length === 1 && t.text.trim() !== '');
      assert.deepStrictEqual(unscoped.map((t) => where(`${doc} block at ${line}`, t)), []);
      assert.strictEqual(stack.depth, textmate.INITIAL.depth, `${doc} block at ${line}: a rule still open`);
    }
  }
});

// Chosen places of the examples: [file, text of the line, text at the place, scope].
const examplePlaces = [
  ['first.vk', '> f1 0 8192', '>', 'keyword.other.pass-through.velk'],
  ['first.vk', '> f1 0 8192', 'f1 0', 'string.unquoted.pass-through.velk'],
  ['first.vk', 'te(96)', 'te', 'keyword.other.command.velk'],
  ['first.vk', 'p5 (op) no g4', 'op', 'support.type.output-specifier.velk'],
  ['first.vk', 'd5 e fs g', 'fs', 'constant.other.note.velk'],
  ['macros.vk', '#define voice(start', 'octave', 'variable.parameter.preprocessor.velk'],
  ['macros.vk', 'i1 = 5 $start ~length {', 'start', 'entity.name.function.macro.velk'],
  ['macros.vk', 'i1 = 5 $start ~length {', 'length', 'variable.other.constant.velk'],
  ['macros.vk', 'p5 (op) no c$octave $tune', 'c$', 'constant.other.note.velk'],
  ['macros.vk', "$voice(~[bar * 2]'5'70)", 'bar', 'variable.other.constant.velk'],
  ['macros.vk', '#define withBass #1#', 'change to #0#', 'comment.line.semicolon.velk'],
  ['macros.vk', 'i2 = 6 ~@4 ~bar {', '@4', 'variable.language.time.velk'],
  ['random.vk', 'p2 ra(T  .7 [l .25 1.5]', 'l', 'keyword.other.distribution.velk'],
  ['random.vk', 'p5 (hz) no ra(T 1 [f c6 c7])', 'c6', 'constant.other.note.velk'],
  ['random.vk', 'rw(T 1 [c4 c6] .15 g4)', 'g4', 'constant.other.note.velk'],
  ['moves.vk', 'mo(12 1 s* 60 74)', '*', 'keyword.operator.beats.velk'],
  ['sets.vk', 'p2 rh se(T 1 * [8 8 4 4 4. 8 2])', '4.', 'constant.numeric.rhythm.velk'],
  ['sets.vk', 'se(T .8 x [d4 e f g a c5]', 'e f', 'constant.other.note.velk'],
  ['sets.vk', 'ex(T 1 [p5 * 150 - 5500])', 'p5', 'variable.other.pfield.velk'],
  ['loops.vk', 'c /// b4 a', '///', 'keyword.operator.repeat.velk'],
  ['rhythms.vk', '< r f4 a4 >', 'r', 'constant.other.rest.velk'],
  ['rhythms.vk', '2,8 8', '2,8', 'constant.numeric.rhythm.velk'],
  ['include.vk', '#include |chords.inc|', 'chords.inc', 'string.quoted.other.include.velk'],
  ['include.vk', '$C7 x32', 'x32', 'keyword.operator.repeat.velk'],
  ['tempo.vk', 'te(24 32 132 48 s)', 's)', 'keyword.other.curve.velk'],
  ['chords.inc', '#define G7', 'G7', 'entity.name.function.preprocessor.velk'],
  ['chords.inc', '#define G7', 'f4', 'constant.other.note.velk'],
  ['shapes.vk', 'p4 db os(T 1 s 8', 's 8', 'keyword.other.shape.velk'],
  ['shapes.vk', 'p5 (op) no qu(1) ra(T 1 [k(.03)', 'k(', 'keyword.other.distribution.velk'],
  ['shapes.vk', 'p5 (op) ac(wr 48', 'wr', 'keyword.other.accumulate-mode.velk'],
  ['shapes.vk', 'p4 db se(T 1 w', 'w [', 'keyword.other.order.velk'],
];

test('chosen places of the examples', async () => {
  for (const [file, lineText, at, scope] of examplePlaces) {
    const source = fs.readFileSync(path.join(examplesDir, file), 'utf8');
    const lineStart = source.indexOf(lineText);
    assert.ok(lineStart >= 0, `${file}: no line with "${lineText}"`);
    // The place is looked up from the line's start, so that the same text elsewhere cannot stand in.
    const { tokens } = await tokenize(source);
    const line = source.slice(0, lineStart).split('\n').length - 1;
    const column = source.indexOf(at, lineStart) - source.lastIndexOf('\n', lineStart) - 1;
    const token = tokens.find((t) => t.line === line && t.start <= column && column < t.end);
    assert.strictEqual(token && innermost(token), scope, `${file}:${line + 1}:${column + 1} "${at}"`);
  }
});

const block = (...statements) => `i1 = 6 0 4 {\n${statements.join('\n')}\n}`;

// Short inputs: [name, source, [[text, scope], ...]].
const cases = [
  ['line comment', '; a comment', [[';', 'punctuation.definition.comment.velk'], ['a comment', 'comment.line.semicolon.velk']]],
  ['nested block comment', '/* outer /* inner */ still outer */ te(60)',
   [['still outer', 'comment.block.velk'], ['te', 'keyword.other.command.velk']]],
  ['tempo and seed, any case', 'TE(0 12 60 132 e) rs(7)',
   [['TE', 'keyword.other.command.velk'], ['132', 'constant.numeric.velk'], ['e', 'keyword.other.curve.velk'],
    ['rs', 'keyword.other.command.velk'], ['7', 'constant.numeric.velk']]],
  ['pass-through line', '> f1 0 ~size 10 /* kept */ ; a table',
   [['>', 'keyword.other.pass-through.velk'], ['f1', 'string.unquoted.pass-through.velk'],
    ['size', 'variable.other.constant.velk'], ['/*', 'string.unquoted.pass-through.velk'],
    [';', 'punctuation.definition.comment.velk']]],
  ['include', '#include |chords.inc|',
   [['#include', 'keyword.control.directive.include.velk'], ['|', 'punctuation.definition.string.begin.velk'],
    ['chords.inc', 'string.quoted.other.include.velk']]],
  ['macro with parameters', "#define chord(a'b) #$a:$b# ; after #0#",
   [['#define', 'keyword.control.directive.define.velk'], ['chord', 'entity.name.function.preprocessor.velk'],
    ['a', 'variable.parameter.preprocessor.velk'], ["'", 'punctuation.separator.parameters.velk'],
    ['#', 'punctuation.section.macro.begin.velk'], ['a', 'entity.name.function.macro.velk'],
    [':', 'keyword.operator.fuse.velk'], ['#', 'punctuation.section.macro.end.velk'],
    ['#0#', 'comment.line.semicolon.velk']]],
  ['macro body holding a statement', '#define legato #p3 1#',
   [['p3', 'keyword.other.pfield.velk'], ['1', 'constant.numeric.velk'], ['#', 'punctuation.section.macro.end.velk']]],
  ['macro body over lines, holding a block', '#define solo #\ni1 = 3 0 1 { p2 1 p3 1 }\n; a # in a comment\n#\nte(60)',
   [['i1 =', 'storage.type.iblock.velk'], ['p3', 'keyword.other.pfield.velk'], ['}', 'punctuation.section.block.end.velk'],
    ['# in', 'comment.line.semicolon.velk'], ['#', 'punctuation.section.macro.end.velk'],
    ['te', 'keyword.other.command.velk']]],
  ['undef', '#undef chord', [['#undef', 'keyword.control.directive.undef.velk'], ['chord', 'entity.name.function.preprocessor.velk']]],
  ['constant with an equation', '#const beats ~[bar * 2 + 1] ; nine',
   [['#const', 'keyword.control.directive.const.velk'], ['beats', 'entity.name.constant.velk'],
    ['bar', 'variable.other.constant.velk'], ['*', 'keyword.operator.arithmetic.velk'], ['1', 'constant.numeric.velk'],
    ['nine', 'comment.line.semicolon.velk']]],
  ['conditional', '#if(~swing)\nte(96)\n#endif',
   [['#if', 'keyword.control.directive.conditional.velk'], ['swing', 'variable.other.constant.velk'],
    ['te', 'keyword.other.command.velk'], ['#endif', 'keyword.control.directive.conditional.velk']]],
  ['conditional with #else', '#if(0)\nte(96)\n#else\nte(60)\n#endif',
   [['#if', 'keyword.control.directive.conditional.velk'], ['#else', 'keyword.control.directive.conditional.velk'],
    ['#endif', 'keyword.control.directive.conditional.velk']]],
  ['macro calls', "$voice(~[bar * 2]'5'70) $legato",
   [['voice', 'entity.name.function.macro.velk'], ['bar', 'variable.other.constant.velk'],
    ["'", 'punctuation.separator.arguments.velk'], ['70', 'constant.numeric.velk'],
    ['legato', 'entity.name.function.macro.velk']]],
  ['time variables and chance', '#const t ~[? * @2] ~@4',
   [['?', 'variable.language.random.velk'], ['@2', 'variable.language.time.velk'], ['@4', 'variable.language.time.velk']]],
  ['header and one-line block', 'i-1 = 4, 2, -3 { p2 1 p3 1 p4 1 } te(60)',
   [['i', 'storage.type.iblock.velk'], ['-1', 'constant.numeric.instrument.velk'], ['=', 'keyword.operator.assignment.velk'],
    ['4', 'constant.numeric.velk'], [',', 'punctuation.separator.velk'], ['-3', 'constant.numeric.velk'],
    ['{', 'punctuation.section.block.begin.velk'], ['p2', 'keyword.other.pfield.velk'],
    ['}', 'punctuation.section.block.end.velk'], ['te', 'keyword.other.command.velk']]],
  ['settings before the statements', 'i1 = 3 0 1 {\nrs(9) rd(.1)\np2 1 p3 1\n}',
   [['rs', 'keyword.other.command.velk'], ['rd', 'keyword.other.command.velk'], ['.1', 'constant.numeric.velk']]],
  ['rhythms', block('p2 rh 4 -8 8,16 4.. z'),
   [['rh', 'keyword.other.input-mode.velk'], ['4', 'constant.numeric.rhythm.velk'], ['-8', 'constant.numeric.rhythm.velk'],
    ['8,16', 'constant.numeric.rhythm.velk'], ['4..', 'constant.numeric.rhythm.velk'], ['z', 'variable.language.previous.velk']]],
  ['note names', block('p5 (op) no c4:e4 fs4 bf r C'),
   [['op', 'support.type.output-specifier.velk'], ['no', 'keyword.other.input-mode.velk'], ['c4', 'constant.other.note.velk'],
    [':', 'keyword.operator.fuse.velk'], ['fs4', 'constant.other.note.velk'], ['bf', 'constant.other.note.velk'],
    ['r', 'constant.other.rest.velk'], ['C', 'constant.other.note.velk']]],
  ['quarter tones', block("p4 (op) nox c+4 e-4 no c'e4"),
   [['nox', 'keyword.other.input-mode.velk'], ['c+4', 'constant.other.note.velk'], ['e-4', 'constant.other.note.velk'],
    ["'", 'keyword.operator.fuse.velk']]],
  ['operators and loops', block('p4 5 // 6 x3 7 <1 2> z'),
   [['5', 'constant.numeric.velk'], ['//', 'keyword.operator.repeat.velk'], ['x3', 'keyword.operator.repeat.velk'],
    ['<', 'punctuation.section.loop.begin.velk'], ['>', 'punctuation.section.loop.end.velk'], ['z', 'variable.language.previous.velk']]],
  ['input modes switch within a statement', block('p4 no c4 db 70 rh 8 no d re 3.5'),
   [['c4', 'constant.other.note.velk'], ['db', 'keyword.other.input-mode.velk'], ['70', 'constant.numeric.velk'],
    ['8', 'constant.numeric.rhythm.velk'], ['d', 'constant.other.note.velk'], ['3.5', 'constant.numeric.velk']]],
  ['output specifiers', block('p4 (re1) 1 p5 (bn2) 1 p6(xx) 1 p7 (qq) 1'),
   [['re1', 'support.type.output-specifier.velk'], ['bn2', 'support.type.output-specifier.velk'],
    ['xx', 'support.type.output-specifier.velk'], ['qq', 'invalid.illegal.output-specifier.velk']]],
  ['statement settings', block('p3 1 pf(.5) dv(.1)'),
   [['pf', 'keyword.other.command.velk'], ['.5', 'constant.numeric.velk'], ['dv', 'keyword.other.command.velk']]],
  ['ra with distributions', block('p4 db ra(T .7 [l 60 72] .3 [g 50 60])'),
   [['ra', 'support.function.generator.velk'], ['T', 'constant.language.span.velk'], ['.7', 'constant.numeric.velk'],
    ['l', 'keyword.other.distribution.velk'], ['60', 'constant.numeric.velk'], ['g', 'keyword.other.distribution.velk']]],
  // ra reads a letter at the start of a range as its distribution; se has none, so there g4 is a note.
  ['distribution letters and note names', block('p5 no ra(T 1 [f b3 c5]) se(T 1 [g4 b4])'),
   [['f', 'keyword.other.distribution.velk'], ['b3', 'constant.other.note.velk'], ['g4', 'constant.other.note.velk']]],
  ['mo with curves', block('p2 mo(T*.5 1 e 1 .25) mo(12 1 s* 60 74)'),
   [['T', 'constant.language.span.velk'], ['*', 'keyword.operator.arithmetic.velk'], ['.5', 'constant.numeric.velk'],
    ['e', 'keyword.other.curve.velk'], ['s', 'keyword.other.curve.velk'], ['*', 'keyword.operator.beats.velk']]],
  ['ms with a power curve', block('p5 no ms(T 1 v2.5 [c4 d4] [c5 d5])'),
   [['v2.5', 'keyword.other.curve.velk'], ['c4', 'constant.other.note.velk']]],
  // A p-field inside ex refers to another p-field; it does not start a statement.
  ['ex equations', block('p5 ex(T 1 i [p4 * 2 + 1]) ex(T 1 p4) 3', 'p6 1'),
   [['ex', 'support.function.generator.velk'], ['i', 'keyword.other.result-kind.velk'], ['p4', 'variable.other.pfield.velk'],
    ['*', 'keyword.operator.arithmetic.velk'], ['p4', 'variable.other.pfield.velk'], ['3', 'constant.numeric.velk'],
    ['p6', 'keyword.other.pfield.velk']]],
  ['s2 chords', block('p4 no s2(T 1 * [c4:e4:g4 f4a4c5])'),
   [['*', 'keyword.other.order.velk'], ['c4', 'constant.other.note.velk'], [':', 'keyword.operator.fuse.velk'],
    ['f4', 'constant.other.note.velk'], ['a4', 'constant.other.note.velk']]],
  ['os with its shapes, bounds and phase', block('p4 os(T .5 s 4 [0 10] [5 15] .25 .5 v2 2 [1 2]) OS(-4 1 Q 2 [0 1])'),
   [['os', 'support.function.generator.velk'], ['T', 'constant.language.span.velk'], ['.5', 'constant.numeric.velk'],
    ['s', 'keyword.other.shape.velk'], ['4', 'constant.numeric.velk'], ['[', 'punctuation.section.brackets.begin.velk'],
    ['15', 'constant.numeric.velk'], ['.25', 'constant.numeric.velk'], ['v2', 'keyword.other.shape.velk'],
    ['OS', 'support.function.generator.velk'], ['Q', 'keyword.other.shape.velk']]],
  ['os in rhythms', block('p2 rh os(T 1 t 4 [16 4.]) 8'),
   [['t', 'keyword.other.shape.velk'], ['16', 'constant.numeric.rhythm.velk'], ['4.', 'constant.numeric.rhythm.velk'],
    ['8', 'constant.numeric.rhythm.velk']]],
  // o and w walk se's set; s2 has neither, and "ac" is a note unless its "(" follows
  ['se orders that walk', block('p4 se(T .5 o [1 2] .5 w [3 4]) s2(T 1 x [1:2])', 'p5 no a c4 ac(on) qu(12 .5 1) c4'),
   [['o', 'keyword.other.order.velk'], ['w', 'keyword.other.order.velk'], ['x', 'keyword.other.order.velk'],
    ['a', 'constant.other.note.velk'], ['ac', 'keyword.other.command.velk'], ['on', 'keyword.other.accumulate-mode.velk'],
    ['qu', 'keyword.other.command.velk'], ['.5', 'constant.numeric.velk'], ['c4', 'constant.other.note.velk']]],
  ['ac with bounds, in rhythms', block('p2 rh AC(Mi 1 4 2) 8'),
   [['AC', 'keyword.other.command.velk'], ['Mi', 'keyword.other.accumulate-mode.velk'], ['4', 'constant.numeric.velk'],
    ['8', 'constant.numeric.rhythm.velk']]],
  ['shaped distributions', block('p4 ra(T .5 [g(.1) 60 72] .5 [b( .3, .7 ) 0 1]) mo(T 1 f [k(.02) 0 1] [K 2 3])'),
   [['g', 'keyword.other.distribution.velk'], ['(', 'punctuation.section.parens.begin.velk'], ['.1', 'constant.numeric.velk'],
    [')', 'punctuation.section.parens.end.velk'], ['60', 'constant.numeric.velk'], ['b', 'keyword.other.distribution.velk'],
    ['.7', 'constant.numeric.velk'], ['k', 'keyword.other.distribution.velk'], ['.02', 'constant.numeric.velk'],
    ['K', 'keyword.other.distribution.velk']]],
  ['se in rhythms', block('p2 rh se(T 1 x [8 4.]) 16'),
   [['x', 'keyword.other.order.velk'], ['8', 'constant.numeric.rhythm.velk'], ['4.', 'constant.numeric.rhythm.velk'],
    ['16', 'constant.numeric.rhythm.velk']]],
  ['a mode ends with its statement', block('p4 1 p5 no c4', 'p6 2'),
   [['c4', 'constant.other.note.velk'], ['p6', 'keyword.other.pfield.velk'], ['2', 'constant.numeric.velk']]],
  ['braces in comments', block('p4 1 /* } p5 */ 2 ; }', 'p5 3'),
   [['}', 'comment.block.velk'], ['2', 'constant.numeric.velk'], ['}', 'comment.line.semicolon.velk'],
    ['p5', 'keyword.other.pfield.velk'], ['}', 'punctuation.section.block.end.velk']]],
];

for (const [name, source, expected] of cases) {
  test(name, () => expectScopes(source, expected));
}
