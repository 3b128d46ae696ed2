#!/usr/bin/env bash
# Installs what is missing, builds Orvalis and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/bin/orvalis ]; then
  if [[ " $* " != *" -platform "* ]] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: run this under a desktop session, or as: xvfb-run -a scripts/run.sh" >&2
    echo "(batch actions run without one: scripts/run.sh -platform offscreen /a FILE)" >&2
    exit 1
  fi
  exec build/bin/orvalis "$@"
fi
exec build/bin/orvalis-cli --version
