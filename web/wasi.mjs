// A small WASI (preview 1) host for a command module in the browser: its arguments and
// environment, a file system held in memory, and the standard streams collected as bytes.
// It offers the calls Velk makes: files and folders (no symbolic links, no devices, no
// permission bits), exclusive creation, renaming, unlinking an open file (which stays readable
// through its descriptor, as on POSIX systems), and the host's random source.

const E = {
  SUCCESS: 0, BADF: 8, EXIST: 20, INVAL: 28, IO: 29, ISDIR: 31, NAMETOOLONG: 37, NOENT: 44,
  NOSYS: 52, NOTDIR: 54, NOTEMPTY: 55, SPIPE: 70, NOTCAPABLE: 76,
};
const FILETYPE = { CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4 };
const OFLAGS = { CREAT: 1, DIRECTORY: 2, EXCL: 4, TRUNC: 8 };
const FDFLAGS_APPEND = 1;
const RIGHT_FD_WRITE = 1n << 6n;
const ALL_RIGHTS = (1n << 30n) - 1n;
const MAX_PATH = 4096;

// What proc_exit throws to end the run: `code` is the exit status.
export class WasiExit extends Error {
  constructor(code) {
    super(`exit ${code}`);
    this.code = code;
  }
}

// A growable byte buffer: a file's contents or a collected stream.
class Bytes {
  constructor(initial) {
    this.data = initial ? Uint8Array.from(initial) : new Uint8Array(0);
    this.size = this.data.length;
  }
  write(at, bytes) {
    const end = at + bytes.length;
    if (end > this.data.length) {
      const grown = new Uint8Array(Math.max(end, this.data.length * 2, 256));
      grown.set(this.data.subarray(0, this.size));
      this.data = grown;
    }
    if (at > this.size) this.data.fill(0, this.size, at);
    this.data.set(bytes, at);
    this.size = Math.max(this.size, end);
  }
  truncate() {
    this.size = 0;
  }
  view() {
    return this.data.subarray(0, this.size);
  }
}

// The file system: folders of named entries, files of bytes; paths use "/".
export class MemoryFileSystem {
  constructor() {
    this.nextNode = 1;
    this.root = this.folder();
  }
  folder() {
    return { kind: 'folder', node: this.nextNode++, entries: new Map() };
  }
  file(bytes) {
    return { kind: 'file', node: this.nextNode++, bytes: new Bytes(bytes) };
  }

  // Adds `bytes` under the relative `name`, making the folders on the way.
  addFile(name, bytes) {
    const parts = name.split('/').filter((p) => p && p !== '.');
    let at = this.root;
    for (const part of parts.slice(0, -1)) {
      let next = at.entries.get(part);
      if (!next) {
        next = this.folder();
        at.entries.set(part, next);
      }
      if (next.kind !== 'folder') throw new Error(`${name}: ${part} is a file`);
      at = next;
    }
    at.entries.set(parts[parts.length - 1], this.file(bytes));
  }

  addFolder(name) {
    const parts = name.split('/').filter((p) => p && p !== '.');
    let at = this.root;
    for (const part of parts) {
      let next = at.entries.get(part);
      if (!next) {
        next = this.folder();
        at.entries.set(part, next);
      }
      at = next;
    }
  }

  // Every file as a Map of relative names to their bytes (copies).
  files() {
    const out = new Map();
    const walk = (folder, prefix) => {
      for (const [name, entry] of [...folder.entries].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
        if (entry.kind === 'folder') walk(entry, `${prefix}${name}/`);
        else out.set(prefix + name, entry.bytes.view().slice());
      }
    };
    walk(this.root, '');
    return out;
  }

  // {parent, name, entry} of `path` from `start`, or {error}. The entry is null where only the
  // last part is missing. ".." stops at the root, as it does at a preopened folder.
  lookup(start, path) {
    if (path.length > MAX_PATH) return { error: E.NAMETOOLONG };
    const parts = path.split('/');
    const chain = [start];
    if (path.startsWith('/')) chain.length = 1, chain[0] = this.root;
    let last = '';
    for (let i = 0; i < parts.length; ++i) {
      const part = parts[i];
      const isLast = i === parts.length - 1;
      const here = chain[chain.length - 1];
      if (part === '' || part === '.') {
        if (isLast) last = '.';
        continue;
      }
      if (part === '..') {
        if (chain.length > 1) chain.pop();
        if (isLast) last = '.';
        continue;
      }
      if (here.kind !== 'folder') return { error: E.NOTDIR };
      if (isLast) {
        last = part;
        break;
      }
      const next = here.entries.get(part);
      if (!next) return { error: E.NOENT };
      if (next.kind !== 'folder') return { error: E.NOTDIR };
      chain.push(next);
    }
    const parent = chain[chain.length - 1];
    if (last === '.' || last === '') return { parent, name: null, entry: parent };
    if (parent.kind !== 'folder') return { error: E.NOTDIR };
    return { parent, name: last, entry: parent.entries.get(last) || null };
  }
}

// One run of a WASI command: `args` (the first is the program's name), `env` (an object),
// `fs` (a MemoryFileSystem, preopened as "/"), `stdin` (bytes). After the run, stdout and
// stderr hold what the program wrote.
export class WasiHost {
  constructor({ args, env = {}, fs, stdin = new Uint8Array(0) }) {
    this.args = args.map((a) => new TextEncoder().encode(`${a}\0`));
    this.env = Object.entries(env).map(([k, v]) => new TextEncoder().encode(`${k}=${v}\0`));
    this.fs = fs;
    this.stdout = new Bytes();
    this.stderr = new Bytes();
    this.memory = null;
    this.descriptors = new Map([
      [0, { stream: 'in', bytes: new Bytes(stdin), position: 0 }],
      [1, { stream: 'out', bytes: this.stdout }],
      [2, { stream: 'out', bytes: this.stderr }],
      [3, { entry: fs.root, preopen: '/' }],
    ]);
    this.nextDescriptor = 4;
    this.imports = this.makeImports();
  }

  // The module's instance: its memory is where every call reads and writes.
  start(instance) {
    this.memory = instance.exports.memory;
    try {
      instance.exports._start();
      return 0;
    } catch (error) {
      if (error instanceof WasiExit) return error.code;
      throw error;
    }
  }

  view() {
    return new DataView(this.memory.buffer);
  }
  bytesAt(pointer, length) {
    return new Uint8Array(this.memory.buffer, pointer, length);
  }
  text(pointer, length) {
    return new TextDecoder().decode(this.bytesAt(pointer, length));
  }

  // The parts of iovecs at `pointer` (`count` of them) as byte views of memory.
  vectors(pointer, count) {
    const view = this.view();
    const parts = [];
    for (let i = 0; i < count; ++i) {
      const base = view.getUint32(pointer + 8 * i, true);
      const length = view.getUint32(pointer + 8 * i + 4, true);
      parts.push(this.bytesAt(base, length));
    }
    return parts;
  }

  writeStat(pointer, entry) {
    const view = this.view();
    for (let i = 0; i < 64; i += 8) view.setBigUint64(pointer + i, 0n, true);
    view.setBigUint64(pointer, 1n, true);
    view.setBigUint64(pointer + 8, BigInt(entry.node), true);
    view.setUint8(pointer + 16, entry.kind === 'folder' ? FILETYPE.DIRECTORY : FILETYPE.REGULAR_FILE);
    view.setBigUint64(pointer + 24, 1n, true);
    view.setBigUint64(pointer + 32, BigInt(entry.kind === 'file' ? entry.bytes.size : 0), true);
  }

  folderOf(fd) {
    const d = this.descriptors.get(fd);
    if (!d) return { error: E.BADF };
    if (!d.entry || d.entry.kind !== 'folder') return { error: E.NOTDIR };
    return { folder: d.entry };
  }

  makeImports() {
    const host = this;
    const strings = (list, pointers, buffer) => {
      const view = host.view();
      let at = buffer;
      list.forEach((bytes, i) => {
        view.setUint32(pointers + 4 * i, at, true);
        host.bytesAt(at, bytes.length).set(bytes);
        at += bytes.length;
      });
      return E.SUCCESS;
    };
    const sizes = (list, countOut, sizeOut) => {
      const view = host.view();
      view.setUint32(countOut, list.length, true);
      view.setUint32(sizeOut, list.reduce((n, b) => n + b.length, 0), true);
      return E.SUCCESS;
    };
    return {
      args_get: (argv, buffer) => strings(host.args, argv, buffer),
      args_sizes_get: (count, size) => sizes(host.args, count, size),
      environ_get: (environ, buffer) => strings(host.env, environ, buffer),
      environ_sizes_get: (count, size) => sizes(host.env, count, size),

      fd_close(fd) {
        if (!host.descriptors.has(fd)) return E.BADF;
        host.descriptors.delete(fd);
        return E.SUCCESS;
      },
      fd_fdstat_get(fd, out) {
        const d = host.descriptors.get(fd);
        if (!d) return E.BADF;
        const view = host.view();
        // The standard streams are neither terminals nor seekable; the rights allow all.
        const type = d.stream ? FILETYPE.CHARACTER_DEVICE
          : d.entry.kind === 'folder' ? FILETYPE.DIRECTORY : FILETYPE.REGULAR_FILE;
        view.setUint8(out, type);
        view.setUint16(out + 2, d.append ? FDFLAGS_APPEND : 0, true);
        view.setBigUint64(out + 8, ALL_RIGHTS, true);
        view.setBigUint64(out + 16, ALL_RIGHTS, true);
        return E.SUCCESS;
      },
      fd_fdstat_set_flags(fd, flags) {
        const d = host.descriptors.get(fd);
        if (!d) return E.BADF;
        d.append = (flags & FDFLAGS_APPEND) !== 0;
        return E.SUCCESS;
      },
      fd_filestat_get(fd, out) {
        const d = host.descriptors.get(fd);
        if (!d) return E.BADF;
        if (d.stream) {
          const view = host.view();
          for (let i = 0; i < 64; i += 8) view.setBigUint64(out + i, 0n, true);
          view.setUint8(out + 16, FILETYPE.CHARACTER_DEVICE);
          return E.SUCCESS;
        }
        host.writeStat(out, d.entry);
        return E.SUCCESS;
      },
      fd_prestat_get(fd, out) {
        const d = host.descriptors.get(fd);
        if (!d || !d.preopen) return E.BADF;
        const view = host.view();
        view.setUint8(out, 0);
        view.setUint32(out + 4, new TextEncoder().encode(d.preopen).length, true);
        return E.SUCCESS;
      },
      fd_prestat_dir_name(fd, pointer, length) {
        const d = host.descriptors.get(fd);
        if (!d || !d.preopen) return E.BADF;
        host.bytesAt(pointer, length).set(new TextEncoder().encode(d.preopen).subarray(0, length));
        return E.SUCCESS;
      },
      fd_read(fd, iovs, count, readOut) {
        const d = host.descriptors.get(fd);
        if (!d) return E.BADF;
        if (d.stream === 'out') return E.BADF;
        if (d.entry && d.entry.kind === 'folder') return E.ISDIR;
        const bytes = d.stream ? d.bytes : d.entry.bytes;
        let total = 0;
        for (const part of host.vectors(iovs, count)) {
          const available = Math.max(0, bytes.size - d.position);
          const n = Math.min(part.length, available);
          part.set(bytes.data.subarray(d.position, d.position + n));
          d.position += n;
          total += n;
          if (n < part.length) break;
        }
        host.view().setUint32(readOut, total, true);
        return E.SUCCESS;
      },
      fd_write(fd, iovs, count, writtenOut) {
        const d = host.descriptors.get(fd);
        if (!d) return E.BADF;
        let total = 0;
        if (d.stream === 'out') {
          for (const part of host.vectors(iovs, count)) {
            d.bytes.write(d.bytes.size, part);
            total += part.length;
          }
        } else {
          if (d.stream || d.entry.kind === 'folder' || !d.writable) return E.BADF;
          const bytes = d.entry.bytes;
          for (const part of host.vectors(iovs, count)) {
            if (d.append) d.position = bytes.size;
            bytes.write(d.position, part);
            d.position += part.length;
            total += part.length;
          }
        }
        host.view().setUint32(writtenOut, total, true);
        return E.SUCCESS;
      },
      fd_seek(fd, offset, whence, positionOut) {
        const d = host.descriptors.get(fd);
        if (!d) return E.BADF;
        if (d.stream || d.entry.kind === 'folder') return E.SPIPE;
        const base = whence === 0 ? 0 : whence === 1 ? d.position : whence === 2 ? d.entry.bytes.size : -1;
        if (base < 0) return E.INVAL;
        const target = base + Number(offset);
        if (target < 0) return E.INVAL;
        d.position = target;
        host.view().setBigUint64(positionOut, BigInt(target), true);
        return E.SUCCESS;
      },

      path_filestat_get(fd, flags, pointer, length, out) {
        const { folder, error } = host.folderOf(fd);
        if (error) return error;
        const found = host.fs.lookup(folder, host.text(pointer, length));
        if (found.error) return found.error;
        if (!found.entry) return E.NOENT;
        host.writeStat(out, found.entry);
        return E.SUCCESS;
      },
      path_open(fd, dirflags, pointer, length, oflags, rightsBase, rightsInheriting, fdflags, fdOut) {
        const { folder, error } = host.folderOf(fd);
        if (error) return error;
        const found = host.fs.lookup(folder, host.text(pointer, length));
        if (found.error) return found.error;
        const writable = (BigInt(rightsBase) & RIGHT_FD_WRITE) !== 0n;
        let entry = found.entry;
        if (entry) {
          if ((oflags & OFLAGS.CREAT) && (oflags & OFLAGS.EXCL)) return E.EXIST;
          if ((oflags & OFLAGS.DIRECTORY) && entry.kind !== 'folder') return E.NOTDIR;
          if (entry.kind === 'folder' && (writable || (oflags & OFLAGS.TRUNC))) return E.ISDIR;
          if (oflags & OFLAGS.TRUNC) entry.bytes.truncate();
        } else {
          if (!(oflags & OFLAGS.CREAT) || !found.name) return E.NOENT;
          if (oflags & OFLAGS.DIRECTORY) return E.NOENT;
          entry = host.fs.file();
          found.parent.entries.set(found.name, entry);
        }
        const descriptor = host.nextDescriptor++;
        host.descriptors.set(descriptor, { entry, position: 0, writable, append: (fdflags & FDFLAGS_APPEND) !== 0 });
        host.view().setUint32(fdOut, descriptor, true);
        return E.SUCCESS;
      },
      path_readlink(fd, pointer, length) {
        // There are no symbolic links: every name that exists is not one.
        const { folder, error } = host.folderOf(fd);
        if (error) return error;
        const found = host.fs.lookup(folder, host.text(pointer, length));
        if (found.error) return found.error;
        return found.entry ? E.INVAL : E.NOENT;
      },
      path_rename(fd, oldPointer, oldLength, newFd, newPointer, newLength) {
        const from = host.folderOf(fd);
        const to = host.folderOf(newFd);
        if (from.error || to.error) return from.error || to.error;
        const source = host.fs.lookup(from.folder, host.text(oldPointer, oldLength));
        if (source.error) return source.error;
        if (!source.entry || !source.name) return E.NOENT;
        const target = host.fs.lookup(to.folder, host.text(newPointer, newLength));
        if (target.error) return target.error;
        if (!target.name) return E.INVAL;
        if (target.entry === source.entry) return E.SUCCESS;
        if (target.entry) {
          if (target.entry.kind === 'folder' && source.entry.kind !== 'folder') return E.ISDIR;
          if (target.entry.kind !== 'folder' && source.entry.kind === 'folder') return E.NOTDIR;
          if (target.entry.kind === 'folder' && target.entry.entries.size) return E.NOTEMPTY;
        }
        source.parent.entries.delete(source.name);
        target.parent.entries.set(target.name, source.entry);
        return E.SUCCESS;
      },
      path_unlink_file(fd, pointer, length) {
        const { folder, error } = host.folderOf(fd);
        if (error) return error;
        const found = host.fs.lookup(folder, host.text(pointer, length));
        if (found.error) return found.error;
        if (!found.entry || !found.name) return E.NOENT;
        if (found.entry.kind === 'folder') return E.ISDIR;
        found.parent.entries.delete(found.name);
        return E.SUCCESS;
      },

      proc_exit(code) {
        throw new WasiExit(code);
      },
      random_get(pointer, length) {
        for (let at = 0; at < length; at += 65536)
          crypto.getRandomValues(host.bytesAt(pointer + at, Math.min(65536, length - at)));
        return E.SUCCESS;
      },
    };
  }
}
