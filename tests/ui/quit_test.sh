#!/usr/bin/env bash
# Quitting as a user does, through the window system: ファイル → アプリケーションの終了 ends
# the program with status 0, and the board windows go with it.
# Usage: quit_test.sh KIVO. Exits 77 (skipped) where there is no Xvfb or xdotool.
set -euo pipefail
kivo="$1"
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "no Xvfb or xdotool: skipped"
    exit 77
fi
scratch="$(mktemp -d)"
display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
export DISPLAY="$display" HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$kivo" &
pid=$!
main="$(timeout 30 xdotool search --sync --onlyvisible --name ' - kivo$' | head -1)"
timeout 30 xdotool search --sync --onlyvisible --name '現局面' >/dev/null
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+f
sleep 0.5
xdotool key x
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: kivo still runs after アプリケーションの終了; windows:"
    xdotool search --onlyvisible --name . getwindowname %@ || true
    exit 1
fi
wait "$pid" && status=0 || status=$?
pid=""
if [[ $status -ne 0 ]]; then
    echo "FAIL: kivo ended with status $status"
    exit 1
fi
echo "kivo ended with status 0"
