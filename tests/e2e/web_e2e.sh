#!/usr/bin/env bash
# The web page against the native program:
#   - the same digits: the page's module, in Node, reads 100,000 generated
#     entries (generate_entries.sh) as the page reads pasted text; its CSV
#     is the bytes of `pelm --format=csv` and its shown values those of
#     pelm's text output (tests/web/same_digits.js);
#   - the page in headless Chromium, opened from file:// and used by
#     keyboard (tests/web/page_browser_test.js), screenshots left in WORK.
# puppeteer-core drives the browser: it is installed from npm into
# WORK/node once, and never downloads a browser of its own.
#
# Usage: tests/e2e/web_e2e.sh [--page-only] PELM WEB_DIR WORK
#   WEB_DIR holds index.html and, without --page-only, pelm_web.js and
#   pelm_web.wasm (scripts/web_build.sh makes them); --page-only runs the
#   browser test alone, on a page as a package holds it.
# Environment: CHROMIUM (default /usr/bin/chromium).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
page_only=0
if [[ ${1:-} == --page-only ]]; then
  page_only=1
  shift
fi
if [[ $# -ne 3 ]]; then
  echo "usage: $0 [--page-only] PELM WEB_DIR WORK" >&2
  exit 2
fi
pelm="$(realpath "$1")"
web="$(realpath "$2")"
work="$(mkdir -p "$3" && cd "$3" && pwd)"

# The version the tests were written against; a newer one is taken only by
# changing it here.
puppeteer=puppeteer-core@24.43.1
if ! NODE_PATH="$work/node/node_modules" node -e "require('puppeteer-core')" 2>/dev/null; then
  echo "-- installing $puppeteer into $work/node"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$work/node" --no-audit --no-fund --silent \
    "$puppeteer" >/dev/null
fi

native() {  # NAME ENTRIES: the native outputs beside the entries
  "$pelm" --format=csv <"$2" >"$work/$1.csv"
  "$pelm" --format=svg <"$2" >"$work/$1.svg"
  "$pelm" <"$2" >"$work/$1.text"
}

if ((page_only == 0)); then
  "$here/generate_entries.sh" 100000 1 >"$work/many.txt"
  native many "$work/many.txt"
  node "$root/tests/web/same_digits.js" "$web/pelm_web.js" "$work/many.txt" "$work/many.csv" \
    "$work/many.text"
fi

"$here/generate_entries.sh" 1000 3 >"$work/paste.txt"
native paste "$work/paste.txt"
NODE_PATH="$work/node/node_modules" node "$root/tests/web/page_browser_test.js" \
  "$web/index.html" "$work/paste.txt" "$work/paste.csv" "$work/paste.text" "$work/paste.svg" \
  "$work/browser"
