'use strict';
// libVelquor's exports for Node.js, through koffi (an FFI over Node-API,
// whose prebuilt binaries keep one ABI across Node versions, so nothing is
// compiled at install time). Each call has a synchronous form and a
// Promise form (velquor.promises, run on koffi's worker threads).
//
// The library is the copy in prebuilds/<platform>-<arch>/, or the one that
// VELQUOR_LIBRARY names. new Velquor({ replayProfile }) or
// new Velquor({ replayRoot }) asks the replay library (Linux) about the
// machine of a JSON profile or a Linux tree.
const path = require('path');
const koffi = require('koffi');

// The room each export needs (velquor.h); no export is told the size.
const BUFFER_SIZES = Object.freeze({
  serial: 64,
  model: 64,
  mac: 18,
  computerName: 16,
  signature: 33,
  reportExtra: 4515, // behind the text already in the report buffer
  explanation: 16384, // always holds the whole document
  reportFields: 65536, // always holds the whole document
});
// The document formats read here: a later format only adds members.
const EXPLANATION_FORMAT = 1;
const REPORT_FIELDS_FORMAT = 1;
const REPLAY_REASON_SIZE = 1024;

const PLATFORM = `${process.platform}-${process.arch}`;
const LIBRARY_FILE = process.platform === 'win32' ? 'libVelquor.dll' : 'libVelquor.so';
const REPLAY_FILE = 'libVelquorReplay.so';

class VelquorError extends Error {
  constructor(message, reason) {
    super(message);
    this.name = 'VelquorError';
    // The replay library's own line, when it refused a machine.
    this.reason = reason;
  }
}

function bundled(file) {
  return path.join(__dirname, 'prebuilds', PLATFORM, file);
}

function defaultPath() {
  return process.env.VELQUOR_LIBRARY || bundled(LIBRARY_FILE);
}

function defaultReplayPath() {
  return process.env.VELQUOR_REPLAY_LIBRARY || bundled(REPLAY_FILE);
}

// __stdcall is the header's convention; on x64 Windows it is the only one.
const CONVENTION = process.platform === 'win32' ? '__stdcall' : null;

function open(file, replay) {
  let library;
  try {
    library = koffi.load(file);
  } catch (error) {
    throw new VelquorError(`cannot load ${replay ? 'libVelquorReplay' : 'libVelquor'} from ${file}: ${error.message}`);
  }
  const fn = (name, params) =>
    CONVENTION ? library.func(CONVENTION, name, 'int', params) : library.func(name, 'int', params);
  const exports = {
    HD_GetHDSerial: fn('HD_GetHDSerial', ['_Out_ uint8_t *', '_Out_ uint8_t *']),
    HD_GetMACAddr: fn('HD_GetMACAddr', ['_Out_ uint8_t *']),
    HD_GetComputerName: fn('HD_GetComputerName', ['_Out_ uint8_t *']),
    HD_Velquor: fn('HD_Velquor', ['_Out_ uint8_t *']),
    SYS_GetUserPCInfo: fn('SYS_GetUserPCInfo', ['_Inout_ uint8_t *']),
    HD_ExplainVelquor: fn('HD_ExplainVelquor', ['_Out_ uint8_t *', 'int']),
    SYS_GetUserPCFields: fn('SYS_GetUserPCFields', ['_Out_ uint8_t *', 'int']),
  };
  if (replay) {
    for (const name of ['VelquorReplay_UseProfile', 'VelquorReplay_UseLinuxRoot']) {
      try {
        exports[name] = fn(name, ['const char *', '_Out_ uint8_t *', 'int']);
      } catch (error) {
        throw new VelquorError(`${file} has no ${name}: not the replay library`);
      }
    }
  }
  return exports;
}

let decoder = null;
// The library's bytes as text.
function decodeBytes(bytes) {
  if (decoder === null) {
    // Windows: the system's ANSI code page, as the library writes its texts.
    let label = 'utf-8';
    if (process.platform === 'win32') {
      const acp = koffi.load('kernel32.dll').func('__stdcall', 'GetACP', 'uint32', [])();
      label = `windows-${acp}`;
    }
    try {
      decoder = new TextDecoder(label);
    } catch (error) {
      decoder = new TextDecoder('latin1');
    }
  }
  return decoder.decode(bytes);
}

// A buffer's text up to its NUL.
function decode(buffer) {
  const end = buffer.indexOf(0);
  return decodeBytes(end < 0 ? buffer : buffer.subarray(0, end));
}

// A document's strings carry the library's bytes one character per byte
// (U+0000 to U+00FF): Latin-1 gives the bytes back, decoded as the other
// exports' texts are.
function documentBytes(text) {
  return Buffer.from(text, 'latin1');
}

function decodedDocument(value) {
  if (typeof value === 'string') return decodeBytes(documentBytes(value));
  if (Array.isArray(value)) return value.map(decodedDocument);
  if (value !== null && typeof value === 'object') {
    const decoded = {};
    for (const [key, item] of Object.entries(value)) decoded[key] = decodedDocument(item);
    return decoded;
  }
  return value;
}

// The document in a buffer whose export returned 0: plain ASCII JSON.
function readDocument(name, buffer, oldestFormat) {
  const end = buffer.indexOf(0);
  const document = JSON.parse(buffer.toString('latin1', 0, end < 0 ? buffer.length : end));
  if (document === null || typeof document !== 'object' || Array.isArray(document) ||
      !(document.format >= oldestFormat)) {
    throw new VelquorError(`${name} wrote a document of an unknown format`);
  }
  return decodedDocument(document);
}

// 0: the document is in the buffer; above 0: the room it needs (it may
// grow between two calls, a new adapter say), asked again with that room;
// -1: an error.
const DOCUMENT_ATTEMPTS = 4;

function check(name, result) {
  if (result !== 0) throw new VelquorError(`${name} returned ${result}`);
}

let productLibrary = null;
let replayLibrary = null;
let replayMachine = null; // "profile:PATH" or "root:PATH": what the replay library answers for

function product() {
  if (productLibrary === null) productLibrary = open(defaultPath(), false);
  return productLibrary;
}

function replay() {
  if (replayLibrary === null) replayLibrary = open(defaultReplayPath(), true);
  return replayLibrary;
}

function useReplay(kind, file) {
  const key = `${kind}:${file}`;
  if (replayMachine === key) return;
  const name = kind === 'profile' ? 'VelquorReplay_UseProfile' : 'VelquorReplay_UseLinuxRoot';
  const reason = Buffer.alloc(REPLAY_REASON_SIZE);
  const result = replay()[name](file, reason, reason.length);
  if (result !== 0) {
    replayMachine = null;
    const text = decode(reason);
    throw new VelquorError(text || `${name} returned ${result}`, text);
  }
  replayMachine = key;
}

// One question: the buffers it needs, the export, and what the answer is.
const QUESTIONS = {
  disk: {
    name: 'HD_GetHDSerial',
    buffers: () => [Buffer.alloc(BUFFER_SIZES.serial), Buffer.alloc(BUFFER_SIZES.model)],
    answer: ([serial, model]) => ({ serial: decode(serial), model: decode(model) }),
  },
  mac: { name: 'HD_GetMACAddr', buffers: () => [Buffer.alloc(BUFFER_SIZES.mac)], answer: ([b]) => decode(b) },
  computerName: {
    name: 'HD_GetComputerName',
    buffers: () => [Buffer.alloc(BUFFER_SIZES.computerName)],
    answer: ([b]) => decode(b),
  },
  signature: {
    name: 'HD_Velquor',
    buffers: () => [Buffer.alloc(BUFFER_SIZES.signature)],
    answer: ([b]) => decode(b),
  },
  report: {
    name: 'SYS_GetUserPCInfo',
    // The empty text: the report alone.
    buffers: () => [Buffer.alloc(BUFFER_SIZES.reportExtra)],
    answer: ([b]) => {
      const text = decode(b);
      const lines = text.split('\n');
      if (lines[lines.length - 1] === '') lines.pop();
      return { text, lines };
    },
  },
};

// The questions whose export writes a JSON document into a room it is told.
const DOCUMENTS = {
  explain: { name: 'HD_ExplainVelquor', room: BUFFER_SIZES.explanation, format: EXPLANATION_FORMAT },
  reportFields: { name: 'SYS_GetUserPCFields', room: BUFFER_SIZES.reportFields, format: REPORT_FIELDS_FORMAT },
};

class Velquor {
  // options: { libraryPath } | { replayProfile } | { replayRoot }, or none.
  constructor(options = {}) {
    const given = ['libraryPath', 'replayProfile', 'replayRoot'].filter((k) => options[k] !== undefined);
    if (given.length > 1) throw new TypeError('give at most one of libraryPath, replayProfile and replayRoot');
    this._replay = null;
    this._library = null;
    if (options.replayProfile !== undefined) this._replay = ['profile', String(options.replayProfile)];
    else if (options.replayRoot !== undefined) this._replay = ['root', String(options.replayRoot)];
    else if (options.libraryPath !== undefined) this._library = open(String(options.libraryPath), false);
    if (this._replay) useReplay(...this._replay);
    this.promises = {};
    for (const question of Object.keys(QUESTIONS)) {
      this[question] = () => this._ask(QUESTIONS[question]);
      this.promises[question] = () => this._askAsync(QUESTIONS[question]);
    }
    for (const question of Object.keys(DOCUMENTS)) {
      this[question] = () => this._document(DOCUMENTS[question]);
      this.promises[question] = () => this._documentAsync(DOCUMENTS[question]);
    }
  }

  _target() {
    if (this._replay) {
      useReplay(...this._replay);
      return replay();
    }
    return this._library || product();
  }

  _ask(question) {
    const buffers = question.buffers();
    check(question.name, this._target()[question.name](...buffers));
    return question.answer(buffers);
  }

  _askAsync(question) {
    return new Promise((resolve, reject) => {
      const buffers = question.buffers();
      let target;
      try {
        target = this._target();
      } catch (error) {
        reject(error);
        return;
      }
      target[question.name].async(...buffers, (error, result) => {
        if (error) {
          reject(error);
          return;
        }
        try {
          check(question.name, result);
          resolve(question.answer(buffers));
        } catch (failure) {
          reject(failure);
        }
      });
    });
  }

  _document(document) {
    let room = document.room;
    for (let attempt = 0; attempt < DOCUMENT_ATTEMPTS; attempt++) {
      const buffer = Buffer.alloc(room);
      const result = this._target()[document.name](buffer, room);
      if (result === 0) return readDocument(document.name, buffer, document.format);
      if (result < 0) throw new VelquorError(`${document.name} returned ${result}`);
      room = result;
    }
    throw new VelquorError(`${document.name} kept asking for more room`);
  }

  _documentAsync(document) {
    const attempt = (room, left) =>
      new Promise((resolve, reject) => {
        const buffer = Buffer.alloc(room);
        const target = this._target();
        target[document.name].async(buffer, room, (error, result) => {
          if (error) reject(error);
          else resolve([buffer, result]);
        });
      }).then(([buffer, result]) => {
        if (result === 0) return readDocument(document.name, buffer, document.format);
        if (result < 0) throw new VelquorError(`${document.name} returned ${result}`);
        if (left <= 1) throw new VelquorError(`${document.name} kept asking for more room`);
        return attempt(result, left - 1);
      });
    return Promise.resolve().then(() => attempt(document.room, DOCUMENT_ATTEMPTS));
  }
}

const machine = {
  get default() {
    if (!machine.instance) machine.instance = new Velquor();
    return machine.instance;
  },
};

const api = {
  Velquor,
  VelquorError,
  BUFFER_SIZES,
  EXPLANATION_FORMAT,
  REPORT_FIELDS_FORMAT,
  documentBytes,
  defaultPath,
  defaultReplayPath,
  promises: {},
};
for (const question of [...Object.keys(QUESTIONS), ...Object.keys(DOCUMENTS)]) {
  api[question] = () => machine.default[question]();
  api.promises[question] = () => machine.default.promises[question]();
}
module.exports = api;
