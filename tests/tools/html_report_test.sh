#!/usr/bin/env bash
# Renders the HTML report of the default device in headless Chromium: the page
# must load without a single console message (it has no script, and its
# security policy turns any attempt to fetch something into one), every chart
# must come out of the browser's parser with a size, and the screenshot must
# show more than an empty window.
#
#   html_report_test.sh NANDINFO BOOTSTRAP [SCREENSHOT_COPY]
#
# Chromium is installed through BOOTSTRAP's browser set when missing; when
# that is impossible the test fails and says so.
set -uo pipefail

nandinfo=${1:?usage: html_report_test.sh NANDINFO BOOTSTRAP [SCREENSHOT_COPY]}
bootstrap=${2:?usage: html_report_test.sh NANDINFO BOOTSTRAP [SCREENSHOT_COPY]}
copy=${3:-}

fail() { echo "html_report_test: $*" >&2; exit 1; }

find_chromium() { command -v chromium || command -v chromium-browser; }
if ! browser=$(find_chromium); then
  echo "html_report_test: chromium is missing; installing it with $bootstrap browser" >&2
  "$bootstrap" browser >&2 || fail "chromium is not installed and could not be installed (run '$bootstrap browser' as root or with sudo, or install Debian's chromium)"
  browser=$(find_chromium) || fail "chromium is still missing after '$bootstrap browser'"
fi

work=$(mktemp -d) || fail "no temporary directory"
trap 'rm -rf "$work"' EXIT

"$nandinfo" report --html "$work/report.html" --state "$work/state" --format json --quiet \
  >"$work/result.json" 2>"$work/nandinfo.err" || { cat "$work/nandinfo.err" >&2; fail "nandinfo report failed"; }
histograms=$(sed -n 's/^ *"histograms": *\([0-9]*\).*/\1/p' "$work/result.json")
[ -n "$histograms" ] && [ "$histograms" -gt 0 ] || fail "the report names no histograms: $(cat "$work/result.json")"

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --enable-logging=stderr --v=0)
# The browser's own sandbox cannot start for root.
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
page="file://$work/report.html"

run_browser() {  # NAME ARGS...: a fresh profile each time, output in NAME.out and NAME.log
  local name=$1; shift
  timeout 120 "$browser" "${flags[@]}" --user-data-dir="$work/profile-$name" "$@" "$page" \
    >"$work/$name.out" 2>"$work/$name.log" || { tail -20 "$work/$name.log" >&2; fail "chromium failed ($name)"; }
}

run_browser shot --screenshot="$work/report.png" --window-size=1280,2000
run_browser dom --dump-dom

for log in "$work/shot.log" "$work/dom.log"; do
  if grep -E ':CONSOLE|Uncaught' "$log" >&2; then fail "the page wrote to the console (above)"; fi
done

# The screenshot: a PNG of the window's size, larger than an empty page.
png="$work/report.png"
[ -f "$png" ] || fail "no screenshot"
[ "$(od -A n -t x1 -N 8 "$png" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the screenshot is not a PNG"
[ "$(od -A n -t x1 -j 16 -N 8 "$png" | tr -d ' \n')" = "00000500000007d0" ] || fail "the screenshot is not 1280x2000"
size=$(stat -c %s "$png")
[ "$size" -gt 50000 ] || fail "the screenshot is $size bytes: an empty or nearly empty page"

# The charts as the browser parsed them: one <svg> per histogram, each with a
# width and a height above zero.
grep -o '<svg [^>]*>' "$work/dom.out" >"$work/svgs" || fail "the parsed page has no <svg> element"
charts=$(wc -l <"$work/svgs")
[ "$charts" -eq "$histograms" ] || fail "$charts charts in the parsed page for $histograms histograms"
if grep -v -E 'width="[1-9][0-9]*(\.[0-9]+)?"' "$work/svgs" | head -1 | grep . >&2 ||
   grep -v -E 'height="[1-9][0-9]*(\.[0-9]+)?"' "$work/svgs" | head -1 | grep . >&2; then
  fail "a chart without a width or height (above)"
fi
grep -q '<details>' "$work/dom.out" || fail "the raw dictionaries are not folded away"

if [ -n "$copy" ]; then cp "$png" "$copy" || fail "cannot copy the screenshot to $copy"; fi
echo "html_report_test: $charts charts, screenshot $size bytes"
