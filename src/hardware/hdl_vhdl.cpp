// The cascade and its testbench in VHDL-2008.
#include <sstream>

#include "hardware/hdl_generator.hpp"

namespace iir::hw {

namespace {

// A section entity: second order (five word registers, 32-word ROM) or first
// order (three, 8 words); the ROM comes in as a generic, read K times a clock.
std::string vhdlSection(const DaDatapath& path, const std::string& prefix, bool firstOrder,
                        Overflow overflow) {
  const int B = path.dataBits;
  const int K = path.bitsPerCycle;
  const int C = path.digits();
  const int S = path.shift;
  const int RW = path.roundedBits;
  const int LB = (C - 1) * K;  // the digits that fell out below the accumulator
  const std::string name = prefix + (firstOrder ? "_section1" : "_section2");
  std::ostringstream v;
  auto second = [&](const std::string& text) { return firstOrder ? std::string() : text; };
  v << "-- One " << (firstOrder ? "first" : "second") << "-order section, K bits a clock.\n"
    << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n"
    << "use work." << prefix << "_pkg.all;\n\n"
    << "entity " << name << " is\n"
    << "  generic (ROM : rom_t);  -- " << (firstOrder ? 8 : 32) << " words\n"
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
    << "architecture rtl of " << name << " is\n"
    << "  -- x(n-1), y(n-1)" << second(", x(n-2), y(n-2)") << " and, after the first clock,\n"
    << "  -- x(n), rotated right by K a clock: after the C clocks of a frame each word\n"
    << "  -- is back in place, so these registers are also the difference equation's state.\n"
    << "  signal " << (C > 1 ? "sx0, " : "") << "sx1, sy1" << second(", sx2, sy2")
    << " : std_logic_vector(XB - 1 downto 0) := (others => '0');\n"
    << "  signal " << (C > 1 ? "busy, " : "") << "valid : std_logic := '0';\n"
    << "  signal acc : signed(AR - 1 downto 0) := HALF;\n";
  if (LB > 0)
    v << "  signal low : std_logic_vector(" << LB - 1
      << " downto 0) := (others => '0');  -- the digits below the accumulator\n";
  v << "  signal en : std_logic;\n"
    << "  signal x0 : std_logic_vector(XB - 1 downto 0);\n";
  for (int t = 0; t < K; ++t) {
    v << "  signal addr" << t << " : unsigned(" << (firstOrder ? 2 : 4) << " downto 0);\n"
      << "  signal w" << t << " : signed(W - 1 downto 0);\n"
      << "  signal p" << t << " : signed(AW - 1 downto 0);\n";
  }
  // The adder tree's wires, named as the Verilog generator names them.
  std::vector<std::string> leaves = {"carried"};
  for (int t = 0; t < K; ++t) leaves.push_back("p" + std::to_string(t));
  std::ostringstream tree;
  std::vector<std::string> sums;
  for (int level = 0; leaves.size() > 1; ++level) {
    std::vector<std::string> next;
    for (std::size_t i = 0; i + 1 < leaves.size(); i += 2) {
      std::string node = "s" + std::to_string(level) + "_" + std::to_string(i / 2);
      tree << "  " << node << " <= " << leaves[i] << " + " << leaves[i + 1]
           << (level == 0 && i == 0 ? " + one" : "") << ";\n";
      sums.push_back(node);
      next.push_back(node);
    }
    if (leaves.size() % 2) next.push_back(leaves.back());
    leaves = std::move(next);
  }
  v << "  signal carried, one, sum";
  for (const std::string& node : sums) v << ", " << node;
  v << " : signed(AW - 1 downto 0);\n"
    << "  signal total : signed(TT - 1 downto 0);\n"
    << "  signal rounded : signed(RW - 1 downto 0);\n"
    << (RW > B && overflow == Overflow::Saturate ? "  signal high : signed(RW - B downto 0);\n"
                                                 : "")
    << "  signal y_next : signed(B - 1 downto 0);\n"
    << "begin\n"
    << "  en <= " << (C > 1 ? "x_valid when start = '1' else busy" : "start and x_valid") << ";\n"
    << "  -- x(n), sign-extended; in the first phase straight from the (registered) input,\n"
    << "  -- chosen by a register, not by the handshake, to keep the ROM's address short.\n"
    << "  x0 <= std_logic_vector(resize(x_in, XB))" << (C > 1 ? " when first = '1' else sx0" : "")
    << ";\n\n"
    << "  -- Bit t of every word addresses ROM read t. The digit's words, sign-extended\n"
    << "  -- and weighted 2^t; in the last digit the sign bit's word is subtracted:\n"
    << "  -- -R 2^(K-1) = (~R 2^(K-1) + 2^(K-1) - 1) + 1, the ones' complement with\n"
    << "  -- K-1 ones below it, and the 1 as the tree's carry in.\n";
  for (int t = 0; t < K; ++t) {
    const std::string b = "(" + std::to_string(t) + ")";
    const std::string n = std::to_string(t);
    v << "  addr" << n << " <= unsigned'("
      << (firstOrder ? "sy1" + b + " & sx1" + b + " & x0" + b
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
    << "  one <= (0 => finish, others => '0');\n"
    << tree.str() << "  sum <= " << leaves.front() << ";\n\n"
    << "  -- After the last digit the sum and the digits below it spell A + 2^(SHIFT-1).\n"
    << "  total <= " << (LB > 0 ? "sum & signed(low)" : "sum") << ";\n";
  if (S > 0) {
    v << "  rounded <= total(TT - 1 downto SHIFT);\n";
  } else if (S == 0) {
    v << "  rounded <= total;\n";
  } else {
    v << "  rounded <= shift_left(resize(total, RW), -SHIFT);  -- exact\n";
  }
  if (RW <= B) {
    v << "  y_next <= resize(rounded, B);  -- it always fits\n\n";
  } else if (overflow == Overflow::Saturate) {
    v << "  -- It fits B bits when every bit from B-1 up repeats the sign; else saturate.\n"
      << "  high <= rounded(RW - 1 downto B - 1);\n"
      << "  y_next <= rounded(B - 1 downto 0) when (and high) = '1' or (nor high) = '1'\n"
      << "            else MOST_NEGATIVE when rounded(RW - 1) = '1'\n"
      << "            else MOST_POSITIVE;\n\n";
  } else {
    v << "  -- Wrap: keep the low B bits.\n"
      << "  y_next <= rounded(B - 1 downto 0);\n\n";
  }
  auto rotate = [&](const std::string& r) {
    return C > 1 ? r + "(K - 1 downto 0) & " + r + "(XB - 1 downto K)" : r;
  };
  v << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' then\n"
    << "        " << (C > 1 ? "sx0 <= (others => '0'); " : "")
    << "sx1 <= (others => '0'); sy1 <= (others => '0');\n"
    << second("        sx2 <= (others => '0'); sy2 <= (others => '0');\n") << "        "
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
  v << "          if finish = '1' then\n"
    << "            -- Every word is back in place: x(n) and y(n) move into the state.\n"
    << "            sx1 <= " << rotate("x0") << ";\n"
    << "            sy1 <= std_logic_vector(resize(y_next, XB));\n"
    << second("            sx2 <= " + rotate("sx1") + ";\n            sy2 <= " + rotate("sy1") +
              ";\n")
    << "            acc <= HALF; valid <= '1';\n";
  if (C > 1) {
    v << "          else\n"
      << "            sx0 <= " << rotate("x0") << ";\n"
      << "            sx1 <= " << rotate("sx1") << ";\n"
      << "            sy1 <= " << rotate("sy1") << ";\n"
      << second("            sx2 <= " + rotate("sx2") + ";\n            sy2 <= " + rotate("sy2") +
                ";\n")
      << "            acc <= resize(sum(AW - 1 downto K), AR);\n";
  }
  v << "          end if;\n"
    << "        end if;\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n"
    << "  y_valid <= valid;\n"
    << "  -- y(n) waits in place in sy1 until the next frame's first clock has read it.\n"
    << "  y_out <= signed(sy1(B - 1 downto 0));\n"
    << "end architecture;\n\n";
  return v.str();
}

}  // namespace

std::string vhdlCascade(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits, request.bitsPerCycle);
  const int W = path.wordLength;
  const int C = path.digits();
  const std::string& name = request.name;
  bool anyFirst = false, anySecond = false;
  for (const DaSection& s : cascade.sections) (s.firstOrder ? anyFirst : anySecond) = true;
  const std::size_t count = cascade.sections.size();

  std::ostringstream v;
  v << hdlHeader(cascade, request, "--") << "\n"
    << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n\n"
    << "package " << name << "_pkg is\n"
    << "  constant B : positive := " << path.dataBits << ";  -- data bits\n"
    << "  constant W : positive := " << W << ";  -- ROM word bits\n"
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
    << "  constant RW : positive := " << path.roundedBits << ";  -- rounded result\n"
    << "  -- The rounding constant 2^(SHIFT-1): the accumulator's value at each frame's start.\n"
    << "  constant HALF : signed(AR - 1 downto 0) := "
    << (path.shift > 0 ? "(SHIFT - 1 => '1', others => '0')" : "(others => '0')") << ";\n"
    << "  constant MOST_NEGATIVE : signed(B - 1 downto 0) := (B - 1 => '1', others => '0');\n"
    << "  constant MOST_POSITIVE : signed(B - 1 downto 0) := (B - 1 => '0', others => '1');\n"
    << "  subtype rom_word_t is signed(W - 1 downto 0);\n"
    << "  type rom_t is array (natural range <>) of rom_word_t;\n";
  for (std::size_t i = 0; i < count; ++i) {
    const DaSection& section = cascade.sections[i];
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
  if (anySecond) v << vhdlSection(path, name, false, request.overflow);
  if (anyFirst) v << vhdlSection(path, name, true, request.overflow);

  v << "-- The cascade with AXI4-Stream ports.\n"
    << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n"
    << "use work." << name << "_pkg.all;\n\n"
    << "entity " << name << " is\n"
    << "  port (\n"
    << "    aclk          : in std_logic;\n"
    << "    aresetn       : in std_logic;  -- synchronous, active low\n"
    << "    s_axis_tdata  : in signed(" << path.dataBits - 1 << " downto 0);\n"
    << "    s_axis_tvalid : in std_logic;\n"
    << "    s_axis_tready : out std_logic;\n"
    << "    m_axis_tdata  : out signed(" << path.dataBits - 1 << " downto 0);\n"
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
    << "  type data_t is array (0 to " << count << ") of signed(B - 1 downto 0);\n"
    << "  signal d : data_t;\n"
    << "  signal v : std_logic_vector(0 to " << count << ");\n"
    << "begin\n";
  if (C > 1) {
    v << "  -- The frame: phases 0 .. C-1, one digit each, the last one also rounds. The\n"
      << "  -- next frame starts at once unless the output register stays full; then the\n"
      << "  -- sections wait with their state (`waiting`) until the register can take\n"
      << "  -- the last section's result (or there is none).\n"
      << "  -- `first` and `last` are phase 0 and the last phase, in registers of their own.\n"
      << "  start <= first;\n"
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
      << "        if not (v(" << count << ") = '1' and out_valid = '1') then\n"
      << "          first <= '1'; waiting <= '0';\n"
      << "        end if;\n"
      << "      else\n"
      << "        phase <= phase + 1; first <= '0';\n"
      << "        last <= '1' when phase = " << C - 2 << " else '0';\n"
      << "      end if;\n"
      << "    end if;\n"
      << "  end process;\n\n"
      << "  -- The input register: it takes a sample whenever it is empty and hands it\n"
      << "  -- to the first section when a frame starts. Its ready is a register too.\n"
      << "  take <= s_axis_tvalid and in_ready;\n"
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
  } else {
    v << "  -- A frame is one clock: every clock is a frame's start and its end, unless\n"
      << "  -- the last section holds a result that the output register, full and not\n"
      << "  -- taken in this clock, cannot take; then every section holds its state.\n"
      << "  start <= not (v(" << count << ") and out_valid and not m_axis_tready);\n"
      << "  first <= '1';\n"
      << "  finish <= '1';\n\n"
      << "  -- The input register: it takes a sample when it is empty or hands its\n"
      << "  -- sample to the first section in this clock, so a sample a clock passes.\n"
      << "  in_ready <= not in_full or start;\n"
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
  v << "  s_axis_tready <= in_ready;\n"
    << "  v(0) <= in_full;\n"
    << "  d(0) <= in_data;\n\n";
  for (std::size_t i = 0; i < count; ++i) {
    bool first = cascade.sections[i].firstOrder;
    v << "  section" << i << " : entity work." << name << (first ? "_section1" : "_section2")
      << "\n"
      << "    generic map (ROM => ROM_S" << i << ")\n"
      << "    port map (aclk => aclk, aresetn => aresetn, first => first, start => start,\n"
      << "              finish => finish,\n"
      << "              x_valid => v(" << i << "), x_in => d(" << i << "), y_valid => v(" << i + 1
      << "), y_out => d(" << i + 1 << "));\n";
  }
  v << "\n"
    << "  -- The output register: it takes the last section's result when a frame\n"
    << "  -- starts and holds it until the sink is ready.\n"
    << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' then\n"
    << "        out_valid <= '0'; out_data <= (others => '0');\n"
    << "      elsif start = '1' and v(" << count << ") = '1' then\n"
    << "        out_valid <= '1'; out_data <= d(" << count << ");\n"
    << "      elsif m_axis_tready = '1' then\n"
    << "        out_valid <= '0';\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n"
    << "  m_axis_tvalid <= out_valid;\n"
    << "  m_axis_tdata <= out_data;\n"
    << "end architecture;\n";
  return v.str();
}

std::string vhdlTestbench(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits, request.bitsPerCycle);
  const std::size_t N = request.input.size();
  const std::string& name = request.name;
  std::ostringstream v;
  v << hdlHeader(cascade, request, "--")
    << "--\n-- Testbench: streams vectors_in.hex twice, first with random gaps at the\n"
    << "-- input and random back-pressure at the output (a fixed seed), then as a\n"
    << "-- steady stream; compares every output with vectors_out.hex (the bit-true\n"
    << "-- model's) and counts them, checks that a stalled output holds, and in the\n"
    << "-- steady stream the latency and the cycles per sample. Prints PASS <n>\n"
    << "-- samples or the first difference, and fails.\n\n"
    << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n"
    << "use std.textio.all;\n"
    << "use work." << name << "_pkg.all;\n\n"
    << "entity tb_" << name << " is\n"
    << "end entity;\n\n"
    << "architecture sim of tb_" << name << " is\n"
    << "  constant N : positive := " << N << ";\n"
    << "  constant CYCLES_PER_SAMPLE : positive := " << path.cyclesPerSample() << ";\n"
    << "  constant LATENCY : natural := " << path.latency()
    << ";  -- cycles in a steady stream, as the header states\n"
    << "  constant TIMEOUT : natural := 8 * CYCLES_PER_SAMPLE * (N + " << path.sections + 2
    << ");  -- cycles a pass may take\n"
    << "  constant DRAIN : natural := LATENCY + 2 * CYCLES_PER_SAMPLE;  -- cycles watched after "
       "the last\n"
    << "  type words_t is array (0 to N - 1) of signed(B - 1 downto 0);\n\n"
    << "  -- One hexadecimal B-bit two's-complement word a line.\n"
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
    << "  end procedure;\n\n"
    << "  signal aclk : std_logic := '0';\n"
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
    << "  dut : entity work." << name << "\n"
    << "    port map (aclk => aclk, aresetn => aresetn,\n"
    << "              s_axis_tdata => s_axis_tdata, s_axis_tvalid => s_axis_tvalid,\n"
    << "              s_axis_tready => s_axis_tready, m_axis_tdata => m_axis_tdata,\n"
    << "              m_axis_tvalid => m_axis_tvalid, m_axis_tready => m_axis_tready);\n\n"
    << "  aclk <= not aclk after 5 ns when not done;\n\n"
    << "  -- Inputs change on the falling edge; the rising edge is watched.\n"
    << "  run : process\n"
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
    << "      aresetn <= '1';\n"
    << "      while cycles < stop_at loop\n"
    << "        step_rng;\n"
    << "        -- A word on offer stays until taken; then maybe a gap, of one cycle\n"
    << "        -- or now and then up to three frames.\n"
    << "        if s_axis_tvalid = '0' or taken then\n"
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
    << "        end if;\n"
    << "        -- The sink: ready half the time, now and then not for up to three frames.\n"
    << "        if stall > 0 then\n"
    << "          stall := stall - 1;\n"
    << "        elsif not steady and rng(16 downto 13) = 0 then\n"
    << "          stall := to_integer(rng(24 downto 17)) mod (3 * CYCLES_PER_SAMPLE);\n"
    << "        end if;\n"
    << "        if steady or (stall = 0 and rng(25) = '1') then\n"
    << "          m_axis_tready <= '1';\n"
    << "        else\n"
    << "          m_axis_tready <= '0';\n"
    << "        end if;\n"
    << "        wait until rising_edge(aclk);\n"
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
    << "      end loop;\n"
    << "      if received < N then\n"
    << "        fail(\"TIMEOUT: \" & integer'image(received) & \" of \" & integer'image(N) &\n"
    << "             \" samples out after \" & integer'image(cycles) & \" cycles\");\n"
    << "      end if;\n"
    << "    end loop;\n"
    << "    say(\"PASS \" & integer'image(N) & \" samples\");\n"
    << "    done <= true;\n"
    << "    std.env.finish;\n"
    << "  end process;\n"
    << "end architecture;\n";
  return v.str();
}

}  // namespace iir::hw
