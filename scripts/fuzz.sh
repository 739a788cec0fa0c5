#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (brief in CI; long by hand).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
shopt -s nullglob
count=0
for f in build-fuzz/*_fuzz; do
  name=$(basename "$f")
  corpus=build-fuzz/corpus/$name; mkdir -p "$corpus"
  seeds=(); [ -d "tests/fuzz/seeds/$name" ] && seeds=("tests/fuzz/seeds/$name")
  echo "fuzz: $name for ${secs}s"
  "$f" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" "${seeds[@]}" 2>build-fuzz/$name.log \
    || { tail -50 build-fuzz/$name.log; echo "fuzz: $name FAILED"; exit 1; }
  count=$((count + 1))
done
echo "fuzz: $count targets, no crash"
