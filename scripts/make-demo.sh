#!/usr/bin/env bash
# Renders the demo game into OUT_FOLDER and makes its project with the base IPP set from
# the true corners. Usage: make-demo.sh BUILD_DIR OUT_FOLDER
set -euo pipefail
build="$1"
out="$2"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

rm -rf "$out"
"$build/kivo-render" game "$out" --sgf "$root/resources/demo/demo-game.sgf" --limit 70 \
    --size 1600x1200 --repeat-every 9 --hands 14,41,63 --drift 0.06 --prefix KIVO_ --seed 7
read -r -a corners < <(sed -n 's/^corners //p' "$out/truth.txt")
project="$out/$(basename "$out").kbq"
"$build/kivo-cli" new "$out" >/dev/null
"$build/kivo-cli" ipp "$project" --corners "${corners[@]}"
echo "demo project: $project"
