// The cascade and its testbench in VHDL-2008.
#include <sstream>

#include "hardware/hdl_generator.hpp"

namespace iir::hw {

namespace {

// A section entity: second order (five shift registers, 32-word ROM) or
// first order (three, 8 words); the ROM comes in as a generic.
std::string vhdlSection(const DaDatapath& path, const std::string& prefix, bool firstOrder,
                        Overflow overflow) {
  const std::string name = prefix + (firstOrder ? "_section1" : "_section2");
  std::ostringstream v;
  auto second = [&](const std::string& text) { return firstOrder ? std::string() : text; };
  v << "-- One " << (firstOrder ? "first" : "second") << "-order section.\n"
    << "library ieee;\n"
    << "use ieee.std_logic_1164.all;\n"
    << "use ieee.numeric_std.all;\n"
    << "use work." << prefix << "_pkg.all;\n\n"
    << "entity " << name << " is\n"
    << "  generic (ROM : rom_t);  -- " << (firstOrder ? 8 : 32) << " words\n"
    << "  port (\n"
    << "    aclk     : in std_logic;\n"
    << "    aresetn  : in std_logic;  -- synchronous, active low\n"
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
    << "  -- straight from the (registered) input.\n"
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
  v << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' then\n"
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
  DaDatapath path = daDatapath(cascade, request.dataBits, request.bitsPerCycle);
  const int W = path.wordLength;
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
    << "  constant AW : positive := " << path.accumulatorBits
    << ";  -- accumulator: the exact sum and the rounding constant\n"
    << "  constant SHIFT : integer := W - 1 - ER;  -- bits the rounding drops (" << path.shift
    << ")\n"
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
    << "  signal phase : natural range 0 to B := 0;\n"
    << "  signal start, finish, take, full_next : std_logic;\n"
    << "  signal in_full, in_ready, out_valid : std_logic := '0';\n"
    << "  signal in_data, out_data : signed(B - 1 downto 0) := (others => '0');\n"
    << "  type data_t is array (0 to " << count << ") of signed(B - 1 downto 0);\n"
    << "  signal d : data_t;\n"
    << "  signal v : std_logic_vector(0 to " << count << ");\n"
    << "begin\n"
    << "  -- The frame: phase 0 loads, 1 .. B-1 accumulate, B rounds. A frame starts\n"
    << "  -- unless the last section holds a result that the output register, still\n"
    << "  -- full, cannot take; then every section waits at phase 0 with its state.\n"
    << "  start <= '1' when phase = 0 and not (v(" << count
    << ") = '1' and out_valid = '1') else '0';\n"
    << "  finish <= '1' when phase = B else '0';\n"
    << "  process (aclk)\n"
    << "  begin\n"
    << "    if rising_edge(aclk) then\n"
    << "      if aresetn = '0' or finish = '1' then\n"
    << "        phase <= 0;\n"
    << "      elsif phase /= 0 or start = '1' then\n"
    << "        phase <= phase + 1;\n"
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
    << "  end process;\n"
    << "  s_axis_tready <= in_ready;\n"
    << "  v(0) <= in_full;\n"
    << "  d(0) <= in_data;\n\n";
  for (std::size_t i = 0; i < count; ++i) {
    bool first = cascade.sections[i].firstOrder;
    v << "  section" << i << " : entity work." << name << (first ? "_section1" : "_section2")
      << "\n"
      << "    generic map (ROM => ROM_S" << i << ")\n"
      << "    port map (aclk => aclk, aresetn => aresetn, start => start, finish => finish,\n"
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
