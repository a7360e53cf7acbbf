#!/usr/bin/env bash
# Installs what is missing, builds Kivo and runs it: on the project given, or on the
# bundled demo game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target kivo-cli kivo-render demo

project="${1:-$root/build/demo/kivo-demo/kivo-demo.kbq}"
folder="$(dirname "$project")"
echo "Kivo on $project"
"$root/build/kivo-cli" status "$project"
"$root/build/kivo-cli" select "$project"
"$root/build/kivo-cli" range "$project"
"$root/build/kivo-cli" derive "$project"
"$root/build/kivo-cli" export "$project" -o "$folder/$(basename "$folder").sgf"
