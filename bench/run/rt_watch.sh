#!/usr/bin/env bash
# Response-time error of the editor against the screen: the screen-watcher harness
# (../shared/timing-harness, run_rt_watch.sh) watches the target's top-left patch and sends
# the key J 250/400/600 ms after it appears; the data file's RT is compared with that.
# Also runs Psychtoolbox's script of the same trial (when Octave's Psychtoolbox is installed)
# so the figures come side by side from one sitting.
# Usage: bench/run/rt_watch.sh [trials=150]   (after scripts/build; results in /tmp/peers-results)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${OV_BUILD_DIR:-$here/build}
harness=${OV_TIMING_HARNESS:-$here/../shared/timing-harness}
trials=${1:-150}
work=$(mktemp -d /tmp/ov-rtwatch.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The harness's display is 1024 x 768: pictures of that size.
"$here/scripts/with-display" "$build/bin/bench_run_timing" --write "$work" "$trials" 1024 768 >/dev/null
cd "$harness"
PEERS_LABEL="Orvane" PEERS_CONVERT="--delimiter tab --rt-col RT --where EventNumber=2" \
PEERS_WATCH="--geometry 50x50+0+0 --method damage --spin --bg FFFFFF" \
  ./run_rt_watch.sh "$work/data.txt" -- "$build/bin/OrvaneEditor" -q -e "$work/RtWatch.ov5" -o "$work/data.txt" -n P1
cat "${PEERS_RESULTS:-/tmp/peers-results}/rt_watch/rt.summary.md"
if command -v octave >/dev/null; then
  # Octave's Psychtoolbox needs a session bus it can start services on.
  dbus=()
  command -v dbus-run-session >/dev/null && dbus=(dbus-run-session --)
  "${dbus[@]}" ./run_rt_ptb.sh "$trials" >/dev/null 2>&1 || echo "Psychtoolbox run failed" >&2
  cat "${PEERS_RESULTS:-/tmp/peers-results}/rt_ptb/rt.summary.md"
fi
