// The web page's module against the native program: the entries of a file,
// read by the module as the page reads pasted text, must give
// - byte for byte the CSV of `pelm --format=csv < ENTRIES`, and
// - the corrected values as the native text output (`pelm < ENTRIES`)
//   shows them: its line for an entry is the two values, each in its
//   display mask, whose one field is followed by a blank ("11 3.7 "), and
//   an empty line for an unusable entry.
// Usage: node same_digits.js MODULE_JS ENTRIES NATIVE_CSV NATIVE_TEXT
// (MODULE_JS is pelm_web.js, with pelm_web.wasm beside it)
'use strict';
const fs = require('fs');
const path = require('path');

const [modulePath, entriesPath, csvPath, textPath] = process.argv.slice(2);
if (!textPath) {
  console.error('usage: node same_digits.js MODULE_JS ENTRIES NATIVE_CSV NATIVE_TEXT');
  process.exit(2);
}

function fail(message) {
  console.error(`same_digits: ${message}`);
  process.exit(1);
}

// The first line where two texts part, for the message.
function firstDifference(actual, expected, separator) {
  const a = actual.split(separator);
  const e = expected.split(separator);
  for (let i = 0; i < Math.max(a.length, e.length); i++) {
    if (a[i] !== e[i]) return `line ${i + 1}: got ${JSON.stringify(a[i])}, want ${JSON.stringify(e[i])}`;
  }
  return 'same lines, different bytes';
}

// The native text output's lines after its banner, which ends with the
// "Corrected: perm cond" line and an empty one.
function nativeEntryLines(text) {
  const lines = text.split('\r\n');
  const banner = lines.indexOf('Corrected: perm cond');
  if (banner < 0 || lines[banner + 1] !== '') fail('the native text output has no banner');
  if (lines.pop() !== '') fail('the native text output does not end in a line end');
  return lines.slice(banner + 2);
}

// The WebAssembly is handed to the module as the page hands it (the glue
// would fetch it otherwise, and Node's fetch reads no file).
const wasmBinary = fs.readFileSync(modulePath.replace(/\.js$/, '.wasm'));
require(path.resolve(modulePath))({ wasmBinary }).then((pelm) => {
  const entries = fs.readFileSync(entriesPath);
  pelm.HEAPU8.set(entries, pelm._pelm_input(entries.length));
  const output = (at) => Buffer.from(pelm.HEAPU8.subarray(at, at + pelm._pelm_output_length()));
  const rows = output(pelm._pelm_replace_with_stream(entries.length)).toString('utf8').split('\n');
  rows.pop();
  const csv = output(pelm._pelm_csv());
  const nativeCsv = fs.readFileSync(csvPath);
  if (!csv.equals(nativeCsv)) {
    fail(`CSV differs from pelm --format=csv: ${firstDifference(csv.toString(), nativeCsv.toString(), '\r\n')}`);
  }
  const shown = rows.map((row) => {
    const cells = row.split('\t');
    return cells[4] === '1' ? `${cells[6]} ${cells[7]} ` : '';
  });
  const nativeLines = nativeEntryLines(fs.readFileSync(textPath, 'latin1'));
  if (shown.length !== nativeLines.length) {
    fail(`${shown.length} rows, but the native text output has ${nativeLines.length} entry lines`);
  }
  const joined = shown.join('\n');
  if (joined !== nativeLines.join('\n')) {
    fail(`shown values differ from pelm's text output: ${firstDifference(joined, nativeLines.join('\n'), '\n')}`);
  }
  const usable = shown.filter((line) => line !== '').length;
  console.log(`same_digits: ${rows.length} entries (${usable} usable): CSV and shown values as the native program's`);
});
