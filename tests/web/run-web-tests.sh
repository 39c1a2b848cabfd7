#!/usr/bin/env bash
# The web pages in headless Chromium: builds the `web` preset, makes the reference files with the release
# build's fcplay and zelvo-frames (the studio's checks call fc14-build and fcplay themselves), serves
# build-web/web from 127.0.0.1 and runs web_tests.js with puppeteer-core and axe-core (from npm, as locked
# in package-lock.json; the browser is Debian's chromium). Needs: scripts/setup.sh web (run-tests.sh runs
# it), and build-release/bin/{fcplay,zelvo-frames,fc14-build}. Works as root without a display. An argument runs only the groups of checks whose names hold it (testLinks ...).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$root/build-release/bin
for tool in fcplay zelvo-frames fc14-build; do
  [ -x "$bin/$tool" ] || { echo "web tests: $bin/$tool is missing (build the release preset first)" >&2; exit 1; }
done

# npm where node came without it (Debian's nodejs): the studio page's build needs it too. Then
# puppeteer-core as locked, without a browser of its own.
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm >/dev/null
fi

# The pages.
(cd "$root" && cmake --preset web >/dev/null && cmake --build --preset web -j "$(nproc)" >/dev/null)
export PUPPETEER_SKIP_DOWNLOAD=1
if ! cmp -s "$here/package-lock.json" "$here/node_modules/.package-lock.json" 2>/dev/null; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The references: the intro's stream as it begins, the player's module with its sound, facts and WAV
# file, the first three seconds of frames, and files that the player must refuse (a PNG among them).
"$bin/fcplay" --render "$work/intro.raw" --seconds 12 --intro-start
"$bin/fcplay" --export-module "$work/song.fc14"
"$bin/fcplay" --render "$work/song.raw" --seconds 60 "$work/song.fc14"
for voices in 1 2 1,2; do
  "$bin/fcplay" --render "$work/song-mute${voices/,/}.raw" --seconds 60 --mute "$voices" "$work/song.fc14"
done
"$bin/fcplay" --render "$work/song.wav" "$work/song.fc14"
"$bin/fcplay" --info "$work/song.fc14" >"$work/info.txt"
"$bin/zelvo-frames" --out "$work/frames" --frames 180 --only 1,30,60,90,120,150,180 --format raw
head -c 100 "$work/song.fc14" >"$work/broken.fc14"
if "$bin/fcplay" --info "$work/broken.fc14" 2>"$work/broken.err" >/dev/null; then
  echo "web tests: the broken module was not rejected by fcplay" >&2
  exit 1
fi
sed -n 's/^fcplay: .*: rejected: //p' "$work/broken.err" >"$work/broken.reason"
: >"$work/empty.fc14"
head -c 2097152 /dev/zero >"$work/large.fc14"
"$bin/zelvo-frames" --export-icon "$work/icon.png" --icon-size 32

# A static server on a free port of 127.0.0.1.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$root/build-web/web" >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "web tests: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

node "$here/web_tests.js" "http://127.0.0.1:$port" "$work" "$root/build-web/web" "$bin" "$@"
