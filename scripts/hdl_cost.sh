#!/usr/bin/env bash
# The cost of the generated hardware on a real FPGA flow: for each K given
# (bits per clock; default 1 2 4 8 16) the Verilog of a design (default: the
# program's default design, elliptic band-pass, B = W = 16) goes through Yosys
# (synth_ice40) and nextpnr-ice40 (iCE40 HX8K, ct256 package, one seed), and
# one table shows the logic cells, Fmax, clocks per sample, samples per second
# and samples per second per logic cell.
#   scripts/hdl_cost.sh BUILD/iirdesign [K ...] [-- hdl options]
# The hdl options replace "--data-bits 16 --word-length 16". SEED (default 1)
# picks nextpnr's seed. Fails when a tool fails or the design does not fit.
set -euo pipefail

binary=${1:?usage: hdl_cost.sh IIRDESIGN [K ...] [-- hdl options]}
shift
widths=()
while [[ $# -gt 0 && "$1" != "--" ]]; do widths+=("$1"); shift; done
[[ "${1:-}" == "--" ]] && shift
design=("$@")
[[ ${#widths[@]} -eq 0 ]] && widths=(1 2 4 8 16)
[[ ${#design[@]} -eq 0 ]] && design=(--data-bits 16 --word-length 16)
seed=${SEED:-1}
for tool in yosys nextpnr-ice40; do
  command -v "$tool" >/dev/null || { echo "hdl_cost: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-4s %12s %10s %18s %14s %22s\n' "K" "logic cells" "Fmax MHz" "clocks per sample" \
  "samples/s" "samples/s per cell"
for K in "${widths[@]}"; do
  out="$work/K$K"
  summary=$("$binary" hdl --lang verilog --out "$out" --samples 1 --bits-per-cycle "$K" \
    "${design[@]}")
  cycles=$(sed -n 's/.*one sample per \([0-9]*\) cycle.*/\1/p' <<<"$summary")
  (cd "$out" && yosys -q -l yosys.log \
    -p 'read_verilog iir_da_cascade.v; synth_ice40 -top iir_da_cascade -json design.json' \
    >/dev/null)
  # Timing is a report here, not a constraint: a low target never fails.
  if ! nextpnr-ice40 --hx8k --package ct256 --json "$out/design.json" --seed "$seed" --freq 1 \
    2>"$out/nextpnr.log" >/dev/null; then
    echo "hdl_cost: nextpnr-ice40 failed for K = $K (does the design fit?):" >&2
    grep -E 'ERROR|error' "$out/nextpnr.log" | head -5 >&2
    exit 1
  fi
  cells=$(awk '$2 == "ICESTORM_LC:" {split($3, a, "/"); n = a[1]} END {print n}' "$out/nextpnr.log")
  fmax=$(sed -n 's/.*Max frequency for clock .*: \([0-9.]*\) MHz.*/\1/p' "$out/nextpnr.log" | tail -1)
  if [[ -z "$cells" || -z "$fmax" || -z "$cycles" ]]; then
    echo "hdl_cost: no cell count, Fmax or clocks per sample for K = $K" >&2
    exit 1
  fi
  awk -v k="$K" -v cells="$cells" -v fmax="$fmax" -v cycles="$cycles" 'BEGIN {
    rate = fmax * 1e6 / cycles
    printf "%-4s %12d %10.2f %18d %13.2fM %22.0f\n", k, cells, fmax, cycles, rate / 1e6, rate / cells
  }'
done
