'use strict';
// The Velk grammar as VS Code loads it: editors/vscode/syntaxes/velk.tmLanguage.json read by
// vscode-textmate with vscode-oniguruma. A test that needs them ends as skipped (status 77)
// when this folder's npm packages are not installed (npm ci here).
const fs = require('fs');
const path = require('path');

let textmate;
let oniguruma;
try {
  textmate = require('vscode-textmate');
  oniguruma = require('vscode-oniguruma');
} catch (err) {
  console.log('vscode-textmate or vscode-oniguruma is missing (run npm ci in tests/editors): skipped');
  process.exit(77);
}

// The path of the grammar file in the checkout at `repo`.
function grammarFile(repo) {
  return path.join(repo, 'editors', 'vscode', 'syntaxes', 'velk.tmLanguage.json');
}

// The grammar of `repo` (a promise), loaded as VS Code loads it.
async function loadVscodeGrammar(repo) {
  const file = grammarFile(repo);
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === 'source.velk' ? textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file) : null,
  });
  return registry.loadGrammar('source.velk');
}

module.exports = { textmate, grammarFile, loadVscodeGrammar };
