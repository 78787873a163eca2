#!/usr/bin/env bash
# Installs what building and testing need, on Debian, when it is missing.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
updated=0
apt_update() {
    ((updated)) && return 0
    $SUDO apt-get update -qq
    updated=1
}

# The sanitizer and libFuzzer runtime of the release's own clang: its
# package name carries clang's major version (libclang-rt-N-dev), and older
# releases ship it in libclang-common-N-dev.
clang_runtime() {
    local v="" p
    if command -v clang >/dev/null 2>&1; then
        v=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -1)
    fi
    if [ -z "$v" ]; then
        v=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -1)
    fi
    [ -n "$v" ] || return 0
    for p in "libclang-rt-$v-dev" "libclang-common-$v-dev"; do
        if apt-cache show "$p" >/dev/null 2>&1; then
            echo "$p"
            return 0
        fi
    done
}

# man-db renders and checks the manual pages; lintian (about 150 packages)
# is left to the machines that have it.
pkgs=(cmake make g++ g++-multilib qemu-user libgtest-dev libgmock-dev googletest clang file procps man-db)
missing=()
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in "${pkgs[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt_update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
rt=$(clang_runtime)
if [ -z "$rt" ]; then
    apt_update
    rt=$(clang_runtime)
fi
if [ -n "$rt" ] && ! installed "$rt"; then
    echo "Installing: $rt"
    apt_update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$rt" >/dev/null
fi
