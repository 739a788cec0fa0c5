#!/usr/bin/env bash
# Configures and builds one flavour: release (for running), test (ASan + UBSan), fuzz (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}; shift || true
export CCACHE_NOHASHDIR=1 CCACHE_BASEDIR="$PWD"
jobs=${TORVIKA_JOBS:-$(nproc)}
case "$flavour" in
  release) dir=build-release; opts=(-DCMAKE_BUILD_TYPE=Release -DTORVIKA_TESTS=OFF) ;;
  test)    dir=build; opts=(-DCMAKE_BUILD_TYPE=Debug -DTORVIKA_SANITIZE=ON) ;;
  fuzz)    dir=build-fuzz; opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVIKA_FUZZ=ON) ;;
  *) echo "usage: build.sh release|test|fuzz [ninja targets…]" >&2; exit 2 ;;
esac
dir=${TORVIKA_BUILD_DIR:-$dir}
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTORVIKA_WERROR=ON "${opts[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" -- "$@"
