#!/usr/bin/env bash
# DPDK's development package, used only by the route-manager benchmark (it runs
# DPDK's software LPM tables on the same prefixes for comparison). The test
# suite never needs it; a failure here only leaves that benchmark unbuilt.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if dpkg-query -W -f='${Status}' libdpdk-dev 2>/dev/null | grep -q "ok installed"; then
  exit 0
fi
echo "dpdk.sh: installing libdpdk-dev (benchmarks only)"
if ! { $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq &&
       DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
         --no-install-recommends libdpdk-dev >/dev/null; }; then
  echo "dpdk.sh: could not install libdpdk-dev; the route benchmark will not be built" >&2
fi
exit 0
