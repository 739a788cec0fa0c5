#!/usr/bin/env bash
# Writes one picture per page of the console to docs/pages/NAME.png (":" becomes "-"), taken
# against the simulator: the console is started with -open on each page name it knows. Everything
# runs inside a private network namespace with only loopback up, so nothing leaves the machine.
#   scripts/screens.sh [NAME[:INDEX] …]     (default: every page, the first index of each)
# TORVIKA_SCREENS_SIM adds options to the simulator's command line, e.g. a lossy, slower link for
# the link health panel: TORVIKA_SCREENS_SIM='--loss-in 0.1 --loss-out 0.1 --delay 4 --seed 5' … link_health
# TORVIKA_SCREENS_ANY=1 keeps a picture the console took before it was ready (such a lossy link may
# never settle).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TORVIKA_SCREENS_NS:-}" ]; then
  [ -x build-release/torvika ] && [ -x build-release/torvika-sim ] || scripts/build.sh release
  exec unshare -n env TORVIKA_SCREENS_NS=1 "$0" "$@"
fi
ip link set lo up
export QT_QPA_PLATFORM=offscreen
root=$PWD
out=$root/docs/pages
mkdir -p "$out"
work=$(mktemp -d)
# shellcheck disable=SC2086 # the extra options are words on purpose
"$root/build-release/torvika-sim" --bind 127.0.0.1 ${TORVIKA_SCREENS_SIM:-} >"$work/sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" # the console's own files (preset, settings) stay out of the tree

# The console names what it knows when asked for a page it does not know:
# "-open: no page named '?' (known: overview, layer:0..2, …)".
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  known=$("$root/build-release/torvika" -open '?' 2>&1 | sed -n 's/.*(known: \(.*\)).*/\1/p' || true)
  IFS=',' read -ra list <<<"$known"
  for n in "${list[@]}"; do
    n=${n// /}
    case $n in
      *:*..*)
        name=${n%%:*} range=${n#*:} lo=${range%..*} hi=${range#*..}
        # Small ranges (the fader layers) get every index, long ones (channels) the first.
        if [ $((hi - lo)) -le 2 ]; then for i in $(seq "$lo" "$hi"); do names+=("$name:$i"); done
        else names+=("$name:$lo"); fi ;;
      *) names+=("$n") ;;
    esac
  done
fi
# The console ends as soon as its picture is written. The time limit is only a backstop: on a busy
# machine connecting and reading take a while, and a picture the console took because the time was
# up (logged "not ready") may show it still offline, so it is refused rather than kept.
for n in "${names[@]}"; do
  file="$out/${n/:/-}.png"
  "$root/build-release/torvika" -connect 127.0.0.1 -open "$n" -screenshot "$file" -quit-after 30000 >"$work/console.log" 2>&1 ||
    { echo "$n: console failed"; cat "$work/console.log"; exit 1; }
  grep -q "screenshot .*: ok" "$work/console.log" || { echo "$n: no picture"; exit 1; }
  if [ -z "${TORVIKA_SCREENS_ANY:-}" ] && grep -q "screenshot .*: not ready" "$work/console.log"; then
    git -C "$root" checkout -q -- "$file" 2>/dev/null || rm -f "$file"
    echo "$n: the console was not ready in time (picture refused)"; exit 1
  fi
  echo "$file"
done
