#!/usr/bin/env bash
# Runs the whole ctest suite inside one private D-Bus session and one Xvfb display
# with a small window manager, all of which are stopped again on exit.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${GLIMRA_INSIDE_BUS:-}" ]]; then
  export GLIMRA_INSIDE_BUS=1
  # The helpers and the services the bus starts (the accessibility bus puts its
  # socket in the runtime folder, or in ~/.cache without one) get a home and a
  # runtime folder of this run's own: two runs on one machine never meet there,
  # and nothing left in the user's home changes what the tests see.
  private=$(mktemp -d "${TMPDIR:-/tmp}/glimra-home.XXXXXX")
  trap 'rm -rf "$private"' EXIT
  mkdir -m 700 "$private/runtime"
  export HOME="$private" XDG_RUNTIME_DIR="$private/runtime"
  unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
  status=0
  dbus-run-session -- "$0" "$@" || status=$?
  exit "$status"
fi

# Each run keeps its display number and the helpers' logs in a folder of its
# own, so two runs side by side never share a file.
logs=$(mktemp -d "${TMPDIR:-/tmp}/glimra-tests.XXXXXX")
numfile="$logs/display"
xvfb_pid=""
wm_pid=""
tray_pid=""
cleanup() {
  [[ -n "$tray_pid" ]] && kill "$tray_pid" 2>/dev/null || true
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [[ "$status" -eq 0 ]]; then
    rm -rf "$logs"
  else
    echo "Logs of Xvfb, openbox and trayer: $logs"
  fi
}
status=1
trap 'status=$?; cleanup' EXIT

# Starts Xvfb, which picks a free display itself and writes its number to the
# file descriptor, and openbox on it; succeeds once openbox manages the display,
# as the full-screen and maximize checks need. Where other X servers start and
# stop meanwhile, openbox can fail to open a display so picked; the caller then
# tries a fresh one.
start_display() {
  rm -f "$numfile"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$numfile" >>"$logs/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$numfile" ]] && break
    sleep 0.1
  done
  [[ -s "$numfile" ]] || return 1
  display=":$(head -n1 "$numfile")"
  DISPLAY="$display" openbox >>"$logs/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 150); do
    DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
      return 0
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
started=""
for _ in 1 2 3; do
  start_display && { started=1; break; }
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  wm_pid="" xvfb_pid=""
done
[[ -n "$started" ]] || {
  echo "No X display with a window manager came up:"
  cat "$logs/xvfb.log" "$logs/openbox.log"
  exit 1
}

# trayer holds the X11 tray, so the tray icon has a home and closing hides into it.
DISPLAY="$display" trayer --edge top --align right --widthtype request --height 32 \
  >"$logs/trayer.log" 2>&1 &
tray_pid=$!
for _ in $(seq 100); do
  DISPLAY="$display" xwininfo -name panel >/dev/null 2>&1 && break
  sleep 0.1
done

export GLIMRA_X_DISPLAY="$display"
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
