#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs to build and test the tree,
# then fetches and builds the static cJSON archive that qytool links.
# Safe to run again: every step checks before it acts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

pkgs=(g++ cmake ninja-build pkg-config file libgtest-dev googletest libbenchmark-dev
      libcjson-dev libibverbs-dev dpkg-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Extra set-up steps owned by individual areas of the tree.
for s in "$top"/scripts/setup.d/*.sh; do
  [ -e "$s" ] || continue
  bash "$s"
done

bash "$top/scripts/fetch-cjson.sh"
