// The web page's size and speed in headless Chromium: the bytes of the
// page and of its WebAssembly, the page gzipped (as a server or a mail
// attachment might carry it), and, median and range of RUNS fresh loads
// from file://, the time from the start of navigation to a usable page
// (the module compiled and the controls enabled: the mark "pelm-ready");
// the time from an entry's Enter to its row; and the time from pasting
// 1,000 and 100,000 entries to the table showing their rows (the first
// 2,000 of them) and the download ready.
// Usage: node bench/web_page_bench.js WEB_DIR ENTRIES_1000 ENTRIES_100000 [RUNS]
// (puppeteer-core on NODE_PATH; CHROMIUM names the browser)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { pathToFileURL } = require('url');
const puppeteer = require('puppeteer-core');

const [webDir, smallPath, largePath, runsText] = process.argv.slice(2);
if (!largePath) {
  console.error('usage: node bench/web_page_bench.js WEB_DIR ENTRIES_1000 ENTRIES_100000 [RUNS]');
  process.exit(2);
}
const runs = Number(runsText || 7);
const page = path.join(webDir, 'index.html');
const url = pathToFileURL(path.resolve(page)).href;

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `${median.toFixed(0)} ms (${sorted[0].toFixed(0)}–${sorted[sorted.length - 1].toFixed(0)})`;
}

// The text put in the batch box at once, with the input event a paste
// sends: the time is the page's reading and drawing. (The browser's own
// editing of a pasted text comes on top, and differs from browser to
// browser; headless Chromium's insertText of 1,000 lines takes seconds.)
async function paste(tab, text) {
  await tab.evaluate(() => {
    document.getElementById('status').textContent = '';
  });
  const started = await tab.evaluate(() => performance.now());
  await tab.$eval('#batch', (box, t) => {
    box.value = t;
    box.dispatchEvent(new Event('input'));
  }, text);
  // The box is read once the edits pause (150 ms), and that pause counts.
  await tab.waitForFunction(() => /entries read/.test(document.getElementById('status').textContent), {
    timeout: 600000,
    polling: 20,
  });
  return (await tab.evaluate(() => performance.now())) - started;
}

async function main() {
  const html = fs.readFileSync(page);
  const wasm = fs.statSync(path.join(webDir, 'pelm_web.wasm')).size;
  console.log(`page ${html.length} bytes (WebAssembly ${wasm} bytes, ${Math.ceil((wasm * 4) / 3)} as base64); gzipped ${zlib.gzipSync(html, { level: 9 }).length} bytes`);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
  try {
    const ready = [];
    const typed = [];
    for (let i = 0; i < runs; i++) {
      const context = await browser.createBrowserContext();
      const tab = await context.newPage();
      await tab.goto(url);
      await tab.waitForSelector('body[data-ready="true"]');
      ready.push(await tab.evaluate(() => performance.getEntriesByName('pelm-ready')[0].startTime));
      await tab.type('#entry', '15 5 10');
      const started = await tab.evaluate(() => performance.now());
      await tab.keyboard.press('Enter');
      await tab.waitForSelector('#results tbody tr');
      typed.push((await tab.evaluate(() => performance.now())) - started);
      await context.close();
    }
    console.log(`load to a usable page, ${runs} fresh loads: ${summary(ready)}`);
    console.log(`an entry typed, Enter to its row and plot: ${summary(typed)}`);
    const tab = await browser.newPage();
    await tab.goto(url);
    await tab.waitForSelector('body[data-ready="true"]');
    for (const [name, file] of [['1,000', smallPath], ['100,000', largePath]]) {
      const text = fs.readFileSync(file, 'utf8');
      const times = [];
      for (let i = 0; i < 3; i++) times.push(await paste(tab, text));
      console.log(`${name} entries pasted, to the table shown: ${summary(times)}`);
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
