#!/usr/bin/env bash
# Installs what is missing, builds the release and starts the intro. Esc quits.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target zelvo
exec build-release/bin/zelvo "$@"
