#!/usr/bin/env bash
# Installs what building and testing need, on Debian, when it is missing.
set -euo pipefail
pkgs=(cmake make g++ g++-multilib qemu-user libgtest-dev libgmock-dev googletest clang
      libclang-rt-14-dev file procps)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
