#!/usr/bin/env bash
# The intro page's CPU time in headless Chromium without a GPU (bench/web_cpu.js): builds the `web`
# preset, serves build-web/web from 127.0.0.1 and measures. Needs what tests/web/run-web-tests.sh needs
# (scripts/setup.sh web; puppeteer-core from tests/web, installed by that script). Arguments go to
# web_cpu.js: [SECONDS] [WIDTHxHEIGHT ...].
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
(cd "$root" && cmake --preset web >/dev/null && cmake --build --preset web -j "$(nproc)" >/dev/null)
[ -d "$root/tests/web/node_modules/puppeteer-core" ] ||
  (cd "$root/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)

log=$(mktemp)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -f "$log"
}
trap cleanup EXIT
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$root/build-web/web" >"$log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "web_cpu: the server did not start" >&2; exit 1; }
NODE_PATH="$root/tests/web/node_modules" node "$here/web_cpu.js" "http://127.0.0.1:$port" "$@"
