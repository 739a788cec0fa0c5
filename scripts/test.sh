#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests run inside a fresh network namespace with only
# loopback up, so nothing a test sends (discovery broadcasts included) can leave this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check_layers.sh
scripts/build.sh test
scripts/build.sh fuzz
# The core and its tests once more with the default compiler (GCC), warnings as errors.
cmake -S . -B build-gcc -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVIKA_UI=OFF -DTORVIKA_WERROR=ON >/dev/null
cmake --build build-gcc -j "${TORVIKA_JOBS:-$(nproc)}"
in_netns() { unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"; }
in_netns scripts/fuzz.sh "${TORVIKA_FUZZ_SECONDS:-10}"
in_netns ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
