#!/usr/bin/env bash
# Installs the card's RDMA programs into a temporary prefix and runs them as
# programs, through their main paths and their failures, against the
# provider stand-in and the verbs fake (as their run-time libjrdma.so.1 and
# libibverbs.so.1), with exact exit statuses and texts. The same cases run in
# the host build and, under the emulator, in the AArch64 cross build, so both
# must answer alike.
#   run_card_programs.sh <cmake> <build dir> <verbs fake dir> <stand-in dir>
#                        <scenario library> <golden dir> [emulator and its arguments...]
set -euo pipefail
cmake_prog=$1 build=$2 fake_dir=$3 standin_dir=$4 scenarios=$5 golden=$6
shift 6
emulator=("$@")
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
prefix=$work/prefix
"$cmake_prog" --install "$build" --prefix "$prefix" --component programs >/dev/null

fails=0 runs=0
not_ok() { echo "not ok - $*"; fails=$((fails + 1)); }

# run <scenario> <program> <args...>: status, standard output and error of
# one run in $status, $work/out, $work/err; the scenario report in $work/report.
# The scenario "no-provider" leaves the stand-in's folder out of the search path.
run() {
  local scenario=$1 prog=$prefix/bin/$2
  shift 2
  local libs=$fake_dir:$standin_dir
  [ "$scenario" = no-provider ] && libs=$fake_dir
  local env=(LD_LIBRARY_PATH="$libs" QY_RDMA_SCENARIO="$scenario" QY_RDMA_SCENARIO_REPORT="$work/report")
  [ "$scenario" = no-provider ] || env+=(LD_PRELOAD="$scenarios")
  rm -f -- "$work/report"
  runs=$((runs + 1))
  status=0
  if [ ${#emulator[@]} -gt 0 ]; then
    # The emulator passes -E settings to the program only, not to itself.
    local e=() v
    for v in "${env[@]}"; do e+=(-E "$v"); done
    "${emulator[@]}" "${e[@]}" "$prog" "$@" >"$work/out" 2>"$work/err" || status=$?
  else
    env "${env[@]}" "$prog" "$@" >"$work/out" 2>"$work/err" || status=$?
  fi
}

# expect <what> <status> <stdout> <stderr>: the last run answered exactly so.
expect() {
  local what=$1
  [ "$status" -eq "$2" ] || not_ok "$what: exit status $status, expected $2"
  [ "$(cat "$work/out"; echo .)" = "$3." ] ||
    not_ok "$what: standard output was [$(cat "$work/out")], expected [$3]"
  [ "$(cat "$work/err"; echo .)" = "$4." ] ||
    not_ok "$what: standard error was [$(cat "$work/err")], expected [$4]"
}

# expect_report <what> <line>...: the scenario report holds these lines.
expect_report() {
  local what=$1 line
  shift
  for line in "$@"; do
    grep -qxF -- "$line" "$work/report" 2>/dev/null ||
      not_ok "$what: report lacks [$line]: $(tr '\n' ';' < "$work/report" 2>/dev/null)"
  done
}

clean=("device lists left 0" "contexts left 0")

# ---- rdma_log_switch
ls_usage="Usage: $prefix/bin/rdma_log_switch             print the ca ops info

Options:
  -d, --ib-dev=<dev>     use IB device <dev>
  -s, --log-set=<switch> set log trace switch (0:close, 1:open)
  -g, --log-get          get log trace switch (0:close, 1:open)
  -h, --help             print a help text and exit
"
run card rdma_log_switch -d qydev0
expect "log switch get" 0 $'log trace switch:1\n' ""
expect_report "log switch get" "${clean[@]}"
run card rdma_log_switch --ib-dev=qydev0 --log-set=0
expect "log switch set" 0 "log trace switch set succ" ""
expect_report "log switch set" "${clean[@]}" "log trace switch 0"
run card rdma_log_switch -h
expect "log switch help" 255 "$ls_usage" ""
run card rdma_log_switch -d qydev0 -s 2
expect "log switch bad value" 255 "$ls_usage" ""
run card rdma_log_switch -d qydev0 -g -s 1
expect "log switch get and set" 255 "" $'Get and Set log trace switch together failed\n'
run card rdma_log_switch -g
expect "log switch without device" 255 "" $'No IB devices found\n'
run card rdma_log_switch -d qydev1
expect "log switch unknown device" 255 "" $'IB device \'qydev1\' wasn\'t found\n'
run no-list rdma_log_switch -d qydev0
expect "log switch no list" 255 "" $'Failed to get IB devices list: Function not implemented\n'
run open-fails rdma_log_switch -d qydev0
expect "log switch open" 1 "" $'Failed to open device\n'
run query-fails rdma_log_switch -d qydev0
expect "log switch query" 2 "" $'Failed to query device props\n'
expect_report "log switch query" "${clean[@]}"
run provider-fails rdma_log_switch -d qydev0
expect "log switch provider get" 5 "" $'Get log trace switch failed\n'
run provider-fails rdma_log_switch -d qydev0 -s 1
expect "log switch provider set" 6 "" $'Set log trace switch failed\n'
expect_report "log switch provider set" "${clean[@]}" "log trace switch 1"
run close-fails rdma_log_switch -d qydev0
expect "log switch close" 3 $'log trace switch:1\n' "Failed to close device"

# ---- vhca_gqps_query
run card vhca_gqps_query
expect "gqps" 0 $'vhca: 0x3, gqps: [0x5]\n' ""
expect_report "gqps" "${clean[@]}"
run foreign-vendor vhca_gqps_query
expect "gqps foreign vendor" 0 "" ""
run no-list vhca_gqps_query
expect "gqps no list" 1 "" $'Failed to get IB devices list\n'
run open-fails vhca_gqps_query
expect "gqps open" 0 "" $'Could not open device qydev0\n'
run query-fails vhca_gqps_query
expect "gqps query" 0 "" $'Could not get device attributes for qydev0\n'
run provider-fails vhca_gqps_query
expect "gqps provider" 1 "" $'ret=61, jvqy_get_active_vhca_gqps failed!\nget_active_vhca_gqps for dev:qydev0 err!\n'
expect_report "gqps provider" "${clean[@]}"
run close-fails vhca_gqps_query
expect "gqps close" 1 "" $'Failed to close deviceget_active_vhca_gqps for dev:qydev0 err!\nFailed to close device'

# ---- mp_data_cap
mp_usage="Usage: mp_data_cap
  -d, --ibdev=<dev>                use IB device <dev>
  -q, --qpn=<qpn1,qpn2,qpn3,qpn4>   qpns for rdma data capture.A maximum of 4 qpns from different GQPs can be configured.split qpns use ,
  -n, --datanum=<datanum>   mp data group number.default value:1280
  -w, --output=<output_file.txt>   output file for rdma data capture
  -h, --help                       print a help text and exit
  example: ./mp_data_cap -d <dev> -q <qpn1,qpn2...,qpn4> -n <datanum> -w <output_file.txt>
"
mp_info=$'jvqy_mp_capture info:mccode_type=1(1:DCQCN,2:RTT,3:BASERTT,4:PID,6:TELURA),gqp_num=2\nindex=0,gqpid=263\nindex=1,gqpid=265\n'
out=$work/cap.txt
run card mp_data_cap -d qydev0 -q 7,9 -w "$out"
expect "mp capture" 0 "$mp_info" ""
expect_report "mp capture" "${clean[@]}" "mp capture qpns 7 9" "mp data reads 1" \
  "mp capture cleared 2 gqps 0x107 0x109" "frees 1"
# Two GQPs share the buffer's 1280 groups, fifteen lines each; the first
# group is the decoded record (its addresses masked), the last is group 1279.
if [ -f "$out" ]; then
  [ "$(wc -l < "$out")" -eq 19200 ] || not_ok "mp capture: $(wc -l < "$out") lines, expected 19200"
  head -n 15 "$out" | sed -E 's/^0x[0-9a-f]+: /PTR: /' | cmp -s - "$golden/mp_data_cap_group0.txt" ||
    not_ok "mp capture: the first group differs from $golden/mp_data_cap_group0.txt"
  [ "$(grep -c '^L2D\[1\] group:' "$out")" -eq 640 ] || not_ok "mp capture: GQP 1 does not hold 640 groups"
  [ "$(grep '^L2D' "$out" | tail -n 1)" = "L2D[1] group:1279" ] || not_ok "mp capture: last group label"
else
  not_ok "mp capture: no output file"
fi
run card mp_data_cap -h
expect "mp help" 0 "$mp_usage" ""
run not-root mp_data_cap -d qydev0 -w "$out"
expect "mp not root" 1 "" $'Error: mp_data_cap must be run as root.\n'
run card mp_data_cap -d qydev0
expect "mp without output" 1 $'ERROR - output_file not config!\n' ""
run card mp_data_cap -d qydev0 -w "$work/missing/cap.txt"
expect "mp output folder missing" 1 "ERROR - output_file:$work/missing/cap.txt not exist!
" "filepathdirname $work/missing not exist!
"
run card mp_data_cap -d qydev0 -n -5 -w "$out"
expect "mp negative count" 1 "ERROR - datanum -5 can not be negative!
$mp_usage" ""
run no-list mp_data_cap -d qydev0 -w "$out"
expect "mp no list" 255 "" $'ERROR - Failed to get IB devices list: Function not implemented\n'
run card mp_data_cap -w "$out"
expect "mp without device" 255 "" $'No IB devices found\n'
# The provider refuses a capture without a QPN (EINVAL); its code is the status.
run card mp_data_cap -d qydev0 -w "$out"
expect "mp without qpn" 22 $'ret=22, jvqy_mp_capture failed!\n' ""
expect_report "mp without qpn" "${clean[@]}" "frees"
run open-fails mp_data_cap -d qydev0 -w "$out"
expect "mp open" 1 "" $'ERROR - Failed to open device\n'
run provider-fails mp_data_cap -d qydev0 -q 7 -w "$out"
expect "mp capture fails" 61 $'ret=61, jvqy_mp_capture failed!\n' ""
expect_report "mp capture fails" "${clean[@]}" "frees"
run data-fails mp_data_cap -d qydev0 -q 7 -w "$out"
expect "mp data read fails" 7 "${mp_info}ret=7, jvqy_mp_get_data failed!
" ""
expect_report "mp data read fails" "${clean[@]}" "mp capture cleared 2 gqps 0x107 0x109" "frees 1"
# The output is opened without following a link: a link in its place stays
# untouched and the run fails.
echo kept > "$work/target"
ln -s -- "$work/target" "$work/link.txt"
run card mp_data_cap -d qydev0 -q 7 -w "$work/link.txt"
expect "mp output link" 1 "${mp_info}can not open file:$work/link.txt
" ""
[ "$(cat "$work/target")" = kept ] || not_ok "mp output link: the link's target was written"
run close-fails mp_data_cap -d qydev0 -q 7 -w "$out"
expect "mp close" 3 "$mp_info" $'Failed to close device\n'

# ---- without the provider library the dynamic loader stops every program
for p in rdma_log_switch vhca_gqps_query mp_data_cap; do
  run no-provider "$p" -h
  [ "$status" -eq 127 ] || not_ok "$p without libjrdma.so.1: exit status $status, expected 127"
  grep -q 'libjrdma.so.1: cannot open shared object file' "$work/err" ||
    not_ok "$p without libjrdma.so.1: standard error was [$(cat "$work/err")]"
  [ ! -s "$work/out" ] || not_ok "$p without libjrdma.so.1 printed [$(cat "$work/out")]"
done

echo "$runs runs of the installed card programs${emulator:+ under ${emulator[0]##*/}}, $fails failed"
[ "$fails" -eq 0 ]
