#!/usr/bin/env bash
# The example product's whole life under Wine, silently, as an administrator
# would drive it: the kit builds examples/demo into a setup; the setup
# installs the product through Windows Installer, caches itself and registers
# the product; a second run of the same setup finds the product installed
# (maintenance); the uninstall command that the system's list of programs
# holds removes it again. After each step the script shows what is on the
# machine: the files, the uninstall entry, the product cache, the installer
# log, the report that the setup's script wrote, and that no per-run
# workspace is left in the temporary folder. Any step that does not do what
# it should ends the demo with a failure.
set -euo pipefail

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/wine-env.sh
source "$QV_ROOT/scripts/wine-env.sh"

KIT=${QV_KIT:-$QV_ROOT/dist/kit/quorvex-kit}
OUT=$QV_ROOT/build/demo
PRODUCT_CODE='{4B1C2D3E-5F60-4718-9A2B-3C4D5E6F7081}'
TITLE='Quorvex Demo'
UNINSTALL_KEY="HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$TITLE"
IDENT_KEY="HKLM\\SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\$PRODUCT_CODE"
for need in "$KIT" "$QV_DIST/quorvex.exe" "$QV_DIST/zor.dll"; do
  if [ ! -e "$need" ]; then
    echo "demo: $need is missing; build dist/ first (make)" >&2
    exit 2
  fi
done

trap qv_stop_wine EXIT
qv_start_wine

fail() {
  echo "demo: $*" >&2
  exit 1
}
# The winepath script runs the default loader, which cannot start where only
# 64-bit code runs; the chosen loader runs it as a program instead.
winepath_u() { "$QV_WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
winepath_w() { "$QV_WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# reg_value KEY NAME: the value's data, empty when the key or value is missing.
reg_value() {
  "$QV_WINE" reg query "$1" /v "$2" "$QV_REGVIEW" 2>/dev/null | tr -d '\r' |
    sed -n "s/^    $2    REG_[A-Z_]*    //p"
}
key_exists() { "$QV_WINE" reg query "$1" "$QV_REGVIEW" >/dev/null 2>&1; }
show_key() {
  if key_exists "$1"; then
    "$QV_WINE" reg query "$1" "$QV_REGVIEW" 2>/dev/null | tr -d '\r' | sed -e '/^$/d' -e 's/^/  /'
  else
    echo "  $1: not there"
  fi
}
variable() { tr -d '\r' <"$1" | sed -n "s/^variable $2=//p" | tail -n 1; }

win_temp=$("$QV_WINE" cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
temp_dir=$(winepath_u "$win_temp")
workspaces() { (cd "$temp_dir" 2>/dev/null && ls -d zor[0-9]* 2>/dev/null) | sort || true; }

# run_step NAME EXE ARGS...: one silent run with a trace and a report, then
# what it did. Sets STEP_CODE and STEP_TRACE.
run_step() {
  local name=$1 exe=$2
  shift 2
  STEP_TRACE=$OUT/$name-trace.txt
  local report=$OUT/$name-report.txt
  rm -f "$STEP_TRACE" "$report"
  local before after
  before=$(workspaces)
  echo "   \"$(winepath_w "$exe")\" $* /s"
  set +e
  "$QV_WINE" "$exe" "$@" /s "OUTFILE=$(winepath_w "$report")" "/trace=$(winepath_w "$STEP_TRACE")"
  STEP_CODE=$(($? % 256))
  set -e
  after=$(workspaces)
  [ -f "$STEP_TRACE" ] || fail "the $name run wrote no trace"
  echo "   exit code $STEP_CODE; commands run: $(grep -c '^run ' "$STEP_TRACE")"
  if grep -q -e '^startup failure' -e '^validation failed' -e '^runtime error' "$STEP_TRACE"; then
    tr -d '\r' <"$STEP_TRACE" | grep -e '^startup failure' -e '^validation failed' -e '^runtime error' >&2
    fail "the $name run did not run through"
  fi
  local v
  for v in MAINTENANCE REMOVE ALLUSERS TARGETDIR PRODUCTCODE REVISIONCODE RESULT LASTERROR; do
    echo "   $v=$(variable "$STEP_TRACE" $v)"
  done
  if [ -f "$report" ]; then
    echo "   the script's report:"
    tr -d '\r' <"$report" | sed 's/^/     /'
  fi
  local left
  left=$(comm -13 <(echo "$before") <(echo "$after"))
  [ -z "$left" ] || fail "the $name run left its workspace behind in $win_temp: $left"
  echo "   its workspace in $win_temp was removed"
}

echo "== building the example setup"
rm -rf "$OUT/Setup" "$OUT"/*-trace.txt "$OUT"/*-report.txt "$OUT/install.log"
"$KIT" build "$QV_ROOT/examples/demo/demo.json" --out "$OUT/Setup" --stub "$QV_DIST/quorvex.exe" --zor "$QV_DIST/zor.dll"
"$KIT" check "$OUT/Setup/Setup.exe"
ls "$OUT/Setup" | sed 's/^/  /'

# A demo stopped half-way may have left the product on this prefix.
if key_exists "$UNINSTALL_KEY" || key_exists "$IDENT_KEY"; then
  echo "== removing what an earlier demo left"
  "$QV_WINE" msiexec /x "$PRODUCT_CODE" /qn >/dev/null 2>&1 || true
  "$QV_WINE" reg delete "$UNINSTALL_KEY" /f "$QV_REGVIEW" >/dev/null 2>&1 || true
  "$QV_WINE" reg delete "$IDENT_KEY" /f "$QV_REGVIEW" >/dev/null 2>&1 || true
fi

echo
echo "== 1. first installation"
log=$OUT/install.log
run_step install "$OUT/Setup/Setup.exe" "/l=$(winepath_w "$log")"
[ "$STEP_CODE" -eq 0 ] || fail "the installation ended with exit code $STEP_CODE"
[ "$(variable "$STEP_TRACE" RESULT)" = COMPLETE ] || fail "Windows Installer did not complete the installation"
target=$(variable "$STEP_TRACE" TARGETDIR)
target_dir=$(winepath_u "$target")
cache=$(variable "$STEP_TRACE" UNINSTALLLINK)
cache=${cache%\\*}\\
cache_dir=$(winepath_u "$cache")
echo "-- installed into $target"
(cd "$target_dir" && ls -l) | sed 's/^/  /'
[ -f "$target_dir/readme.txt" ] || fail "readme.txt was not installed"
echo "-- the uninstall entry"
show_key "$UNINSTALL_KEY"
uninstall=$(reg_value "$UNINSTALL_KEY" UninstallString)
[ -n "$uninstall" ] || fail "the product is not registered"
echo "-- the product cache $cache (Ident.Cache: $(
  "$QV_WINE" reg query "$IDENT_KEY" /ve "$QV_REGVIEW" 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'))"
(cd "$cache_dir" && ls -l) | sed 's/^/  /'
# Windows appends the installer's own log to the header; Wine's installer
# writes its few lines from the file's start instead, over the first line.
echo "-- the installer log $log: the setup's header and the installer's own lines"
tr -d '\0\r' <"$log" | sed -n '1,/^\*\*\* MSI Directory/{p}' | cut -c1-150 | sed 's/^/  /'
echo "  ... $(tr -d '\0' <"$log" | wc -l) lines in all"

echo
echo "== 2. the same setup again: maintenance"
run_step maintain "$OUT/Setup/Setup.exe"
[ "$STEP_CODE" -eq 0 ] || fail "maintenance ended with exit code $STEP_CODE"
[ "$(variable "$STEP_TRACE" MAINTENANCE)" = TRUE ] || fail "the second run did not see the installed product"
[ "$(variable "$STEP_TRACE" RESULT)" = COMPLETE ] || fail "Windows Installer did not complete the maintenance"
[ -f "$target_dir/readme.txt" ] || fail "maintenance lost readme.txt"

echo
echo "== 3. removal through the registered uninstall command"
echo "   UninstallString: $uninstall"
# The command is the quoted cached setup followed by its arguments.
uninstall_exe=$(winepath_u "$(sed 's/^"\([^"]*\)".*/\1/' <<<"$uninstall")")
read -r -a uninstall_args <<<"$(sed 's/^"[^"]*" *//' <<<"$uninstall")"
run_step remove "$uninstall_exe" "${uninstall_args[@]}"
[ "$STEP_CODE" -eq 0 ] || fail "the removal ended with exit code $STEP_CODE"
[ "$(variable "$STEP_TRACE" RESULT)" = COMPLETE ] || fail "Windows Installer did not complete the removal"
echo "-- what is left"
if [ -e "$target_dir/readme.txt" ]; then fail "readme.txt is still installed"; fi
echo "  $target: $( [ -d "$target_dir" ] && echo "the folder is there, readme.txt is gone" || echo "gone")"
show_key "$UNINSTALL_KEY"
show_key "$IDENT_KEY"
if key_exists "$UNINSTALL_KEY" || key_exists "$IDENT_KEY"; then fail "the product is still registered"; fi
if [ -d "$cache_dir" ]; then fail "the product cache $cache is still there"; fi
echo "  the product cache $cache is gone"
# The running cached setup cannot delete itself: its folder moved aside,
# marked for deletion at the next restart.
for aside in "${cache_dir%/}"/../~*; do
  [ -e "$aside" ] || continue
  echo "  moved aside until the next restart: $(winepath_w "$aside")"
  rm -rf "$aside"
done
echo
echo "demo: installed, maintained and removed $TITLE"
