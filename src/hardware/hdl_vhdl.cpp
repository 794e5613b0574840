// The cascade and its testbench in VHDL-2008.
#include <sstream>

#include "hardware/hdl_generator.hpp"
#include "hardware/hdl_phases.hpp"

namespace iir::hw {

namespace {

// The libraries every unit of the design uses (the package, the sections,
// the top and the testbench each name them again, as VHDL wants).
constexpr const char* kLibraries =
    "library ieee;\n"
    "use ieee.std_logic_1164.all;\n"
    "use ieee.numeric_std.all;\n";

// The section's entity and the start of its architecture. The ROM comes in as
// a generic, so one entity serves every section of its kind.
void vhdlSectionEntity(std::ostream& v, const SectionPlan& section) {
  v << "-- One " << (section.firstOrder ? "first" : "second") << "-order section, K bits a clock.\n"
    << kLibraries << "use work." << section.prefix << "_pkg.all;\n\n"
    << "entity " << section.name() << " is\n"
    << "  generic (ROM : rom_t);  -- " << (1 << section.addressBits()) << " words\n"
    << "  port (\n"
    << "    aclk     : in std_logic;\n"
    << "    aresetn  : in std_logic;  -- synchronous, active low\n"
    << "    first    : in std_logic;  -- the frame's first phase\n"
    << "    start    : in std_logic;  -- first clock of a frame\n"
    << "    finish   : in std_logic;  -- last clock of a frame (with start when a frame is one "
       "clock)\n"
    << "    x_valid  : in std_logic;\n"
    << "    x_in     : in signed(B - 1 downto 0);\n"
    << "    y_valid  : out std_logic;\n"
    << "    y_out    : out signed(B - 1 downto 0));\n"
    << "end entity;\n\n"
    << "architecture rtl of " << section.name() << " is\n";
}

// The architecture's signals: the word registers, which are the state as
// well, the K ROM reads and weighted words, and every node of the adder tree
// (VHDL declares them before the body that drives them).
void vhdlSectionSignals(std::ostream& v, const SectionPlan& section,
                        const std::vector<AdderNode>& tree) {
  const DaDatapath& path = section.path;
  const int C = path.digits();
  const int LB = section.lowBits();
  v << "  -- x(n-1), y(n-1)" << section.second(", x(n-2), y(n-2)")
    << " and, after the first clock,\n";
  writeComment(v, "  -- ", hdltext::kStateRotation);
  v << "  signal " << (C > 1 ? "sx0, " : "") << "sx1, sy1" << section.second(", sx2, sy2")
    << " : std_logic_vector(XB - 1 downto 0) := (others => '0');\n"
    << "  signal " << (C > 1 ? "busy, " : "") << "valid : std_logic := '0';\n"
    << "  signal acc : signed(AR - 1 downto 0) := HALF;\n";
  if (LB > 0)
    v << "  signal low : std_logic_vector(" << LB - 1
      << " downto 0) := (others => '0');  -- the digits below the accumulator\n";
  v << "  signal en : std_logic;\n"
    << "  signal x0 : std_logic_vector(XB - 1 downto 0);\n";
  for (int t = 0; t < path.bitsPerCycle; ++t) {
    v << "  signal addr" << t << " : unsigned(" << section.addressBits() - 1 << " downto 0);\n"
      << "  signal w" << t << " : signed(W - 1 downto 0);\n"
      << "  signal p" << t << " : signed(AW - 1 downto 0);\n";
  }
  v << "  signal carried, one, sum";
  for (const AdderNode& node : tree) v << ", " << node.name;
  v << " : signed(AW - 1 downto 0);\n"
    << "  signal total : signed(TT - 1 downto 0);\n"
    << "  signal rounded : signed(RW - 1 downto 0);\n"
    << (path.roundedBits > path.dataBits && section.overflow == Overflow::Saturate
            ? "  signal high : signed(RW - B downto 0);\n"
            : "")
    << "  signal y_next : signed(B - 1 downto 0);\n"
    << "begin\n";
}

// A digit's sum: x(n) chosen, bit t of every word addressing ROM read t, the
// K words weighted 2^t and the accumulator added by the tree. The last
// digit's sign-bit word is subtracted by complementing it and carrying in
// ones, so no separate subtractor is needed.
void vhdlDigitSum(std::ostream& v, const SectionPlan& section, const std::vector<AdderNode>& tree) {
  const int K = section.path.bitsPerCycle;
  const int C = section.path.digits();
  v << "  en <= " << (C > 1 ? "x_valid when start = '1' else busy" : "start and x_valid") << ";\n";
  writeComment(v, "  -- ", hdltext::kFirstPhaseInput);
  v << "  x0 <= std_logic_vector(resize(x_in, XB))" << (C > 1 ? " when first = '1' else sx0" : "")
    << ";\n\n"
    << "  -- Bit t of every word addresses ROM read t. The digit's words, sign-extended\n"
    << "  -- and weighted 2^t; in the last digit the sign bit's word is subtracted:\n"
    << "  -- -R 2^(K-1) = (~R 2^(K-1) + 2^(K-1) - 1) + 1, the ones' complement with\n"
    << "  -- K-1 ones below it, and the 1 as the tree's carry in.\n";
  for (int t = 0; t < K; ++t) {
    const std::string b = "(" + std::to_string(t) + ")";
    const std::string n = std::to_string(t);
    v << "  addr" << n << " <= unsigned'("
      << (section.firstOrder ? "sy1" + b + " & sx1" + b + " & x0" + b
                             : "sy2" + b + " & sy1" + b + " & sx2" + b + " & sx1" + b + " & x0" + b)
      << ");\n";
    if (t == K - 1) {
      v << "  w" << n << " <= ROM(to_integer(addr" << n << ")) xor (W - 1 downto 0 => finish);\n"
        << "  p" << n << "(AW - 1 downto K - 1) <= resize(w" << n << ", AW - K + 1);\n";
      if (K > 1) v << "  p" << n << "(K - 2 downto 0) <= (others => finish);\n";
    } else {
      v << "  w" << n << " <= ROM(to_integer(addr" << n << "));\n"
        << "  p" << n << " <= shift_left(resize(w" << n << ", AW), " << t << ");\n";
    }
  }
  v << "  carried <= resize(acc, AW);\n"
    << "  one <= (0 => finish, others => '0');\n";
  for (const AdderNode& node : tree) {
    v << "  " << node.name << " <= " << node.left << " + " << node.right
      << (node.carryIn ? " + one" : "") << ";\n";
  }
  v << "  sum <= " << tree.back().name << ";\n\n";
}

// Rounding half up and the overflow mode: the sum and the digits below it are
// A + 2^(SHIFT-1) (the constant is the accumulator's start), so rounding is
// only dropping SHIFT bits; then saturate or wrap into B bits in the same clock.
void vhdlRounding(std::ostream& v, const SectionPlan& section) {
  const DaDatapath& path = section.path;
  const int S = path.shift;
  writeComment(v, "  -- ", hdltext::kTotal);
  v << "  total <= " << (section.lowBits() > 0 ? "sum & signed(low)" : "sum") << ";\n";
  if (S > 0) {
    v << "  rounded <= total(TT - 1 downto SHIFT);\n";
  } else if (S == 0) {
    v << "  rounded <= total;\n";
  } else {
    v << "  rounded <= shift_left(resize(total, RW), -SHIFT);  -- exact\n";
  }
  if (path.roundedBits <= path.dataBits) {
    v << "  y_next <= resize(rounded, B);  -- it always fits\n\n";
  } else if (section.overflow == Overflow::Saturate) {
    writeComment(v, "  -- ", hdltext::kSaturate);
    v << "  high <= rounded(RW - 1 downto B - 1);\n"
      << "  y_next <= rounded(B - 1 downto 0) when (and high) = '1' or (nor high) = '1'\n"
      << "            else MOST_NEGATIVE when rounded(RW - 1) = '1'\n"
      << "            else MOST_POSITIVE;\n\n";
  } else {
    v << "  -- Wrap: keep the low B bits.\n"
      << "  y_next <= rounded(B - 1 downto 0);\n\n";
  }
}

// The clocked process: reset, the words rotating by K a clock, the
// accumulator shifting right by K (the bits that fall out kept in `low`),
// and at a frame's end x(n) and y(n) moving into the state. The output is
// read from sy1, where y(n) waits anyway, so it needs no register of its own.
void vhdlSectionRegisters(std::ostream& v, const SectionPlan& section) {
  const int K = section.path.bitsPerCycle;
  const int C = section.path.digits();
  const int LB = section.lowBits();
  auto rotate = [&](const std::string& r) {
    return C > 1 ? r + "(K - 1 downto 0) & " + r + "(XB - 1 downto K)" : r;
  };
  v << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' then\n"
    << "        " << (C > 1 ? "sx0 <= (others => '0'); " : "")
    << "sx1 <= (others => '0'); sy1 <= (others => '0');\n"
    << section.second("        sx2 <= (others => '0'); sy2 <= (others => '0');\n") << "        "
    << (C > 1 ? "busy <= '0'; " : "") << "acc <= HALF;"
    << (LB > 0 ? " low <= (others => '0');" : "") << " valid <= '0';\n"
    << "      else\n";
  if (C > 1) {
    v << "        if start = '1' or finish = '1' then\n"
      << "          busy <= start and x_valid and not finish;\n"
      << "        end if;\n";
  }
  v << "        if start = '1' then\n"
    << "          valid <= '0';\n"
    << "        end if;\n"
    << "        if en = '1' then\n";
  if (LB > 0) {
    v << "          low <= std_logic_vector(sum(K - 1 downto 0))"
      << (LB > K ? " & low(" + std::to_string(LB - 1) + " downto K)" : std::string()) << ";\n";
  }
  v << "          if finish = '1' then\n";
  writeComment(v, "            -- ", hdltext::kStateUpdate);
  v << "            sx1 <= " << rotate("x0") << ";\n"
    << "            sy1 <= std_logic_vector(resize(y_next, XB));\n"
    << section.second("            sx2 <= " + rotate("sx1") +
                      ";\n            sy2 <= " + rotate("sy1") + ";\n")
    << "            acc <= HALF; valid <= '1';\n";
  if (C > 1) {
    v << "          else\n"
      << "            sx0 <= " << rotate("x0") << ";\n"
      << "            sx1 <= " << rotate("sx1") << ";\n"
      << "            sy1 <= " << rotate("sy1") << ";\n"
      << section.second("            sx2 <= " + rotate("sx2") +
                        ";\n            sy2 <= " + rotate("sy2") + ";\n")
      << "            acc <= resize(sum(AW - 1 downto K), AR);\n";
  }
  v << "          end if;\n"
    << "        end if;\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n"
    << "  y_valid <= valid;\n";
  writeComment(v, "  -- ", hdltext::kOutputInPlace);
  v << "  y_out <= signed(sy1(B - 1 downto 0));\n"
    << "end architecture;\n\n";
}

// A section entity, K bits a clock; its adder tree is named as the Verilog
// generator names it, so the two netlists read alike.
std::string vhdlSection(const DaDatapath& path, const std::string& prefix, bool firstOrder,
                        Overflow overflow) {
  const SectionPlan section{path, prefix, firstOrder, overflow};
  std::vector<std::string> leaves = {"carried"};
  for (int t = 0; t < path.bitsPerCycle; ++t) leaves.push_back("p" + std::to_string(t));
  const std::vector<AdderNode> tree = adderTree(leaves, "s");
  std::ostringstream v;
  vhdlSectionEntity(v, section);
  vhdlSectionSignals(v, section, tree);
  vhdlDigitSum(v, section, tree);
  vhdlRounding(v, section);
  vhdlSectionRegisters(v, section);
  return v.str();
}

// The package's constants: the sizes the entities are written in, named
// once, so that one section entity's text serves every section of its kind.
void vhdlPackageConstants(std::ostream& v, const HdlPlan& plan) {
  const DaDatapath& path = plan.path;
  v << kLibraries << "\n"
    << "package " << plan.request.name << "_pkg is\n"
    << "  constant B : positive := " << path.dataBits << ";  -- data bits\n"
    << "  constant W : positive := " << path.wordLength << ";  -- ROM word bits\n"
    << "  constant ER : integer := " << path.romIntegerBits
    << ";  -- ROM integer bits: word R stands for R 2^(ER+1-W)\n"
    << "  constant K : positive := " << path.bitsPerCycle << ";  -- bits of every word per clock\n"
    << "  constant XB : positive := " << path.extendedBits()
    << ";  -- the words sign-extended to whole digits of K bits\n"
    << "  constant AW : positive := " << path.accumulatorBits
    << ";  -- a digit's sum with the accumulator and the rounding constant\n"
    << "  constant AR : positive := " << path.registerBits << ";  -- the accumulator register\n"
    << "  constant SHIFT : integer := W - 1 - ER;  -- bits the rounding drops (" << path.shift
    << ")\n"
    << "  constant TT : positive := " << path.totalBits()
    << ";  -- the sum and the digits below it\n"
    << "  constant RW : positive := " << path.roundedBits << ";  -- rounded result\n";
  writeComment(v, "  -- ", hdltext::kRoundingConstant);
  v << "  constant HALF : signed(AR - 1 downto 0) := "
    << (path.shift > 0 ? "(SHIFT - 1 => '1', others => '0')" : "(others => '0')") << ";\n"
    << "  constant MOST_NEGATIVE : signed(B - 1 downto 0) := (B - 1 => '1', others => '0');\n"
    << "  constant MOST_POSITIVE : signed(B - 1 downto 0) := (B - 1 => '0', others => '1');\n";
}

// The ROMs as constants of the package, in binary (VHDL's string literal of
// a signed vector), each word's value beside it; the package ends here.
void vhdlRoms(std::ostream& v, const HdlPlan& plan) {
  const int W = plan.path.wordLength;
  v << "  subtype rom_word_t is signed(W - 1 downto 0);\n"
    << "  type rom_t is array (natural range <>) of rom_word_t;\n";
  for (std::size_t i = 0; i < plan.count; ++i) {
    const DaSection& section = plan.cascade.sections[i];
    const std::vector<std::int64_t> words = memoryWords(section);
    v << "  -- ROM of section " << i << (section.firstOrder ? " (first order)" : "") << "\n"
      << "  constant ROM_S" << i << " : rom_t(0 to " << words.size() - 1 << ") := (\n";
    for (std::size_t a = 0; a < words.size(); ++a) {
      const std::int64_t word = words[a];
      v << "    \"" << binaryDigits(static_cast<std::uint64_t>(word), W) << "\""
        << (a + 1 < words.size() ? "," : "") << "  -- " << a << ": " << word << "\n";
    }
    v << "  );\n";
  }
  v << "end package;\n\n";
}

// The top's entity and its signals: d(i), v(i) is the handshake into section
// i (i = 0 the input register, i = count the last section's result). With a
// frame of C > 1 clocks the phase, `first` and the input's ready are
// registers; with one clock they are logic.
void vhdlTopEntity(std::ostream& v, const HdlPlan& plan) {
  const int C = plan.path.digits();
  const std::string& name = plan.request.name;
  v << "-- The cascade with AXI4-Stream ports.\n"
    << kLibraries << "use work." << name << "_pkg.all;\n\n"
    << "entity " << name << " is\n"
    << "  port (\n"
    << "    aclk          : in std_logic;\n"
    << "    aresetn       : in std_logic;  -- synchronous, active low\n"
    << "    s_axis_tdata  : in signed(" << plan.path.dataBits - 1 << " downto 0);\n"
    << "    s_axis_tvalid : in std_logic;\n"
    << "    s_axis_tready : out std_logic;\n"
    << "    m_axis_tdata  : out signed(" << plan.path.dataBits - 1 << " downto 0);\n"
    << "    m_axis_tvalid : out std_logic;\n"
    << "    m_axis_tready : in std_logic);\n"
    << "end entity;\n\n"
    << "architecture rtl of " << name << " is\n"
    << (C > 1 ? "  signal phase : natural range 0 to " + std::to_string(C - 1) + " := 0;\n" +
                    "  signal last, waiting, stays_full : std_logic := '0';\n"
                    "  signal first : std_logic := '1';\n"
              : std::string())
    << "  signal start, finish, take, full_next : std_logic;\n"
    << "  signal in_full, " << (C > 1 ? "in_ready, " : "") << "out_valid : std_logic := '0';\n"
    << (C > 1 ? "" : "  signal in_ready, first : std_logic;\n")
    << "  signal in_data, out_data : signed(B - 1 downto 0) := (others => '0');\n"
    << "  type data_t is array (0 to " << plan.count << ") of signed(B - 1 downto 0);\n"
    << "  signal d : data_t;\n"
    << "  signal v : std_logic_vector(0 to " << plan.count << ");\n"
    << "begin\n";
}

// A frame of C > 1 clocks: the phase counter, with `first` and `last` in
// registers of their own so that the sections' control comes from flip-flops,
// and the input register, whose ready is a register too.
void vhdlFramedControl(std::ostream& v, const HdlPlan& plan) {
  writeComment(v, "  -- ", hdltext::kFrameSequencer);
  v << "  start <= first;\n"
    << "  finish <= last;\n"
    << "  stays_full <= out_valid and not m_axis_tready;\n"
    << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' then\n"
    << "        phase <= 0; first <= '1'; last <= '0'; waiting <= '0';\n"
    << "      elsif last = '1' then\n"
    << "        phase <= 0; last <= '0';\n"
    << "        first <= not stays_full; waiting <= stays_full;\n"
    << "      elsif waiting = '1' then\n"
    << "        if not (v(" << plan.count << ") = '1' and out_valid = '1') then\n"
    << "          first <= '1'; waiting <= '0';\n"
    << "        end if;\n"
    << "      else\n"
    << "        phase <= phase + 1; first <= '0';\n"
    << "        last <= '1' when phase = " << plan.path.digits() - 2 << " else '0';\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n\n";
  writeComment(v, "  -- ", hdltext::kFramedInputRegister);
  v << "  take <= s_axis_tvalid and in_ready;\n"
    << "  full_next <= take or (in_full and not start);\n"
    << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' then\n"
    << "        in_full <= '0'; in_ready <= '0'; in_data <= (others => '0');\n"
    << "      else\n"
    << "        if take = '1' then\n"
    << "          in_data <= s_axis_tdata;\n"
    << "        end if;\n"
    << "        in_full <= full_next;\n"
    << "        in_ready <= not full_next;\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n";
}

// A frame of one clock: no counter, and the input register's ready passes
// the output's back-pressure through logic, so a sample can move every clock.
void vhdlOneClockControl(std::ostream& v, const HdlPlan& plan) {
  writeComment(v, "  -- ", hdltext::kOneClockFrame);
  v << "  start <= not (v(" << plan.count << ") and out_valid and not m_axis_tready);\n"
    << "  first <= '1';\n"
    << "  finish <= '1';\n\n";
  writeComment(v, "  -- ", hdltext::kOneClockInputRegister);
  v << "  in_ready <= not in_full or start;\n"
    << "  take <= s_axis_tvalid and in_ready;\n"
    << "  full_next <= take or (in_full and not start);\n"
    << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' then\n"
    << "        in_full <= '0'; in_data <= (others => '0');\n"
    << "      else\n"
    << "        if take = '1' then\n"
    << "          in_data <= s_axis_tdata;\n"
    << "        end if;\n"
    << "        in_full <= full_next;\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n";
}

// Every section, its ROM passed as a generic, chained by the d(i), v(i) signals.
void vhdlSectionInstances(std::ostream& v, const HdlPlan& plan) {
  v << "  s_axis_tready <= in_ready;\n"
    << "  v(0) <= in_full;\n"
    << "  d(0) <= in_data;\n\n";
  for (std::size_t i = 0; i < plan.count; ++i) {
    bool first = plan.cascade.sections[i].firstOrder;
    v << "  section" << i << " : entity work." << sectionUnitName(plan.request.name, first) << "\n"
      << "    generic map (ROM => ROM_S" << i << ")\n"
      << "    port map (aclk => aclk, aresetn => aresetn, first => first, start => start,\n"
      << "              finish => finish,\n"
      << "              x_valid => v(" << i << "), x_in => d(" << i << "), y_valid => v(" << i + 1
      << "), y_out => d(" << i + 1 << "));\n";
  }
  v << "\n";
}

// The output register, which makes m_axis_tvalid and m_axis_tdata come
// straight from flip-flops, and the end of the file.
void vhdlOutputRegister(std::ostream& v, const HdlPlan& plan) {
  writeComment(v, "  -- ", hdltext::kOutputRegister);
  v << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' then\n"
    << "        out_valid <= '0'; out_data <= (others => '0');\n"
    << "      elsif start = '1' and v(" << plan.count << ") = '1' then\n"
    << "        out_valid <= '1'; out_data <= d(" << plan.count << ");\n"
    << "      elsif m_axis_tready = '1' then\n"
    << "        out_valid <= '0';\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n"
    << "  m_axis_tvalid <= out_valid;\n"
    << "  m_axis_tdata <= out_data;\n"
    << "end architecture;\n";
}

// The testbench's entity and sizes: N vectors and the timing the header
// promises, which the steady pass checks to the clock.
void vhdlBenchConstants(std::ostream& v, const HdlPlan& plan) {
  const std::string& name = plan.request.name;
  v << kLibraries << "use std.textio.all;\n"
    << "use work." << name << "_pkg.all;\n\n"
    << "entity tb_" << name << " is\n"
    << "end entity;\n\n"
    << "architecture sim of tb_" << name << " is\n"
    << "  constant N : positive := " << plan.request.input.size() << ";\n"
    << "  constant CYCLES_PER_SAMPLE : positive := " << plan.path.cyclesPerSample() << ";\n"
    << "  constant LATENCY : natural := " << plan.path.latency()
    << ";  -- cycles in a steady stream, as the header states\n"
    << "  constant TIMEOUT : natural := 8 * CYCLES_PER_SAMPLE * (N + " << plan.path.sections + 2
    << ");  -- cycles a pass may take\n"
    << "  constant DRAIN : natural := LATENCY + 2 * CYCLES_PER_SAMPLE;  -- cycles watched after "
       "the last\n"
    << "  type words_t is array (0 to N - 1) of signed(B - 1 downto 0);\n\n";
}

// A reader of the hex vector files, a digit at a time into a word four bits
// wider than B whose low B bits are the code: like $readmemh it takes any B
// and digits of either case, and it fails loudly on a file that is too short.
void vhdlBenchReader(std::ostream& v) {
  v << "  -- One hexadecimal B-bit two's-complement word a line.\n"
    << "  procedure read_words(path : string; words : out words_t) is\n"
    << "    file f : text open read_mode is path;\n"
    << "    variable l : line;\n"
    << "    variable value : unsigned(B + 3 downto 0);\n"
    << "    variable digit : natural;\n"
    << "  begin\n"
    << "    for i in 0 to N - 1 loop\n"
    << "      assert not endfile(f) report path & \": fewer than N words\" severity failure;\n"
    << "      readline(f, l);\n"
    << "      value := (others => '0');\n"
    << "      for k in l.all'range loop\n"
    << "        case l.all(k) is\n"
    << "          when '0' to '9' => digit := character'pos(l.all(k)) - character'pos('0');\n"
    << "          when 'a' to 'f' => digit := character'pos(l.all(k)) - character'pos('a') + 10;\n"
    << "          when 'A' to 'F' => digit := character'pos(l.all(k)) - character'pos('A') + 10;\n"
    << "          when others => next;\n"
    << "        end case;\n"
    << "        value := shift_left(value, 4) + digit;\n"
    << "      end loop;\n"
    << "      words(i) := signed(value(B - 1 downto 0));\n"
    << "    end loop;\n"
    << "  end procedure;\n\n";
}

// The bench's signals, a line printer and a failure that ends the run with
// an error status, then the filter under test and the clock, which stops
// when the run is done so that the simulator has nothing left to do.
void vhdlBenchSetup(std::ostream& v, const HdlPlan& plan) {
  v << "  signal aclk : std_logic := '0';\n"
    << "  signal aresetn : std_logic := '0';\n"
    << "  signal s_axis_tvalid, s_axis_tready, m_axis_tvalid, m_axis_tready : std_logic := '0';\n"
    << "  signal s_axis_tdata, m_axis_tdata : signed(B - 1 downto 0) := (others => '0');\n"
    << "  signal done : boolean := false;\n\n"
    << "  procedure say(text : string) is\n"
    << "    variable l : line;\n"
    << "  begin\n"
    << "    write(l, text);\n"
    << "    writeline(output, l);\n"
    << "  end procedure;\n\n"
    << "  procedure fail(text : string) is\n"
    << "  begin\n"
    << "    say(text);\n"
    << "    std.env.stop(1);\n"
    << "  end procedure;\n"
    << "begin\n"
    << "  dut : entity work." << plan.request.name << "\n"
    << "    port map (aclk => aclk, aresetn => aresetn,\n"
    << "              s_axis_tdata => s_axis_tdata, s_axis_tvalid => s_axis_tvalid,\n"
    << "              s_axis_tready => s_axis_tready, m_axis_tdata => m_axis_tdata,\n"
    << "              m_axis_tvalid => m_axis_tvalid, m_axis_tready => m_axis_tready);\n\n"
    << "  aclk <= not aclk after 5 ns when not done;\n\n";
}

// The run's variables and its xorshift32, which the Verilog bench repeats
// step for step so that both languages see the same gaps and stalls; then
// the start of each of the two passes: the vectors read, the bookkeeping
// cleared and three clocks of reset.
void vhdlBenchPassStart(std::ostream& v) {
  writeComment(v, "  -- ", hdltext::kEdges);
  v << "  run : process\n"
    << "    type cycles_t is array (0 to N - 1) of natural;\n"
    << "    variable accepted_at : cycles_t;\n"
    << "    variable stimulus, expected : words_t;\n"
    << "    variable sent, received, cycles, stop_at, last_out, gap, stall : natural;\n"
    << "    variable steady, taken, held : boolean;\n"
    << "    variable held_data : signed(B - 1 downto 0);\n"
    << "    variable valid : std_logic;\n"
    << "    -- xorshift32: the same sequence in the Verilog testbench.\n"
    << "    variable rng : unsigned(31 downto 0) := x\"2545f491\";\n"
    << "    procedure step_rng is\n"
    << "    begin\n"
    << "      rng := rng xor shift_left(rng, 13);\n"
    << "      rng := rng xor shift_right(rng, 17);\n"
    << "      rng := rng xor shift_left(rng, 5);\n"
    << "    end procedure;\n"
    << "  begin\n"
    << "    read_words(\"vectors_in.hex\", stimulus);\n"
    << "    read_words(\"vectors_out.hex\", expected);\n"
    << "    for pass in 0 to 1 loop\n"
    << "      steady := pass = 1;\n"
    << "      aresetn <= '0'; s_axis_tvalid <= '0'; m_axis_tready <= '0';\n"
    << "      sent := 0; received := 0; cycles := 0; last_out := 0; gap := 0; stall := 0;\n"
    << "      taken := false; held := false; held_data := (others => '0');\n"
    << "      stop_at := TIMEOUT;\n"
    << "      for i in 1 to 3 loop\n"
    << "        wait until falling_edge(aclk);\n"
    << "      end loop;\n"
    << "      aresetn <= '1';\n";
}

// The stimulus of one clock, set at the falling edge: the source offers the
// next word (with random gaps in the first pass; noise on the data while not
// valid, so that the filter cannot depend on it) and the sink's ready (random
// back-pressure in the first pass).
void vhdlBenchStimulus(std::ostream& v) {
  v << "      while cycles < stop_at loop\n"
    << "        step_rng;\n";
  writeComment(v, "        -- ", hdltext::kSource);
  v << "        if s_axis_tvalid = '0' or taken then\n"
    << "          if gap > 0 then\n"
    << "            gap := gap - 1;\n"
    << "          elsif not steady and rng(3 downto 0) = 0 then\n"
    << "            gap := to_integer(rng(11 downto 4)) mod (3 * CYCLES_PER_SAMPLE);\n"
    << "          end if;\n"
    << "          valid := '0';\n"
    << "          if sent < N and (steady or (gap = 0 and rng(12) = '1')) then\n"
    << "            valid := '1';\n"
    << "          end if;\n"
    << "          s_axis_tvalid <= valid;\n"
    << "          if valid = '1' then\n"
    << "            s_axis_tdata <= stimulus(sent);\n"
    << "          else\n"
    << "            s_axis_tdata <= signed(rng(31 downto 32 - B));\n"
    << "          end if;\n"
    << "        end if;\n";
  writeComment(v, "        -- ", hdltext::kSink);
  v << "        if stall > 0 then\n"
    << "          stall := stall - 1;\n"
    << "        elsif not steady and rng(16 downto 13) = 0 then\n"
    << "          stall := to_integer(rng(24 downto 17)) mod (3 * CYCLES_PER_SAMPLE);\n"
    << "        end if;\n"
    << "        if steady or (stall = 0 and rng(25) = '1') then\n"
    << "          m_axis_tready <= '1';\n"
    << "        else\n"
    << "          m_axis_tready <= '0';\n"
    << "        end if;\n";
}

// The checks at the rising edge: a stalled output holds, no output beyond
// the N expected, every output equals the model's, and in the steady pass
// the latency and the spacing of the outputs.
void vhdlBenchChecks(std::ostream& v) {
  v << "        wait until rising_edge(aclk);\n"
    << "        cycles := cycles + 1;\n"
    << "        taken := s_axis_tvalid = '1' and s_axis_tready = '1';\n"
    << "        if taken then\n"
    << "          accepted_at(sent) := cycles;\n"
    << "          sent := sent + 1;\n"
    << "        end if;\n"
    << "        if held and (m_axis_tvalid = '0' or m_axis_tdata /= held_data) then\n"
    << "          fail(\"HOLD at sample \" & integer'image(received) &\n"
    << "               \": the output changed before it was taken\");\n"
    << "        end if;\n"
    << "        if m_axis_tvalid = '1' and received >= N then\n"
    << "          fail(\"MISMATCH: an output beyond the \" & integer'image(N) & \" expected\");\n"
    << "        end if;\n"
    << "        if m_axis_tvalid = '1' and m_axis_tready = '1' then\n"
    << "          if m_axis_tdata /= expected(received) then\n"
    << "            fail(\"MISMATCH at sample \" & integer'image(received) & \": m_axis_tdata = \" "
       "&\n"
    << "                 integer'image(to_integer(m_axis_tdata)) & \", expected \" &\n"
    << "                 integer'image(to_integer(expected(received))));\n"
    << "          end if;\n"
    << "          if steady and cycles - accepted_at(received) /= LATENCY then\n"
    << "            fail(\"LATENCY at sample \" & integer'image(received) & \": \" &\n"
    << "                 integer'image(cycles - accepted_at(received)) & \" cycles, not \" &\n"
    << "                 integer'image(LATENCY));\n"
    << "          end if;\n"
    << "          if steady and received > 0 and cycles - last_out /= CYCLES_PER_SAMPLE then\n"
    << "            fail(\"THROUGHPUT at sample \" & integer'image(received) & \": \" &\n"
    << "                 integer'image(cycles - last_out) & \" cycles after the last, not \" &\n"
    << "                 integer'image(CYCLES_PER_SAMPLE));\n"
    << "          end if;\n"
    << "          last_out := cycles;\n"
    << "          received := received + 1;\n"
    << "          if received = N then\n"
    << "            stop_at := cycles + DRAIN;\n"
    << "          end if;\n"
    << "        end if;\n"
    << "        held := m_axis_tvalid = '1' and m_axis_tready = '0';\n"
    << "        held_data := m_axis_tdata;\n"
    << "        wait until falling_edge(aclk);\n"
    << "      end loop;\n";
}

// The end of a pass and of the run: every output must have come (else a
// timeout), and PASS with the count, the line the test scripts look for;
// `done` stops the clock so the simulation ends cleanly.
void vhdlBenchSummary(std::ostream& v) {
  v << "      if received < N then\n"
    << "        fail(\"TIMEOUT: \" & integer'image(received) & \" of \" & integer'image(N) &\n"
    << "             \" samples out after \" & integer'image(cycles) & \" cycles\");\n"
    << "      end if;\n"
    << "    end loop;\n"
    << "    say(\"PASS \" & integer'image(N) & \" samples\");\n"
    << "    done <= true;\n"
    << "    std.env.finish;\n"
    << "  end process;\n"
    << "end architecture;\n";
}

}  // namespace

std::string vhdlCascade(const DaCascade& cascade, const HdlRequest& request) {
  const HdlPlan plan = hdlPlan(cascade, request);
  std::ostringstream v;
  v << hdlHeader(cascade, request, "--") << "\n";
  vhdlPackageConstants(v, plan);
  vhdlRoms(v, plan);
  if (plan.anySecondOrder) v << vhdlSection(plan.path, request.name, false, request.overflow);
  if (plan.anyFirstOrder) v << vhdlSection(plan.path, request.name, true, request.overflow);
  vhdlTopEntity(v, plan);
  if (plan.path.digits() > 1) {
    vhdlFramedControl(v, plan);
  } else {
    vhdlOneClockControl(v, plan);
  }
  vhdlSectionInstances(v, plan);
  vhdlOutputRegister(v, plan);
  return v.str();
}

std::string vhdlTestbench(const DaCascade& cascade, const HdlRequest& request) {
  const HdlPlan plan = hdlPlan(cascade, request);
  std::ostringstream v;
  v << hdlHeader(cascade, request, "--") << "--\n";
  writeComment(v, "-- ", hdltext::kTestbenchSummary);
  v << "\n";
  vhdlBenchConstants(v, plan);
  vhdlBenchReader(v);
  vhdlBenchSetup(v, plan);
  vhdlBenchPassStart(v);
  vhdlBenchStimulus(v);
  vhdlBenchChecks(v);
  vhdlBenchSummary(v);
  return v.str();
}

}  // namespace iir::hw
