#!/usr/bin/env bash
# The web page's size and speed (bench/web_page_bench.js) on a page built
# by scripts/web_build.sh, with typical entries (bench/bench_entries.sh).
# puppeteer-core is installed into WEB_DIR/bench-node once, with no browser
# of its own: Debian's chromium runs the page.
# Usage: bench/web_page_bench.sh WEB_DIR [RUNS]
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
web="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! NODE_PATH="$web/bench-node/node_modules" node -e "require('puppeteer-core')" 2>/dev/null; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$web/bench-node" --no-audit --no-fund --silent \
    puppeteer-core@24.43.1 >/dev/null
fi
"$bench/bench_entries.sh" 1000 >"$work/small.txt"
"$bench/bench_entries.sh" 100000 >"$work/large.txt"
NODE_PATH="$web/bench-node/node_modules" node "$bench/web_page_bench.js" "$web" "$work/small.txt" \
  "$work/large.txt" "${2:-7}"
