#!/usr/bin/env bash
# Runs the whole ctest suite inside one private D-Bus session and one Xvfb display
# with a small window manager, all of which are stopped again on exit.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${GLIMRA_INSIDE_BUS:-}" ]]; then
  export GLIMRA_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

display=":$(( 90 + RANDOM % 400 ))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/tmp/glimra-xvfb.log 2>&1 &
xvfb_pid=$!
wm_pid=""
cleanup() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break
  sleep 0.1
done
DISPLAY="$display" openbox >/tmp/glimra-openbox.log 2>&1 &
wm_pid=$!

export GLIMRA_X_DISPLAY="$display"
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
