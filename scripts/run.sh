#!/usr/bin/env bash
# Installs what is missing, builds Kivo and opens it: on the project given, or on the
# bundled demo game. Without a display it says so and shows the batch tool at work.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
bash "$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target kivo kivo-cli kivo-render demo

demo="$build/demo/kivo-demo/kivo-demo.kbq"
project="${1:-$demo}"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$build/kivo" "$project"
fi

echo "表示がありません (DISPLAY が未設定): kivo は画面が必要です。"
echo "画面なしでは kivo-cli を使ってください (kivo-cli --help)。例として demo を処理します:"
scratch="$build/demo/cli-run"
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$build/demo/kivo-demo/"*.jpg "$scratch/"
read -r -a corners < <(sed -n 's/^corners //p' "$build/demo/kivo-demo/truth.txt")
"$build/kivo-cli" auto "$scratch" --corners "${corners[@]}" --force
