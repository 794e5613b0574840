// The cascade and its testbench in VHDL-2008.
#include <sstream>

#include "hardware/hdl_generator.hpp"

namespace iir::hw {

namespace {

// A section entity: second order (five shift registers, 32-word ROM) or
// first order (three, 8 words); the ROM comes in as a generic.
std::string vhdlSection(const DaDatapath& path, bool firstOrder, Overflow overflow) {
  const std::string name = firstOrder ? "iir_da_section1" : "iir_da_section2";
  std::ostringstream v;
  auto second = [&](const std::string& text) { return firstOrder ? std::string() : text; };
  v << "-- One " << (firstOrder ? "first" : "second") << "-order section.\n"
    << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n"
    << "use work.iir_da_pkg.all;\n\n"
    << "entity " << name << " is\n"
    << "  generic (ROM : rom_t);  -- " << (firstOrder ? 8 : 32) << " words\n"
    << "  port (\n"
    << "    clk, rst : in std_logic;\n"
    << "    start    : in std_logic;  -- first cycle of a frame\n"
    << "    finish   : in std_logic;  -- last cycle of a frame\n"
    << "    x_valid  : in std_logic;\n"
    << "    x_in     : in signed(B - 1 downto 0);\n"
    << "    y_valid  : out std_logic;\n"
    << "    y_out    : out signed(B - 1 downto 0));\n"
    << "end entity;\n\n"
    << "architecture rtl of " << name << " is\n"
    << "  -- x(n), x(n-1), y(n-1)" << second(", x(n-2), y(n-2)")
    << ", shifted round most significant bit first:\n"
    << "  -- after the B shifts of a frame each word is back in place, so these\n"
    << "  -- registers are also the difference equation's state.\n"
    << "  signal sx0, sx1, sy1" << second(", sx2, sy2")
    << " : std_logic_vector(B - 1 downto 0) := (others => '0');\n"
    << "  signal busy, valid : std_logic := '0';\n"
    << "  signal acc : signed(AW - 1 downto 0) := (others => '0');\n"
    << "  signal term : signed(AW - 1 downto 0);\n"
    << "  signal rounded : signed(TW - 1 downto 0);\n"
    << "  signal y_next : signed(B - 1 downto 0);\n"
    << "  signal y_reg : signed(B - 1 downto 0) := (others => '0');\n"
    << "  signal bx0 : std_logic;\n"
    << "  signal addr : unsigned(" << (firstOrder ? 2 : 4) << " downto 0);\n"
    << "begin\n"
    << "  -- Bit j of the words addresses the ROM; in the first cycle x(n) comes\n"
    << "  -- straight from the input.\n"
    << "  bx0 <= x_in(B - 1) when start = '1' else sx0(B - 1);\n";
  if (firstOrder) {
    v << "  addr <= sy1(B - 1) & sx1(B - 1) & bx0;\n";
  } else {
    v << "  addr <= sy2(B - 1) & sy1(B - 1) & sx2(B - 1) & sx1(B - 1) & bx0;\n";
  }
  v << "  term <= resize(ROM(to_integer(addr)), AW);  -- sign-extended\n\n";
  if (path.shift > 0) {
    v << "  -- Round half up: add 2^(SHIFT-1), shift right arithmetically by SHIFT.\n"
      << "  rounded <= shift_right(acc + HALF, SHIFT);\n";
  } else if (path.shift == 0) {
    v << "  -- SHIFT = 0: the sum is already in units of the output's step.\n"
      << "  rounded <= acc;\n";
  } else {
    v << "  -- SHIFT < 0: the output's step is finer than the sum's; exact.\n"
      << "  rounded <= shift_left(resize(acc, TW), -SHIFT);\n";
  }
  if (overflow == Overflow::Saturate) {
    v << "  -- It fits B bits when every bit above bit B-1 repeats the sign; else saturate.\n"
      << "  y_next <= rounded(B - 1 downto 0) when rounded = resize(rounded(B - 1 downto 0), TW)\n"
      << "            else MOST_NEGATIVE when rounded(TW - 1) = '1'\n"
      << "            else MOST_POSITIVE;\n\n";
  } else {
    v << "  -- Wrap: keep the low B bits.\n"
      << "  y_next <= rounded(B - 1 downto 0);\n\n";
  }
  auto rotate = [](const std::string& r) {
    return r + " <= " + r + "(B - 2 downto 0) & " + r + "(B - 1);";
  };
  v << "  process (clk)\n"
    << "  begin\n"
    << "    if rising_edge(clk) then\n"
    << "      if rst = '1' then\n"
    << "        sx0 <= (others => '0'); sx1 <= (others => '0'); sy1 <= (others => '0');\n"
    << second("        sx2 <= (others => '0'); sy2 <= (others => '0');\n")
    << "        busy <= '0'; acc <= (others => '0'); valid <= '0'; y_reg <= (others => '0');\n"
    << "      elsif start = '1' then\n"
    << "        valid <= '0';\n"
    << "        busy <= x_valid;\n"
    << "        if x_valid = '1' then\n"
    << "          acc <= -term;  -- the sign bits weigh -1\n"
    << "          sx0 <= std_logic_vector(x_in(B - 2 downto 0) & x_in(B - 1));\n"
    << "          " << rotate("sx1") << "\n          " << rotate("sy1") << "\n"
    << second("          " + rotate("sx2") + "\n          " + rotate("sy2") + "\n")
    << "        end if;\n"
    << "      elsif busy = '1' then\n"
    << "        if finish = '1' then\n"
    << "          -- The words are back in place: x(n) and y(n) move into the state.\n"
    << "          sx1 <= sx0; sy1 <= std_logic_vector(y_next);\n"
    << second("          sx2 <= sx1; sy2 <= sy1;\n") << "          y_reg <= y_next;\n"
    << "          valid <= '1'; busy <= '0';\n"
    << "        else\n"
    << "          acc <= shift_left(acc, 1) + term;\n"
    << "          " << rotate("sx0") << "\n          " << rotate("sx1") << "\n          "
    << rotate("sy1") << "\n"
    << second("          " + rotate("sx2") + "\n          " + rotate("sy2") + "\n")
    << "        end if;\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n"
    << "  y_valid <= valid;\n"
    << "  y_out <= y_reg;\n"
    << "end architecture;\n\n";
  return v.str();
}

}  // namespace

std::string vhdlCascade(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits);
  const int W = path.wordLength;
  bool anyFirst = false, anySecond = false;
  for (const DaSection& s : cascade.sections) (s.firstOrder ? anyFirst : anySecond) = true;
  const std::size_t count = cascade.sections.size();

  std::ostringstream v;
  v << hdlHeader(cascade, request, "--") << "\n"
    << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n\n"
    << "package iir_da_pkg is\n"
    << "  constant B : positive := " << path.dataBits << ";  -- data bits\n"
    << "  constant W : positive := " << W << ";  -- ROM word bits\n"
    << "  constant ER : integer := " << path.romIntegerBits << ";  -- ROM integer bits\n"
    << "  constant AW : positive := " << path.accumulatorBits << ";  -- accumulator\n"
    << "  constant SHIFT : integer := " << path.shift << ";  -- W - 1 - ER\n"
    << "  constant TW : positive := " << path.roundedBits << ";  -- rounded result\n"
    << "  constant HALF : signed(AW - 1 downto 0) := "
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
  if (anySecond) v << vhdlSection(path, false, request.overflow);
  if (anyFirst) v << vhdlSection(path, true, request.overflow);

  v << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n"
    << "use work.iir_da_pkg.all;\n\n"
    << "entity iir_da_cascade is\n"
    << "  port (\n"
    << "    clk       : in std_logic;\n"
    << "    rst       : in std_logic;\n"
    << "    in_valid  : in std_logic;\n"
    << "    in_ready  : out std_logic;\n"
    << "    in_data   : in signed(" << path.dataBits - 1 << " downto 0);\n"
    << "    out_valid : out std_logic;\n"
    << "    out_data  : out signed(" << path.dataBits - 1 << " downto 0));\n"
    << "end entity;\n\n"
    << "architecture rtl of iir_da_cascade is\n"
    << "  -- The frame: phase 0 loads, 1 .. B-1 accumulate, B rounds.\n"
    << "  signal phase : natural range 0 to B;\n"
    << "  signal start, finish, ready : std_logic;\n"
    << "  type data_t is array (0 to " << count << ") of signed(B - 1 downto 0);\n"
    << "  signal d : data_t;\n"
    << "  signal v : std_logic_vector(0 to " << count << ");\n"
    << "begin\n"
    << "  start <= '1' when phase = 0 else '0';\n"
    << "  finish <= '1' when phase = B else '0';\n"
    << "  process (clk)\n"
    << "  begin\n"
    << "    if rising_edge(clk) then\n"
    << "      if rst = '1' or finish = '1' then\n"
    << "        phase <= 0;\n"
    << "      else\n"
    << "        phase <= phase + 1;\n"
    << "      end if;\n"
    << "    end if;\n"
    << "  end process;\n"
    << "  ready <= start and not rst;\n"
    << "  in_ready <= ready;\n"
    << "  v(0) <= in_valid and ready;\n"
    << "  d(0) <= in_data;\n\n";
  for (std::size_t i = 0; i < count; ++i) {
    bool first = cascade.sections[i].firstOrder;
    v << "  section" << i << " : entity work." << (first ? "iir_da_section1" : "iir_da_section2")
      << "\n"
      << "    generic map (ROM => ROM_S" << i << ")\n"
      << "    port map (clk => clk, rst => rst, start => start, finish => finish,\n"
      << "              x_valid => v(" << i << "), x_in => d(" << i << "), y_valid => v(" << i + 1
      << "), y_out => d(" << i + 1 << "));\n";
  }
  v << "\n  out_valid <= v(" << count << ");\n"
    << "  out_data <= d(" << count << ");\n"
    << "end architecture;\n";
  return v.str();
}

std::string vhdlTestbench(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits);
  const std::size_t N = request.input.size();
  const std::size_t timeout = (N + N / 5 + 2) * path.cyclesPerSample() + path.latency() + 16;
  std::ostringstream v;
  v << hdlHeader(cascade, request, "--")
    << "--\n-- Testbench: feeds vectors_in.hex, compares every output with vectors_out.hex\n"
    << "-- (the bit-true model's) and checks the latency; prints PASS <n> samples or\n"
    << "-- the first mismatch.\n\n"
    << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n"
    << "use std.textio.all;\n"
    << "use work.iir_da_pkg.all;\n\n"
    << "entity tb_iir_da_cascade is\n"
    << "end entity;\n\n"
    << "architecture sim of tb_iir_da_cascade is\n"
    << "  constant N : positive := " << N << ";\n"
    << "  constant TIMEOUT : natural := " << timeout << ";  -- cycles\n"
    << "  constant LATENCY : natural := " << path.latency()
    << ";  -- cycles, as the header states\n"
    << "  type words_t is array (0 to N - 1) of signed(B - 1 downto 0);\n\n"
    << "  -- One hexadecimal B-bit two's-complement word a line.\n"
    << "  impure function read_words(path : string) return words_t is\n"
    << "    file f : text open read_mode is path;\n"
    << "    variable l : line;\n"
    << "    variable words : words_t := (others => (others => '0'));\n"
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
    << "    return words;\n"
    << "  end function;\n\n"
    << "  constant STIMULUS : words_t := read_words(\"vectors_in.hex\");\n"
    << "  constant EXPECTED : words_t := read_words(\"vectors_out.hex\");\n\n"
    << "  signal clk : std_logic := '0';\n"
    << "  signal rst : std_logic := '1';\n"
    << "  signal in_valid, in_ready, out_valid : std_logic := '0';\n"
    << "  signal in_data, out_data : signed(B - 1 downto 0) := (others => '0');\n\n"
    << "  procedure say(text : string) is\n"
    << "    variable l : line;\n"
    << "  begin\n"
    << "    write(l, text);\n"
    << "    writeline(output, l);\n"
    << "  end procedure;\n"
    << "begin\n"
    << "  dut : entity work.iir_da_cascade\n"
    << "    port map (clk => clk, rst => rst, in_valid => in_valid, in_ready => in_ready,\n"
    << "              in_data => in_data, out_valid => out_valid, out_data => out_data);\n\n"
    << "  clk <= not clk after 5 ns;\n\n"
    << "  -- Inputs change on the falling edge and are taken on the rising one. Every\n"
    << "  -- fifth sample is held back for one frame, so that empty frames pass too.\n"
    << "  drive : process\n"
    << "  begin\n"
    << "    for i in 1 to 3 loop\n"
    << "      wait until falling_edge(clk);\n"
    << "    end loop;\n"
    << "    rst <= '0';\n"
    << "    for i in 0 to N - 1 loop\n"
    << "      if i mod 5 = 4 then\n"
    << "        in_valid <= '0';\n"
    << "        loop\n"
    << "          wait until rising_edge(clk);\n"
    << "          exit when in_ready = '1';\n"
    << "        end loop;\n"
    << "        wait until falling_edge(clk);\n"
    << "      end if;\n"
    << "      in_valid <= '1';\n"
    << "      in_data <= STIMULUS(i);\n"
    << "      loop\n"
    << "        wait until rising_edge(clk);\n"
    << "        exit when in_ready = '1';\n"
    << "      end loop;\n"
    << "      wait until falling_edge(clk);\n"
    << "    end loop;\n"
    << "    in_valid <= '0';\n"
    << "    wait;\n"
    << "  end process;\n\n"
    << "  check : process\n"
    << "    type cycles_t is array (0 to N - 1) of natural;\n"
    << "    variable accepted_at : cycles_t;\n"
    << "    variable sent, received : natural := 0;\n"
    << "    variable cycles : natural := 0;\n"
    << "  begin\n"
    << "    wait until rising_edge(clk);\n"
    << "    cycles := cycles + 1;\n"
    << "    if rst = '0' and in_valid = '1' and in_ready = '1' and sent < N then\n"
    << "      accepted_at(sent) := cycles;\n"
    << "      sent := sent + 1;\n"
    << "    end if;\n"
    << "    if rst = '0' and out_valid = '1' then\n"
    << "      if received >= N then\n"
    << "        say(\"MISMATCH: an output beyond the \" & integer'image(N) & \" expected\");\n"
    << "        std.env.stop(1);\n"
    << "      elsif out_data /= EXPECTED(received) then\n"
    << "        say(\"MISMATCH at sample \" & integer'image(received) & \": out_data = \" &\n"
    << "            integer'image(to_integer(out_data)) & \", expected \" &\n"
    << "            integer'image(to_integer(EXPECTED(received))));\n"
    << "        std.env.stop(1);\n"
    << "      elsif cycles - accepted_at(received) /= LATENCY then\n"
    << "        say(\"LATENCY at sample \" & integer'image(received) & \": \" &\n"
    << "            integer'image(cycles - accepted_at(received)) & \" cycles, not \" &\n"
    << "            integer'image(LATENCY));\n"
    << "        std.env.stop(1);\n"
    << "      end if;\n"
    << "      received := received + 1;\n"
    << "      if received = N then\n"
    << "        say(\"PASS \" & integer'image(N) & \" samples\");\n"
    << "        std.env.finish;\n"
    << "      end if;\n"
    << "    end if;\n"
    << "    if cycles > TIMEOUT then\n"
    << "      say(\"TIMEOUT: \" & integer'image(received) & \" of \" & integer'image(N) &\n"
    << "          \" samples out after \" & integer'image(cycles) & \" cycles\");\n"
    << "      std.env.stop(1);\n"
    << "    end if;\n"
    << "  end process;\n"
    << "end architecture;\n";
  return v.str();
}

}  // namespace iir::hw
