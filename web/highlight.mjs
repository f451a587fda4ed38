// Velk's highlighting from the VS Code extension's own TextMate grammar
// (editors/vscode/syntaxes/velk.tmLanguage.json), read by a small tokenizer that follows the
// rules of VS Code's (vscode-textmate) on JavaScript's regular expressions: a rule stack carried
// from line to line, the earliest match winning (the end pattern first on a tie), captures
// nested inside one another, and a rule that neither advances nor changes the stack ending the
// line. Oniguruma's "\G" (only where the last match ended) and "(?i:...)" (letters of either
// case) are translated; the grammar uses nothing else JavaScript lacks.

// A pattern in JavaScript's terms: "(?i:...)" with both cases of each letter spelt out, and
// "." and "$" as Oniguruma reads them, where only "\n" ends a line (JavaScript's would stop at
// a carriage return too).
function translated(source) {
  let out = '';
  let inClass = false;
  const groups = [];  // for each open group, whether it is a "(?i:" group
  const caseless = () => groups.includes(true);
  const bothCases = (c) => c.toLowerCase() + c.toUpperCase();
  for (let i = 0; i < source.length; ++i) {
    const c = source[i];
    if (c === '\\') {
      out += source.slice(i, i + 2);
      ++i;
    } else if (inClass) {
      if (c === ']') inClass = false;
      out += /[a-z]/i.test(c) && caseless() ? bothCases(c) : c;
    } else if (c === '[') {
      inClass = true;
      out += c;
    } else if (source.startsWith('(?i:', i)) {
      groups.push(true);
      out += '(?:';
      i += 3;
    } else if (c === '(') {
      groups.push(false);
      out += c;
    } else if (c === ')') {
      groups.pop();
      out += c;
    } else if (c === '.') {
      out += '[^\\n]';
    } else if (c === '$') {
      out += '(?=\\n|(?![\\s\\S]))';
    } else {
      out += /[a-z]/i.test(c) && caseless() ? `[${bothCases(c)}]` : c;
    }
  }
  return out;
}

// A pattern of the grammar as a JavaScript RegExp; `anchored` when it starts with "\G".
function compile(source) {
  const anchored = source.startsWith('\\G');
  const body = translated(anchored ? source.slice(2) : source);
  return { regex: new RegExp(body, anchored ? 'dy' : 'dg'), anchored };
}

// The grammar's rules, each with its compiled patterns and its resolved sub-rules.
export function loadGrammar(raw) {
  const rules = new Map();
  const repository = raw.repository || {};
  const ruleOf = (description) => {
    if (rules.has(description)) return rules.get(description);
    const rule = { name: description.name, contentName: description.contentName };
    rules.set(description, rule);
    if (description.match) {
      rule.match = compile(description.match);
      rule.captures = description.captures || {};
    } else if (description.begin) {
      rule.begin = compile(description.begin);
      rule.end = compile(description.end);
      rule.beginCaptures = description.beginCaptures || description.captures || {};
      rule.endCaptures = description.endCaptures || description.captures || {};
    }
    rule.patterns = null;
    rule.description = description;
    return rule;
  };
  // The rules a list of patterns stands for, includes of pattern lists flattened.
  const collect = (patterns, seen = new Set()) => {
    const out = [];
    for (const pattern of patterns || []) {
      let description = pattern;
      if (pattern.include) {
        if (pattern.include === '$self' || pattern.include === '$base') description = raw;
        else description = repository[pattern.include.slice(1)];
        if (!description) continue;
      }
      if (description.match || description.begin) {
        out.push(ruleOf(description));
      } else if (!seen.has(description)) {
        seen.add(description);
        out.push(...collect(description.patterns, seen));
      }
    }
    return out;
  };
  const subRules = (rule) => {
    if (!rule.patterns) rule.patterns = collect(rule.description.patterns);
    return rule.patterns;
  };
  const root = { name: raw.scopeName, patterns: collect(raw.patterns), root: true };
  return { root, subRules, scopeName: raw.scopeName };
}

// The stack a document starts with.
export function initialStack(grammar) {
  const scopes = [grammar.scopeName];
  return { rule: grammar.root, parent: null, nameScopes: scopes, contentScopes: scopes,
           enterPos: -1, anchorPos: -1, capturedEol: false, depth: 1 };
}

const pushScope = (scopes, name) => (name ? [...scopes, ...name.split(' ')] : scopes);

// The tokens of one line ({start, end, scopes}, columns in UTF-16 units) and the stack after it.
export function tokenizeLine(grammar, line, stack) {
  // Where a rule was entered and anchored counts only on the line it happened on.
  const fresh = (frame) => frame && { ...frame, parent: fresh(frame.parent), enterPos: -1, anchorPos: -1 };
  stack = fresh(stack);
  const text = `${line}\n`;
  const tokens = [];
  let produced = 0;
  const produce = (scopes, end) => {
    if (end <= produced) return;
    tokens.push({ start: produced, end, scopes });
    produced = end;
  };
  const handleCaptures = (scopes, captures, match) => {
    const local = [];
    const maxEnd = match.indices[0][1];
    for (let i = 0; i < match.length; ++i) {
      const capture = captures[i];
      const at = match.indices[i];
      if (!capture || !at || at[0] === at[1]) continue;
      if (at[0] > maxEnd) break;
      while (local.length && local[local.length - 1].end <= at[0]) {
        const top = local.pop();
        produce(top.scopes, top.end);
      }
      produce(local.length ? local[local.length - 1].scopes : scopes, at[0]);
      if (capture.name) {
        const base = local.length ? local[local.length - 1].scopes : scopes;
        local.push({ scopes: pushScope(base, capture.name), end: at[1] });
      }
    }
    while (local.length) {
      const top = local.pop();
      produce(top.scopes, top.end);
    }
  };
  // The earliest match at or after `pos` among the rule's end and its patterns.
  const scan = (frame, pos, anchor) => {
    const candidates = [];
    if (frame.rule.end) candidates.push({ pattern: frame.rule.end, isEnd: true });
    for (const rule of frame.rule.root ? frame.rule.patterns : grammar.subRules(frame.rule))
      candidates.push({ pattern: rule.match || rule.begin, rule });
    let best = null;
    for (const candidate of candidates) {
      const { regex, anchored } = candidate.pattern;
      if (anchored && pos !== anchor) continue;
      regex.lastIndex = pos;
      const match = regex.exec(text);
      if (!match) continue;
      if (!best || match.index < best.match.index) best = { ...candidate, match };
      if (match.index === pos) break;
    }
    return best;
  };

  let pos = 0;
  let anchor = stack.capturedEol ? 0 : -1;
  for (;;) {
    const found = scan(stack, pos, anchor);
    if (!found) {
      produce(stack.contentScopes, text.length);
      break;
    }
    const [start, end] = found.match.indices[0];
    const advanced = end > pos;
    if (found.isEnd) {
      produce(stack.contentScopes, start);
      handleCaptures(stack.nameScopes, stack.rule.endCaptures, found.match);
      produce(stack.nameScopes, end);
      const popped = stack;
      stack = stack.parent;
      anchor = popped.anchorPos;
      if (!advanced && popped.enterPos === pos) {
        // The grammar pushed and popped a rule without moving: the rest of the line is its.
        stack = popped;
        produce(stack.contentScopes, text.length);
        break;
      }
    } else {
      const rule = found.rule;
      produce(stack.contentScopes, start);
      const before = stack;
      const nameScopes = pushScope(stack.contentScopes, rule.name);
      if (rule.begin) {
        stack = { rule, parent: before, nameScopes, contentScopes: nameScopes, enterPos: pos,
                  anchorPos: anchor, capturedEol: end === text.length, depth: before.depth + 1 };
        handleCaptures(nameScopes, rule.beginCaptures, found.match);
        produce(nameScopes, end);
        anchor = end;
        stack.contentScopes = pushScope(nameScopes, rule.contentName);
        if (!advanced && before.rule === rule) {
          // The same rule pushed again without moving: it would never end.
          stack = before;
          produce(stack.contentScopes, text.length);
          break;
        }
      } else {
        handleCaptures(nameScopes, rule.captures, found.match);
        produce(nameScopes, end);
        if (!advanced) {
          // Neither moving nor changing the stack: the rest of the line stays as it is.
          produce(stack.contentScopes, text.length);
          break;
        }
      }
    }
    if (end > pos) pos = end;
  }
  // The newline belongs to no token of the line.
  const out = tokens
    .map((t) => ({ ...t, end: Math.min(t.end, line.length) }))
    .filter((t) => t.start < t.end);
  return { tokens: out, stack };
}

// The class of the editor's colour for a token of `scopes`: the innermost scope that has one.
const CLASSES = [
  ['comment', 'tk-comment'],
  ['invalid', 'tk-invalid'],
  ['keyword.control.directive', 'tk-directive'],
  ['keyword.other.pass-through', 'tk-directive'],
  ['string.unquoted.pass-through', 'tk-passthrough'],
  ['string', 'tk-string'],
  ['storage.type.iblock', 'tk-iblock'],
  ['keyword.other.pfield', 'tk-pfield'],
  ['keyword.other.command', 'tk-command'],
  ['support.function', 'tk-generator'],
  ['support.type', 'tk-specifier'],
  ['keyword.other.input-mode', 'tk-specifier'],
  ['keyword.operator', 'tk-operator'],
  ['keyword.other', 'tk-keyword'],
  ['constant.other.note', 'tk-note'],
  ['constant.other.rest', 'tk-rest'],
  ['constant.numeric.rhythm', 'tk-rhythm'],
  ['constant.numeric', 'tk-number'],
  ['constant', 'tk-constant'],
  ['entity.name', 'tk-entity'],
  ['variable', 'tk-variable'],
  ['punctuation.section.block', 'tk-block'],
  ['punctuation', 'tk-punctuation'],
];

export function classOf(scopes) {
  for (let i = scopes.length - 1; i > 0; --i) {
    const scope = scopes[i];
    for (const [prefix, name] of CLASSES)
      if (scope === prefix || scope.startsWith(`${prefix}.`)) return name;
  }
  return '';
}
