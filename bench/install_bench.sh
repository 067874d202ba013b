#!/usr/bin/env bash
# What the setup costs on top of Windows Installer: the example product of
# examples/demo installed and removed silently under Wine, once through its
# setup (workspace, script, properties written into the database copy, the
# installer run, cache and registration) and once by msiexec on the same
# database alone. Best of N rounds of each, in the same prefix and run.
set -euo pipefail

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/wine-env.sh
source "$QV_ROOT/scripts/wine-env.sh"
export WINEPREFIX=${QV_BENCH_PREFIX:-$QV_ROOT/build/bench/wineprefix}
KIT=${QV_KIT:-$QV_ROOT/dist/kit/quorvex-kit}
OUT=$QV_ROOT/build/bench/install
ROUNDS=${ROUNDS:-3}
PRODUCT_CODE='{4B1C2D3E-5F60-4718-9A2B-3C4D5E6F7081}'

trap qv_stop_wine EXIT
qv_start_wine
"$KIT" build "$QV_ROOT/examples/demo/demo.json" --out "$OUT" --stub "$QV_DIST/quorvex.exe" --zor "$QV_DIST/zor.dll" >/dev/null
uninstall_cmd() {
  "$QV_WINE" reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quorvex Demo' /v UninstallString \
    "$QV_REGVIEW" 2>/dev/null | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p'
}
winepath_u() { "$QV_WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
winepath_w() { "$QV_WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# milliseconds COMMAND...: the wall time of one run; a run that fails ends
# the benchmark, so a failure is never timed as if it had worked. Both sides
# start the same way, through `start /wait` (Wine's msiexec returns before
# the installer is done otherwise), so both pay the same start-up.
milliseconds() {
  local start end status
  start=$(date +%s%N)
  "$QV_WINE" start /wait "$@" >/dev/null 2>&1
  status=$?
  end=$(date +%s%N)
  if [ $status -ne 0 ]; then
    echo "bench: '$*' failed with exit status $status" >&2
    exit 1
  fi
  echo $(((end - start) / 1000000))
}
best() { sort -n | head -n 1; }

setup_install=() setup_remove=() msi_install=() msi_remove=()
for _ in $(seq "$ROUNDS"); do
  setup_install+=("$(milliseconds "$(winepath_w "$OUT/Setup.exe")" /s)")
  cmdline=$(uninstall_cmd)
  [ -n "$cmdline" ] || { echo "bench: the setup did not register the product" >&2; exit 1; }
  setup_remove+=("$(milliseconds "$(sed 's/^"\([^"]*\)".*/\1/' <<<"$cmdline")" REMOVE=TRUE MODIFY=FALSE /s)")
  # The properties the setup's script records switch the component on.
  msi_install+=("$(milliseconds msiexec /i "$(winepath_w "$OUT/Setup.msi")" /qn ALLUSERS=1 \
    AQV4=TRUE 'PQV4_1=C:\Program Files\Quorvex Demo')")
  # Wine's installer finds the files to remove by the folder property, not
  # by where they were installed.
  msi_remove+=("$(milliseconds msiexec /x "$PRODUCT_CODE" /qn 'PQV4_1=C:\Program Files\Quorvex Demo')")
done
if [ -e "$(winepath_u 'C:\Program Files\Quorvex Demo\readme.txt')" ]; then
  echo "bench: the last removal left the product's files" >&2
  exit 1
fi
si=$(printf '%s\n' "${setup_install[@]}" | best) sr=$(printf '%s\n' "${setup_remove[@]}" | best)
mi=$(printf '%s\n' "${msi_install[@]}" | best) mr=$(printf '%s\n' "${msi_remove[@]}" | best)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-30s %10s %10s\n' "best of $ROUNDS, milliseconds" install remove
printf '%-30s %10s %10s\n' "setup (Setup.exe /s)" "$si" "$sr"
printf '%-30s %10s %10s\n' "msiexec on the same database" "$mi" "$mr"
printf '%-30s %10s %10s\n' "ratio setup / msiexec" "$(ratio "$si" "$mi")" "$(ratio "$sr" "$mr")"
