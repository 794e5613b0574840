/*
 * Turns a quantised cascade and a request into synthesizable HDL and its accompanying files.
 * daDatapath derives the widths of shift, accumulator and register from W, Er and K; hdlRefusal
 * and hdlNameRefusal check the options and return an empty string when they are acceptable.
 * hdlPlan bundles the cascade, the request and that datapath, and the readme writers read
 * everything they print from it, in the fixed order set by readme. Small formatters (hexDigits,
 * binaryDigits, hexPowerOfTwo, adderTree, writeComment) serve the language back-ends. generateHdl
 * gathers the top file, the testbench, the two vector files and README.txt into one list.
 */
#include "hardware/hdl_generator.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>

#include "hardware/hdl_phases.hpp"
#include "hardware/headroom.hpp"

namespace iir::hw {

namespace {

std::uint64_t lowBits(std::uint64_t value, int bits) {
  // The case of 64 or more bits is handled apart, because shifting a 64-bit value by 64 is
  // undefined. With 0 bits the mask is 0.
  return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

// Whether value is a two's-complement word of `bits` bits.
bool fitsSigned(std::int64_t value, int bits) {
  if (bits >= 64) return true;
  // For 4 bits, half = 8, so the accepted range is −8…7.
  std::int64_t half = std::int64_t{1} << (bits - 1);
  return value >= -half && value < half;
}

}  // namespace

DaDatapath daDatapath(const DaCascade& cascade, int dataBits, int bitsPerCycle) {
  DaDatapath path;
  const int W = cascade.wordLength;
  const int K = bitsPerCycle;
  path.wordLength = W;
  path.dataBits = dataBits;
  path.bitsPerCycle = K;
  path.romIntegerBits = cascade.romIntegerBits;
  path.sections = static_cast<int>(cascade.sections.size());
  // For example, W = 16 and Er = 1 give SHIFT = 14, the number of low accumulator bits dropped
  // when rounding to an output code.
  path.shift = W - 1 - cascade.romIntegerBits;
  // A digit's sum: |R| ≤ 2^(W−1) makes |P| ≤ 2^(W−1)·(2^K − 1), and the
  // accumulator, A's part above the digits already dropped, stays within
  // 2^(W−1) plus what is left of the rounding constant 2^(SHIFT−1). While that
  // constant is below 2^(W+K−2), W + K + 1 bits hold the sum; beyond, the
  // constant rules and SHIFT + 2 bits do.
  path.accumulatorBits = path.shift <= W + K - 1 ? W + K + 1 : path.shift + 2;
  // The register holds the sum shifted right by K, and the constant itself.
  path.registerBits = std::max(path.accumulatorBits - K, std::max(path.shift, 0) + 1);
  // This keeps the accumulator at least as wide as the register. In the example, the register gets
  // max(17, 15) = 17 bits and the accumulator stays at 21.
  path.accumulatorBits = std::max(path.accumulatorBits, path.registerBits);
  path.roundedBits = path.totalBits() - path.shift;
  return path;
}

// The checks run in a fixed order and report only the first failure. Data bits are checked first
// because the bits-per-cycle range depends on them. An empty result means the cascade and options
// pass.
std::string hdlRefusal(const DaCascade& cascade, int dataBits, int bitsPerCycle) {
  std::ostringstream why;
  if (dataBits < kMinDataBits || dataBits > kMaxDataBits) {
    why << "--data-bits must be " << kMinDataBits << ".." << kMaxDataBits << ", not " << dataBits;
  } else if (bitsPerCycle < 1 || bitsPerCycle > dataBits) {
    why << "--bits-per-cycle must be 1.." << dataBits << " (the data bits), not " << bitsPerCycle;
  } else if (cascade.wordLength < kShortestWord || cascade.wordLength > kMaxWordLength) {
    why << "--word-length must be " << kShortestWord << ".." << kMaxWordLength << ", not "
        << cascade.wordLength;
  } else if (cascade.sections.empty()) {
    why << "the design has no sections";
  } else {
    for (std::size_t i = 0; i < cascade.sections.size(); ++i) {
      const DaSection& section = cascade.sections[i];
      // Every one of the kRomWords entries is checked, first-order sections included. The first
      // word that does not fit ends the search.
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

namespace {

// The reserved words of Verilog-2005, of SystemVerilog (which Verilator and
// most synthesis tools read .v files as) and of VHDL-2008, in lower case.
// clang-format off
constexpr std::string_view kVerilogReserved[] = {
    "always", "and", "assign", "automatic", "begin", "buf", "bufif0", "bufif1", "case", "casex",
    "casez", "cell", "cmos", "config", "deassign", "default", "defparam", "design", "disable",
    "edge", "else", "end", "endcase", "endconfig", "endfunction", "endgenerate", "endmodule",
    "endprimitive", "endspecify", "endtable", "endtask", "event", "for", "force", "forever",
    "fork", "function", "generate", "genvar", "highz0", "highz1", "if", "ifnone", "incdir",
    "include", "initial", "inout", "input", "instance", "integer", "join", "large", "liblist",
    "library", "localparam", "macromodule", "medium", "module", "nand", "negedge", "nmos", "nor",
    "noshowcancelled", "not", "notif0", "notif1", "or", "output", "parameter", "pmos", "posedge",
    "primitive", "pull0", "pull1", "pulldown", "pullup", "pulsestyle_ondetect",
    "pulsestyle_onevent", "rcmos", "real", "realtime", "reg", "release", "repeat", "rnmos",
    "rpmos", "rtran", "rtranif0", "rtranif1", "scalared", "showcancelled", "signed", "small",
    "specify", "specparam", "strong0", "strong1", "supply0", "supply1", "table", "task", "time",
    "tran", "tranif0", "tranif1", "tri", "tri0", "tri1", "triand", "trior", "trireg", "unsigned",
    "use", "uwire", "vectored", "wait", "wand", "weak0", "weak1", "while", "wire", "wor", "xnor",
    "xor"};

constexpr std::string_view kSystemVerilogReserved[] = {
    "accept_on", "alias", "always_comb", "always_ff", "always_latch", "assert", "assume",
    "before", "bind", "bins", "binsof", "bit", "break", "byte", "chandle", "checker", "class",
    "clocking", "const", "constraint", "context", "continue", "cover", "covergroup",
    "coverpoint", "cross", "dist", "do", "endchecker", "endclass", "endclocking", "endgroup",
    "endinterface", "endpackage", "endprogram", "endproperty", "endsequence", "enum",
    "eventually", "expect", "export", "extends", "extern", "final", "first_match", "foreach",
    "forkjoin", "global", "iff", "ignore_bins", "illegal_bins", "implements", "implies",
    "import", "inside", "int", "interconnect", "interface", "intersect", "join_any",
    "join_none", "let", "local", "logic", "longint", "matches", "modport", "nettype", "new",
    "nexttime", "null", "package", "packed", "priority", "program", "property", "protected",
    "pure", "rand", "randc", "randcase", "randsequence", "ref", "reject_on", "restrict",
    "return", "s_always", "s_eventually", "s_nexttime", "s_until", "s_until_with", "sequence",
    "shortint", "shortreal", "soft", "solve", "static", "string", "strong", "struct", "super",
    "sync_accept_on", "sync_reject_on", "tagged", "this", "throughout", "timeprecision",
    "timeunit", "type", "typedef", "union", "unique", "unique0", "until", "until_with",
    "untyped", "var", "virtual", "void", "wait_order", "weak", "wildcard", "with", "within"};

constexpr std::string_view kVhdlReserved[] = {
    "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert",
    "assume", "assume_guarantee", "attribute", "begin", "block", "body", "buffer", "bus", "case",
    "component", "configuration", "constant", "context", "cover", "default", "disconnect",
    "downto", "else", "elsif", "end", "entity", "exit", "fairness", "file", "for", "force",
    "function", "generate", "generic", "group", "guarded", "if", "impure", "in", "inertial",
    "inout", "is", "label", "library", "linkage", "literal", "loop", "map", "mod", "nand", "new",
    "next", "nor", "not", "null", "of", "on", "open", "or", "others", "out", "package",
    "parameter", "port", "postponed", "procedure", "process", "property", "protected", "pure",
    "range", "record", "register", "reject", "release", "rem", "report", "restrict",
    "restrict_guarantee", "return", "rol", "ror", "select", "sequence", "severity", "shared",
    "signal", "sla", "sll", "sra", "srl", "strong", "subtype", "then", "to", "transport", "type",
    "unaffected", "units", "until", "use", "variable", "vmode", "vprop", "vunit", "wait", "when",
    "while", "with", "xnor", "xor",
    // and those of its analogue and mixed-signal extension, which GHDL warns of
    "across", "break", "limit", "nature", "noise", "procedural", "quantity", "reference",
    "spectrum", "subnature", "terminal", "through", "tolerance"};
// clang-format on

template <std::size_t N>
bool listed(const std::string_view (&words)[N], std::string_view word) {
  // A linear search of the list; the word must match exactly, with case.
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

}  // namespace

std::string hdlNameRefusal(const std::string& name) {
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  auto letterOrDigit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // The name must start with a letter and end with a letter or digit. That rules out a leading or
  // trailing underscore, such as "_x" or "x_".
  bool identifier = !name.empty() && letter(name.front()) && letterOrDigit(name.back());
  for (std::size_t i = 0; identifier && i < name.size(); ++i) {
    // VHDL allows no other character, nor two underscores in a row.
    identifier = letterOrDigit(name[i]) || (name[i] == '_' && name[i + 1] != '_');
  }
  if (!identifier) {
    return "--name must be an identifier of Verilog and VHDL (a letter, then letters, digits "
           "and single underscores, not ending in one), not '" +
           name + "'";
  }
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Verilog's words are case-sensitive and all lower case; VHDL's are not.
  if (listed(kVerilogReserved, name) || listed(kSystemVerilogReserved, name))
    return "--name '" + name + "' is a reserved word of Verilog";
  if (listed(kVhdlReserved, lower)) return "--name '" + name + "' is a reserved word of VHDL";
  return {};
}

std::string hexDigits(std::uint64_t value, int bits) {
  static const char digits[] = "0123456789abcdef";
  value = lowBits(value, bits);
  // One digit per 4 bits, rounded up, is filled from the right. For example, value −5 with 8 bits
  // keeps 0xFB and gives "fb"; 0 bits give an empty string.
  std::string text((bits + 3) / 4, '0');
  for (std::size_t i = text.size(); i-- > 0; value >>= 4) text[i] = digits[value & 15];
  return text;
}

std::string hexPowerOfTwo(int bit, int width) {
  std::string text((width + 3) / 4, '0');
  // The digit that holds the bit gets 1, 2, 4 or 8. For example, bit 9 of width 10 gives three
  // digits with '2' first: "200". The bit must lie inside the width.
  text[text.size() - 1 - bit / 4] = "1248"[bit % 4];
  return text;
}

std::string binaryDigits(std::uint64_t value, int bits) {
  std::string text(bits, '0');
  // The most significant bit comes first. For example, 5 in 4 bits gives "0101", and −1 in 4 bits
  // gives "1111". Positions above bit 63 stay '0'.
  for (int i = 0; i < bits && i < 64; ++i)
    if ((value >> i) & 1) text[bits - 1 - i] = '1';
  return text;
}

std::string hexVectors(std::span<const std::int64_t> codes, int dataBits) {
  std::string text;
  for (std::int64_t code : codes) {
    // Each code is written as a B-bit two's-complement word, one per line, for the testbench to
    // read.
    text += hexDigits(static_cast<std::uint64_t>(code), dataBits);
    text += '\n';
  }
  return text;
}

HdlPlan hdlPlan(const DaCascade& cascade, const HdlRequest& request) {
  HdlPlan plan{cascade, request, daDatapath(cascade, request.dataBits, request.bitsPerCycle)};
  plan.count = cascade.sections.size();
  for (const DaSection& s : cascade.sections)
    (s.firstOrder ? plan.anyFirstOrder : plan.anySecondOrder) = true;
  return plan;
}

std::vector<AdderNode> adderTree(std::vector<std::string> leaves, const std::string& prefix) {
  std::vector<AdderNode> nodes;
  // Leaves are summed in pairs, level by level, and an odd leaf is carried up unchanged. With 5
  // leaves and prefix "s", the nodes are s0_0, s0_1, then s1_0, then s2_0, which adds s1_0 to the
  // carried fifth leaf.
  for (int level = 0; leaves.size() > 1; ++level) {
    std::vector<std::string> next;
    for (std::size_t i = 0; i + 1 < leaves.size(); i += 2) {
      std::string name = prefix + std::to_string(level) + "_" + std::to_string(i / 2);
      // The last field is true only for the first pair of level 0. Each node's name is the operand
      // name used at the next level.
      nodes.push_back({name, leaves[i], leaves[i + 1], level == 0 && i == 0});
      next.push_back(std::move(name));
    }
    if (leaves.size() % 2) next.push_back(leaves.back());
    leaves = std::move(next);
  }
  // n leaves give n − 1 nodes, the root last; zero or one leaf gives none.
  return nodes;
}

void writeComment(std::ostream& out, std::string_view lead, std::string_view lines) {
  while (!lines.empty()) {
    // Each piece runs through its newline, or to the end of the text if no newline remains. "a\nb"
    // gives lead + "a\n", then lead + "b" with no newline added.
    const std::size_t end = std::min(lines.find('\n'), lines.size() - 1) + 1;
    out << lead << lines.substr(0, end);
    lines.remove_prefix(end);
  }
}

namespace {

// text broken between words into lines of at most width columns, each
// starting with indent.
std::string wrapped(const std::string& text, const std::string& indent, std::size_t width) {
  std::istringstream words(text);
  std::string out, line, word;
  while (words >> word) {
    // The line is broken before a word that would pass the width. A word longer than the width
    // still gets a line of its own, and runs of whitespace collapse to single spaces.
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

std::string topFileName(const HdlRequest& request) {
  return request.name + (request.language == HdlLanguage::Verilog ? ".v" : ".vhd");
}

std::string benchFileName(const HdlRequest& request) { return "tb_" + topFileName(request); }

// A README row's first column: the name, padded to where the explanations align.
std::string column(std::string s) {
  // Names are padded to 26 columns so the explanations line up; a longer name still gets one space
  // before its text.
  s.resize(std::max<std::size_t>(s.size() + 1, 26), ' ');
  return s;
}

// What the design is, and the files of the set: the reader's first question
// is which file to hand to which tool.
void readmeFiles(std::ostream& text, const HdlPlan& plan) {
  const HdlRequest& request = plan.request;
  const DaDatapath& path = plan.path;
  const bool verilog = request.language == HdlLanguage::Verilog;
  const std::string& name = request.name;
  // The first-order sections are counted, but only whether any exists changes the text.
  const int firstOrder =
      static_cast<int>(std::count_if(plan.cascade.sections.begin(), plan.cascade.sections.end(),
                                     [](const DaSection& s) { return s.firstOrder; }));
  text << name << ": " << request.description << "\n"
       << "A cascade of " << path.sections << (path.sections == 1 ? " section" : " sections")
       << (firstOrder ? " (the last of first order)" : "")
       << " in distributed arithmetic\n(Peled-Liu), " << path.bitsPerCycle
       << (path.bitsPerCycle == 1 ? " bit" : " bits") << " a clock, "
       << (verilog ? "Verilog-2005" : "VHDL-2008") << ", synthesizable, no vendor primitives.\n\n"
       << "Files\n"
       << "  " << column(topFileName(request)) << "the whole filter: top "
       << (verilog ? "module " : "entity ") << name << ",\n"
       << "  " << column("") << "every other " << (verilog ? "module" : "unit") << " named " << name
       << "_*\n"
       << "  " << column(benchFileName(request)) << "self-checking testbench\n"
       << "  " << column("vectors_in.hex") << request.input.size()
       << " input codes, B-bit two's complement, hexadecimal\n"
       << "  " << column("vectors_out.hex") << "the bit-true model's output for them\n\n";
}

// The ports and the stream's rules: everything a design that instantiates the
// filter must know, the same in both languages.
void readmeInterface(std::ostream& text, const HdlPlan& plan) {
  const DaDatapath& path = plan.path;
  const std::string msb = std::to_string(path.dataBits - 1);
  // The port list is the same in both languages; only the MSB index depends on B.
  text << "Interface: AXI4-Stream, one slave (input) and one master (output) port\n"
       << "  " << column("aclk") << "clock, rising edge\n"
       << "  " << column("aresetn") << "synchronous reset, active low; clears every state to zero\n"
       << "  " << column("s_axis_tdata[" + msb + ":0]") << "signed input sample\n"
       << "  " << column("s_axis_tvalid") << "s_axis_tdata holds a sample\n"
       << "  " << column("s_axis_tready") << "the filter takes it at this clock edge if valid\n"
       << "  " << column("m_axis_tdata[" + msb + ":0]") << "signed output sample\n"
       << "  " << column("m_axis_tvalid") << "m_axis_tdata holds an output sample\n"
       << "  " << column("m_axis_tready") << "the sink takes it at this clock edge if valid\n"
       << "  A transfer happens at a rising edge where valid and ready are both high. Any\n"
       << "  pattern of s_axis_tvalid and m_axis_tready is allowed: no sample is lost,\n"
       << "  repeated or reordered, and m_axis_tdata holds while m_axis_tvalid is high and\n"
       << (path.cyclesPerSample() > 1
               ? "  the sink is not ready. Both ready and valid outputs come straight from\n"
                 "  registers, and the input is registered before it reaches the arithmetic.\n\n"
               : "  the sink is not ready. m_axis_tvalid comes straight from a register, and\n"
                 "  the input is registered before it reaches the arithmetic.\n\n");
}

// Throughput, latency and back-pressure, with the numbers of this K: what a
// system designer budgets clocks by. A frame of one clock has no spare clock
// for a registered ready, which is why that case reads differently.
void readmeTiming(std::ostream& text, const HdlPlan& plan) {
  const DaDatapath& path = plan.path;
  text << "Timing\n"
       << "  Bits per clock        K = " << path.bitsPerCycle << ": every section reads "
       << path.bitsPerCycle << " bit(s) of each word a\n"
       << "                        clock, with " << path.bitsPerCycle
       << (path.bitsPerCycle == 1 ? " copy" : " copies") << " of its ROM and an adder tree\n"
       << "  Cycles per sample     ceil(B / K) = " << path.cyclesPerSample()
       << ": a frame takes one digit of K bits\n"
       << "                        a clock, least significant first; its last clock also\n"
       << "                        "
       << (plan.request.overflow == Overflow::Saturate ? "rounds and saturates"
                                                       : "rounds and wraps")
       << ". The sections form a pipeline, one\n"
       << "                        frame each; a steady stream moves a sample a frame.\n"
       << "  Latency               " << path.latency() << " clock cycles in a steady stream ("
       << std::max(path.digits() - 1, 1) << " + " << path.sections << " x "
       << path.cyclesPerSample() << " + 1),\n"
       << "                        from the edge that takes a sample to the edge that\n"
       << "                        delivers its output.\n";
  // A frame of one clock has no spare clock to register ready, so back-pressure is described as a
  // pass-through stall.
  if (path.cyclesPerSample() == 1) {
    text << "                        With a frame of one clock, back-pressure holds the\n"
         << "                        whole pipeline in the clock the output register stays\n"
         << "                        full, and s_axis_tready passes m_axis_tready through\n"
         << "                        logic (no register) so that a sample can move every\n"
         << "                        clock.\n";
  } else {
    text << "                        Back-pressure: when a frame ends while the output\n"
         << "                        register stays full, the whole pipeline waits with its\n"
         << "                        state until the register can take the next result.\n";
  }
  text << "\n";
}

// The word lengths and the arithmetic's scaling, rounding and overflow: what
// reading the output codes needs.
void readmeWidths(std::ostream& text, const HdlPlan& plan) {
  const DaDatapath& path = plan.path;
  text << "Widths\n"
       << "  Data words            B = " << path.dataBits
       << " bits, fractions: code k stands for k * 2^(1-B)\n"
       << "  ROM words             W = " << path.wordLength << " bits, " << plan.count
       << " ROM(s) of 32 words (8 for a first-order section)\n"
       << "  ROM integer bits      Er = " << path.romIntegerBits
       << ": word R stands for R * 2^(Er+1-W)\n"
       << "  Accumulator           " << path.registerBits
       << " bits, shifted right K bits a clock;\n"
       << "                        the bits below it kept, so the sum is exact\n"
       << "  Rounding              half up, dropping " << std::max(0, path.shift)
       << " bits of the accumulator\n"
       << "  Overflow              "
       << (plan.request.overflow == Overflow::Saturate ? "saturate to the nearest end of the range"
                                                       : "wrap modulo 2^B")
       << "\n\n";
}

// Which model the vectors come from, and the headroom of every partial
// cascade: a reader comparing against a floating-point filter otherwise sees
// differences and cannot tell why.
void readmeReferenceModel(std::ostream& text, const HdlPlan& plan) {
  text << "Reference model\n"
       << "  The hardware adds up the ROM words, each entry rounded on its own, not the\n"
       << "  coefficient table of `iirdesign export --format sos` or `c`: no linear filter\n"
       << "  reproduces it bit for bit. `iirdesign simulate` with the same options is its\n"
       << "  bit-true model, and vectors_out.hex is that model's output.\n\n"
       << wrapped(peakGainsLine(partialCascadeGains(plan.cascade)), "  ", 78) << "\n";
}

// The simulator's command lines for this language and what the testbench checks.
void readmeSimulation(std::ostream& text, const HdlPlan& plan) {
  const HdlRequest& request = plan.request;
  const bool verilog = request.language == HdlLanguage::Verilog;
  text << "How to simulate (prints PASS <n> samples, or the first mismatch and fails)\n";
  // The file names match those generateHdl gives, so the commands run as printed in the output
  // directory.
  if (verilog) {
    text << "  iverilog -g2005 -o tb.vvp " << topFileName(request) << " " << benchFileName(request)
         << "\n"
         << "  vvp -n tb.vvp\n";
  } else {
    text << "  ghdl -a --std=08 " << topFileName(request) << " " << benchFileName(request) << "\n"
         << "  ghdl -e --std=08 tb_" << request.name << "\n"
         << "  ghdl -r --std=08 tb_" << request.name << "\n";
  }
  text << "Run it in this directory: the testbench reads the vectors from here. It streams\n"
       << "them twice: with random gaps at the input and random back-pressure at the\n"
       << "output (a fixed seed), then as a steady stream, where it also checks the\n"
       << "latency and one sample per " << plan.path.cyclesPerSample() << " cycles.\n";
  if (!verilog)
    text << "(--ieee-asserts=disable-at-0 to the run silences the warnings of time 0.)\n";
}

std::string readme(const DaCascade& cascade, const HdlRequest& request) {
  // The datapath is built once here and shared by all six sections, which are written in reading
  // order: what it is, how to connect it, its timing, its widths, its model, and how to test it.
  const HdlPlan plan = hdlPlan(cascade, request);
  std::ostringstream text;
  readmeFiles(text, plan);
  readmeInterface(text, plan);
  readmeTiming(text, plan);
  readmeWidths(text, plan);
  readmeReferenceModel(text, plan);
  readmeSimulation(text, plan);
  return text.str();
}

}  // namespace

std::string hdlHeader(const DaCascade& cascade, const HdlRequest& request,
                      const std::string& comment) {
  // The datapath is computed from the request directly, so the header shows the same numbers as
  // the README, which gets them through hdlPlan.
  DaDatapath path = daDatapath(cascade, request.dataBits, request.bitsPerCycle);
  std::ostringstream text;
  // A blank line gets just the comment leader, with no trailing space.
  auto line = [&](const std::string& s) { text << comment << (s.empty() ? "" : " ") << s << '\n'; };
  line(request.name + ": " + request.description);
  line("Generated by iirdesign.");
  line("");
  line("A cascade of " + std::to_string(path.sections) +
       " sections in distributed arithmetic (Peled-Liu). Each section evaluates");
  line("  y(n) = a0 x(n) + a1 x(n-1) + a2 x(n-2) - b1 y(n-1) - b2 y(n-2)");
  line("K = " + std::to_string(path.bitsPerCycle) +
       " bit(s) a clock, least significant first: bit i of x(n), x(n-1),");
  line("x(n-2), y(n-1), y(n-2), sign-extended to C K bits (C = ceil(B/K)), addresses");
  line("ROM copy i mod K (16 Y2 + 8 Y1 + 4 X2 + 2 X1 + X0; a first-order section");
  line("4 Y1 + 2 X1 + X0 into 8 words); an adder tree sums the K words of a digit, and");
  line("the accumulator, shifting right K bits a clock and keeping the bits that fall");
  line("out, sums exactly");
  line("  A = sum_{i=0}^{CK-2} R[e_i] 2^i - R[e_{CK-1}] 2^(CK-1)");
  line("(the sign bits weigh -1). The output k = floor(A / 2^SHIFT + 1/2) is rounded");
  line("half up and " + std::string(request.overflow == Overflow::Saturate
                                        ? "saturated to B bits."
                                        : "wrapped modulo 2^B."));
  line("");
  line("  B (data bits)         " + std::to_string(path.dataBits));
  line("  W (ROM word bits)     " + std::to_string(path.wordLength));
  line("  Er (ROM integer bits) " + std::to_string(path.romIntegerBits) +
       ": ROM word R stands for R 2^(Er+1-W)");
  line("  K (bits a clock)      " + std::to_string(path.bitsPerCycle));
  line("  accumulator           " + std::to_string(path.registerBits) + " bits, a digit's sum " +
       std::to_string(path.accumulatorBits));
  line("  SHIFT = W - 1 - Er    " + std::to_string(path.shift));
  line("");
  line("Interface: AXI4-Stream in (s_axis_*) and out (m_axis_*), aclk, aresetn");
  line("(synchronous, active low). One sample every ceil(B/K) = " +
       std::to_string(path.cyclesPerSample()) + " clock cycle(s): a frame");
  line("takes a digit of K bits a clock, and its last clock also rounds. The sections");
  line("form a pipeline, one frame each; an input register feeds the first, an output");
  line("register holds the last one's result until it is taken, and a frame starts");
  line("only when that register can take the next.");
  line("Latency in a steady stream: " + std::to_string(path.latency()) + " cycles (" +
       std::to_string(std::max(path.digits() - 1, 1)) + " + sections x " +
       std::to_string(path.cyclesPerSample()) + " + 1) from the");
  line("edge that takes a sample to the edge that delivers its output.");
  return text.str();
}

std::vector<HdlFile> generateHdl(const DaCascade& cascade, const HdlRequest& request) {
  bool verilog = request.language == HdlLanguage::Verilog;
  std::vector<HdlFile> files;
  // The top file and the testbench are chosen by language and named from the request. The vector
  // files and the README have fixed names.
  files.push_back({topFileName(request),
                   verilog ? verilogCascade(cascade, request) : vhdlCascade(cascade, request)});
  files.push_back({benchFileName(request),
                   verilog ? verilogTestbench(cascade, request) : vhdlTestbench(cascade, request)});
  // Both vector files use B-bit hex words, so the testbench reads input and expected output at the
  // same width.
  files.push_back({"vectors_in.hex", hexVectors(request.input, request.dataBits)});
  files.push_back({"vectors_out.hex", hexVectors(request.expected, request.dataBits)});
  files.push_back({"README.txt", readme(cascade, request)});
  return files;
}

}  // namespace iir::hw
