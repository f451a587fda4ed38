// Velk in the browser: the WebAssembly build of the velk command on files held in memory, and
// Csound's own WebAssembly build to turn a score into sound.
//
//   import * as velk from './velk.mjs';
//   const { status, stdout, stderr, files } =
//       await velk.run({ 'first.vk': source }, ['-p', 'first.svg', 'first.vk', 'first.sco']);
//   const wav = await velk.render(new TextDecoder().decode(files.get('first.sco')), orchestra);
//
// run() gives the exit status (0 for a completed run), the standard output and error streams as
// text, and every file of the run's folder afterwards (the inputs and what velk wrote) as a Map
// of names to bytes. render() gives the bytes of a WAV file. Both load what they need from
// beside this module (velk.wasm, csound.js) on first use; Csound is loaded only by render().

import { MemoryFileSystem, WasiHost } from './wasi.mjs';

const here = import.meta.url;
let velkModule = null;
let csoundLoaded = null;

// The compiled velk.wasm, fetched once.
function velkWasm() {
  if (!velkModule) {
    const url = new URL('velk.wasm', here);
    velkModule = WebAssembly.compileStreaming(fetch(url)).catch((error) => {
      velkModule = null;
      throw error;
    });
  }
  return velkModule;
}

function bytesOf(content) {
  if (typeof content === 'string') return new TextEncoder().encode(content);
  if (content instanceof Uint8Array) return content;
  if (content instanceof ArrayBuffer) return new Uint8Array(content);
  throw new TypeError('a file must be a string, a Uint8Array or an ArrayBuffer');
}

// Runs `velk args...` in a folder holding `files` (a Map or an object of names to strings or
// bytes). Velk's temporary folder is /tmp (TMPDIR). A run the module cannot finish (memory
// that cannot be had ends a WebAssembly program) has status 134 and says so on stderr.
export async function run(files, args = []) {
  const module = await velkWasm();
  const fs = new MemoryFileSystem();
  const entries = files instanceof Map ? [...files] : Object.entries(files || {});
  for (const [name, content] of entries) fs.addFile(name, bytesOf(content));
  fs.addFolder('tmp');
  const host = new WasiHost({ args: ['velk', ...args.map(String)], env: { TMPDIR: '/tmp' }, fs });
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: host.imports });
  let status;
  let stopped = '';
  try {
    status = host.start(instance);
  } catch (error) {
    status = 134;
    stopped = `\nvelk stopped: ${error.message}\n`;
  }
  const decode = (bytes) => new TextDecoder().decode(bytes.view());
  return { status, stdout: decode(host.stdout), stderr: decode(host.stderr) + stopped, files: fs.files() };
}

function csound() {
  if (!csoundLoaded) {
    csoundLoaded = import(new URL('csound.js', here).href).then((m) => m.Csound).catch((error) => {
      csoundLoaded = null;
      throw error;
    });
  }
  return csoundLoaded;
}

// The score `score` played by the orchestra `orchestra` (both Csound text), rendered offline
// by a fresh Csound into a WAV file (16-bit, at the orchestra's rate), whose bytes it gives.
// Throws an Error holding Csound's messages when the orchestra or the score is refused.
// `onMessage`, when given, receives each of Csound's messages.
export async function render(score, orchestra, { onMessage } = {}) {
  const Csound = await csound();
  // Csound asks for an audio context even to render; an offline one plays nothing. It has no
  // close(), which Csound calls when its instance ends.
  const context = new OfflineAudioContext(2, 128, 44100);
  context.close = async () => {};
  const cs = await Csound({ audioContext: context, autoConnect: false });
  if (!cs) throw new Error('Csound cannot run here: this browser has no Web Audio');
  const messages = [];
  cs.on('message', (text) => {
    messages.push(text);
    if (onMessage) onMessage(text);
  });
  const refused = (what) => new Error(`Csound refused the ${what}:\n${messages.join('\n')}`);
  try {
    // Large buffers: rendering to a file needs no low latency, and small ones make it slow.
    for (const option of ['-d', '-m0', '-W', '-b8192', '-B8192', '-oout.wav']) await cs.setOption(option);
    if ((await cs.compileOrc(orchestra)) !== 0) throw refused('orchestra');
    if ((await cs.readScore(score)) !== 0) throw refused('score');
    const ended = new Promise((resolve) => cs.once('renderEnded', resolve));
    if ((await cs.start()) !== 0) throw refused('orchestra');
    await ended;
    // Only the cleanup finishes the WAV file's header.
    await cs.cleanup();
    return await cs.fs.readFile('out.wav');
  } finally {
    await cs.terminateInstance().catch(() => {});
  }
}
