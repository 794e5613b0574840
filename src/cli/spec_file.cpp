/*
 * Reads a specification file, a single JSON object with specification keys, an edges object and
 * optional design results, checking it key by key as the nlohmann SAX parser walks it. The
 * character iterators bump one line counter that the reader also sees, so every error names a
 * line. The reader rejects duplicate and unknown keys and values of the wrong kind or range, keeps
 * numbers as their text, and skips result values whole. readSpecFile returns either the collected
 * SpecFile or the first error.
 */
#include "cli/spec_file.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "core/number_syntax.hpp"
#include "specification/specification.hpp"

namespace iir::cli {
namespace {

using Json = nlohmann::json;

// A character iterator that counts the lines it has passed. The JSON reader
// stops right after a key's closing quote before it reports the key, so the
// count at that moment is the key's line.
class LineCountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  LineCountingIterator(const char* at, int* line) : at_(at), line_(line) {}
  reference operator*() const { return *at_; }
  LineCountingIterator& operator++() {
    // A line is counted when the iterator moves past a newline, so the first character of each
    // line is read with the count already raised.
    if (*at_ == '\n') ++*line_;
    ++at_;
    return *this;
  }
  LineCountingIterator operator++(int) {
    LineCountingIterator before = *this;
    ++*this;
    return before;
  }
  // Only the position is compared, since both iterators of a parse share one counter.
  bool operator==(const LineCountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  int* line_;
};

enum class Kind { Null, Boolean, Number, String, Object, Array };

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return "a boolean";
    case Kind::Number:
      return "a number";
    case Kind::String:
      return "a string";
    case Kind::Object:
      return "an object";
    case Kind::Array:
      return "an array";
  }
  return "";
}

template <std::size_t N>
std::string listed(const std::array<std::string_view, N>& names) {
  std::string text;
  // Joins the names with ", ", e.g. kEdgeKeys gives "fa1, fa2, fp1, fp2".
  for (std::string_view name : names) text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

constexpr std::array<std::string_view, 6> kSpecKeys = {"type", "approximation", "edges", "ap",
                                                       "aa",   "word_length"};
constexpr std::array<std::string_view, 4> kEdgeKeys = {"fa1", "fa2", "fp1", "fp2"};

// Walks the SAX events of the file: the top-level object's keys, the edges
// object inside it, and the values of result keys, which it skips whole.
class SpecReader {
 public:
  explicit SpecReader(const int* line) : line_(line) {}

  SpecFile spec;
  std::string error;

  bool null() { return scalar(Kind::Null, {}); }
  bool boolean(bool) { return scalar(Kind::Boolean, {}); }
  // Integers are passed on as their decimal text, and a float keeps the text as written in the
  // file, so the number reaches the spec unchanged.
  bool number_integer(Json::number_integer_t v) { return scalar(Kind::Number, std::to_string(v)); }
  bool number_unsigned(Json::number_unsigned_t v) {
    return scalar(Kind::Number, std::to_string(v));
  }
  bool number_float(Json::number_float_t, const std::string& text) {
    return scalar(Kind::Number, text);
  }
  bool string(std::string& text) { return scalar(Kind::String, text); }
  bool binary(Json::binary_t&) { return scalar(Kind::String, {}); }

  bool start_object(std::size_t) {
    // Inside a skipped result value every object only deepens the skip. The first object is the
    // file's own, and the only other object entered is the one under "edges" at the top level.
    if (skipping_ > 0) return ++skipping_, true;
    if (depth_ == 0) return ++depth_, true;
    if (depth_ == 1 && key_ == "edges") return ++depth_, true;
    return composite(Kind::Object);
  }
  bool end_object() {
    if (skipping_ > 0) return --skipping_, true;
    --depth_;
    return true;
  }
  bool start_array(std::size_t) {
    if (skipping_ > 0) return ++skipping_, true;
    // An array is never entered: at the top it fails, and elsewhere composite either skips it as a
    // result value or rejects it as the wrong kind for its key.
    if (depth_ == 0) return fail("the file must hold one JSON object, not an array");
    return composite(Kind::Array);
  }
  bool end_array() {
    --skipping_;
    return true;
  }

  bool key(std::string& name) {
    if (skipping_ > 0) return true;
    key_ = name;
    keyLine_ = *line_;
    const std::string path = depth_ == 2 ? "edges." + name : name;
    // Paths inside the edges object carry an "edges." prefix, so any key given twice within the
    // same object fails at its second copy.
    if (!seen_.insert(path).second) return fail(quoted(path) + " is given twice");
    if (depth_ == 2) {
      if (std::find(kEdgeKeys.begin(), kEdgeKeys.end(), name) == kEdgeKeys.end()) {
        return fail("\"edges\" has no key " + quoted(name) + " (" + listed(kEdgeKeys) + ")");
      }
      return true;
    }
    const bool known = std::find(kSpecKeys.begin(), kSpecKeys.end(), name) != kSpecKeys.end() ||
                       isDesignResultKey(name) || name == "min_word_length";
    if (!known) {
      return fail(quoted(name) + " is not a specification key (" + listed(kSpecKeys) +
                  ") nor a result of a design");
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // The library's message leads with its own tag: "[json.exception.parse_error.101] ".
    std::string what = e.what();
    // Strips the library's tag up to and including "] "; a message without one is kept whole.
    const std::size_t tag = what.find("] ");
    error = tag == std::string::npos ? what : what.substr(tag + 2);
    // A number too large for the reader comes without a place.
    if (error.find("line ") == std::string::npos)
      error = "line " + std::to_string(*line_) + ": " + error;
    return false;
  }

 private:
  static std::string quoted(const std::string& text) { return "\"" + text + "\""; }

  bool fail(const std::string& message) {
    // Errors are placed at the last key's line, or at the current line before any key has been
    // read.
    error = "line " + std::to_string(keyLine_ > 0 ? keyLine_ : *line_) + ": " + message;
    return false;
  }

  static bool isDesignResultKey(std::string_view name) {
    return std::find(kDesignResultKeys.begin(), kDesignResultKeys.end(), name) !=
           kDesignResultKeys.end();
  }

  // The value read now is a result's, which the reader skips.
  bool isResultKey() const { return depth_ == 1 && isDesignResultKey(key_); }

  bool wrongKind(const std::string& name, const char* wanted, Kind got) {
    return fail(quoted(name) + " must be " + wanted + ", not " + kindName(got));
  }

  bool composite(Kind kind) {
    // A composite under a result key is skipped whole: skipping_ starts at 1, and the matching end
    // call brings it back to 0 without changing depth_.
    if (isResultKey()) {
      skipping_ = 1;
      return true;
    }
    if (depth_ == 2) return wrongKind("edges." + key_, "a number or null", kind);
    return scalar(kind, {});
  }

  bool scalar(Kind kind, const std::string& text) {
    if (skipping_ > 0) return true;
    if (depth_ == 0) return fail("the file must hold one JSON object");
    if (depth_ == 2) {
      // The key was checked against kEdgeKeys in key(), so slot is one of the four edge positions.
      const auto slot = static_cast<std::size_t>(
          std::find(kEdgeKeys.begin(), kEdgeKeys.end(), key_) - kEdgeKeys.begin());
      // A null edge is accepted and leaves spec.edges untouched.
      if (kind == Kind::Null) return true;
      if (kind != Kind::Number) return wrongKind("edges." + key_, "a number or null", kind);
      if (!readsAsNumber(text))
        return fail(quoted("edges." + key_) + " " + text + " is out of range");
      // The edge keeps its text, stored together with its key's line.
      spec.edges[slot] = text;
      spec.edgeLines[slot] = keyLine_;
      return true;
    }
    // Any scalar under a result key is ignored.
    if (isResultKey()) return true;
    if (key_ == "type" || key_ == "approximation") {
      if (kind != Kind::String) return wrongKind(key_, "a string", kind);
      const bool valid =
          key_ == "type" ? filterTypeNamed(text).has_value() : approximationNamed(text).has_value();
      if (!valid) {
        std::string names;
        auto add = [&](std::string_view name) {
          names += (names.empty() ? "" : ", ") + std::string(name);
        };
        if (key_ == "type") {
          for (FilterType t : kFilterTypes) add(filterTypeName(t));
        } else {
          for (Approximation a : kApproximations) add(approximationName(a));
        }
        return fail(quoted(key_) + " must be one of " + names + ", not " + quoted(text));
      }
      (key_ == "type" ? spec.type : spec.approximation) = text;
      return true;
    }
    if (key_ == "edges") return wrongKind(key_, "an object", kind);
    if (key_ == "ap" || key_ == "aa") {
      if (kind != Kind::Number) return wrongKind(key_, "a number", kind);
      if (!readsAsNumber(text)) return fail(quoted(key_) + " " + text + " is out of range");
      (key_ == "ap" ? spec.ap : spec.aa) = text;
      return true;
    }
    // word_length and min_word_length: whole numbers of bits.
    const bool search = key_ == "min_word_length";
    // min_word_length takes 2..63 bits, and word_length takes 1..255.
    const int lowest = search ? 2 : 1;
    const int highest = search ? 63 : 255;
    std::size_t used = 0;
    int bits = 0;
    try {
      // stoi must consume the whole text: "16" passes, while "16.5" or "1e3" stop early and fail.
      // A value too large for int throws and is caught as a failure.
      bits = kind == Kind::Number ? std::stoi(text, &used) : 0;
    } catch (const std::exception&) {
      used = 0;
    }
    // For example, word_length 300 passes stoi but fails the 255 bound, and a string value fails
    // on its kind.
    if (kind != Kind::Number || used != text.size() || bits < lowest || bits > highest) {
      return fail(quoted(key_) + " must be a whole number " + std::to_string(lowest) + ".." +
                  std::to_string(highest) + ", not " +
                  (kind == Kind::Number ? text : std::string(kindName(kind))));
    }
    (search ? spec.minWordLength : spec.wordLength) = bits;
    return true;
  }

  const int* line_;
  int depth_ = 0;     // 1 inside the file's object, 2 inside its edges
  int skipping_ = 0;  // nesting inside a result value that is skipped
  std::string key_;
  int keyLine_ = 0;
  std::set<std::string> seen_;
};

}  // namespace

SpecFileReading readSpecFile(std::string_view text) {
  int line = 1;
  SpecReader reader(&line);
  LineCountingIterator first(text.data(), &line);
  LineCountingIterator last(text.data() + text.size(), &line);
  // sax_parse stops at the first handler that returns false; the iterators update line as they go,
  // and the reader reads it through its pointer.
  const bool read = Json::sax_parse(first, last, &reader);
  SpecFileReading result;
  if (!read) {
    // The fallback covers a failed parse where the reader left no message.
    result.error = reader.error.empty() ? "not a JSON object" : reader.error;
  } else {
    result.spec = std::move(reader.spec);
  }
  return result;
}

}  // namespace iir::cli
