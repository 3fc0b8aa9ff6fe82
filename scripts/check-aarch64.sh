#!/usr/bin/env bash
# Checks that the cross build's deliverables are AArch64 code: programs and
# shared libraries directly, static archives through their first member.
set -euo pipefail
dir=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
bad=0 n=0
check() {   # what, file to ask `file` about
  local desc
  desc=$(file -b -- "$2")
  case "$desc" in
    *"ARM aarch64"*) n=$((n + 1)); printf '  %-40s %s\n' "$1" "${desc%%,*}, ARM aarch64" ;;
    *) echo "  $1 is not AArch64: $desc" >&2; bad=1 ;;
  esac
}
while IFS= read -r f; do
  name=$(basename -- "$f")
  case "$name" in
    *.a)
      member=$(ar t -- "$f" | head -n 1)
      [ -n "$member" ] || continue
      (cd "$tmp" && ar x -- "$f" "$member")
      check "$name ($member)" "$tmp/$member"
      rm -f -- "$tmp/$member" ;;
    *) check "$name" "$f" ;;
  esac
done < <(find "$dir/dpp" "$dir/rdma_tools" "$dir/tsn_kmod" "$dir/platform/jrdma" \
              -maxdepth 8 -type f \( -name '*.a' -o -name '*.so.*' -o -perm -u+x \) \
              ! -path '*/CMakeFiles/*' 2>/dev/null | sort)
if [ "$n" -eq 0 ]; then
  echo "no AArch64 artefacts found under $dir" >&2
  exit 1
fi
exit $bad
