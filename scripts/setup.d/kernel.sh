#!/usr/bin/env bash
# Kernel build inputs for tsn_kmod.ko:
#  - Debian's amd64 kernel headers (with the host kbuild tools) for the
#    native module build;
#  - the arm64 cross compiler and Debian's arm64 header package for the
#    cross build.  That package is only unpacked under build/kernel-arm64/,
#    never installed (installing it would replace the host's kbuild setup);
#    its kbuild tool links are pointed at the host's x86 tools.
# The arm64 package is fetched with apt itself, from the machine's own
# configured sources, into a private index directory: apt checks the signed
# index and the package hash, and dpkg's architecture list is left alone.
# Failures here only make the module-build tests skip with a message.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

pkgs=(make linux-headers-amd64 gcc-aarch64-linux-gnu)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "kernel.sh: installing ${missing[*]}"
  if ! { $SUDO apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null; }; then
    echo "kernel.sh: could not install ${missing[*]}; tsn_kmod.ko builds will be skipped" >&2
    exit 0
  fi
fi

# The arm64 headers must match the installed amd64 ones: both include the
# same architecture-independent "common" tree, which only the amd64 side installs.
hdr=$(ls -d /usr/src/linux-headers-*-amd64 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$hdr" ]; then
  echo "kernel.sh: no amd64 kernel headers; tsn_kmod.ko builds will be skipped" >&2
  exit 0
fi
abi=${hdr#/usr/src/linux-headers-}
abi=${abi%-amd64}
ver=$(dpkg-query -W -f='${Version}' "linux-headers-$abi-amd64")
kbuild=$(readlink -f "$hdr/scripts")
kbuild=${kbuild%/scripts}

dest=$top/build/kernel-arm64
root=$dest/root
if [ -f "$root/usr/src/linux-headers-$abi-arm64/Makefile" ] &&
   [ "$(cat "$dest/version" 2>/dev/null)" = "$ver" ]; then
  exit 0
fi
if ! command -v aarch64-linux-gnu-gcc >/dev/null; then
  echo "kernel.sh: no arm64 cross compiler; the arm64 module build will be skipped" >&2
  exit 0
fi

apt_dir=$dest/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
apt_opts=(-o APT::Architectures=arm64 -o APT::Architecture=arm64
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
          -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Acquire::Languages=none)
pkg="linux-headers-$abi-arm64"
echo "kernel.sh: fetching $pkg $ver for the arm64 cross build"
if ! apt-get -qq "${apt_opts[@]}" update ||
   ! (cd "$apt_dir" && apt-get -qq "${apt_opts[@]}" download -- "$pkg:arm64=$ver"); then
  echo "kernel.sh: could not fetch $pkg $ver; the arm64 module build will be skipped" >&2
  exit 0
fi
deb=$(ls "$apt_dir"/"${pkg}"_*_arm64.deb | head -n 1)
rm -rf -- "$root"
mkdir -p "$root"
dpkg-deb -x -- "$deb" "$root"
# The package links scripts/ and tools/ to ../../lib/linux-kbuild-*; inside
# the unpacked tree that resolves to root/usr/lib, which gets the host's tools.
mkdir -p "$root/usr/lib"
ln -sfn -- "$kbuild" "$root/usr/lib/$(basename "$kbuild")"
rm -f -- "$deb"
rm -f -- "$dest/version"
(set -C; echo "$ver" > "$dest/version")
echo "kernel.sh: arm64 headers unpacked in $root"
