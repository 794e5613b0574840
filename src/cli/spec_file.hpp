// A specification kept in a file: a JSON object with the keys the design's
// JSON record uses for its specification, so that a record written by
// `design --json` reads back as the specification it was designed from.
//
//   {"type": "lowpass", "approximation": "elliptic",
//    "edges": {"fa1": 0.3, "fa2": null, "fp1": 0.2, "fp2": null},
//    "ap": 1, "aa": 40, "word_length": 16}
//
// Every key is optional. The edges are in the record's order; for low- and
// high-pass filters fa1 and fp1 are the single edges Fa and Fp, and null
// stands for an edge not given. The keys of the record's results (order,
// sections, rom, ...) are accepted and skipped; min_word_length says that the
// word length was searched for. Any other key is an error.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace iir::cli {

struct SpecFile {
  // Numbers stay the texts written in the file, which read back with the
  // dialogs' number syntax to the very value that was written.
  std::optional<std::string> type, approximation;
  std::array<std::optional<std::string>, 4> edges;  // Fa1, Fa2, Fp1, Fp2
  std::array<int, 4> edgeLines{};                   // the line of each edge given
  std::optional<std::string> ap, aa;
  std::optional<int> wordLength;     // 1..255
  std::optional<int> minWordLength;  // 2..63, the result of a search
};

// The file's text read, or the reason it is not a specification: the key and
// its line ("line 4: \"ap\" must be a number, not a string"), or where the
// JSON itself is malformed.
struct SpecFileReading {
  SpecFile spec;
  std::string error;  // empty when the text is a specification
};
SpecFileReading readSpecFile(std::string_view text);

// The keys of the record's results that a specification file may carry.
inline constexpr std::array<std::string_view, 13> kDesignResultKeys = {
    "refused",          "order",
    "last_section",     "achieved_attenuation",
    "sections",         "quantised",
    "rom_integer_bits", "rom",
    "rom_hex",          "error",
    "min_word_length_coefficients", "peak_gains",
    "peak_gains_complete"};

}  // namespace iir::cli
