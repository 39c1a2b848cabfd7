#!/usr/bin/env bash
# Installs the Debian packages that the named package lists ask for and that are not installed yet.
# Usage: scripts/setup.sh LIST...   (LIST names a file scripts/packages/LIST.txt; "all" takes every list)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=()
for name in "$@"; do
  if [ "$name" = all ]; then
    for f in "$here"/packages/*.txt; do lists+=("$f"); done
  else
    lists+=("$here/packages/$name.txt")
  fi
done

wanted=()
for f in "${lists[@]}"; do
  [ -f "$f" ] || { echo "setup: no package list $f" >&2; exit 2; }
  while read -r pkg _; do
    case "$pkg" in ''|'#'*) continue ;; esac
    wanted+=("$pkg")
  done < "$f"
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
