// The terminal input decoder over arbitrary byte streams cut at arbitrary
// places: never crashes, and after the escape time-out nothing is pending.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tui/input_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  iir::tui::InputDecoder decoder;
  std::vector<iir::tui::Event> events;
  while (in.remaining_bytes() > 0) {
    std::string chunk = in.ConsumeRandomLengthString(64);
    decoder.feed(chunk, events);
    if (in.ConsumeBool()) decoder.timeout(events);
  }
  decoder.timeout(events);
  if (decoder.pending()) std::abort();
  return 0;
}
