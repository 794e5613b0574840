#include "hardware/hdl_generator.hpp"

#include <algorithm>
#include <sstream>

namespace iir::hw {

namespace {

std::uint64_t lowBits(std::uint64_t value, int bits) {
  return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

// Whether value is a two's-complement word of `bits` bits.
bool fitsSigned(std::int64_t value, int bits) {
  if (bits >= 64) return true;
  std::int64_t half = std::int64_t{1} << (bits - 1);
  return value >= -half && value < half;
}

}  // namespace

DaDatapath daDatapath(const DaCascade& cascade, int dataBits) {
  DaDatapath path;
  path.wordLength = cascade.wordLength;
  path.dataBits = dataBits;
  path.romIntegerBits = cascade.romIntegerBits;
  path.sections = static_cast<int>(cascade.sections.size());
  path.shift = cascade.wordLength - 1 - cascade.romIntegerBits;
  // W + B bits hold A; one more keeps A + 2^(SHIFT−1) from overflowing, and
  // the constant itself must fit when the ROM's scale is very small.
  path.accumulatorBits = std::max(cascade.wordLength + dataBits + 1, path.shift + 1);
  path.roundedBits = path.accumulatorBits + std::max(0, -path.shift);
  return path;
}

std::string hdlRefusal(const DaCascade& cascade, int dataBits) {
  std::ostringstream why;
  if (dataBits < kHdlMinDataBits || dataBits > kHdlMaxDataBits) {
    why << "--data-bits must be " << kHdlMinDataBits << ".." << kHdlMaxDataBits << ", not "
        << dataBits;
  } else if (cascade.wordLength < kHdlMinWordLength || cascade.wordLength > kHdlMaxWordLength) {
    why << "--word-length must be " << kHdlMinWordLength << ".." << kHdlMaxWordLength << ", not "
        << cascade.wordLength;
  } else if (cascade.sections.empty()) {
    why << "the design has no sections";
  } else {
    for (std::size_t i = 0; i < cascade.sections.size(); ++i) {
      const DaSection& section = cascade.sections[i];
      for (int e = 0; e < kRomWords; ++e) {
        if (!fitsSigned(section.rom[e], cascade.wordLength)) {
          why << "ROM word " << e << " of section " << i << " (" << section.rom[e]
              << ") does not fit " << cascade.wordLength << " bits";
          return why.str();
        }
      }
    }
  }
  return why.str();
}

std::string hexDigits(std::uint64_t value, int bits) {
  static const char digits[] = "0123456789abcdef";
  value = lowBits(value, bits);
  std::string text((bits + 3) / 4, '0');
  for (std::size_t i = text.size(); i-- > 0; value >>= 4) text[i] = digits[value & 15];
  return text;
}

std::string hexPowerOfTwo(int bit, int width) {
  std::string text((width + 3) / 4, '0');
  text[text.size() - 1 - bit / 4] = "1248"[bit % 4];
  return text;
}

std::string binaryDigits(std::uint64_t value, int bits) {
  std::string text(bits, '0');
  for (int i = 0; i < bits && i < 64; ++i)
    if ((value >> i) & 1) text[bits - 1 - i] = '1';
  return text;
}

std::string hexVectors(std::span<const std::int64_t> codes, int dataBits) {
  std::string text;
  for (std::int64_t code : codes) {
    text += hexDigits(static_cast<std::uint64_t>(code), dataBits);
    text += '\n';
  }
  return text;
}

namespace {

std::string readme(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits);
  bool verilog = request.language == HdlLanguage::Verilog;
  const char* extension = verilog ? ".v" : ".vhd";
  int firstOrder = static_cast<int>(std::count_if(cascade.sections.begin(), cascade.sections.end(),
                                                  [](const DaSection& s) { return s.firstOrder; }));
  auto pad = [](std::string s) {
    s.resize(std::max<std::size_t>(s.size() + 1, 22), ' ');
    return s;
  };
  std::ostringstream text;
  text << "iir_da_cascade: " << request.description << "\n"
       << "A cascade of " << path.sections << (path.sections == 1 ? " section" : " sections")
       << (firstOrder ? " (the last of first order)" : "")
       << " in distributed arithmetic\n(Peled-Liu), bit-serial, "
       << (verilog ? "Verilog-2005" : "VHDL-2008") << ", synthesizable, no vendor primitives.\n\n"
       << "Files\n"
       << "  " << pad("iir_da_cascade" + std::string(extension))
       << "the filter (top: iir_da_cascade)\n"
       << "  " << pad("tb_iir_da_cascade" + std::string(extension)) << "self-checking testbench\n"
       << "  " << pad("vectors_in.hex") << request.input.size()
       << " input codes, B-bit two's complement, hexadecimal\n"
       << "  " << pad("vectors_out.hex") << "the bit-true model's output for them\n\n"
       << "Ports\n"
       << "  " << pad("clk") << "clock, rising edge\n"
       << "  " << pad("rst") << "synchronous reset, active high; clears every state to zero\n"
       << "  " << pad("in_valid") << "in_data holds a sample\n"
       << "  " << pad("in_ready") << "the cascade takes in_data at this clock edge if in_valid\n"
       << "  " << pad("in_data[" + std::to_string(path.dataBits - 1) + ":0]")
       << "signed input sample\n"
       << "  " << pad("out_valid") << "out_data holds a new output sample (one cycle)\n"
       << "  " << pad("out_data[" + std::to_string(path.dataBits - 1) + ":0]")
       << "signed output sample\n\n"
       << "Timing\n"
       << "  One sample every B + 1 = " << path.cyclesPerSample()
       << " clock cycles: in_ready is high in the first cycle of every\n"
       << "  frame; the sign bits are used in that cycle, the other B - 1 bits in the next\n"
       << "  ones, and the last cycle rounds and "
       << (request.overflow == Overflow::Saturate ? "saturates" : "wraps")
       << ". The sections form a pipeline.\n"
       << "  Latency: " << path.latency() << " clock cycles (" << path.sections << " x "
       << path.cyclesPerSample() << ") from the edge that takes a sample to the edge at\n"
       << "  which its output is taken; out_valid is high in the cycle before that edge.\n"
       << "  There is no out_ready: the output must be taken when out_valid is high.\n\n"
       << "Widths\n"
       << "  Data words            B = " << path.dataBits
       << " bits, fractions: code k stands for k * 2^(1-B)\n"
       << "  ROM words             W = " << path.wordLength << " bits, " << cascade.sections.size()
       << " ROM(s) of 32 words (8 for a first-order section)\n"
       << "  ROM integer bits      Er = " << path.romIntegerBits
       << ": word R stands for R * 2^(Er+1-W)\n"
       << "  Accumulator           " << path.accumulatorBits << " bits, exact\n"
       << "  Rounding              half up, dropping " << std::max(0, path.shift)
       << " bits of the accumulator\n"
       << "  Overflow              "
       << (request.overflow == Overflow::Saturate ? "saturate to the nearest end of the range"
                                                  : "wrap modulo 2^B")
       << "\n\n"
       << "How to simulate (prints PASS <n> samples, or the first mismatch and fails)\n";
  if (verilog) {
    text << "  iverilog -g2005 -o tb.vvp iir_da_cascade.v tb_iir_da_cascade.v\n"
         << "  vvp -n tb.vvp\n";
  } else {
    text << "  ghdl -a --std=08 iir_da_cascade.vhd tb_iir_da_cascade.vhd\n"
         << "  ghdl -e --std=08 tb_iir_da_cascade\n"
         << "  ghdl -r --std=08 tb_iir_da_cascade\n";
  }
  text << "Run it in this directory: the testbench reads the vectors from here.\n";
  if (!verilog)
    text << "(--ieee-asserts=disable-at-0 to the run silences the warnings of time 0.)\n";
  return text.str();
}

}  // namespace

std::string hdlHeader(const DaCascade& cascade, const HdlRequest& request,
                      const std::string& comment) {
  DaDatapath path = daDatapath(cascade, request.dataBits);
  std::ostringstream text;
  auto line = [&](const std::string& s) { text << comment << (s.empty() ? "" : " ") << s << '\n'; };
  line("iir_da_cascade: " + request.description);
  line("Generated by iirdesign.");
  line("");
  line("A cascade of " + std::to_string(path.sections) +
       " sections in distributed arithmetic (Peled-Liu). Each section evaluates");
  line("  y(n) = a0 x(n) + a1 x(n-1) + a2 x(n-2) - b1 y(n-1) - b2 y(n-2)");
  line("bit-serially, most significant bit first: bit j of x(n), x(n-1), x(n-2),");
  line("y(n-1), y(n-2) addresses its ROM (16 Y2 + 8 Y1 + 4 X2 + 2 X1 + X0; a first-order");
  line("section 4 Y1 + 2 X1 + X0 into 8 words), and the accumulator sums exactly");
  line("  A = -R[e0] 2^(B-1) + sum_{j=1}^{B-1} R[e_j] 2^(B-1-j)");
  line("(the sign bits weigh -1). The output k = floor(A / 2^SHIFT + 1/2) is rounded");
  line("half up and " + std::string(request.overflow == Overflow::Saturate
                                        ? "saturated to B bits."
                                        : "wrapped modulo 2^B."));
  line("");
  line("  B (data bits)         " + std::to_string(path.dataBits));
  line("  W (ROM word bits)     " + std::to_string(path.wordLength));
  line("  Er (ROM integer bits) " + std::to_string(path.romIntegerBits) +
       ": ROM word R stands for R 2^(Er+1-W)");
  line("  accumulator           " + std::to_string(path.accumulatorBits) + " bits");
  line("  SHIFT = W - 1 - Er    " + std::to_string(path.shift));
  line("");
  line("Timing: one sample every B + c = " + std::to_string(path.dataBits) +
       " + 1 = " + std::to_string(path.cyclesPerSample()) + " clock cycles (c = 1).");
  line("A frame: the first cycle loads the words and subtracts the sign bits' ROM word");
  line("(in_ready is high in it), B - 1 cycles add the other bits, the last rounds.");
  line("The sections form a pipeline, one frame each.");
  line("Latency: " + std::to_string(path.latency()) +
       " cycles (sections x (B + 1)) from the edge that");
  line("takes a sample to the edge at which out_valid and its out_data are taken.");
  return text.str();
}

std::vector<HdlFile> generateHdl(const DaCascade& cascade, const HdlRequest& request) {
  bool verilog = request.language == HdlLanguage::Verilog;
  std::vector<HdlFile> files;
  files.push_back({verilog ? "iir_da_cascade.v" : "iir_da_cascade.vhd",
                   verilog ? verilogCascade(cascade, request) : vhdlCascade(cascade, request)});
  files.push_back({verilog ? "tb_iir_da_cascade.v" : "tb_iir_da_cascade.vhd",
                   verilog ? verilogTestbench(cascade, request) : vhdlTestbench(cascade, request)});
  files.push_back({"vectors_in.hex", hexVectors(request.input, request.dataBits)});
  files.push_back({"vectors_out.hex", hexVectors(request.expected, request.dataBits)});
  files.push_back({"README.txt", readme(cascade, request)});
  return files;
}

}  // namespace iir::hw
