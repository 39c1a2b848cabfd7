#!/usr/bin/env bash
# Installs what is missing, builds the release and starts the intro. Esc quits.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
# The intro alone: no test or benchmark libraries are needed for it.
cmake --preset release -DZELVO_TESTS=OFF -DZELVO_BENCH=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target zelvo
exec build-release/bin/zelvo "$@"
