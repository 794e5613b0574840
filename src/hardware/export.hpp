// Export of the cascade at word length W to the files hardware tools read.
//
// One memory per section, W bits wide, words in W-bit two's complement: a
// second-order section's 32 words addressed as the ROM map (16·Y2 + 8·Y1 +
// 4·X2 + 2·X1 + X0), a first-order section's 8 words addressed by
// 4·Y1 + 2·X1 + X0, which are the ROM map's entries 0–3 then 8–11.
//
//   coe   rom_s<i>.coe   FPGA vendor memory generators (radix 16)
//   mif   rom_s<i>.mif   memory initialisation file (unsigned addresses, hex data)
//   hex   rom_s<i>.hex   one word per line, for $readmemh
//   vhdl  iir_rom_pkg.vhd  widths, ROM integer bits, one constant array per section
//   c     iir_filter.h   quantised coefficients as integers with their step, and the ROM words
//   sos   sos.csv        b0,b1,b2,a0,a1,a2 per section, numerator first, quantised values
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hardware/da_cascade.hpp"

namespace iir::hw {

enum class ExportFormat { Coe, Mif, Hex, Vhdl, C, Sos };

// The format of its command-line name (coe, mif, hex, vhdl, c, sos).
std::optional<ExportFormat> exportFormatOf(std::string_view name);


struct ExportFile {
  std::string name;  // file name within the output directory
  std::string text;
};

// The files of a format; `design` describes the design in their comment lines.
std::vector<ExportFile> exportFiles(const DaCascade& cascade, ExportFormat format,
                                    const std::string& design);

}  // namespace iir::hw
