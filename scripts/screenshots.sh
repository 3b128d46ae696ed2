#!/usr/bin/env bash
# Starts Orvalis under Xvfb with a fresh settings folder and takes screenshots of
# the main frame, so the windows can be looked at as a user sees them.
#   scripts/screenshots.sh [OUTDIR] [FILE...]
# Files given are opened on the command line (one screenshot after each start).
# Pictures go to OUTDIR (default shots/, which git ignores).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-shots}
shift || true
mkdir -p "$out"
out=$(cd "$out" && pwd)
[ -x build/bin/orvalis ] || cmake --build build -j2 --target orvalis >/dev/null

home=${ORVALIS_SHOT_HOME:-$(mktemp -d)}
[ -f "$home/orvalis.def" ] || cp data/orvalis.def "$home/"
export ORVALIS_HOME=$home

shoot() { # NAME ARGS...
  local name=$1
  shift
  xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    build/bin/orvalis "$@" &
    pid=$!
    sleep "${ORVALIS_SHOT_DELAY:-3}"
    import -window root "'"$out/$name"'.png"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
  ' shot "$@"
  echo "$out/$name.png"
}

shoot main
i=1
for f in "$@"; do
  shoot "open$i" "$f"
  i=$((i + 1))
done
echo "log: $home/orvalis.log"
