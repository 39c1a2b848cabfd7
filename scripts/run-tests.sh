#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite: release build with its unit,
# tool and end-to-end tests, the Debian packages (built twice, installed, tested and purged), the Windows intro
# under Wine, the web pages in headless Chromium, the address+undefined and thread sanitizer builds, and a
# bounded fuzz run.
# Ends with one line "tests: N passed, M failed"; the exit code is 0 only when nothing failed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh all || { echo "setup failed" >&2; exit 1; }

jobs=$(nproc)
passed=0
failed=0
logdir=$(mktemp -d)

# stage NAME COMMAND...: runs one stage; a stage that is not a ctest run counts as one test.
stage() {
  local name=$1; shift
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "=== $name FAILED"; fi
}

# Configures and builds a preset (tests and benchmarks on, whatever an earlier intro-only build of the
# same folder chose); a failed build counts as one failed test.
build() {
  echo "=== build $1"
  local options=(-DZELVO_TESTS=ON)
  [ "$1" = release ] && options+=(-DZELVO_BENCH=ON)
  [ "$1" = fuzz ] && options=()
  if cmake --preset "$1" "${options[@]}" >"$logdir/configure-$1.log" 2>&1 &&
     cmake --build --preset "$1" -j "$jobs" >"$logdir/build-$1.log" 2>&1; then
    return 0
  fi
  cat "$logdir/configure-$1.log" "$logdir/build-$1.log" | tail -n 60
  failed=$((failed + 1))
  return 1
}

# Runs the tests of a preset and adds its counts to the totals.
run_ctest() {
  local preset=$1; shift
  local log="$logdir/ctest-$preset.log"
  ctest --preset "$preset" -j "$jobs" "$@" 2>&1 | tee "$log" | grep -E 'tests passed|Failed|\*\*\*' || true
  local total bad
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  bad=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
  if [ -z "$total" ]; then failed=$((failed + 1)); return; fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

if build release; then
  run_ctest release
  # The Debian packages: built twice alike with dpkg-buildpackage, checked, installed, tested and purged.
  if [ -x tests/package/run-package-tests.sh ]; then stage "package" tests/package/run-package-tests.sh; fi
  # The native Windows intro, cross-built and run under Wine (needs the release build's fcplay).
  if [ -x tests/wine/run-wine-tests.sh ]; then stage "wine" tests/wine/run-wine-tests.sh; fi
  # The web pages in headless Chromium (needs the release build's fcplay and zelvo-frames).
  if [ -x tests/web/run-web-tests.sh ]; then stage "web" tests/web/run-web-tests.sh; fi
fi
if build asan; then run_ctest asan; fi
if build tsan; then run_ctest tsan; fi
if [ -x scripts/fuzz.sh ] && build fuzz; then stage "fuzz" scripts/fuzz.sh 60; fi

rm -rf "$logdir"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
