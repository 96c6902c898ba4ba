'use strict';
// Reads what a Windows shortcut (.lnk) points at: the target from its link information, and the
// working folder and icon from its string data, as Explorer would follow them.
const fs = require('node:fs');

const HAS_ID_LIST = 0x1, HAS_LINK_INFO = 0x2, HAS_NAME = 0x4, HAS_RELATIVE_PATH = 0x8;
const HAS_WORKING_DIR = 0x10, HAS_ARGUMENTS = 0x20, HAS_ICON_LOCATION = 0x40, IS_UNICODE = 0x80;

function readShellLink(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.readUInt32LE(0) !== 0x4c) throw new Error(file + ' is not a shell link');
  const flags = bytes.readUInt32LE(20);
  let at = 76;  // after the fixed header
  if (flags & HAS_ID_LIST) at += 2 + bytes.readUInt16LE(at);

  let target = '';
  if (flags & HAS_LINK_INFO) {
    const infoSize = bytes.readUInt32LE(at);
    const localBasePath = bytes.readUInt32LE(at + 16);
    const end = bytes.indexOf(0, at + localBasePath);
    target = bytes.toString('latin1', at + localBasePath, end);
    at += infoSize;
  }

  // Each string is a count of characters and then the characters, in UTF-16 when IS_UNICODE.
  const strings = {};
  for (const [flag, name] of [[HAS_NAME, 'name'], [HAS_RELATIVE_PATH, 'relativePath'],
    [HAS_WORKING_DIR, 'workingDir'], [HAS_ARGUMENTS, 'arguments'], [HAS_ICON_LOCATION, 'icon']]) {
    if (!(flags & flag)) continue;
    const count = bytes.readUInt16LE(at);
    const size = flags & IS_UNICODE ? count * 2 : count;
    // Wine counts the closing NUL in, which Windows leaves out.
    strings[name] = bytes.toString(flags & IS_UNICODE ? 'utf16le' : 'latin1', at + 2, at + 2 + size).replace(/\0+$/, '');
    at += 2 + size;
  }
  return { target, ...strings };
}

module.exports = { readShellLink };
