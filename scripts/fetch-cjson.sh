#!/usr/bin/env bash
# Debian ships cJSON only as a shared library; qytool is one static program,
# so build the archive from Debian's own source package. The deb-src list is
# derived from the machine's sources and lives in a private apt configuration
# under the build tree, so the machine's apt set-up is left untouched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dest="$top/build/deps/cjson"
if [ -f "$dest/lib/libcjson.a" ] && [ -f "$dest/include/cjson/cJSON.h" ]; then
  exit 0
fi

work="$top/build/deps/cjson-src"
apt_dir="$work/apt"
rm -rf "$work"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"

# deb822 and one-line sources both become one-line deb-src entries.
src_list="$apt_dir/sources.list"
: > "$src_list"
if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
  awk '
    function flush() {
      if (uris != "" && suites != "") {
        n = split(suites, s, " "); m = split(uris, u, " ")
        for (i = 1; i <= m; i++) for (j = 1; j <= n; j++)
          printf "deb-src %s%s %s %s\n", signed, u[i], s[j], comps
      }
      uris = ""; suites = ""; comps = ""; signed = ""; isdeb = 0
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { if (isdeb) flush(); else { uris=""; suites=""; comps=""; signed="" } ; next }
    /^Types:/ { isdeb = ($0 ~ /[ \t]deb([ \t]|$)/) }
    /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
    /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
    /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
    /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = "[signed-by=" $0 "] " }
    END { if (isdeb) flush() }
  ' /etc/apt/sources.list.d/*.sources >> "$src_list"
fi
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[ \t]*deb[ \t]\+/deb-src /p' /etc/apt/sources.list >> "$src_list"
fi
if [ ! -s "$src_list" ]; then
  echo "setup: cannot derive a deb-src list from /etc/apt; the static cJSON archive cannot be built" >&2
  exit 1
fi

aptopts=(-o "Dir::Etc::sourcelist=$src_list" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
         -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
         -o "APT::Get::List-Cleanup=0" -o "Debug::NoLocking=1")
if ! apt-get "${aptopts[@]}" update -qq >/dev/null 2>"$work/apt.err"; then
  cat "$work/apt.err" >&2
  echo "setup: the source package index could not be fetched; the static cJSON archive cannot be built" >&2
  exit 1
fi
if ! (cd "$work" && apt-get "${aptopts[@]}" source -qq cjson >/dev/null 2>"$work/apt.err"); then
  cat "$work/apt.err" >&2
  echo "setup: Debian's cjson source package could not be fetched; the static cJSON archive cannot be built" >&2
  exit 1
fi
srcdir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'cjson-*' | head -1)
if [ -z "$srcdir" ] || [ ! -f "$srcdir/cJSON.c" ]; then
  echo "setup: the cjson source package has no cJSON.c; the static cJSON archive cannot be built" >&2
  exit 1
fi
mkdir -p "$dest/lib" "$dest/include/cjson"
cc -O2 -fPIC -std=c89 -Wall -c "$srcdir/cJSON.c" -o "$work/cJSON.o"
ar rcs "$dest/lib/libcjson.a" "$work/cJSON.o"
cp "$srcdir/cJSON.h" "$dest/include/cjson/cJSON.h"
echo "setup: built static cJSON from $(basename "$srcdir")"
