#!/bin/sh
# Checks the provider's symbol versions: the library must define
# jvqy_get_log_trace_switch at JRDMA_1.0 and the other twelve at JRDMA_1.1,
# and each program must import every provider symbol at the version the
# library gives it. A program argument "path:sym1,sym2" also requires those
# symbols to be imported.
# Usage: check_symbol_versions.sh OBJDUMP LIBRARY PROGRAM[:SYMBOLS]...
set -eu
objdump=$1
lib=$2
shift 2
fail=0

lib_syms=$("$objdump" -T "$lib")
for v in JRDMA_1.0 JRDMA_1.1; do
  printf '%s\n' "$lib_syms" | grep -q " $v  *$v\$" || { echo "library lacks version $v"; fail=1; }
done
want() { # symbol version
  printf '%s\n' "$lib_syms" | grep -Eq "\.text.* $2 +$1\$" || { echo "library: $1 not at $2"; fail=1; }
}
want jvqy_get_log_trace_switch JRDMA_1.0
for s in jvqy_rdma_hmc_query jvqy_get_cc_basic_info jvqy_get_object_data jvqy_rdma_health_check \
         jvqy_cap_start jvqy_cap_stop jvqy_cap_free jvqy_mp_capture jvqy_mp_get_data \
         jvqy_mp_capture_clear jvqy_set_log_trace_switch jvqy_get_active_vhca_gqps; do
  want "$s" JRDMA_1.1
done

for arg in "$@"; do
  prog=${arg%%:*}
  required=
  [ "$prog" = "$arg" ] || required=$(printf '%s' "${arg#*:}" | tr ',' ' ')
  imports=$("$objdump" -T "$prog" | grep '\*UND\*' | grep ' jvqy_' || true)
  printf '%s\n' "$imports" | while read -r line; do
    [ -n "$line" ] || continue
    sym=${line##* }
    ver=$(printf '%s\n' "$line" | sed -n 's/.*(\(JRDMA_[0-9.]*\)).*/\1/p')
    expect=JRDMA_1.1
    [ "$sym" = jvqy_get_log_trace_switch ] && expect=JRDMA_1.0
    [ "$ver" = "$expect" ] || { echo "$prog: $sym imported at '${ver}', not $expect"; exit 1; }
  done || fail=1
  for s in $required; do
    printf '%s\n' "$imports" | grep -Eq "\((JRDMA_1\.[01])\) +$s\$" || { echo "$prog: does not import $s"; fail=1; }
  done
  echo "$prog: $(printf '%s\n' "$imports" | grep -c jvqy_ || true) provider imports checked"
done
[ "$fail" -eq 0 ] && echo "symbol versions: ok"
exit "$fail"
