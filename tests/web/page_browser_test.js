// The web page in headless Chromium, driven as a user would with the
// keyboard: an entry typed and entered, an unusable one, 1,000 entries
// pasted and compared with the native program's output, the plot's markers
// against the native plot, the CSV download against `pelm --format=csv`,
// the page's reach (no request beyond its own file, no policy violation),
// and screenshots (of the typed entries) in light and dark schemes and on a
// 360 px wide screen.
// Usage: node page_browser_test.js PAGE_HTML ENTRIES NATIVE_CSV NATIVE_TEXT NATIVE_SVG OUT_DIR
// (puppeteer-core on NODE_PATH; CHROMIUM names the browser, default
// /usr/bin/chromium)
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const puppeteer = require('puppeteer-core');

const [pagePath, entriesPath, csvPath, textPath, svgPath, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node page_browser_test.js PAGE_HTML ENTRIES NATIVE_CSV NATIVE_TEXT NATIVE_SVG OUT_DIR');
  process.exit(2);
}
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const kReason = 'a number is zero, negative or missing';
const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}
function same(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  return check(a === e, `${what}: got ${a.slice(0, 300)}, want ${e.slice(0, 300)}`);
}

// The table's rows as arrays of cell texts.
const tableRows = (page) =>
  page.$$eval('#results tbody tr', (rows) => rows.map((tr) => [...tr.cells].map((td) => td.textContent)));

// The rows the native program gives for the entries, as the page's table
// lays them out: the cells of its CSV, with the shown values of its text
// output in place. A text output line holds the two values, each in its
// display mask's one field and a blank after it, so the page's two shown
// texts with a blank after each must make it; an unusable entry has an
// empty line, and the page gives the reason.
function nativeRows() {
  const csv = fs.readFileSync(csvPath, 'latin1').split('\r\n').slice(1, -1);
  const text = fs.readFileSync(textPath, 'latin1').split('\r\n');
  const lines = text.slice(text.indexOf('Corrected: perm cond') + 2, -1);
  return csv.map((row, i) => {
    const c = row.split(',');
    const cells = [String(i + 1), c[0], c[1], c[2]];
    if (c[3] === '') return { cells: [...cells, kReason], line: lines[i] };
    return { cells: [...cells, c[3], 'shown', 'shown', c[4], c[5]], line: lines[i] };
  });
}

// A page row (entry, shown values, full values, loss ratio) in the shape
// of nativeRows'.
function asNative(row) {
  if (row.length < 9) return { cells: row, line: '' };
  return { cells: [...row.slice(0, 4), row[8], 'shown', 'shown', row[6], row[7]], line: `${row[4]} ${row[5]} ` };
}

// The markers of the plot's groups: each circle's centre, in order.
const kMarkerGroups = ['permittivity-published', 'permittivity-corrected', 'conductivity-published', 'conductivity-corrected'];
function nativeMarkers() {
  const svg = fs.readFileSync(svgPath, 'utf8');
  const markers = {};
  for (const id of kMarkerGroups) {
    const group = svg.match(new RegExp(`<g id="${id}"[^>]*>([\\s\\S]*?)</g>`));
    markers[id] = group ? [...group[1].matchAll(/cx="([^"]*)" cy="([^"]*)"/g)].map((m) => `${m[1]},${m[2]}`) : [];
  }
  return markers;
}
const pageMarkers = (page) =>
  page.evaluate((ids) => {
    const markers = {};
    for (const id of ids) {
      const group = document.querySelector(`#plot [id="${id}"]`);
      markers[id] = group ? [...group.querySelectorAll('circle')].map((c) => `${c.getAttribute('cx')},${c.getAttribute('cy')}`) : [];
    }
    return markers;
  }, kMarkerGroups);

async function waitForFile(file, expectedSize) {
  for (let i = 0; i < 200; i++) {
    if (fs.existsSync(file) && fs.statSync(file).size >= expectedSize) return true;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return false;
}

async function typedEntries(page) {
  await page.keyboard.type('15 5 10');
  await page.keyboard.press('Enter');
  same((await tableRows(page))[0], ['1', '15', '5', '10', '11', '3.7', '11.037488', '3.6791627', '0.59917015'], 'the typed entry "15 5 10"');
  same(await page.$eval('#entry', (e) => e.value), '', 'the entry box after Enter');
  await page.keyboard.type('0 -1 5');
  await page.keyboard.press('Enter');
  same((await tableRows(page))[1], ['2', '0', '-1', '5', kReason], 'an unusable entry');
  // The calculator's field grammar: a D exponent, a radix, a hexadecimal real.
  await page.keyboard.type('1d2,&H1F 0x1.8p3');
  await page.keyboard.press('Enter');
  same((await tableRows(page))[2].slice(0, 4), ['3', '100', '31', '12'], 'the field grammar');
  same((await pageMarkers(page))['permittivity-corrected'].length, 2, 'corrected markers after two usable entries');
}

async function keyboardReach(page) {
  const order = [];
  await page.focus('#entry');
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.className));
  }
  same(order, ['add', 'batch', 'download', 'clear', 'table-scroll'], 'the Tab order');
  const unlabelled = await page.evaluate(() =>
    [...document.querySelectorAll('input, textarea, button')]
      .filter((c) => (c.labels ? c.labels.length === 0 : true) && c.textContent.trim() === '')
      .map((c) => c.id));
  same(unlabelled, [], 'controls without a label');
}

async function pastedEntries(page, downloads) {
  const entries = fs.readFileSync(entriesPath, 'utf8');
  await page.focus('#batch');
  // As a paste arrives: one edit, with its input event.
  await page.evaluate((text) => document.execCommand('insertText', false, text), entries);
  const expected = nativeRows();
  await page.waitForFunction((n) => document.querySelectorAll('#results tbody tr').length === n, {}, expected.length);
  const rows = (await tableRows(page)).map(asNative);
  const differing = rows.findIndex((row, i) => JSON.stringify(row) !== JSON.stringify(expected[i]));
  if (differing >= 0) same(rows[differing], expected[differing], `pasted entries, row ${differing + 1}`);
  same(rows.length, expected.length, 'rows after the paste');
  const markers = await pageMarkers(page);
  const native = nativeMarkers();
  check(native['permittivity-corrected'].length > 0, 'the native plot has markers');
  for (const id of kMarkerGroups) same(markers[id], native[id], `the plot's ${id} markers`);
  // The download, by keyboard.
  await page.focus('#download');
  await page.keyboard.press('Enter');
  const nativeCsv = fs.readFileSync(csvPath);
  const file = path.join(downloads, 'pelm.csv');
  if (check(await waitForFile(file, nativeCsv.length), 'the CSV download arrived')) {
    check(fs.readFileSync(file).equals(nativeCsv), 'the downloaded CSV is the bytes of pelm --format=csv');
  }
}

// More rows than the page lays out: the table keeps the first 2,000, the
// plot gives way to a note, and the download (checked above for 1,000)
// still holds them all.
async function manyEntries(page) {
  const text = '15 5 10\n'.repeat(2500);
  await page.$eval('#batch', (box, t) => {
    box.value = t;
    box.dispatchEvent(new Event('input'));
  }, text);
  await page.waitForFunction(() => /^2500 entries read/.test(document.getElementById('status').textContent));
  same(await page.$$eval('#results tbody tr', (rows) => rows.length), 2000, 'rows shown of 2,500 entries');
  same(await page.$eval('#plot', (plot) => plot.textContent), 'The plot is drawn for up to 2000 entries; there are 2500.', 'the plot of 2,500 entries');
  check(/the CSV download holds them all/.test(await page.$eval('#status', (s) => s.textContent)), 'the status names the download');
}

async function looks(page) {
  await page.screenshot({ path: path.join(outDir, 'page-light.png'), fullPage: true });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  const dark = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  same(dark, 'rgb(22, 24, 27)', 'the background in the dark scheme');
  await page.screenshot({ path: path.join(outDir, 'page-dark.png'), fullPage: true });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 1 });
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  check(width <= 360, `the page is ${width} px wide on a 360 px screen`);
  await page.screenshot({ path: path.join(outDir, 'page-360.png'), fullPage: true });
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const downloads = path.join(outDir, 'downloads');
  fs.rmSync(downloads, { recursive: true, force: true });
  fs.mkdirSync(downloads);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 900, deviceScaleFactor: 1 });
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    await page.evaluateOnNewDocument(() => {
      window.policyViolations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.policyViolations.push(`${e.violatedDirective} ${e.blockedURI}`));
    });
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.goto(pageUrl);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 });
    same(await page.evaluate(() => document.activeElement.id), 'entry', 'the focus when the page is ready');
    await typedEntries(page);
    await looks(page);
    await page.setViewport({ width: 1000, height: 900, deviceScaleFactor: 1 });
    await keyboardReach(page);
    await pastedEntries(page, downloads);
    await manyEntries(page);
    same(await page.evaluate(() => window.policyViolations), [], 'content security policy violations');
    same(errors, [], 'errors in the page');
    const elsewhere = requests.filter((url) => url !== pageUrl && !url.startsWith('blob:'));
    same(elsewhere, [], 'requests beyond the page itself');
  } finally {
    await browser.close();
  }
  if (failures.length) {
    for (const failure of failures) console.error(`page_browser_test: ${failure}`);
    process.exit(1);
  }
  console.log(`page_browser_test: all checks passed; screenshots in ${outDir}`);
}

main().catch((error) => {
  console.error(`page_browser_test: ${error.stack || error}`);
  process.exit(1);
});
