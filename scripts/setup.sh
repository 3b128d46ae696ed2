#!/usr/bin/env bash
# Installs the Debian packages Orvalis builds, runs and tests with.
# Quick when everything is present: apt-get runs only for missing packages.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qtkeychain-qt6-dev libqt6svg6
  libsqlite3-dev libtiff-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libqhull-dev libcurl4-openssl-dev libv4l-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick poppler-utils ffmpeg sqlite3 qhull-bin
  python3-pyftpdlib libfftw3-dev libopencv-dev libtiff-tools locales clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
