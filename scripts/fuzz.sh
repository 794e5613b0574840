#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# (default 60) on its corpus in fuzz/corpus/<target>; new interesting inputs
# are kept there. A crash leaves its input in fuzz/out/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIIR_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p fuzz/out
status=0
for fuzzer in "$build"/fuzzers/fuzz_*; do
  name=$(basename "$fuzzer")
  corpus=fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "== $name: ${seconds}s"
  if ! "$fuzzer" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="fuzz/out/$name-" -print_final_stats=1 2> "fuzz/out/$name.log"; then
    echo "!! $name found a failure: see fuzz/out/$name.log"
    status=1
  fi
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "fuzz/out/$name.log" | tail -1 || true
done
exit $status
