#!/usr/bin/env bash
# Builds the .deb from an existing build folder and checks it: lintian without errors, the
# AppStream metainfo valid, and every file in its place when the package is unpacked.
# Usage: package-check.sh BUILD_FOLDER
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"

(cd "$build" && rm -f kivo_*.deb && cpack -G DEB >/dev/null)
package="$(ls "$build"/kivo_*_amd64.deb)"
echo "package: $package"
lintian --fail-on error "$package"
appstreamcli validate --no-net "$root/resources/desktop/io.github.kivo.Kivo.metainfo.xml"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$package" "$scratch"
expected=(
    usr/bin/kivo
    usr/bin/kivo-cli
    usr/share/applications/kivo.desktop
    usr/share/mime/packages/kivo.xml
    usr/share/metainfo/io.github.kivo.Kivo.metainfo.xml
    usr/share/man/man1/kivo.1.gz
    usr/share/man/man1/kivo-cli.1.gz
    usr/share/doc/kivo/copyright
    usr/share/doc/kivo/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kivo.png"); done
missing=0
for file in "${expected[@]}"; do
    if [[ ! -s "$scratch/$file" ]]; then
        echo "missing from the package: /$file" >&2
        missing=1
    fi
done
# The unpacked tool runs.
"$scratch/usr/bin/kivo-cli" --help >/dev/null
dpkg-deb -f "$package" Depends | grep -q libopencv-core || { echo "no shared-library dependencies found" >&2; missing=1; }
# The Japanese interface needs a CJK font and Qt's Japanese texts beside the libraries.
dpkg-deb -f "$package" Recommends | grep -q fonts-noto-cjk || { echo "no CJK font recommended" >&2; missing=1; }
dpkg-deb -f "$package" Recommends | grep -q qttranslations5-l10n || { echo "no Qt translations recommended" >&2; missing=1; }
# The manual pages render without stray quotes where options stand in brackets.
if MANWIDTH=100 man -l "$root/resources/man/kivo-cli.1" 2>/dev/null | grep -q '\]"'; then
    echo "stray quote in kivo-cli.1" >&2
    missing=1
fi
exit "$missing"
