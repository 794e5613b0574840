#!/usr/bin/env bash
# The cost of the generated hardware: Yosys synthesises the Verilog of the
# default design (elliptic band-pass) for each data/ROM word pair B:W given
# (default 16:16) and prints its cell counts, flip-flops apart.
#   scripts/hdl_cost.sh BUILD/iirdesign [B:W ...] [-- design options]
set -euo pipefail

binary=${1:?usage: hdl_cost.sh IIRDESIGN [B:W ...] [-- design options]}
shift
pairs=()
while [[ $# -gt 0 && "$1" != "--" ]]; do pairs+=("$1"); shift; done
[[ "${1:-}" == "--" ]] && shift
design=("$@")
[[ ${#pairs[@]} -eq 0 ]] && pairs=(16:16)
command -v yosys >/dev/null || { echo "hdl_cost: yosys is missing: run scripts/setup.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-8s %-8s %-9s %10s %12s\n' "B" "W" "sections" "cells" "flip-flops"
for pair in "${pairs[@]}"; do
  B=${pair%%:*}
  W=${pair##*:}
  out="$work/B${B}_W${W}"
  "$binary" hdl --lang verilog --out "$out" --data-bits "$B" --word-length "$W" --samples 1 \
    "${design[@]}" >/dev/null
  (cd "$out" && yosys -q -l yosys.log -p 'read_verilog iir_da_cascade.v; synth -top iir_da_cascade; stat' >/dev/null)
  # The whole design's statistics: the log's last "design hierarchy" block.
  start=$(grep -n '=== design hierarchy ===' "$out/yosys.log" | tail -1 | cut -d: -f1)
  stats=$(tail -n +"$start" "$out/yosys.log")
  cells=$(awk '/Number of cells:/ {n = $4} END {print n}' <<<"$stats")
  flops=$(awk '/\$_.*DFF/ {n += $2} END {print n + 0}' <<<"$stats")
  sections=$(grep -c '^module iir_da_cascade_rom_s' "$out/iir_da_cascade.v")
  printf '%-8s %-8s %-9s %10s %12s\n' "$B" "$W" "$sections" "$cells" "$flops"
  if [[ ${#pairs[@]} -eq 1 ]]; then
    echo
    awk '/Number of cells:/ {show = 1; next} show && /\$/ {print "  " $0}' <<<"$stats"
  fi
done
