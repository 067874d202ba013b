#!/usr/bin/env bash
# Runs the test tiers: native unit tests, Windows tests under Wine, the
# end-to-end setups under Wine, and a short smoke run of every fuzz target.
# With arguments, only those tiers. A tier fails when it cannot start (no
# display, no Wine prefix), when it runs no test at all, or when a test
# fails; each tier says how many of its tests were skipped.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh
tiers=${*:-native windows e2e fuzz}
failed=()
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# skipped TIER COUNT: one line a tier, so a tier that quietly skips shows.
skipped() { echo "== $1: ${2:-0} skipped"; }

for tier in $tiers; do
  case $tier in
    native)
      echo "== native unit tests"
      ctest --test-dir build/native --output-on-failure --no-tests=error -j "$(nproc)" | tee "$logs/native" \
        || failed+=(native)
      skipped native "$(grep -c '(Skipped)$' "$logs/native")"
      ;;
    windows | e2e)
      # Every build that this machine can run, each in a prefix of its own.
      for arch in $QV_WINARCHS; do
        QV_BUILD=$arch source scripts/wine-env.sh || { failed+=("$tier ($arch)"); continue; }
        export WINEPREFIX=$PWD/build/wineprefix-$arch QV_E2E_PREFIX=$PWD/build/e2e-prefix-$arch
        if ! qv_start_wine; then failed+=("$tier ($arch): Wine did not start"); continue; fi
        if [ "$tier" = windows ]; then
          echo "== Windows tests under Wine ($arch)"
          (cd "build/$arch/tests" && "$QV_WINE" windows_tests.exe) | tee "$logs/windows" || failed+=("windows ($arch)")
          grep -q '^\[  PASSED  \] [1-9]' "$logs/windows" || failed+=("windows ($arch): no test passed")
          skipped "windows ($arch)" "$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?,.*/\1/p' "$logs/windows")"
        else
          echo "== end-to-end setups under Wine ($arch)"
          QV_BUILD=$arch /usr/bin/python3 -m pytest tests/e2e -q -rs | tee "$logs/e2e" || failed+=("e2e ($arch)")
          skipped "e2e ($arch)" "$(tail -n 1 "$logs/e2e" | grep -o '[0-9]* skipped' | grep -o '[0-9]*')"
        fi
        qv_stop_wine
      done
      ;;
    fuzz)
      echo "== fuzz smoke runs"
      targets=(build/fuzz/bin/fuzz_*)
      [ -x "${targets[0]}" ] || { failed+=("fuzz: no target built"); continue; }
      # The archive target's seeds are archives 7zz writes, made once a build.
      [ -d build/fuzz/seeds/fuzz_archive ] || fuzz/make_archive_seeds.sh "$PWD/build/fuzz/seeds/fuzz_archive" \
        || failed+=("fuzz: no archive seeds")
      for target in "${targets[@]}"; do
        name=$(basename "$target")
        # A target's seeds (fuzz/seeds/NAME, or made in build/fuzz/seeds/NAME)
        # start its corpus; what the runs add is kept in build/fuzz/corpus/NAME
        # from run to run, never in the sources.
        mkdir -p "build/fuzz/corpus/$name"
        corpus=("build/fuzz/corpus/$name")
        for seeds in "fuzz/seeds/$name" "build/fuzz/seeds/$name"; do
          [ -d "$seeds" ] && corpus+=("$seeds")
        done
        "$target" "${corpus[@]}" -max_total_time="${QV_FUZZ_SECONDS:-15}" -rss_limit_mb=2048 -print_final_stats=0 \
          >"build/fuzz/$name.log" 2>&1 || { tail -20 "build/fuzz/$name.log"; failed+=("fuzz:$name"); }
      done
      ;;
    *)
      echo "run-tests: unknown tier '$tier' (native, windows, e2e, fuzz)" >&2
      failed+=("unknown tier $tier")
      ;;
  esac
done
qv_stop_wine

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all test tiers passed"
