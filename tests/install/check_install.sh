#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a user would, and runs the
# programs from there.
#   check_install.sh <cmake> <build dir> <stand-in library dir> <readelf>
# The provider stand-in is reached only through this test's environment: the
# installed programs must carry no path into the build tree.
set -euo pipefail
cmake_prog=$1 build=$2 standin=$3 readelf=$4
prefix=$(mktemp -d)
trap 'rm -rf -- "$prefix"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }

"$cmake_prog" --install "$build" --prefix "$prefix" >/dev/null

expect=(bin/qytool lib/dpp/libnp_oam.a include/dpp/dpp_oam.h lib/dpp/libnp_pbu.a lib/dpp/libnp_odma.a
        include/dpp/dpp_pbu.h include/dpp/dpp_odma.h include/dpp/dpp_pkt_capture.h lib/dpp/libnp_dbg.a
        include/dpp/dpp_msg.h include/dpp/dpp_download.h include/dpp/dpp_dbg.h lib/dpp/libnp_nppu_diag.a
        include/dpp/dpp_nppu_diag.h lib/dpp/libnp_trpg_diag.a include/dpp/dpp_trpg_diag.h
        lib/dpp/libnp_ram_diag.a include/dpp/dpp_ram_diag.h)
[ -e "$build/dpp/source/diag/libnp_ppu_diag.a" ] && expect+=(lib/dpp/libnp_ppu_diag.a include/dpp/dpp_ppu_diag.h
                                                         lib/dpp/libnp_se_diag.a include/dpp/dpp_se_diag.h
                                                         lib/dpp/libnp_oam_diag.a include/dpp/dpp_oam_diag.h
                                                         lib/dpp/libnp_mcode.a include/dpp/dpp_mcode_diag.h
                                                         lib/dpp/libnp_tm_diag.a include/dpp/dpp_tm_diag.h)
rdma=()
[ -e "$build/rdma_tools/qyrdma" ] && rdma=(qyrdma rdma_data_cap mp_data_cap rdma_log_switch vhca_gqps_query)
for p in "${rdma[@]}"; do expect+=("bin/$p"); done
[ -e "$build/tsn_kmod/module-amd64/tsn_kmod.ko" ] && expect+=(lib/tsn_kmod/amd64/tsn_kmod.ko)
[ -e "$build/tsn_kmod/module-arm64/tsn_kmod.ko" ] && expect+=(lib/tsn_kmod/arm64/tsn_kmod.ko)
for f in "${expect[@]}"; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
# Nothing of the stand-ins or the tests is shipped.
for f in bin/qytool_sim lib/libjrdma.so.1 lib/libjrdma.so; do
  [ ! -e "$prefix/$f" ] || fail "$f must not be installed"
done

out=$("$prefix/bin/qytool" -v)
[ "$out" = "*********QYTOOL_VERSION: 1.0-1*********" ] || fail "qytool -v printed: $out"

for p in "${rdma[@]}"; do
  for bin in "$prefix/bin/$p" "$build/rdma_tools/$p"; do
    if "$readelf" -d -- "$bin" | grep -Eq '\((RUNPATH|RPATH)\)'; then
      fail "$bin carries a library search path"
    fi
  done
done
if [ ${#rdma[@]} -gt 0 ]; then
  "$readelf" -d -- "$prefix/bin/rdma_data_cap" | grep -q 'Shared library: \[libjrdma.so.1\]' ||
    fail "rdma_data_cap does not name the provider by its soname"
  # Without the stand-in in the environment the provider cannot be found.
  if env -u LD_LIBRARY_PATH "$prefix/bin/rdma_data_cap" -h >/dev/null 2>&1; then
    fail "rdma_data_cap found a provider library without being told where"
  fi
  out=$(LD_LIBRARY_PATH=$standin "$prefix/bin/rdma_data_cap" -h) || fail "rdma_data_cap -h failed"
  case $out in "Usage: rdma_data_cap"*) ;; *) fail "rdma_data_cap -h printed: $out" ;; esac
  out=$(LD_LIBRARY_PATH=$standin "$prefix/bin/qyrdma" help) || fail "qyrdma help failed"
  case $out in "Usage: qyrdma <object> [options]"*) ;; *) fail "qyrdma help printed: $out" ;; esac
  rc=0
  out=$(LD_LIBRARY_PATH=$standin "$prefix/bin/rdma_log_switch" -h) || rc=$?
  [ "$rc" -eq 255 ] || fail "rdma_log_switch -h exited $rc"
  case $out in "Usage: $prefix/bin/rdma_log_switch "*) ;; *) fail "rdma_log_switch -h printed: $out" ;; esac
fi
echo "installed and ran: ${expect[*]}"
