#!/usr/bin/env bash
# The Debian packages as a user gets them: builds them twice from the working tree's sources with
# dpkg-buildpackage (two folders, two times, two umasks) and wants byte-identical packages; lintian
# (pedantic, with the info remarks) finds nothing to say; then installs them with apt-get, checks the
# programs, the FC14 file type as the desktop sees it, the menu entries and the manual pages, runs the
# packages' autopkgtests against the installed packages (the null runner, on this machine), and purges
# them again, leaving the same packages installed as before. Needs root (or sudo without a password) and
# the build dependencies that debian/control names (scripts/setup.sh build gstreamer package).
# Usage: tests/package/run-package-tests.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
first=""
failures=0
started=$(date +%s)

fail() { echo "package: FAIL: $*"; failures=$((failures + 1)); }
finish() {
  rm -rf "$work" "$first"
  echo "package: $(($(date +%s) - started)) s"
  if [ "$failures" -ne 0 ]; then
    echo "package: $failures check(s) failed"
    exit 1
  fi
  echo "package: built twice alike, checked, installed, tested and purged"
  exit 0
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo -n"
binaries=(zelvo zelvo-tools libzelvo-fc14-1 libzelvo-fc14-dev gstreamer1.0-zelvo-fc14
          audacious-plugin-zelvo-fc14 vlc-plugin-zelvo-fc14)
for package in "${binaries[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    fail "$package is installed already; not touching it"
    finish
  fi
done

# The sources as a clean checkout of the working tree has them: what git knows, tracked or new.
copy_sources() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -C "$1" -xf -
}

# build NAME FOLDER UMASK [ENV...]: dpkg-buildpackage in FOLDER; the packages land in its parent.
build() {
  local name=$1 folder=$2 mask=$3
  shift 3
  local begin
  begin=$(date +%s)
  copy_sources "$folder"
  if ! (cd "$folder" && umask "$mask" &&
        env DEB_BUILD_OPTIONS=parallel=2 "$@" dpkg-buildpackage -b -us -uc >"$work/$name.log" 2>&1); then
    tail -n 40 "$work/$name.log"
    fail "dpkg-buildpackage ($name build)"
    finish
  fi
  echo "package: $name build in $folder (umask $mask): $(($(date +%s) - begin)) s"
}

# The first build may take compiled objects from ccache: in a folder of its own that stays the same from
# run to run, and without ccache's base folder (which would rewrite the compiler's file names into
# relative ones, changing __FILE__), a hit is the output of a real compile of the same source with the
# same flags in the same place. The second compiles everything itself, in a folder of another depth,
# later, under another umask and time zone: the comparison is between two real builds.
first=${TMPDIR:-/tmp}/zelvo-package-build
rm -rf "$first"
build first "$first/zelvo" 0022 PATH="/usr/lib/ccache:$PATH" CCACHE_BASEDIR=
build second "$work/another/build/zelvo-source" 0077 CCACHE_DISABLE=1 TZ=Pacific/Kiritimati

(cd "$first" && ls -- *.deb) >"$work/first.list"
(cd "$work/another/build" && ls -- *.deb) >"$work/second.list"
cmp -s "$work/first.list" "$work/second.list" ||
  fail "the builds made other packages: $(diff "$work/first.list" "$work/second.list" | tr '\n' ' ')"
while read -r deb; do
  if cmp -s "$first/$deb" "$work/another/build/$deb"; then
    echo "package: $deb, $(stat -c %s "$first/$deb") bytes, the same from both builds"
  else
    fail "$deb differs between the two builds"
    diff <(dpkg-deb -c "$first/$deb") <(dpkg-deb -c "$work/another/build/$deb") | head -n 20
  fi
done <"$work/first.list"

# Each package's own files, as a table: a missing one fails, and no package holds the tests' files.
debs=()
for package in "${binaries[@]}"; do debs+=("$first/${package}_"*_amd64.deb); done
expected=(
  "zelvo /usr/bin/zelvo /usr/share/man/man6/zelvo.6.gz /usr/share/applications/zelvo.desktop
   /usr/share/icons/hicolor/16x16/apps/zelvo.png /usr/share/icons/hicolor/256x256/apps/zelvo.png
   /usr/share/doc/zelvo/copyright /usr/share/doc/zelvo/changelog.gz /usr/share/doc/zelvo/README.md.gz"
  "zelvo-tools /usr/bin/fcplay /usr/bin/fc14-build /usr/bin/zelvo-frames /usr/share/man/man1/fcplay.1.gz
   /usr/share/man/man1/fc14-build.1.gz /usr/share/man/man1/zelvo-frames.1.gz
   /usr/share/applications/fcplay.desktop /usr/share/mime/packages/zelvo-fc14.xml
   /usr/share/icons/hicolor/16x16/mimetypes/audio-x-fc14.png
   /usr/share/icons/hicolor/256x256/mimetypes/audio-x-fc14.png /usr/share/doc/zelvo-tools/copyright"
  "libzelvo-fc14-1 /usr/lib/x86_64-linux-gnu/libzelvo-fc14.so.1"
  "libzelvo-fc14-dev /usr/include/zelvo/fc14.h /usr/lib/x86_64-linux-gnu/libzelvo-fc14.so
   /usr/lib/x86_64-linux-gnu/pkgconfig/zelvo-fc14.pc /usr/share/man/man3/libzelvo-fc14.3.gz"
  "gstreamer1.0-zelvo-fc14 /usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstzelvofc14.so"
  "audacious-plugin-zelvo-fc14 /usr/lib/x86_64-linux-gnu/audacious/Input/zelvo-fc14-audacious.so"
  "vlc-plugin-zelvo-fc14 /usr/lib/x86_64-linux-gnu/vlc/plugins/demux/libzelvo_fc14_plugin.so")
for row in "${expected[@]}"; do
  read -r -a fields <<<"$(echo $row)"
  package=${fields[0]}
  dpkg-deb -c "$first/${package}_"*_amd64.deb | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/$package.files"
  for file in "${fields[@]:1}"; do
    grep -qxF "$file" "$work/$package.files" || fail "$file is not in $package"
  done
  if grep -iE 'test|bench|fuzz' "$work/$package.files"; then fail "$package holds the files above from the tests"; fi
done
objdump -p "$work/another/build/zelvo-source/debian/libzelvo-fc14-1/usr/lib/x86_64-linux-gnu/libzelvo-fc14.so.1" |
  grep -q 'SONAME *libzelvo-fc14.so.1$' || fail "the library's SONAME is not libzelvo-fc14.so.1"

# lintian on every package and the .changes: not one remark, the pedantic and informational ones included.
changes=$(ls "$first"/zelvo_*_amd64.changes)
lintian --pedantic --display-info "$changes" 2>&1 | grep -v '^running with root privileges' >"$work/lintian"
cat "$work/lintian"
[ ! -s "$work/lintian" ] || fail "lintian has $(wc -l <"$work/lintian") remark(s)"

dpkg-query -W -f='${Package}\n' | sort >"$work/before"
# purge: the built packages go, and whatever apt-get or autopkgtest brought along for them.
purge() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${binaries[@]}" >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; fail "apt-get purge"; }
  dpkg-query -W -f='${Package}\n' | sort >"$work/after"
  local extra
  extra=$(comm -13 "$work/before" "$work/after" | tr '\n' ' ')
  if [ -n "$extra" ]; then
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $extra >/dev/null 2>&1 ||
      fail "cannot remove $extra"
  fi
}

if $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" \
     >"$work/install.log" 2>&1; then
  version=$(dpkg-parsechangelog -l debian/changelog -S Version)
  out=$(/usr/bin/fcplay --version 2>&1) || fail "fcplay --version: exit $?"
  case "$out" in *"$version"*) ;; *) fail "fcplay --version says '$out', not $version" ;; esac
  /usr/bin/zelvo-frames --out "$work/frames" --frames 2 --only 2 >/dev/null 2>&1 && [ -s "$work/frames/frame-00002.png" ] ||
    fail "the installed zelvo-frames cannot render a frame"
  for page in "1 fcplay" "1 zelvo-frames" "1 fc14-build" "6 zelvo" "3 libzelvo-fc14"; do
    # shellcheck disable=SC2086
    where=$(man -w $page 2>&1) || fail "man -w $page: $where (does dpkg leave out manual pages here?)"
    echo "package: man -w $page: $where"
  done
  for entry in zelvo fcplay; do
    desktop-file-validate "/usr/share/applications/$entry.desktop" || fail "desktop-file-validate $entry.desktop"
  done

  # The FC14 type as the desktop sees it, by name and by content: file name, what it holds.
  mkdir -p "$work/files"
  module=assets/song/zelvo_song.fc14
  for case in "song.fc14 $module" "SONG.FC $module" "song.fc $module" "no-extension $module"; do
    read -r name source <<<"$case"
    cp "$source" "$work/files/$name"
    type=$(XDG_CURRENT_DESKTOP= xdg-mime query filetype "$work/files/$name" 2>&1)
    [ "$type" = audio/x-fc14 ] || fail "xdg-mime takes $name for '$type', not audio/x-fc14"
  done
  head -c 64 /dev/zero >"$work/files/zeros"
  type=$(XDG_CURRENT_DESKTOP= xdg-mime query filetype "$work/files/zeros" 2>&1)
  [ "$type" != audio/x-fc14 ] || fail "xdg-mime takes 64 zero bytes for an FC14 module"
  handler=$(XDG_CURRENT_DESKTOP= xdg-mime query default audio/x-fc14 2>&1)
  [ "$handler" = fcplay.desktop ] || fail "FC14 files open in '$handler', not fcplay.desktop"
  echo "package: xdg-mime: FC14 modules are audio/x-fc14 and open in $handler"

  # The packages' own tests, against what is installed now.
  sources=$first/zelvo
  if autopkgtest "${debs[@]}" "$sources/" -- null >"$work/autopkgtest.log" 2>&1; then
    sed -n '/@@@ summary/,$p' "$work/autopkgtest.log" | grep -E ' (PASS|FAIL|SKIP|FLAKY)'
  else
    tail -n 40 "$work/autopkgtest.log"
    fail "autopkgtest"
  fi
  purge
else
  cat "$work/install.log"
  fail "apt-get install the built packages"
  purge
fi
[ ! -e /usr/bin/fcplay ] || fail "/usr/bin/fcplay is still there after the purge"
dpkg-query -W -f='${Package}\n' | sort >"$work/after"
cmp -s "$work/before" "$work/after" || fail "the installed packages differ from before: $(comm -3 "$work/before" "$work/after" | tr -d '\t' | tr '\n' ' ')"
finish
