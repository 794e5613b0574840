#!/usr/bin/env bash
# The cost of the generated hardware: for each data/ROM word pair B:W given
# (default 16:16) the Verilog of the default design (elliptic band-pass, or
# the design options after --) goes through Yosys's generic synthesis (cells,
# flip-flops) and an iCE40 flow (synth_ice40, nextpnr-ice40 on an HX8K in
# the CT256 package, seed 1): logic cells, Fmax, clocks per sample, samples
# per second and samples per second per logic cell.
#   scripts/hdl_cost.sh BUILD/iirdesign [B:W ...] [-- design options]
set -euo pipefail

binary=${1:?usage: hdl_cost.sh IIRDESIGN [B:W ...] [-- design options]}
shift
pairs=()
while [[ $# -gt 0 && "$1" != "--" ]]; do pairs+=("$1"); shift; done
[[ "${1:-}" == "--" ]] && shift
design=("$@")
[[ ${#pairs[@]} -eq 0 ]] && pairs=(16:16)
for tool in yosys nextpnr-ice40; do
  command -v "$tool" >/dev/null || { echo "hdl_cost: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-4s %-4s %-8s %8s %6s | %11s %10s %7s %10s %13s\n' \
  "B" "W" "sections" "cells" "FFs" "logic cells" "Fmax MHz" "clocks" "MS/s" "S/s per cell"
for pair in "${pairs[@]}"; do
  B=${pair%%:*}
  W=${pair##*:}
  out="$work/B${B}_W${W}"
  summary=$("$binary" hdl --lang verilog --out "$out" --data-bits "$B" --word-length "$W" \
    --samples 1 "${design[@]}")
  clocks=$(sed -n 's/.*one sample per \([0-9]*\) cycles.*/\1/p' <<<"$summary")
  (cd "$out" && yosys -q -l yosys.log \
    -p 'read_verilog iir_da_cascade.v; synth -flatten -top iir_da_cascade; stat' >/dev/null)
  cells=$(awk '/Number of cells:/ {n = $4} END {print n}' "$out/yosys.log")
  flops=$(awk '/Number of cells:/ {n = 0} /\$_.*DFF/ {n += $2} END {print n + 0}' "$out/yosys.log")
  sections=$(grep -c '^module iir_da_cascade_rom_s' "$out/iir_da_cascade.v")
  (cd "$out" && yosys -q -p 'read_verilog iir_da_cascade.v; synth_ice40 -top iir_da_cascade -json ice40.json' >/dev/null &&
    nextpnr-ice40 --hx8k --package ct256 --json ice40.json --seed 1 --log nextpnr.log >/dev/null 2>&1)
  lcs=$(sed -n 's/.*ICESTORM_LC: *\([0-9]*\)\/.*/\1/p' "$out/nextpnr.log" | tail -1)
  fmax=$(sed -n "s/.*Max frequency for clock.*: \([0-9.]*\) MHz.*/\1/p" "$out/nextpnr.log" | tail -1)
  awk -v B="$B" -v W="$W" -v s="$sections" -v c="$cells" -v f="$flops" -v lc="$lcs" \
    -v fmax="$fmax" -v k="$clocks" 'BEGIN {
      rate = fmax * 1e6 / k
      printf "%-4s %-4s %-8s %8s %6s | %11s %10.2f %7s %10.2f %13.0f\n", B, W, s, c, f, lc, fmax, k,
        rate / 1e6, rate / lc
    }'
done
