#!/usr/bin/env bash
# The packages that scripts/package.sh left in DIST, checked as a user
# would meet them, and the install of a Linux build directory:
#   - cmake --install BUILD --prefix P gives P/bin/pelm, the gzipped man
#     page, and under P/share/doc/pelm the user's README (every file it
#     links to beside it), the licence, copyright and changelog.gz;
#   - the .deb unpacks (dpkg-deb -x) to the same under usr/, depends on
#     libc6, has the version of its changelog's latest entry, and lintian
#     reports no error or warning on it;
#   - the .tar.gz holds bin/pelm and the man page;
#   - the .zip holds pelm.exe, README.txt and LICENSE.txt with CRLF line
#     ends, README.txt's title underlined to its length, and pelm.exe
#     imports system DLLs only;
#   - each pelm computes "15 5 10" -> "11 3.7" and names the project's
#     version; the man page passes groff -man -ww without a word;
#   - the web .zip holds index.html and LICENSE.txt, and the page, opened
#     from the unzipped folder in headless Chromium, passes the browser
#     test (tests/e2e/web_e2e.sh --page-only, against the Linux build's
#     pelm).
#
# Usage: tests/e2e/packages_e2e.sh DIST LINUX_BUILD_DIR
# Needs dpkg-deb, tar, unzip, groff, gzip, lintian, wine (for the .zip),
# Node, npm and chromium (for the web .zip). Exits non-zero on a failure.
set -uo pipefail

if [[ $# -ne 2 || ! -d $1 || ! -d $2 ]]; then
  echo "usage: $0 DIST LINUX_BUILD_DIR" >&2
  exit 2
fi
dist=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(pelm VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/pelm-packages.XXXXXX")
failures=0
wineserver=
cleanup() {
  if [[ -n $wineserver ]]; then WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

# computes NAME COMMAND...: the command, fed "15 5 10", ends its output
# with the line "11 3.7 " (CR LF), and says "pelm VERSION" to --version.
computes() {
  local name=$1
  shift
  local last said
  last=$(printf '15 5 10\n' | (cd "$work" && timeout 120 "$@") | tail -n 1 | tr -d '\r')
  said=$(cd "$work" && timeout 120 "$@" --version | tr -d '\r')
  if [[ $last == "11 3.7 " && $said == "pelm $version" ]]; then
    ok "$name computes 15 5 10 -> 11 3.7 and is pelm $version"
  else
    fail "$name: '15 5 10' gave '$last', --version gave '$said'"
  fi
}

# has NAME FILE...: each file exists.
has() {
  local name=$1 f missing=()
  shift
  for f in "$@"; do [[ -f $f ]] || missing+=("${f#"$work"/}"); done
  if ((${#missing[@]})); then fail "$name lacks ${missing[*]}"; else ok "$name holds $# files"; fi
}

# man_page_is_clean NAME GZIPPED_PAGE
man_page_is_clean() {
  local warnings
  warnings=$(gzip -dc "$2" | groff -man -ww -z 2>&1)
  if [[ -z $warnings ]]; then ok "$1: groff -man -ww is silent"; else
    fail "$1: groff -man -ww says: $warnings"; fi
}

# docs_are_the_users NAME DOC_DIR: the README there is the user's: every
# file it links to is beside it (the developers' README links to the tree).
docs_are_the_users() {
  local target missing=()
  while read -r target; do
    [[ -e $2/$target ]] || missing+=("$target")
  done < <(grep -o '](\([^)#]*\))' "$2/README.md" | sed 's/^](//; s/)$//' | grep -v '://')
  if ((${#missing[@]})); then fail "$1's README links to ${missing[*]}, not installed"
  elif ! grep -q '^## In a terminal' "$2/README.md"; then fail "$1's README is not the user's"
  else ok "$1's README is the user's"; fi
}

documents=(share/man/man1/pelm.1.gz share/doc/pelm/README.md share/doc/pelm/LICENSE
           share/doc/pelm/copyright share/doc/pelm/changelog.gz)

# ---- cmake --install -------------------------------------------------------
cmake --install "$build" --prefix "$work/installed" >/dev/null
has "install" "$work/installed/bin/pelm" "${documents[@]/#/$work/installed/}"
computes "installed pelm" "$work/installed/bin/pelm"
man_page_is_clean "installed man page" "$work/installed/share/man/man1/pelm.1.gz"
docs_are_the_users "install" "$work/installed/share/doc/pelm"

# ---- .deb --------------------------------------------------------------------
deb=$(ls "$dist"/pelm_"$version"_*.deb 2>/dev/null | head -n 1)
if [[ -z $deb ]]; then fail "no .deb in $dist"; else
  dpkg-deb -x "$deb" "$work/deb"
  has ".deb" "$work/deb/usr/bin/pelm" "${documents[@]/#/$work/deb/usr/}"
  computes ".deb's pelm" "$work/deb/usr/bin/pelm"
  man_page_is_clean ".deb's man page" "$work/deb/usr/share/man/man1/pelm.1.gz"
  docs_are_the_users ".deb" "$work/deb/usr/share/doc/pelm"
  depends=$(dpkg-deb -f "$deb" Depends)
  if [[ $depends == *libc6* ]]; then ok ".deb depends on: $depends"; else
    fail ".deb's dependencies are '$depends'"; fi
  # The latest changelog entry names the package's version.
  package_version=$(dpkg-deb -f "$deb" Version)
  changelog_version=$(gzip -dc "$work/deb/usr/share/doc/pelm/changelog.gz" |
    sed -n '1s/^pelm (\([^)]*\)).*/\1/p')
  if [[ $package_version == "$changelog_version" ]]; then
    ok ".deb's version $package_version is its changelog's latest"
  else
    fail ".deb's version $package_version, its changelog's latest '$changelog_version'"
  fi
  # Errors and warnings only: lintian's informational and pedantic tags
  # are advice, not faults.
  tags=$(lintian --fail-on none "$deb" 2>/dev/null |
    grep -E '^[EW]: ')
  if [[ -z $tags ]]; then ok ".deb: lintian reports no error or warning"; else
    fail ".deb: lintian reports:"$'\n'"$tags"; fi
fi

# ---- .tar.gz -------------------------------------------------------------------
tgz=$(ls "$dist"/pelm-"$version"-Linux-*.tar.gz 2>/dev/null | head -n 1)
if [[ -z $tgz ]]; then fail "no .tar.gz in $dist"; else
  mkdir -p "$work/tgz" && tar -xzf "$tgz" -C "$work/tgz"
  top=$(basename "$tgz" .tar.gz)
  has ".tar.gz" "$work/tgz/$top/bin/pelm" "$work/tgz/$top/share/man/man1/pelm.1.gz"
  computes ".tar.gz's pelm" "$work/tgz/$top/bin/pelm"
fi

# ---- .zip --------------------------------------------------------------------
zip=$(ls "$dist"/pelm-"$version"-win64.zip 2>/dev/null | head -n 1)
if [[ -z $zip ]]; then fail "no .zip in $dist"; else
  unzip -q "$zip" -d "$work/zip"
  top="$work/zip/pelm-$version-win64"
  has ".zip" "$top/pelm.exe" "$top/README.txt" "$top/LICENSE.txt"
  title=$(sed -n '1s/\r$//p' "$top/README.txt")
  underline=$(sed -n '2s/\r$//p' "$top/README.txt")
  if [[ $title == "pelm $version for Windows"* && $underline =~ ^=+$ &&
        ${#underline} -eq ${#title} ]]; then
    ok ".zip's README.txt: '$title' underlined to its length"
  else
    fail ".zip's README.txt: title '$title', underline '$underline'"
  fi
  for text in README.txt LICENSE.txt; do
    # Every line ends in CR LF: no LF without its CR.
    if [[ -s $top/$text ]] && ! tr -d '\r' <"$top/$text" | cmp -s - "$top/$text" &&
       [[ $(grep -c $'\r$' "$top/$text") -eq $(wc -l <"$top/$text") ]]; then
      ok ".zip's $text has CRLF line ends"
    else
      fail ".zip's $text does not have CRLF line ends"
    fi
  done
  dlls=$(x86_64-w64-mingw32-objdump -p "$top/pelm.exe" | awk '/DLL Name:/ {print $3}')
  if [[ -z $dlls ]] || grep -qviE '^(kernel32|user32|msvcrt|ntdll|advapi32|gdi32)\.dll$' <<<"$dlls"; then
    fail ".zip's pelm.exe imports: $(echo $dlls)"
  else
    ok ".zip's pelm.exe imports system DLLs only: $(echo $dlls)"
  fi
  if [[ -n ${WINE:-} ]]; then wine=$WINE
  elif command -v wine64 >/dev/null; then wine=$(command -v wine64)
  elif [[ -x /usr/lib/wine/wine64 ]]; then wine=/usr/lib/wine/wine64
  else wine=$(command -v wine || true); fi
  if [[ -z $wine ]]; then fail "wine not found: the .zip's pelm.exe was not run"; else
    wineserver="$(dirname "$wine")/wineserver"
    [[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)
    export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    timeout 600 "$wine" wineboot -i >/dev/null 2>&1
    computes ".zip's pelm.exe under wine" "$wine" "$top/pelm.exe"
  fi
fi

# ---- web .zip ------------------------------------------------------------------
webzip="$dist/pelm-web-$version.zip"
if [[ ! -f $webzip ]]; then fail "no pelm-web-$version.zip in $dist"; else
  unzip -q "$webzip" -d "$work/web"
  top="$work/web/pelm-web-$version"
  has "web .zip" "$top/index.html" "$top/LICENSE.txt"
  # The browser driver is installed once, outside the scratch directory.
  if "$root/tests/e2e/web_e2e.sh" --page-only "$build/app/pelm" "$top" "$build/web-check"; then
    ok "web .zip's page passes the browser test"
  else
    fail "web .zip's page fails the browser test"
  fi
fi

((failures == 0)) || { echo "packages: $failures check(s) failed"; exit 1; }
echo "packages: all checks passed"
