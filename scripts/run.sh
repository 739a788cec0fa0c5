#!/usr/bin/env bash
# Sets up, builds and starts the mixer simulator on loopback and the console connected to it.
# Connecting straight to 127.0.0.1 means the console never broadcasts a search.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
if [ -x build-release/torvika-sim ]; then
  build-release/torvika-sim --bind 127.0.0.1 &
  sim=$!
  trap 'kill $sim 2>/dev/null' EXIT
fi
if [ -x build-release/torvika ]; then
  build-release/torvika -connect 127.0.0.1 "$@"
else
  build-release/torvika-tool param 63
fi
