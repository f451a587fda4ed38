// The playground page: an editor of a Velk piece (its files, and the orchestra that plays it),
// the picture of its score redrawn as you type, Velk's messages at their lines, and Csound to
// play it. Everything runs in the page; the only requests go to the page's own folder.

import * as velk from './velk.mjs';
import { classOf, initialStack, loadGrammar, tokenizeLine } from './highlight.mjs';
import { parseProblems } from './messages.mjs';

const ORCHESTRA = 'velk.orc';
const REDRAW_DELAY_MS = 120;  // a pause in typing this long redraws the picture
const SECTION_FIELDS = ['from', 'to', 'solo', 'mute'];  // the ids of the section's fields
const $ = (id) => document.getElementById(id);

// The piece being edited: its files (the main .vk first, include files, the orchestra), the
// options of the velk command, and what the last run and render gave.
const state = {
  files: new Map(),     // name: text
  main: '',             // the .vk file run
  options: '',          // extra velk options, as typed
  section: Object.fromEntries(SECTION_FIELDS.map((f) => [f, ''])),  // the part drawn, played and downloaded, as typed
  current: '',          // the file in the editor
  problems: [],         // of the last run
  lastRun: null,        // {status, stderr, files, ms, source}
  runCount: 0,
  wav: null,            // {key, bytes} of the last render
  examples: new Map(),  // name: text of every file of the gallery
  grammar: null,
  timer: 0,
  running: null,        // the run under way (a promise)
  again: false,         // an edit came during that run
  playToken: 0,
};

const stem = (name) => name.replace(/\.[^.]*$/, '');
const escapeHtml = (text) => text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' }[c]));

function setStatus(text) {
  $('status').textContent = text;
  $('status').title = text;
}

// ---- the project ----------------------------------------------------------------------------

// The options of an example's "; Run:  velk ..." line, without the output kinds (-m, -M): the
// playground always writes a score, and a MIDI file on demand.
function runOptions(name, text) {
  const found = /^;\s*(?:Run:)?\s*velk\s+(.+?)\s*$/m.exec(text);
  if (!found) return '';
  const words = found[1].split(/\s+/);
  const at = words.indexOf(name);
  return (at >= 0 ? words.slice(0, at) : []).filter((w) => w !== '-m' && w !== '-M').join(' ');
}

// The include files a source names, as #include |name| does.
function includesOf(text) {
  return [...text.matchAll(/#include\s*\|([^|]*)\|/g)].map((m) => m[1]);
}

function openProject({ main, files, options, section }) {
  state.files = new Map(files);
  if (!state.files.has(ORCHESTRA)) state.files.set(ORCHESTRA, state.examples.get(ORCHESTRA) || '');
  state.main = main;
  state.options = options || '';
  $('options').value = state.options;
  for (const field of SECTION_FIELDS) {
    state.section[field] = String((section && section[field]) || '');
    $(field).value = state.section[field];
  }
  state.wav = null;
  state.goodPicture = false;  // a picture of another piece is not kept
  showFile(main);
  redrawNow();
}

function openExample(name) {
  const text = state.examples.get(name);
  const files = [[name, text]];
  for (const include of includesOf(text))
    if (state.examples.has(include)) files.push([include, state.examples.get(include)]);
  files.push([ORCHESTRA, state.examples.get(ORCHESTRA)]);
  openProject({ main: name, files, options: runOptions(name, text) });
  $('examples').value = name;
}

// ---- the editor -----------------------------------------------------------------------------

function renderTabs() {
  const tabs = $('tabs');
  tabs.replaceChildren();
  const names = [state.main, ...[...state.files.keys()].filter((n) => n !== state.main && n !== ORCHESTRA), ORCHESTRA];
  for (const name of names) {
    const tab = document.createElement('button');
    tab.type = 'button';
    tab.setAttribute('role', 'tab');
    tab.setAttribute('aria-selected', String(name === state.current));
    tab.dataset.file = name;
    tab.textContent = name === ORCHESTRA ? `${name} (orchestra)` : name;
    const own = state.problems.filter((p) => fileOf(p) === name);
    if (own.length) {
      const badge = document.createElement('span');
      const errors = own.filter((p) => p.severity === 'error').length;
      badge.className = errors ? 'badge' : 'badge warning';
      badge.textContent = String(own.length);
      tab.append(badge);
    }
    tab.addEventListener('click', () => showFile(name));
    tabs.append(tab);
  }
}

function showFile(name) {
  state.current = name;
  $('source').value = state.files.get(name) || '';
  $('source').setAttribute('aria-label', name);
  $('editor').scrollTop = 0;
  renderTabs();
  renderEditor();
}

const fileOf = (problem) => problem.file === null ? state.main : problem.file;

// The coloured copy of the text under the transparent textarea, one element per line, with
// the line's problems marked and their messages at its end.
function renderEditor() {
  const text = $('source').value;
  const lines = text.split('\n');
  const isVelk = state.current !== ORCHESTRA;
  const atLine = new Map();
  for (const p of state.problems) {
    if (fileOf(p) !== state.current || p.line < 1) continue;
    if (!atLine.has(p.line)) atLine.set(p.line, []);
    atLine.get(p.line).push(p);
  }
  let stack = isVelk && state.grammar ? initialStack(state.grammar) : null;
  const html = [];
  const gutter = [];
  lines.forEach((line, index) => {
    const number = index + 1;
    const here = atLine.get(number) || [];
    const severity = here.some((p) => p.severity === 'error') ? 'error' : here.length ? 'warning' : '';
    // Where Velk echoed this very line, its caret marks the place.
    const marked = here.find((p) => p.column >= 0 && p.echo.replace(/\s+$/, '') === line.replace(/\s+$/, ''));
    const column = marked ? marked.column : -1;
    let body = '';
    if (stack) {
      const result = tokenizeLine(state.grammar, line, stack);
      stack = result.stack;
      let at = 0;
      for (const token of result.tokens) {
        if (token.start > at) body += piece(line, at, token.start, '', column);
        body += piece(line, token.start, token.end, classOf(token.scopes), column);
        at = token.end;
      }
      if (at < line.length) body += piece(line, at, line.length, '', column);
    } else {
      body = piece(line, 0, line.length, '', column);
    }
    if (here.length) {
      // The message and its hint, after the line's text (its width in columns, for fitNotes).
      const note = here.map((p) => (p.hint ? `${p.message} ${p.hint.replace(/\n/g, ' ')}` : p.message)).join(' · ');
      body += `<span class="note" style="--cols: ${columnsOf(line)}">${escapeHtml(note)}</span>`;
    }
    html.push(`<div class="ln${severity ? ` ${severity}` : ''}" data-line="${number}">${body || ' '}</div>`);
    gutter.push(severity ? `<span class="${severity}" title="${escapeHtml(here.map((p) => p.message).join('\n')).replace(/"/g, '&quot;')}">${number}</span>` : String(number));
  });
  $('highlight').innerHTML = html.join('');
  $('gutter').innerHTML = gutter.join('\n');
  fitNotes();
}

// The columns `line` takes, with tabs to the next multiple of 8 (the editor's tab size).
function columnsOf(line) {
  let columns = 0;
  for (const c of line) columns = c === '\t' ? columns - (columns % 8) + 8 : columns + 1;
  return columns;
}

// A note starts after its line's text and is cut to what the editor shows of the line; where
// the text leaves too little room, it stays at the editor's right edge over the text, so that
// the message is in sight on a long line too (.note in playground.css). This gives that rule
// the editor's width and a column's width.
function fitNotes() {
  const highlight = $('highlight');
  if (!highlight.querySelector('.note')) return;
  const probe = document.createElement('span');
  probe.textContent = 'M'.repeat(40);
  highlight.append(probe);
  const column = probe.getBoundingClientRect().width / 40;
  probe.remove();
  highlight.style.setProperty('--char', `${column}px`);
  highlight.style.setProperty('--view', `${$('editor').clientWidth - $('gutter').offsetWidth}px`);
}

// Characters start..end of `line` with the colour class `cls`; the one at `column` is marked.
function piece(line, start, end, cls, column) {
  const wrap = (s, c) => (c ? `<span class="${c}">${escapeHtml(s)}</span>` : escapeHtml(s));
  if (column < start || column >= end) return wrap(line.slice(start, end), cls);
  return wrap(line.slice(start, column), cls) +
    `<span class="mark">${wrap(line.slice(column, column + 1), cls)}</span>` +
    wrap(line.slice(column + 1, end), cls);
}

function onEdit() {
  state.files.set(state.current, $('source').value);
  renderEditor();
  redrawSoon();
}

function redrawSoon() {
  clearTimeout(state.timer);
  state.timer = setTimeout(redrawNow, REDRAW_DELAY_MS);
}

function onKey(event) {
  if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) {
    // Two spaces, through the editing commands, so that undo still works.
    event.preventDefault();
    document.execCommand('insertText', false, '  ');
  } else if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    play();
  }
}

// ---- running velk ---------------------------------------------------------------------------

// The velk arguments for the current options, section and `outputs` (e.g. ['-p', 'x.svg']).
// The section is the composer's loop of the command line: like `velk -w -p`, the picture shows
// what plays, and the downloads hold it too, so that one run gives all three. Each value is
// given as --from=VALUE, so that one typed with a leading "-" is Velk's to refuse, not an option.
function argumentsFor(outputs, output) {
  const options = state.options.trim() ? state.options.trim().split(/\s+/) : [];
  return [...options, ...sectionArguments(), ...outputs, state.main, output];
}

// The section's fields as typed, without the spaces around them.
function sectionValues() {
  return Object.fromEntries(SECTION_FIELDS.map((field) => [field, state.section[field].trim()]));
}

function sectionArguments() {
  return Object.entries(sectionValues()).filter(([, value]) => value !== '').map(([field, value]) => `--${field}=${value}`);
}

// "Section: from beat 8 to beat 16, solo 2." above the picture while a section is chosen.
function sectionNote() {
  const { from, to, solo, mute } = sectionValues();
  const beat = (value) => (/s$/.test(value) ? value : `beat ${value}`);
  const parts = [];
  if (from || to) parts.push(`from ${from ? beat(from) : 'the start'} to ${to ? beat(to) : 'the end'}`);
  if (solo) parts.push(`solo ${solo}`);
  if (mute) parts.push(`mute ${mute}`);
  return parts.length ? `Section: ${parts.join(', ')}.` : '';
}

function velkFiles() {
  return new Map([...state.files].filter(([name]) => name !== ORCHESTRA));
}

// Runs velk on the piece for its score and picture, once at a time: an edit during a run asks
// for one more run after it.
async function redrawNow() {
  clearTimeout(state.timer);
  if (state.running) {
    state.again = true;
    return state.running;
  }
  state.running = (async () => {
    do {
      state.again = false;
      await runOnce();
    } while (state.again);
  })();
  try {
    await state.running;
  } finally {
    state.running = null;
  }
}

async function runOnce() {
  const svg = `${stem(state.main)}.svg`;
  const score = `${stem(state.main)}.sco`;
  const files = velkFiles();
  const args = argumentsFor(['-p', svg], score);
  const started = performance.now();
  let result;
  try {
    result = await velk.run(files, args);
  } catch (error) {
    result = { status: -1, stdout: '', stderr: `The playground could not run Velk: ${error.message}\n`, files: new Map() };
  }
  const ms = performance.now() - started;
  state.runCount += 1;
  state.lastRun = { ...result, ms, score, svg, key: JSON.stringify([...files, args]) };
  state.problems = parseProblems(result.stderr);
  showPicture(result.files.get(svg), result.status !== 0);
  showMessages(result);
  renderTabs();
  renderEditor();
  const errors = state.problems.filter((p) => p.severity === 'error').length;
  const warnings = state.problems.length - errors;
  const counts = [errors && `${errors} error${errors > 1 ? 's' : ''}`, warnings && `${warnings} warning${warnings > 1 ? 's' : ''}`].filter(Boolean);
  setStatus(`${result.status === 0 ? 'score written' : 'velk failed'}${counts.length ? ` · ${counts.join(', ')}` : ''} · ${Math.round(ms)} ms`);
  document.body.dataset.runs = String(state.runCount);
}

// The picture in a shadow root of its own, so that its style sheet stays its own. Attributes
// that would run script are dropped (Velk writes none). While the piece has errors the last
// picture of a run without them stays, faded, rather than the near-empty one of a failed run.
function showPicture(bytes, failed) {
  const holder = $('picture');
  const root = holder.shadowRoot || holder.attachShadow({ mode: 'open' });
  const hasPicture = Boolean(root.querySelector('svg'));
  const keepLast = failed && hasPicture && state.goodPicture;
  holder.classList.toggle('stale', Boolean(keepLast));
  $('picture-note').textContent = keepLast ? 'The piece has errors: this is the picture of its last run without them.' : sectionNote();
  if (keepLast) return;
  if (!bytes) {
    root.innerHTML = '<p style="color:#6d6a62;font:14px sans-serif;text-align:center;padding:2em">No picture: the run wrote none.</p>';
    return;
  }
  const doc = new DOMParser().parseFromString(new TextDecoder().decode(bytes), 'image/svg+xml');
  const svg = doc.documentElement;
  if (svg.nodeName !== 'svg') return;
  for (const element of [svg, ...svg.querySelectorAll('*')]) {
    if (element.localName === 'script' || element.localName === 'foreignObject') element.remove();
    for (const attribute of [...element.attributes]) if (/^on/i.test(attribute.name)) element.removeAttribute(attribute.name);
  }
  svg.style.width = '100%';
  svg.style.height = 'auto';
  svg.style.display = 'block';
  root.replaceChildren(document.importNode(svg, true));
  state.goodPicture = !failed;
}

function showMessages(result) {
  const list = $('problems');
  list.replaceChildren();
  for (const p of state.problems) {
    const item = document.createElement('li');
    item.className = p.severity;
    item.dataset.file = fileOf(p);
    item.dataset.line = String(p.line);
    const where = p.line ? `${fileOf(p)}:${p.line}: ` : '';
    item.textContent = `${where}${p.severity}: ${p.message}${p.hint ? `\n    ${p.hint.replace(/\n/g, '\n    ')}` : ''}`;
    if (p.line) item.addEventListener('click', () => goTo(fileOf(p), p.line, p.column));
    list.append(item);
  }
  markCaretProblem();
  $('problem-count').textContent = state.problems.length ? `(${state.problems.length} problem${state.problems.length > 1 ? 's' : ''})` : '';
  $('messages').textContent = (result.stdout + result.stderr).replace(/^\n+/, '');
}

// The problems of the line the caret is on stand out in the list.
function markCaretProblem() {
  const source = $('source');
  const line = source.value.slice(0, source.selectionStart).split('\n').length;
  for (const item of $('problems').children)
    item.classList.toggle('here', item.dataset.file === state.current && Number(item.dataset.line) === line);
}

function goTo(file, line, column) {
  if (!state.files.has(file)) return;
  if (state.current !== file) showFile(file);
  const source = $('source');
  const lines = source.value.split('\n');
  let offset = 0;
  for (let i = 0; i < line - 1 && i < lines.length; ++i) offset += lines[i].length + 1;
  offset += Math.max(0, Math.min(column, (lines[line - 1] || '').length));
  source.focus();
  source.setSelectionRange(offset, offset);
  const row = $('highlight').querySelector(`[data-line="${line}"]`);
  if (row) row.scrollIntoView({ block: 'center' });
}

// ---- sound ----------------------------------------------------------------------------------

// The WAV of the current piece, rendered if the score or the orchestra changed since.
async function currentWav(onStage) {
  await redrawNow();
  const run = state.lastRun;
  const score = run && run.status === 0 && run.files.get(run.score);
  if (!score) throw new Error('The piece has errors: Velk wrote no score to play.');
  const orchestra = state.files.get(ORCHESTRA);
  const key = `${run.key}\u0000${orchestra}`;
  if (state.wav && state.wav.key === key) return state.wav.bytes;
  onStage(state.csoundReady ? 'Rendering…' : 'Loading Csound…');
  const bytes = await velk.render(new TextDecoder().decode(score), orchestra, {
    onMessage: () => {
      if (!state.csoundReady) {
        state.csoundReady = true;
        onStage('Rendering…');
      }
    },
  });
  state.csoundReady = true;
  state.wav = { key, bytes };
  keepForOffline();
  return bytes;
}

async function play() {
  const token = ++state.playToken;
  const started = performance.now();
  const audio = $('audio');
  const say = (text) => {
    $('play-status').textContent = text;
  };
  $('play').disabled = true;
  $('stop').disabled = false;
  try {
    const bytes = await currentWav(say);
    if (token !== state.playToken) return;
    if (audio.dataset.url) URL.revokeObjectURL(audio.dataset.url);
    audio.dataset.url = URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' }));
    audio.src = audio.dataset.url;
    audio.addEventListener('playing', () => {
      const seconds = (performance.now() - started) / 1000;
      say(`Playing · sound after ${seconds.toFixed(2)} s`);
      document.body.dataset.playSeconds = seconds.toFixed(3);
    }, { once: true });
    await audio.play();
  } catch (error) {
    if (token === state.playToken) say(error.message.split('\n')[0]);
    document.body.dataset.playError = error.message;
    console.error(error);
    $('stop').disabled = true;
  } finally {
    $('play').disabled = false;
  }
}

function stop() {
  ++state.playToken;
  const audio = $('audio');
  audio.pause();
  audio.currentTime = 0;
  $('stop').disabled = true;
  $('play-status').textContent = 'Stopped';
}

// ---- downloads and sharing ------------------------------------------------------------------

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function downloadOutput(which) {
  await redrawNow();
  const run = state.lastRun;
  if (which === 'midi') {
    const name = `${stem(state.main)}.mid`;
    const result = await velk.run(velkFiles(), argumentsFor(['-M'], name));
    if (result.status !== 0 || !result.files.get(name)) return setStatus('No MIDI file: velk -M failed (see its messages)');
    return download(name, result.files.get(name), 'audio/midi');
  }
  const name = which === 'score' ? run.score : run.svg;
  const bytes = run.files.get(name);
  if (!bytes) return setStatus(`No ${which === 'score' ? 'score' : 'picture'}: the run failed`);
  download(name, bytes, which === 'score' ? 'text/plain' : 'image/svg+xml');
}

async function downloadWav() {
  try {
    const bytes = await currentWav((text) => {
      $('play-status').textContent = text;
    });
    $('play-status').textContent = '';
    download(`${stem(state.main)}.wav`, bytes, 'audio/wav');
  } catch (error) {
    $('play-status').textContent = error.message.split('\n')[0];
  }
}

const toBase64Url = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
};
const fromBase64Url = (text) => Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), (c) => c.charCodeAt(0));

async function streamed(bytes, transform) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer());
}

// The piece as a link: its files and options, compressed into the URL's fragment (which no
// server sees).
async function shareLink() {
  const project = { v: 1, main: state.main, options: state.options, section: state.section, files: [...state.files] };
  const packed = await streamed(new TextEncoder().encode(JSON.stringify(project)), new CompressionStream('deflate-raw'));
  const url = new URL(location.href);
  url.hash = `piece=${toBase64Url(packed)}`;
  history.replaceState(null, '', url);
  try {
    await navigator.clipboard.writeText(url.href);
    setStatus('Link copied: it holds the whole piece');
  } catch {
    setStatus('The address bar holds the link to this piece');
  }
  return url.href;
}

async function projectFromLink() {
  const found = /^#piece=([A-Za-z0-9_-]+)$/.exec(location.hash);
  if (!found) return null;
  try {
    const bytes = await streamed(fromBase64Url(found[1]), new DecompressionStream('deflate-raw'));
    const project = JSON.parse(new TextDecoder().decode(bytes));
    if (project.v !== 1 || typeof project.main !== 'string' || !Array.isArray(project.files)) return null;
    return project;
  } catch {
    setStatus('The link is damaged: the gallery opens instead');
    return null;
  }
}

// ---- start ----------------------------------------------------------------------------------

async function fetchText(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.text();
}

async function start() {
  setStatus('Loading…');
  // Every file of the gallery is read at once (they are small), so that the page needs nothing
  // more once it has loaded; Csound alone waits for the first Play.
  const [names, grammar] = await Promise.all([
    fetchText('examples/index.json').then(JSON.parse),
    fetchText('velk.tmLanguage.json').then(JSON.parse),
  ]);
  state.grammar = loadGrammar(grammar);
  const texts = await Promise.all(names.map((n) => fetchText(`examples/${n}`)));
  names.forEach((n, i) => state.examples.set(n, texts[i]));
  const menu = $('examples');
  for (const name of names.filter((n) => n.endsWith('.vk'))) menu.append(new Option(name, name));

  menu.addEventListener('change', () => openExample(menu.value));
  $('source').addEventListener('input', onEdit);
  $('source').addEventListener('keydown', onKey);
  document.addEventListener('selectionchange', markCaretProblem);
  window.addEventListener('resize', fitNotes);
  $('options').addEventListener('input', () => {
    state.options = $('options').value;
    redrawSoon();
  });
  for (const field of SECTION_FIELDS) {
    $(field).addEventListener('input', () => {
      state.section[field] = $(field).value;
      redrawSoon();
    });
  }
  $('play').addEventListener('click', play);
  $('stop').addEventListener('click', stop);
  $('audio').addEventListener('ended', () => {
    $('stop').disabled = true;
  });
  $('download-score').addEventListener('click', () => downloadOutput('score'));
  $('download-midi').addEventListener('click', () => downloadOutput('midi'));
  $('download-svg').addEventListener('click', () => downloadOutput('svg'));
  $('download-wav').addEventListener('click', downloadWav);
  $('share').addEventListener('click', shareLink);

  const shared = await projectFromLink();
  if (shared) {
    openProject(shared);
    menu.value = '';
  } else {
    openExample(names.includes('first.vk') ? 'first.vk' : names.find((n) => n.endsWith('.vk')));
  }
  await redrawNow();
  document.body.dataset.ready = 'true';
  if (workerAllowed()) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
    keepForOffline();
  }
}

// Whether this page can have a service worker: not where the browser has none, nor from file:.
function workerAllowed() {
  return 'serviceWorker' in navigator && location.protocol !== 'file:';
}

// Names every file this page has loaded to the service worker, once it is active, which keeps
// those it has not kept yet (sw.js): the files of the first load, and Csound after a render.
function keepForOffline() {
  if (!workerAllowed()) return;
  const urls = [location.href, ...performance.getEntriesByType('resource').map((entry) => entry.name)];
  navigator.serviceWorker.ready.then((registration) => registration.active.postMessage({ keep: urls })).catch(() => {});
}

// What the tests (and the curious) can reach from outside.
window.playground = { state, openExample, redrawNow, play, stop, shareLink, velk };

start().catch((error) => {
  setStatus(`The playground could not start: ${error.message}`);
  console.error(error);
});
