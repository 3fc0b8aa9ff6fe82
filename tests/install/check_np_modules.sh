#!/usr/bin/env bash
# The NP modules as an SDK application meets them: installed archives and
# headers, linked with an SDK core that gives nothing but the core's C
# services (no test controls, no debug shell of ours). One script for every
# architecture the modules are installed for: the compiler and nm are the
# build's own, and the programs it makes run through the build's emulator
# when it names one (qemu-aarch64 for the card's AArch64 side).
#   check_np_modules.sh link|symbols|app <cmake> <build dir> <cc> <nm> <manifest>
#                       <core include dirs> <core headers> <app source> <core archive>
#                       [emulator and its arguments...]
#     manifest: one line per module, "lib<module>.a <archive in the build tree> header.h ..."
#     (the headers it installs)
#     core include dirs, core headers: ';'-separated
#     app source, core archive: used by app only
# link:    for every archive, a C11 program (-pedantic -Werror) including the
#          module's installed headers and taking the address of every function
#          they declare links against all installed archives and a core made of
#          one stub per function the core's headers declare, and runs.
# symbols: every archive defines as global exactly names its headers declare:
#          no C++ symbol, no helper; every declared name is defined by exactly
#          one archive. The build tree's archives (what the installed ones are
#          packed from) define no C function of their own beyond those, save
#          the few listed in np_internal_names.txt.
# app:     a C11 program (-pedantic -Werror) that calls installed modules links
#          against all installed archives and the SDK core stand-in's archive,
#          runs and ends with status 0.
set -euo pipefail
mode=$1 cmake_prog=$2 build=$3 cc=$4 nm_prog=$5 manifest=$6
IFS=';' read -r -a core_dirs <<<"$7"
IFS=';' read -r -a core_headers <<<"$8"
app_source=$9 core_archive=${10}
shift 10
emulator=("$@")
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
fail() { echo "np modules: $*" >&2; exit 1; }

prefix=$work/prefix
"$cmake_prog" --install "$build" --component np_modules --prefix "$prefix" >/dev/null
inc=$prefix/include/dpp
lib=$prefix/lib/dpp
cflags=(-std=c11 -pedantic -Werror -Wall -Wextra -I"$inc")
for d in "${core_dirs[@]}"; do cflags+=(-I"$d"); done

# Functions the given headers declare, as the C compiler reads them.
declared_functions() {  # out, header paths...
  local out=$1; shift
  local src=$work/decl.c
  : >"$src"
  for h in "$@"; do echo "#include \"$h\"" >>"$src"; done
  "$cc" "${cflags[@]}" -fsyntax-only -aux-info "$work/decl.aux" "$src" || fail "headers do not compile as C11: $*"
  local names=()
  for h in "$@"; do names+=("$(basename "$h")"); done
  awk -v files="${names[*]}" '
    BEGIN { n = split(files, f, " "); for (i = 1; i <= n; i++) own[f[i]] = 1 }
    match($0, /^\/\* [^:]+:/) {
      file = substr($0, 4, RLENGTH - 4); sub(/.*\//, "", file)
      if (!(file in own)) next
      line = $0; sub(/ \(.*/, "", line); sub(/.*[^A-Za-z0-9_]/, "", line); print line
    }' "$work/decl.aux" | sort -u >"$out"
}
# Objects the headers declare extern (documented globals).
declared_objects() {  # header paths...
  grep -hE '^extern [^(]*;' "$@" | sed -E 's/(\[[^]]*\])*;$//; s/.*[^A-Za-z0-9_]//' || true
}

archives=()
while read -r archive built headers; do
  [ -n "$archive" ] || continue
  [ -f "$lib/$archive" ] || fail "$archive is not installed"
  archives+=("$archive")
done <"$manifest"
[ ${#archives[@]} -gt 0 ] || fail "no NP module in $manifest"

# The core: one stub per function of its C headers, nothing else.
core_stubs() {
  local paths=()
  for h in "${core_headers[@]}"; do paths+=("$(find "${core_dirs[@]}" -maxdepth 1 -name "$h" | head -1)"); done
  local src=$work/core_decl.c
  : >"$src"
  for p in "${paths[@]}"; do echo "#include \"$p\"" >>"$src"; done
  "$cc" -std=c11 -fsyntax-only -aux-info "$work/core.aux" "${cflags[@]}" "$src" || fail "core headers do not compile"
  sed -nE 's/^\/\* [^*]*\*\/ (.*)/\1/p' "$work/core.aux" | sed -E 's/ \(.*//; s/.*[^A-Za-z0-9_]//' | sort -u >"$work/core.names"
  {
    echo "/* An SDK core that offers its C services and does nothing. */"
    while read -r n; do echo "long $n(void);"; echo "long $n(void) { return 0; }"; done <"$work/core.names"
  } >"$work/core.c"
  "$cc" -std=c11 -c -w "$work/core.c" -o "$work/core.o" || fail "core stubs do not compile"
}

all=()
for a in "${archives[@]}"; do all+=("$lib/$a"); done
# link_program <program> <source> <core objects or archives...>
link_program() {
  local prog=$1 src=$2
  shift 2
  "$cc" "${cflags[@]}" "$src" -o "$prog" -Wl,--start-group "${all[@]}" -Wl,--end-group "$@" \
    -lstdc++ -lm -lpthread
}
# run_program <program>: its standard output on ours.
run_program() { "${emulator[@]}" "$1"; }

case $mode in
link)
  core_stubs
  while read -r archive built headers; do
    [ -n "$archive" ] || continue
    hdrs=()
    for h in $headers; do hdrs+=("$inc/$h"); done
    declared_functions "$work/fns" "${hdrs[@]}"
    [ -s "$work/fns" ] || fail "$archive: its headers declare no function"
    prog=$work/${archive%.a}_app
    {
      for h in $headers; do echo "#include \"$h\""; done
      echo "#include <stdio.h>"
      echo "typedef void (*any_fn)(void);"
      echo "static const any_fn offered[] = {"
      sed 's/.*/  (any_fn)&,/' "$work/fns"
      echo "};"
      echo "int main(void) {"
      echo "  size_t n = 0;"
      echo "  for (size_t i = 0; i < sizeof offered / sizeof offered[0]; ++i) n += offered[i] != 0;"
      echo "  printf(\"%zu\\n\", n);"
      echo "  return n == sizeof offered / sizeof offered[0] ? 0 : 1;"
      echo "}"
    } >"$prog.c"
    link_program "$prog" "$prog.c" "$work/core.o" ||
      fail "$archive does not link with the installed archives and a bare core"
    out=$(run_program "$prog") || fail "$archive: the program did not run"
    [ "$out" = "$(wc -l <"$work/fns")" ] || fail "$archive: $out functions reached"
  done <"$manifest"
  echo "linked ${#archives[@]} modules with a bare core"
  ;;
symbols)
  : >"$work/all_declared"
  : >"$work/all_defined"
  while read -r archive built headers; do
    [ -n "$archive" ] || continue
    hdrs=()
    for h in $headers; do hdrs+=("$inc/$h"); done
    declared_functions "$work/fns" "${hdrs[@]}"
    { cat "$work/fns"; declared_objects "${hdrs[@]}"; } | sort -u >"$work/declared"
    cat "$work/declared" >>"$work/all_declared"
    "$nm_prog" -g --defined-only "$lib/$archive" | awk 'NF == 3 { print $3 }' | sort >"$work/defined"
    cat "$work/defined" >>"$work/all_defined"
    dup=$(uniq -d "$work/defined")
    [ -z "$dup" ] || fail "$archive defines twice: $dup"
    cxx=$(grep '^_Z' "$work/defined" || true)
    [ -z "$cxx" ] || fail "$archive exports C++ symbols: $(echo "$cxx" | head -5 | c++filt | tr '\n' ' ')"
    stray=$(comm -23 "$work/defined" "$work/declared")
    [ -z "$stray" ] || fail "$archive exports names its headers do not offer: $(echo "$stray" | head -20 | tr '\n' ' ')"
  done <"$manifest"
  sort -u -o "$work/all_declared" "$work/all_declared"
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$(dirname "$0")/np_internal_names.txt" | sort -u >"$work/internal"
  while read -r archive built headers; do
    [ -n "$archive" ] || continue
    helpers=$("$nm_prog" -g --defined-only "$built" | awk '$2 == "T" && $3 !~ /^_Z/ { print $3 }' | sort -u |
              comm -23 - "$work/all_declared" | comm -23 - "$work/internal")
    [ -z "$helpers" ] || fail "$(basename "$built") gives C helpers external linkage: $(echo "$helpers" | tr '\n' ' ')"
  done <"$manifest"
  sort -o "$work/all_defined" "$work/all_defined"
  twice=$(uniq -d "$work/all_defined")
  [ -z "$twice" ] || fail "defined by two archives: $(echo "$twice" | tr '\n' ' ')"
  missing=$(comm -23 "$work/all_declared" "$work/all_defined")
  [ -z "$missing" ] || fail "declared but defined by no archive: $(echo "$missing" | head -20 | tr '\n' ' ')"
  echo "$(wc -l <"$work/all_defined") names exported by ${#archives[@]} archives, each declared"
  ;;
app)
  prog=$work/$(basename "$app_source" .c)
  link_program "$prog" "$app_source" "$core_archive" ||
    fail "$(basename "$app_source") does not link with the installed archives and the core"
  run_program "$prog" >"$work/app.out" || fail "$(basename "$app_source") ended with status $?: $(tail -5 "$work/app.out")"
  tail -3 "$work/app.out"
  ;;
*) fail "unknown mode $mode" ;;
esac
