#!/usr/bin/env bash
# Runs the whole ctest suite inside one private D-Bus session and one Xvfb display
# with a small window manager, all of which are stopped again on exit.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${GLIMRA_INSIDE_BUS:-}" ]]; then
  export GLIMRA_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

# Xvfb picks a free display itself and writes its number to the file descriptor.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$numfile" >/tmp/glimra-xvfb.log 2>&1 &
xvfb_pid=$!
wm_pid=""
tray_pid=""
cleanup() {
  [[ -n "$tray_pid" ]] && kill "$tray_pid" 2>/dev/null || true
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$numfile"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -s "$numfile" ]] && break
  sleep 0.1
done
[[ -s "$numfile" ]] || { echo "Xvfb did not start:"; cat /tmp/glimra-xvfb.log; exit 1; }
display=":$(head -n1 "$numfile")"
DISPLAY="$display" openbox >/tmp/glimra-openbox.log 2>&1 &
wm_pid=$!
# Full-screen and maximize checks need the window manager to be managing already.
for _ in $(seq 100); do
  DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# trayer holds the X11 tray, so the tray icon has a home and closing hides into it.
DISPLAY="$display" trayer --edge top --align right --widthtype request --height 32 \
  >/tmp/glimra-trayer.log 2>&1 &
tray_pid=$!
for _ in $(seq 100); do
  DISPLAY="$display" xwininfo -name panel >/dev/null 2>&1 && break
  sleep 0.1
done

export GLIMRA_X_DISPLAY="$display"
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
