#!/usr/bin/env bash
# The Debian package as a user gets it: builds it from the release build, checks its file list (every
# installed file there, nothing the tests build), its menu entry and lintian's verdict (errors fail);
# then installs it with apt-get, runs the installed programs, finds the manual pages, and removes it
# again, leaving the same packages installed as before. Needs root (or sudo without a password).
# Usage: tests/package/run-package-tests.sh [BUILD-DIR]   (default build-release, already built)
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-release}
work=$(mktemp -d)
failures=0

fail() { echo "package: FAIL: $*"; failures=$((failures + 1)); }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo -n"

# Builds the package afresh, so that no package of an earlier version is taken for it.
rm -f "$build"/zelvo_*.deb
if ! cmake --build "$build" --target package >"$work/cpack.log" 2>&1; then
  tail -n 30 "$work/cpack.log"
  echo "package: FAIL: cpack"
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
deb=$(realpath "$build/zelvo_${version}_amd64.deb")
[ -f "$deb" ] || { echo "package: FAIL: $build/zelvo_${version}_amd64.deb was not made"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The file list: every file of the install, and nothing else that the build makes.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' | sort >"$work/files"
expected=(/usr/bin/zelvo /usr/bin/fcplay /usr/bin/zelvo-frames /usr/bin/fc14-build
          /usr/share/man/man1/fcplay.1.gz /usr/share/man/man1/zelvo-frames.1.gz
          /usr/share/man/man1/fc14-build.1.gz /usr/share/man/man6/zelvo.6.gz
          /usr/share/applications/zelvo.desktop
          /usr/share/doc/zelvo/README.md /usr/share/doc/zelvo/copyright /usr/share/doc/zelvo/changelog.gz)
for size in 16 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/zelvo.png"); done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/files" || fail "$file is not in the package"
done
for program in "$build"/bin/*; do
  name=$(basename "$program")
  case "$name" in zelvo|fcplay|zelvo-frames|fc14-build) continue ;; esac
  if grep -q "/$name\$" "$work/files"; then fail "the package holds the build's $name"; fi
done
if grep -iE 'test|bench|fuzz' "$work/files"; then fail "the package holds the files above from the tests"; fi
echo "package: $(wc -l <"$work/files") files"

# The menu entry, and lintian (its errors fail the test; warnings are shown).
mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
desktop-file-validate "$work/unpacked/usr/share/applications/zelvo.desktop" || fail "desktop-file-validate"
lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges' | tee "$work/lintian"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors"

# Installing: the programs run from /usr/bin, the manual pages are found.
if dpkg-query -W -f='${Status}' zelvo 2>/dev/null | grep -q 'install ok installed'; then
  fail "a zelvo package is installed already; not touching it"
  rm -rf "$work"
  exit 1
fi
dpkg-query -W -f='${Package}\n' | sort >"$work/before"
remove() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zelvo >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; fail "apt-get purge zelvo"; }
  # Whatever apt-get brought along for the package goes again.
  dpkg-query -W -f='${Package}\n' | sort >"$work/after"
  local extra
  extra=$(comm -13 "$work/before" "$work/after" | tr '\n' ' ')
  if [ -n "$extra" ]; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $extra >/dev/null 2>&1 ||
      fail "cannot remove $extra"
  fi
}
if $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
     >"$work/install.log" 2>&1; then
  out=$(/usr/bin/fcplay --version 2>&1) || fail "fcplay --version: exit $?"
  case "$out" in *"$version"*) ;; *) fail "fcplay --version says '$out', not $version" ;; esac
  # 50 ticks of the intro's song: a 44-byte header and 50 x 882 stereo frames of 4 bytes.
  if /usr/bin/fcplay --render "$work/song.wav" --ticks 50 >/dev/null 2>&1; then
    [ "$(stat -c %s "$work/song.wav")" -eq $((44 + 50 * 882 * 4)) ] || fail "fcplay rendered $(stat -c %s "$work/song.wav") bytes"
  else
    fail "the installed fcplay cannot render"
  fi
  /usr/bin/zelvo-frames --out "$work/frames" --frames 2 --only 2 >/dev/null 2>&1 && [ -s "$work/frames/frame-00002.png" ] ||
    fail "the installed zelvo-frames cannot render a frame"
  for page in "1 fcplay" "1 zelvo-frames" "1 fc14-build" "6 zelvo"; do
    # shellcheck disable=SC2086
    where=$(man -w $page 2>&1) || fail "man -w $page: $where (does dpkg leave out manual pages here?)"
    echo "package: man -w $page: $where"
  done
  remove
else
  cat "$work/install.log"
  fail "apt-get install $deb"
  remove
fi
[ ! -e /usr/bin/fcplay ] || fail "/usr/bin/fcplay is still there after the removal"
dpkg-query -W -f='${Package}\n' | sort >"$work/after"
cmp -s "$work/before" "$work/after" || fail "the installed packages differ from before: $(comm -3 "$work/before" "$work/after" | tr -d '\t' | tr '\n' ' ')"

rm -rf "$work"
if [ "$failures" -ne 0 ]; then
  echo "package: $failures check(s) failed"
  exit 1
fi
echo "package: built, checked, installed, run and removed"
