#!/usr/bin/env bash
# The library as another program gets it: `cmake --install` into a fresh prefix, then the README's C
# example built with `pkg-config --cflags --libs zelvo-fc14` renders fcplay's bytes; the SONAME, the
# exported symbols, and the installed GStreamer plugin as gst-inspect-1.0 finds it.
# Usage: installed_library_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
pc=$(find "$work/prefix" -name zelvo-fc14.pc)
[ -n "$pc" ] || fail "no zelvo-fc14.pc installed"
libdir=$(dirname "$(dirname "$pc")")
[ -f "$work/prefix/include/zelvo/fc14.h" ] || fail "no zelvo/fc14.h installed"
export PKG_CONFIG_PATH=$(dirname "$pc")
echo "installed into $libdir: $(cd "$libdir" && echo libzelvo-fc14*)"

# SONAME and exports: the major version, and the C API alone.
soname=$(objdump -p "$libdir/libzelvo-fc14.so" | awk '/SONAME/ { print $2 }')
[ "$soname" = libzelvo-fc14.so.1 ] || fail "SONAME is '$soname'"
[ -e "$libdir/$soname" ] || fail "$soname is not installed"
others=$(nm -D --defined-only "$libdir/libzelvo-fc14.so" | awk '$2 != "A" && $3 !~ /^zelvo_fc14_/ { print $3 }')
[ -z "$others" ] || fail "exported besides the C API: $others"
# A function added after 1.0 carries the version node of its release.
for added in zelvo_fc14_probe zelvo_fc14_loop_point zelvo_fc14_step_frame; do
  objdump -T "$libdir/libzelvo-fc14.so" | grep -q "ZELVO_FC14_1.1 *$added\$" || fail "$added is not in ZELVO_FC14_1.1"
done
objdump -T "$libdir/libzelvo-fc14.so" | grep -q 'ZELVO_FC14_1 *zelvo_fc14_open$' || fail "zelvo_fc14_open left ZELVO_FC14_1"

# The README's example, exactly as it stands there.
awk '/^```c$/ { grab = 1; next } /^```$/ { if (grab) exit } grab' "$source_dir/README.md" >"$work/render.c"
grep -q "zelvo_fc14_render" "$work/render.c" || fail "no C example found in README.md"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror "$work/render.c" $(pkg-config --cflags --libs zelvo-fc14) -o "$work/render"
export LD_LIBRARY_PATH=$libdir

"$build_dir/bin/fcplay" --export-module "$work/intro.fc14"
"$build_dir/bin/fcplay" --render "$work/expected.raw" "$work/intro.fc14"
"$work/render" "$work/intro.fc14" "$work/out.raw"
cmp -s "$work/out.raw" "$work/expected.raw" || fail "the example's render differs from fcplay's"
echo "README example: $(stat -c %s "$work/out.raw") bytes equal fcplay's render"

head -c 1000 "$work/intro.fc14" >"$work/broken.fc14"
status=0
"$work/render" "$work/broken.fc14" "$work/broken.raw" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "a broken module gave exit code $status"
grep -q "pattern table reaches past the end of the file" "$work/err" || fail "no reason: $(cat "$work/err")"

# The installed plugin, found through GST_PLUGIN_PATH alone.
if command -v gst-inspect-1.0 >/dev/null && [ -d "$libdir/gstreamer-1.0" ]; then
  GST_REGISTRY=$work/registry.bin GST_PLUGIN_PATH=$libdir/gstreamer-1.0 LD_LIBRARY_PATH= \
    gst-inspect-1.0 fc14dec >"$work/inspect" 2>&1 || { cat "$work/inspect"; fail "gst-inspect-1.0 fc14dec failed"; }
  grep -q "Codec/Decoder/Audio" "$work/inspect" || fail "gst-inspect-1.0 does not list fc14dec"
  echo "installed plugin: gst-inspect-1.0 lists fc14dec"
fi
