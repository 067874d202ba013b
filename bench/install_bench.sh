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
seconds() {  # seconds COMMAND...: the wall time of one run, in milliseconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
best() { sort -n | head -n 1; }

setup_install=() setup_remove=() msi_install=() msi_remove=()
for _ in $(seq "$ROUNDS"); do
  setup_install+=("$(seconds "$QV_WINE" "$OUT/Setup.exe" /s)")
  cmdline=$(uninstall_cmd)
  [ -n "$cmdline" ] || { echo "bench: the setup did not register the product" >&2; exit 1; }
  exe=$(winepath_u "$(sed 's/^"\([^"]*\)".*/\1/' <<<"$cmdline")")
  setup_remove+=("$(seconds "$QV_WINE" "$exe" REMOVE=TRUE MODIFY=FALSE /s)")
  # Wine's msiexec returns before the installer is done: /wait through
  # start. The properties the setup's script records switch the component on.
  msi_install+=("$(seconds "$QV_WINE" start /wait msiexec /i "$(winepath_w "$OUT/Setup.msi")" /qn ALLUSERS=1 \
    AQV4=TRUE 'PQV4_1=C:\Program Files\Quorvex Demo')")
  # Wine's installer finds the files to remove by the folder property, not
  # by where they were installed.
  msi_remove+=("$(seconds "$QV_WINE" start /wait msiexec /x "$PRODUCT_CODE" /qn 'PQV4_1=C:\Program Files\Quorvex Demo')")
done
if [ -e "$(winepath_u 'C:\Program Files\Quorvex Demo\readme.txt')" ]; then
  echo "bench: the last removal left the product's files" >&2
  exit 1
fi
printf '%-28s %10s %10s\n' "best of $ROUNDS, milliseconds" install remove
printf '%-28s %10s %10s\n' "setup (Setup.exe /s)" "$(printf '%s\n' "${setup_install[@]}" | best)" \
  "$(printf '%s\n' "${setup_remove[@]}" | best)"
printf '%-28s %10s %10s\n' "msiexec on the same database" "$(printf '%s\n' "${msi_install[@]}" | best)" \
  "$(printf '%s\n' "${msi_remove[@]}" | best)"
