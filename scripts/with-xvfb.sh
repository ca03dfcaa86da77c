#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server (24-bit screen, software GL).
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
export SDL_VIDEODRIVER=x11
Xvfb -displayfd 3 -screen 0 1920x1200x24 +extension GLX -nolisten tcp 3>/tmp/vexa-xvfb-display.$$ &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f /tmp/vexa-xvfb-display.$$' EXIT
for _ in $(seq 100); do
  [ -s /tmp/vexa-xvfb-display.$$ ] && break
  sleep 0.1
done
export DISPLAY=":$(cat /tmp/vexa-xvfb-display.$$)"
"$@"
