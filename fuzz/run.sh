#!/usr/bin/env bash
# Replays the seeds of every fuzz target, then fuzzes each target for SECONDS seconds (0: only the
# replay). The seeds stay as committed: what fuzzing adds, and any input that breaks a target,
# goes under BUILD/fuzz-work. A target reads fuzz/NAME.dict when there is one (else json.dict) and
# takes further libFuzzer flags from fuzz/NAME.options. Usage: fuzz/run.sh BUILD SECONDS [NAME...]
# (the NAMEs: only those targets).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-0}
shift 2 || shift $#
work=$build/fuzz-work
failed=()
for source in fuzz/*.cpp; do
  name=$(basename "$source" .cpp)
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  target=$build/fuzz/fuzz_$name
  mkdir -p "$work/$name"
  dict=fuzz/json.dict
  [ -f "fuzz/$name.dict" ] && dict=fuzz/$name.dict
  extra=()
  [ -f "fuzz/$name.options" ] && read -ra extra < "fuzz/$name.options"
  options=(-dict="$dict" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/$name-" ${extra[@]+"${extra[@]}"})
  then=""
  [ "$seconds" -gt 0 ] && then=", then fuzzing for $seconds s"
  echo "== fuzz $name: replaying $(ls "fuzz/corpus/$name" | wc -l) seeds$then"
  if ! "$target" "${options[@]}" -runs=0 "fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
    tail -30 "$work/$name.log"; failed+=("$name"); continue
  fi
  if [ "$seconds" -gt 0 ] && ! "$target" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$work/$name" "fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
    tail -40 "$work/$name.log"; failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]} (inputs in $work)"
  exit 1
fi
