#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests run inside a fresh network namespace with only
# loopback up, so nothing a test sends (discovery broadcasts included) can leave this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh test
scripts/build.sh fuzz
in_netns() { unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"; }
in_netns scripts/fuzz.sh "${TORVIKA_FUZZ_SECONDS:-10}"
in_netns ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
