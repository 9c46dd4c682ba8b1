#!/usr/bin/env bash
# The SVG plot in a real browser: a fixture's plot is rendered by Debian's
# chromium (headless) to PNG pictures, and the pictures are checked against
# the SVG (tests/e2e/svg_png_check.py): size, background, every mark in its
# colour where the SVG puts it, the title. Also: the same bytes from two
# runs, and xmllint finds the plot, and that of an empty input, well formed.
#
# Usage: tests/e2e/svg_browser_e2e.sh PRODUCER [ARGUMENT...]
#   PRODUCER reads entries on standard input and writes the SVG on standard
#   output, e.g. build/release/app/pelm --format=svg
# Environment: PELM_CHROMIUM (default chromium); PELM_PLOT_KEEP, a directory
# to keep the SVGs and pictures in.
# Needs the Debian packages chromium, libxml2-utils and python3.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -ge 1 ]] || { echo "usage: $0 PRODUCER [ARGUMENT...]" >&2; exit 2; }
producer=("$@")
[[ ${producer[0]} == */* ]] && producer[0]="$(realpath "${producer[0]}")"
chromium="${PELM_CHROMIUM:-chromium}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# render URL PICTURE WIDTH HEIGHT: a screenshot of the page at that size.
render() {
  timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --hide-scrollbars --user-data-dir="$work/profile" \
    --screenshot="$2" --window-size="$3,$4" "$1" >"$work/chromium.log" 2>&1
  [[ -s $2 ]] || { cat "$work/chromium.log"; return 1; }
}

"${producer[@]}" <"$here/plot_entries.txt" >"$work/plot.svg" 2>"$work/plot.err" ||
  fail "producer exit status $?"
"${producer[@]}" <"$here/plot_entries.txt" >"$work/again.svg" 2>/dev/null
if cmp -s "$work/plot.svg" "$work/again.svg"; then pass "same bytes from two runs"; else fail "two runs differ"; fi
"${producer[@]}" </dev/null >"$work/empty.svg" 2>/dev/null || fail "producer on empty input"
for name in plot empty; do
  if xmllint --noout "$work/$name.svg"; then pass "xmllint: $name.svg well formed"; else fail "xmllint: $name.svg"; fi
done
grep -q '>Ground parameters: 10 entries, 1 left out as unusable</text>' "$work/plot.svg" ||
  fail "the plot's title"
grep -q '>Ground parameters: 0 entries</text>' "$work/empty.svg" || fail "the empty plot's title"

# The fixture: nine entries drawn (four marks each), one unusable.
# At its own size (one pixel per unit of the 800 x 660 viewBox).
if render "file://$work/plot.svg" "$work/plot.png" 800 660 &&
   python3 "$here/svg_png_check.py" "$work/plot.svg" "$work/plot.png" 800 660 1 36; then
  pass "rendered at 800x660"
else
  fail "rendered at 800x660"
fi

# As a picture 1200 units wide on a dark page: it scales, and its own
# background keeps it readable.
cat >"$work/dark.html" <<HTML
<!DOCTYPE html>
<html><body style="margin:0;background:#101010"><img src="plot.svg" style="display:block;width:1200px"></body></html>
HTML
if render "file://$work/dark.html" "$work/dark.png" 1200 990 &&
   python3 "$here/svg_png_check.py" "$work/plot.svg" "$work/dark.png" 1200 990 1.5 36; then
  pass "rendered 1200 wide on a dark page"
else
  fail "rendered 1200 wide on a dark page"
fi

if render "file://$work/empty.svg" "$work/empty.png" 800 660 &&
   python3 "$here/svg_png_check.py" "$work/empty.svg" "$work/empty.png" 800 660 1 0; then
  pass "empty plot rendered"
else
  fail "empty plot rendered"
fi
[[ -n ${PELM_PLOT_KEEP:-} ]] && cp "$work"/*.png "$work"/*.svg "$PELM_PLOT_KEEP"/

if ((failures)); then echo "svg_browser_e2e: $failures failure(s)"; exit 1; fi
echo "svg_browser_e2e: all passed"
