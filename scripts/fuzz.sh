#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# (default 60) on its corpus in fuzz/corpus/<target>; inputs that add coverage
# are merged into it. A crash leaves its input in fuzz/out/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths: a fuzzer may work in a scratch folder of its own, and
# the merge starts the fuzzer again by the name it was started with.
root=$PWD
seconds=${FUZZ_SECONDS:-60}
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIIR_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p fuzz/out
status=0
for fuzzer in "$root/$build"/fuzzers/fuzz_*; do
  name=$(basename "$fuzzer")
  corpus=$root/fuzz/corpus/$name
  scratch=$(mktemp -d)
  mkdir -p "$corpus"
  echo "== $name: ${seconds}s"
  # New inputs go to a scratch folder; afterwards only those that add
  # coverage are merged into the kept corpus, so it stays small.
  if ! "$fuzzer" "$scratch" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$root/fuzz/out/$name-" -print_final_stats=1 2> "fuzz/out/$name.log"; then
    echo "!! $name found a failure: see fuzz/out/$name.log"
    status=1
  fi
  grep -E "stat::number_of_executed_units" "fuzz/out/$name.log" | tail -1 || true
  "$fuzzer" -merge=1 "$corpus" "$scratch" > "fuzz/out/$name.merge.log" 2>&1 || true
  rm -rf "$scratch"
done
exit $status
