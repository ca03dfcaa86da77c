#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server (24-bit screen, software GL). Several can
# run at once: each server takes the first free display number. The server's own messages (it
# reports every display number already taken) are shown only when it does not come up; it holds
# none of the command's output streams, so a reader of them never waits on a left-over server.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
export SDL_VIDEODRIVER=x11
display_file=/tmp/vexa-xvfb-display.$$
server_log=/tmp/vexa-xvfb-log.$$
Xvfb -displayfd 3 -screen 0 1920x1200x24 +extension GLX -nolisten tcp 3>"$display_file" >"$server_log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$display_file" "$server_log"' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  cat "$server_log" >&2
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(cat "$display_file")"
"$@"
