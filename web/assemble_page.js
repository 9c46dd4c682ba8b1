// Makes the self-contained index.html: the template with the style sheet,
// the WebAssembly module's script, the WebAssembly itself as base64
// (pelmWasm, which the page's script decodes) and the page's script inlined, and a Content-Security-Policy that admits
// exactly that style and that script by their SHA-256 and forbids every
// request. Compiling the WebAssembly needs 'wasm-unsafe-eval'.
// Usage: node assemble_page.js SOURCE_DIR MODULE_JS MODULE_WASM VERSION OUT_HTML
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [sourceDir, modulePath, wasmPath, version, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error('usage: node assemble_page.js SOURCE_DIR MODULE_JS MODULE_WASM VERSION OUT_HTML');
  process.exit(2);
}
const read = (file) => fs.readFileSync(file, 'utf8');
// An inline script ends at the first "</script"; neither text may hold one.
const inline = (text) => {
  if (/<\/script/i.test(text)) throw new Error('inline text holds </script');
  return text;
};
const style = inline(read(path.join(sourceDir, 'page.css')));
const wasm = fs.readFileSync(wasmPath).toString('base64');
const script = inline(
  `${read(modulePath)}\nconst pelmWasm = '${wasm}';\n${read(path.join(sourceDir, 'page.js'))}`,
);
const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "img-src 'none'",
  "connect-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
].join('; ');
// Replaced by a function: '$' in the texts is no replacement pattern.
const page = read(path.join(sourceDir, 'index.html'))
  .replace('@CSP@', () => policy)
  .replace(/@VERSION@/g, () => version)
  .replace('@STYLE@', () => style)
  .replace('@SCRIPT@', () => script);
fs.writeFileSync(outPath, page);
