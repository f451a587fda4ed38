// The playground's highlighting (web/highlight.mjs) agrees with VS Code's tokenizer
// (vscode-textmate with vscode-oniguruma) on the same grammar: every character of every example,
// of every velk block of the guide and the README, and of every end-to-end case's input gets the
// same scopes from both.
//   node playground_grammar_test.mjs REPO
// Skipped (77) without the npm packages of this folder (npm ci here).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import test from 'node:test';
import assert from 'node:assert';

const require = createRequire(import.meta.url);
const { textmate, grammarFile, loadVscodeGrammar } = require('./vscode_grammar.js');

const repo = path.resolve(process.argv[2] || path.join(import.meta.dirname, '..', '..'));
const highlight = await import(path.join(repo, 'web', 'highlight.mjs'));
const reference = await loadVscodeGrammar(repo);
const ours = highlight.loadGrammar(JSON.parse(fs.readFileSync(grammarFile(repo), 'utf8')));

// The scopes of every character of `text`, one "line:column scopes" entry each, by one tokenizer.
function scopesByCharacter(text, tokenize) {
  const out = [];
  text.split('\n').forEach((line, index) => {
    const tokens = tokenize(line);
    for (let column = 0; column < line.length; ++column) {
      const token = tokens.find((t) => t.start <= column && column < t.end);
      out.push(`${index + 1}:${column + 1} ${token ? token.scopes.join(' ') : '(none)'}`);
    }
  });
  return out;
}

function compareOn(name, text) {
  let theirs = textmate.INITIAL;
  const expected = scopesByCharacter(text, (line) => {
    const result = reference.tokenizeLine(line, theirs);
    theirs = result.ruleStack;
    return result.tokens.map((t) => ({ start: t.startIndex, end: t.endIndex, scopes: t.scopes }));
  });
  let stack = highlight.initialStack(ours);
  const actual = scopesByCharacter(text, (line) => {
    const result = highlight.tokenizeLine(ours, line, stack);
    stack = result.stack;
    return result.tokens;
  });
  const at = expected.findIndex((entry, i) => entry !== actual[i]);
  assert.ok(at < 0 && expected.length === actual.length,
            `${name}: first difference at ${expected[at] || actual[at]}\n  VS Code:    ${expected[at]}\n  playground: ${actual[at]}`);
}

const sources = [];
const examplesDir = path.join(repo, 'examples');
for (const name of fs.readdirSync(examplesDir).sort())
  if (/\.(vk|inc)$/.test(name)) sources.push([`examples/${name}`, fs.readFileSync(path.join(examplesDir, name), 'utf8')]);
for (const doc of ['docs/language.md', 'README.md']) {
  const text = fs.readFileSync(path.join(repo, doc), 'utf8');
  for (const m of text.matchAll(/^```velk[^\n]*\n([\s\S]*?)^```/gm))
    sources.push([`${doc} block at line ${text.slice(0, m.index).split('\n').length}`, m[1]]);
}
const casesDir = path.join(repo, 'tests', 'e2e', 'cases');
for (const name of fs.readdirSync(casesDir).sort()) {
  const folder = path.join(casesDir, name);
  for (const file of fs.readdirSync(folder).sort())
    if (/\.(vk|inc)$/.test(file) && fs.statSync(path.join(folder, file)).isFile()) sources.push([`case ${name}/${file}`, fs.readFileSync(path.join(folder, file), 'latin1')]);
}

test('the sources to compare on are there', () => {
  assert.ok(sources.some(([n]) => n === 'examples/first.vk') && sources.length > 100, String(sources.length));
});

test('the same scopes as VS Code on every example, guide block and case input', () => {
  const differing = [];
  for (const [name, text] of sources) {
    try {
      compareOn(name, text);
    } catch (error) {
      differing.push(error.message);
    }
  }
  assert.deepStrictEqual(differing, []);
});

test('Oniguruma\'s case groups and anchors are translated, not dropped', () => {
  // Tokens whose rules use (?i:...) and \G: a tempo command in capitals and a T span.
  compareOn('short input', 'TE(0 12 60 132 e) Rs(7)\ni1 = 6 0 4 {\np2 RA(T * .5 [1 2])\n}\n');
});
