#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources, builds everything
# and runs all tests; then builds the core and CLI once more with
# AddressSanitizer and UndefinedBehaviorSanitizer, for the baseline instruction
# set only (as on a processor without x86 extensions), and runs their tests again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The tree stays as .clang-format lays it out.
git ls-files -z -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' |
  xargs -0 clang-format --dry-run --Werror

# Let ccache reuse objects built in another checkout of the project.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON -DORVALIS_CORE_ONLY=ON \
  -DORVALIS_SIMD_BASELINE=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j "$jobs")
