// Runs one end-to-end case (tests/e2e/cases/NAME) on the WebAssembly build under Node's WASI.
//
//   node run_case.mjs VELK_WASM CASE_FOLDER
//
// The case is run and compared as tests/e2e/e2e_runner.cpp does on the native build: the
// arguments from "cmd", the standard input from "@stdin" (or nothing), the inputs copied into a fresh working folder (the module's "/" and
// its current folder), and everything velk produced compared byte for byte with expected/
// (@status, @stdout, @stderr and every output file, the build stamp read as "Velk (@BUILD@)").
// No input may change unless expected/ holds its new form, nothing else may be left in the
// working folder, and the module's temporary folder (TMPDIR=/tmp, a fresh folder) must be empty
// afterwards. A WebAssembly program reaches no device and receives no signal, and its pointers
// have 32 bits: the cases in LEFT_OUT are reported as skipped (77), with the reason.
import { WASI } from 'node:wasi';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Cases that need a device the module's file system does not have (the driver's signal tests
// are scripts of their own, not cases), and cases whose message gives the memory an event takes,
// which is less where pointers have 32 bits.
const LEFT_OUT = {
  hard_dev_full: 'writes to the device /dev/full',
  hard_dev_full_midi: 'writes to the device /dev/full',
  hard_log_dev_full: 'writes to the device /dev/full',
  hard_picture_dev_full: 'writes to the device /dev/full',
  safe_device_include: 'includes the device /dev/zero',
  blk_err_events_budget: 'gives the memory of 64-bit events in its message',
  blk_err_events_budget_pfields: 'gives the memory of 64-bit events in its message',
};

const STAMP = /\nVelk \([^)\n]*\)\n/g;
const normaliseBanner = (bytes) =>
  Buffer.from(bytes.toString('latin1').replace(STAMP, '\nVelk (@BUILD@)\n'), 'latin1');

function visible(bytes) {
  let out = '';
  for (const c of bytes) {
    if (c === 10) out += '\\n\n';
    else if (c === 9) out += '\\t';
    else if (c < 32 || c > 126) out += `\\x${c.toString(16).padStart(2, '0')}`;
    else out += String.fromCharCode(c);
  }
  return out;
}

function compare(what, expected, actual) {
  if (expected.equals(actual)) return true;
  let at = 0;
  while (at < expected.length && at < actual.length && expected[at] === actual[at]) ++at;
  console.log(`MISMATCH in ${what} at byte ${at}\n--- expected ---\n${visible(expected)}\n` +
              `--- actual ---\n${visible(actual)}\n----------------`);
  return false;
}

function filesUnder(folder, prefix = '') {
  const names = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) names.push(...filesUnder(path.join(folder, entry.name), name + '/'));
    else if (entry.isFile()) names.push(name);
  }
  return names.sort();
}

// velk's exit status; a trap (memory that could not be had, say) counts as an abort.
async function runVelk(module, args, work, tmp, inFile, outFile, errFile) {
  const stdout = fs.openSync(outFile, 'w');
  const stderr = fs.openSync(errFile, 'w');
  const stdin = fs.openSync(inFile, 'r');
  try {
    const wasi = new WASI({
      version: 'preview1', args: ['velk', ...args], env: { TMPDIR: '/tmp' },
      preopens: { '/': work, '/tmp': tmp }, stdin, stdout, stderr, returnOnExit: true,
    });
    const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
    try {
      return wasi.start(instance);
    } catch (error) {
      fs.writeSync(stderr, `\n[trap: ${error.message}]\n`);
      return 134;
    }
  } finally {
    for (const fd of [stdout, stderr, stdin]) fs.closeSync(fd);
  }
}

async function runCase(wasmFile, caseDir, scratch) {
  const expectedDir = path.join(caseDir, 'expected');
  const work = path.join(scratch, 'work');
  const tmp = path.join(scratch, 'tmp');
  fs.mkdirSync(work);
  fs.mkdirSync(tmp);
  const inputs = new Set();
  for (const name of fs.readdirSync(caseDir)) {
    if (name === 'expected' || name === 'cmd' || name === '@stdin') continue;
    fs.cpSync(path.join(caseDir, name), path.join(work, name), { recursive: true });
    inputs.add(name);
  }
  const args = fs.readFileSync(path.join(caseDir, 'cmd'), 'utf8').split(/\s+/).filter(Boolean);
  const module = await WebAssembly.compile(fs.readFileSync(wasmFile));
  const outFile = path.join(scratch, 'stdout');
  const errFile = path.join(scratch, 'stderr');
  // "@stdin", when the case has one, is what velk reads on its standard input.
  const stdinFile = path.join(caseDir, '@stdin');
  const inFile = fs.existsSync(stdinFile) ? stdinFile : '/dev/null';
  const status = await runVelk(module, args, work, tmp, inFile, outFile, errFile);

  const expectedBytes = (name) => {
    const file = path.join(expectedDir, name);
    return fs.existsSync(file) ? fs.readFileSync(file) : Buffer.alloc(0);
  };
  let ok = true;
  const expectedStatus = expectedBytes('@status');
  ok &= compare('exit status', expectedStatus.length ? expectedStatus : Buffer.from('0\n'),
                Buffer.from(`${status}\n`));
  ok &= compare('standard output', expectedBytes('@stdout'), normaliseBanner(fs.readFileSync(outFile)));
  ok &= compare('standard error', expectedBytes('@stderr'), normaliseBanner(fs.readFileSync(errFile)));
  if (fs.existsSync(expectedDir)) {
    for (const name of fs.readdirSync(expectedDir).sort()) {
      if (name.startsWith('@')) continue;
      const produced = path.join(work, name);
      if (!fs.existsSync(produced)) {
        console.log(`MISSING output file ${name}`);
        ok = false;
        continue;
      }
      ok &= compare(`file ${name}`, fs.readFileSync(path.join(expectedDir, name)),
                    normaliseBanner(fs.readFileSync(produced)));
    }
  }
  for (const name of filesUnder(work)) {
    if (fs.existsSync(path.join(expectedDir, name))) continue;
    if (inputs.has(name.split('/')[0])) {
      ok &= compare(`input file ${name}`, fs.readFileSync(path.join(caseDir, name)),
                    fs.readFileSync(path.join(work, name)));
    } else {
      console.log(`UNEXPECTED file left in the working folder: ${name}`);
      ok = false;
    }
  }
  const left = fs.readdirSync(tmp);
  if (left.length) {
    console.log(`LEFT BEHIND in the temporary folder: ${left.join(', ')}`);
    ok = false;
  }
  return Boolean(ok);
}

const [wasmFile, caseArgument] = process.argv.slice(2);
if (!wasmFile || !caseArgument) {
  console.log('usage: node run_case.mjs VELK_WASM CASE_FOLDER');
  process.exit(2);
}
const caseDir = path.resolve(caseArgument);
const reason = LEFT_OUT[path.basename(caseDir)];
if (reason) {
  console.log(`skipped: the case ${reason}`);
  process.exit(77);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velk-wasi-'));
let passed = false;
try {
  passed = await runCase(path.resolve(wasmFile), caseDir, scratch);
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
process.exit(passed ? 0 : 1);
