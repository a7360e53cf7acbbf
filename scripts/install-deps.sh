#!/usr/bin/env bash
# Installs the Debian packages Kivo needs, only those that are missing.
# Usage: install-deps.sh test|run
set -euo pipefail

build_packages=(cmake g++ make pkg-config libopencv-dev libjpeg-dev qtbase5-dev)
# GNU Go and sgf2dg read back the SGF files the tests write; Xvfb and xdotool let a test
# quit the desktop program through a real window system.
# A locale with a decimal comma shows that the files keep the decimal point. clang builds
# the fuzz targets with libFuzzer; lintian and appstream check the package.
test_packages=(libgtest-dev gnugo sgf2dg xvfb xdotool locales clang lintian appstream)
# Japanese text on screen, and Qt's own dialogs in Japanese.
run_packages=(fonts-noto-cjk qttranslations5-l10n)

case "${1:-test}" in
    test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    run) wanted=("${build_packages[@]}" "${run_packages[@]}") ;;
    *) echo "usage: $0 test|run" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "missing packages: ${missing[*]}; run this script as root to install them" >&2
        exit 1
    fi
    echo "installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [[ "${1:-test}" == test ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && [[ $(id -u) -eq 0 ]]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
