// The page's behaviour. Every number is pelm's C++ in the WebAssembly
// module (createPelm, web/pelm_web.cpp, its WebAssembly the base64 text
// pelmWasm that web/assemble_page.js puts in front of this script): the script only moves bytes to it
// and lays out the texts it gives back (web/result_table.hpp's rows).
// When the module is ready the controls are enabled, <body> gets
// data-ready="true", which the tests wait for, and the performance mark
// "pelm-ready" records when (bench/web_page_bench.js).
'use strict';
(function () {
  const kReason = 'a number is zero, negative or missing';
  // The browser lays out a table or a plot of more rows than this for
  // seconds (a thousand rows take a few tenths of a second), and nobody
  // reads them there: the table shows the first rows, the plot is left
  // out, and the download holds every row whatever the count.
  const kShownRows = 2000;
  // Pasting or typing into the batch box reads it once the edits pause.
  const kBatchPause = 150;

  const entryForm = document.getElementById('entry-form');
  const entry = document.getElementById('entry');
  const batch = document.getElementById('batch');
  const body = document.querySelector('#results tbody');
  const plot = document.getElementById('plot');
  const status = document.getElementById('status');
  const controls = ['entry', 'add', 'batch', 'download', 'clear'].map((id) => document.getElementById(id));
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let pelm = null;
  let rowCount = 0;

  // The bytes of the module's last output.
  function output(at) {
    return pelm.HEAPU8.subarray(at, at + pelm._pelm_output_length());
  }

  // Puts `text` in the module's input as UTF-8 and runs `call` on its length.
  function withInput(text, call) {
    const bytes = encoder.encode(text);
    pelm.HEAPU8.set(bytes, pelm._pelm_input(bytes.length));
    return call(bytes.length);
  }

  function cell(tr, text, className) {
    const td = document.createElement('td');
    td.textContent = text;
    if (className) td.className = className;
    tr.appendChild(td);
    return td;
  }

  // One row's text (number, perm, cond, freq, usable, loss ratio, the two
  // shown values, the two full ones) in the table's order: the corrected
  // values as shown come right after the entry, where a phone's narrow
  // screen still has them in view.
  function rowElement(line) {
    const c = line.split('\t');
    const tr = document.createElement('tr');
    for (let i = 0; i < 4; i++) cell(tr, c[i]);
    if (c[4] === '1') {
      cell(tr, c[6], 'shown');
      cell(tr, c[7], 'shown');
      cell(tr, c[8]);
      cell(tr, c[9]);
      cell(tr, c[5]);
    } else {
      cell(tr, kReason, 'reason').colSpan = 5;
    }
    return tr;
  }

  function rowsOf(text) {
    const lines = text.split('\n');
    lines.pop(); // the text ends in a line end
    return lines;
  }

  function drawPlot() {
    if (rowCount > kShownRows) {
      plot.textContent = `The plot is drawn for up to ${kShownRows} entries; there are ${rowCount}.`;
      return;
    }
    const svg = decoder.decode(output(pelm._pelm_svg()));
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    const picture = document.importNode(doc.documentElement, true);
    picture.setAttribute('role', 'img');
    picture.setAttribute('aria-labelledby', 'plot-caption');
    plot.replaceChildren(picture);
  }

  function addLine(text) {
    const row = decoder.decode(output(withInput(text, pelm._pelm_add_line)));
    const tr = rowElement(rowsOf(row)[0]);
    rowCount++;
    if (rowCount <= kShownRows) body.appendChild(tr);
    const shown = tr.querySelectorAll('td.shown');
    status.textContent = shown.length
      ? `Entry ${rowCount}: corrected perm ${shown[0].textContent}, cond ${shown[1].textContent}.`
      : `Entry ${rowCount}: ${kReason}.`;
    drawPlot();
  }

  function readBatch() {
    const rows = rowsOf(decoder.decode(output(withInput(batch.value, pelm._pelm_replace_with_stream))));
    const fragment = document.createDocumentFragment();
    for (const line of rows.slice(0, kShownRows)) fragment.appendChild(rowElement(line));
    body.replaceChildren(fragment);
    rowCount = rows.length;
    status.textContent = `${rowCount} ${rowCount === 1 ? 'entry' : 'entries'} read from the text.`;
    if (rowCount > kShownRows) {
      status.textContent += ` The table shows the first ${kShownRows}; the CSV download holds them all.`;
    }
    drawPlot();
  }

  function clearTable() {
    pelm._pelm_clear();
    body.replaceChildren();
    rowCount = 0;
    status.textContent = 'The table is empty.';
    drawPlot();
  }

  // The CSV's very bytes, as a file the browser saves.
  function downloadCsv() {
    const blob = new Blob([output(pelm._pelm_csv()).slice()], { type: 'text/csv' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'pelm.csv';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function start(module) {
    pelm = module;
    entryForm.addEventListener('submit', (event) => {
      event.preventDefault();
      addLine(entry.value);
      entry.value = '';
    });
    let pause = 0;
    batch.addEventListener('input', () => {
      clearTimeout(pause);
      pause = setTimeout(readBatch, kBatchPause);
    });
    document.getElementById('download').addEventListener('click', downloadCsv);
    document.getElementById('clear').addEventListener('click', clearTable);
    for (const control of controls) control.disabled = false;
    drawPlot();
    status.textContent = 'Ready: type an entry and press Enter, or paste many.';
    document.body.dataset.ready = 'true';
    performance.mark('pelm-ready');
    entry.focus();
  }

  const wasm = Uint8Array.from(atob(pelmWasm), (c) => c.charCodeAt(0));
  createPelm({ wasmBinary: wasm }).then(start, (error) => {
    status.textContent = `The calculation could not start: ${error}`;
  });
})();
