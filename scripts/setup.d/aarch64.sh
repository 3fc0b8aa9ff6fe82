#!/usr/bin/env bash
# AArch64 cross build of the card-side deliverables, tested under qemu-user:
#  - Debian's cross compilers and qemu-user are installed;
#  - the arm64 libibverbs that the RDMA programs link against is fetched
#    with apt itself into a private index (signed index and package hashes
#    checked) and only unpacked under build/aarch64/root, never installed,
#    so dpkg's architecture list is left alone.
# Without the libraries the programs are left out of the cross build (their
# libraries and tests still build); without the compilers or qemu the whole
# cross step fails, since the test command promises it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

pkgs=(gcc-aarch64-linux-gnu g++-aarch64-linux-gnu qemu-user)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "aarch64.sh: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

dest=$top/build/aarch64
root=$dest/root
libs=(libibverbs-dev libibverbs1 libnl-3-200 libnl-route-3-200)
want=$(dpkg-query -W -f='${Version}' libibverbs-dev 2>/dev/null || true)
if [ -f "$root/usr/lib/aarch64-linux-gnu/libibverbs.so" ] &&
   [ "$(cat "$dest/version" 2>/dev/null)" = "$want" ]; then
  exit 0
fi

apt_dir=$dest/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
apt_opts=(-o APT::Architectures=arm64 -o APT::Architecture=arm64
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
          -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Acquire::Languages=none
          -o APT::Sandbox::User=root)
echo "aarch64.sh: fetching ${libs[*]} for arm64"
names=()
for p in "${libs[@]}"; do names+=("$p:arm64"); done
if ! apt-get -qq "${apt_opts[@]}" update ||
   ! (cd "$apt_dir" && apt-get -qq "${apt_opts[@]}" download -- "${names[@]}"); then
  echo "aarch64.sh: could not fetch the arm64 libibverbs; the RDMA programs are left out of the cross build" >&2
  exit 0
fi
rm -rf -- "$root"
mkdir -p "$root"
for deb in "$apt_dir"/*_arm64.deb; do
  dpkg-deb -x -- "$deb" "$root"
  rm -f -- "$deb"
done
rm -f -- "$dest/version"
(set -C; echo "$want" > "$dest/version")
echo "aarch64.sh: arm64 libibverbs unpacked in $root"
