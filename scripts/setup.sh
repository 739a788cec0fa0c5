#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: asks apt only for what is missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl1-mesa-dev
  libcjson-dev libfontconfig-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-droid-fallback fonts-font-awesome fonts-materialdesignicons-webfont
  xvfb xauth iproute2 util-linux clang-format
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
