// The Python module `iirdesign`: the design engine and the bit-true model of
// the distributed-arithmetic cascade, for testbenches and notebooks.
//
//   design(type=, approximation=, fa=, fp=, fa1=, fp1=, fp2=, fa2=, ap=, aa=,
//          word_length=63, min_word_length=False) -> dict
//   simulate(design, signal, data_bits=16, overflow="saturate",
//            amplitude=1.0, samples=256, zeros=0) -> dict
//
// The dicts hold the keys of `design --json` and `simulate --json`, with the
// tables as numpy arrays. Reals reach Python as the doubles that the JSON's
// 21 significant digits read back to, so that a dict and the program's JSON
// agree exactly. Numbers of a specification are read with the dialogs'
// syntax from their shortest Python text (0.3 reads as "0.3"), so that
// design(fp=0.3) is the design of `--fp 0.3`; a str passes through as typed.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/number_syntax.hpp"
#include "design/filter_record.hpp"
#include "design/validate.hpp"
#include "hardware/da_cascade.hpp"
#include "hardware/hdl_generator.hpp"
#include "hardware/headroom.hpp"
#include "hardware/signals.hpp"
#include "hardware/word_length.hpp"
#include "realise/realise.hpp"
#include "specification/specification.hpp"

namespace py = pybind11;

namespace iir::python {
namespace {

// The exception class, created when the module is imported.
PyObject* designError = nullptr;

// The alert-line texts of the two refusals the program itself knows.
constexpr const char* kContradictionAlert = "Противоречие в данных";
// Alert text raised with a refused record; the reason then comes from orderReason on the
// specification.
constexpr const char* kRefusedAlert = "Количество звеньев больше 20";

// The exit codes of the command line for the same refusals.
constexpr int kExitContradiction = 2;
constexpr int kExitRefused = 3;
// The failed word-length search has an exit code but no alert text: it is raised with alert None.
constexpr int kExitWordLength = 5;

// Builds an instance of the module's DesignError whose message is "alert: reason", or the reason
// alone when alert is None, and gives it the exit, alert and reason attributes. It then sets that
// instance as Python's current error and throws error_already_set, so pybind11 hands that very
// object to the caller. designError must have been created by the module's initialisation first.
[[noreturn]] void raiseDesignError(int exit, py::object alert, const std::string& reason) {
  py::object error = py::reinterpret_borrow<py::object>(designError)(
      py::str(alert.is_none() ? reason : py::str(alert).cast<std::string>() + ": " + reason));
  error.attr("exit") = exit;
  error.attr("alert") = alert;
  error.attr("reason") = reason;
  PyErr_SetObject(designError, error.ptr());
  throw py::error_already_set();
}

// A real as the JSON record writes it (21 significant digits), read back as a double.
double jsonDouble(Real value) {
  char digits[64];
  // %.20Le writes one digit before the point and twenty after, 21 significant digits in all;
  // strtod then takes the double nearest that text, which is the value a JSON reader gets for the
  // same field.
  std::snprintf(digits, sizeof digits, "%.20Le", value);
  return std::strtod(digits, nullptr);
}

py::object jsonReal(Real value) {
  // NaN and infinities have no JSON number, so they reach Python as None.
  if (!std::isfinite(value)) return py::none();
  return py::float_(jsonDouble(value));
}

template <typename T>
py::array_t<T> toArray(std::vector<T>&& values) {
  // The vector moves to the heap and the capsule deletes it when numpy frees the array, so the
  // array uses the vector's buffer without another copy.
  auto* owned = new std::vector<T>(std::move(values));
  py::capsule free(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), free);
}

// The text of a number argument: a str as it stands, an int in decimal, a
// float in its shortest round-trip form.
std::string numberText(const char* name, const py::handle& value) {
  // A str is returned unchecked; parseNumber judges it later.
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // bool is a subclass of int in Python, so it is refused before the index check, where True would
  // read as "1".
  if (py::isinstance<py::bool_>(value)) {
    throw py::type_error(std::string(name) + " must be a number, not bool");
  }
  // PyIndex_Check accepts int and any object with __index__, such as numpy integers; py::str of
  // the converted int gives its decimal digits.
  if (PyIndex_Check(value.ptr()))
    return py::str(py::int_(py::reinterpret_borrow<py::object>(value)));
  if (py::isinstance<py::float_>(value) || PyFloat_Check(value.ptr()) ||
      py::hasattr(value, "__float__")) {
    const py::float_ real(py::reinterpret_borrow<py::object>(value));
    // Infinity and NaN are refused here, before repr would write them as "inf" or "nan".
    if (!std::isfinite(real.cast<double>())) {
      throw py::value_error(std::string(name) + " must be finite");
    }
    // repr of a Python float is its shortest round-trip text: 0.3 gives "0.3", not the longer
    // expansion of its binary value.
    return py::repr(real);
  }
  throw py::type_error(std::string(name) + " must be a number (int, float or str), not " +
                       std::string(py::str(value.get_type().attr("__name__"))));
}

// Both the str path and the converted numbers go through the dialogs' parser, so a Python argument
// and the same text on the command line give one value.
Real numberValue(const char* name, const py::handle& value) {
  const std::string text = numberText(name, value);
  const std::optional<Real> parsed = parseNumber(text);
  if (!parsed) {
    throw py::value_error(std::string(name) + " '" + text +
                          "' is not a number (sign, digits, optional point and decimals, "
                          "optional exponent such as 2.5E-3)");
  }
  return *parsed;
}

// Comma-separated names of every filter type (types true) or every approximation, for the error
// messages of readRequest.
std::string listed(bool types) {
  std::string text;
  if (types) {
    for (FilterType t : kFilterTypes)
      text += (text.empty() ? "" : ", ") + std::string(filterTypeName(t));
  } else {
    for (Approximation a : kApproximations)
      text += (text.empty() ? "" : ", ") + std::string(approximationName(a));
  }
  return text;
}

std::string nameArgument(const char* name, const py::handle& value) {
  if (!py::isinstance<py::str>(value)) {
    throw py::type_error(std::string(name) + " must be a str, not " +
                         std::string(py::str(value.get_type().attr("__name__"))));
  }
  return value.cast<std::string>();
}

int wordLengthArgument(const py::handle& value) {
  // bool is refused for the same reason as in numberText; anything without __index__, a float
  // included, is refused too.
  if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
    throw py::type_error("word_length must be an int");
  }
  const long long bits = py::int_(py::reinterpret_borrow<py::object>(value)).cast<long long>();
  // Values 64..255 pass unchanged, as the message allows them.
  if (bits < 1 || bits > 255)
    throw py::value_error("word_length must lie in 1..255 (64..255 mean 63)");
  return static_cast<int>(bits);
}

// A specification from its arguments, checked as the command line checks it.
struct Request {
  Specification spec;
  // Always overwritten by readRequest with the checked word_length argument.
  int wordLength = kMaxWordLength;
};

Request readRequest(const py::handle& type, const py::handle& approximation,
                    const std::array<py::handle, 6>& edgeArgs, const py::handle& ap,
                    const py::handle& aa, const py::handle& wordLength) {
  Request request;
  // Type and approximation are resolved before any number is read, so a misspelt name is reported
  // first, together with the list of valid names.
  const std::string typeName = nameArgument("type", type);
  const std::optional<FilterType> filterType = filterTypeNamed(typeName);
  if (!filterType)
    throw py::value_error("type must be one of " + listed(true) + ", not '" + typeName + "'");
  const std::string approximationText = nameArgument("approximation", approximation);
  const std::optional<Approximation> approx = approximationNamed(approximationText);
  if (!approx) {
    throw py::value_error("approximation must be one of " + listed(false) + ", not '" +
                          approximationText + "'");
  }
  request.spec.type = *filterType;
  request.spec.approximation = *approx;

  // fa fp fa1 fp1 fp2 fa2 as given, to the record's slots Fa1 Fa2 Fp1 Fp2.
  const char* names[] = {"fa", "fp", "fa1", "fp1", "fp2", "fa2"};
  // fa and fp fill the same slots as fa1 and fp1: a lowpass or highpass specification keeps its
  // two edges in Fa1 and Fp1.
  const int slots[] = {kFa1, kFp1, kFa1, kFp1, kFp2, kFa2};
  const bool band = isBand(*filterType);
  for (std::size_t i = 0; i < 6; ++i) {
    // Arguments 0..1 belong to the two-edge types and 2..5 to the band types: for a bandpass, fa
    // and fp must be None, and fa1, fp1, fp2 and fa2 must all be given.
    const bool wanted = band == (i >= 2);
    if (!wanted) {
      if (!edgeArgs[i].is_none()) {
        throw py::value_error(std::string(names[i]) + " does not apply to type " + typeName +
                              (band ? " (use fa1, fp1, fp2, fa2)" : " (use fa and fp)"));
      }
      continue;
    }
    if (edgeArgs[i].is_none()) {
      throw py::value_error(std::string(names[i]) + " is required for type " + typeName);
    }
    request.spec.edges[static_cast<std::size_t>(slots[i])] = numberValue(names[i], edgeArgs[i]);
  }
  // ap and aa are read after the edges, so a missing edge is reported before a malformed
  // attenuation.
  request.spec.ap = numberValue("ap", ap);
  request.spec.aa = numberValue("aa", aa);
  request.wordLength = wordLengthArgument(wordLength);
  return request;
}

// The complete design a request asks for, or DesignError.
FilterRecord designRequest(const Request& request, bool searchWordLength,
                           hw::MinWordLengths* foundWordLengths) {
  CheckedDesign checked;
  hw::MinWordLengths found;
  {
    // The GIL is released only around the C++ design work; every Python error is raised below,
    // after the GIL is held again.
    py::gil_scoped_release unlocked;
    checked = designChecked(request.spec);
    std::optional<FilterRecord>& record = checked.record;
    // Quantising or searching only applies to a record that exists and was not refused.
    if (record && !record->refused()) {
      if (searchWordLength) {
        // With the search, request.wordLength is not applied to the record.
        found = hw::minWordLengths(*record);
      } else {
        record = quantised(*record, request.wordLength);
      }
    }
  }
  // A contradiction is reported first; otherwise the code relies on designChecked having returned
  // a record, which is dereferenced next.
  if (checked.broken) {
    raiseDesignError(kExitContradiction, py::str(kContradictionAlert), checked.broken->reason);
  }
  FilterRecord record = std::move(*checked.record);
  if (record.refused()) {
    raiseDesignError(kExitRefused, py::str(kRefusedAlert), orderReason(request.spec));
  }
  // found.romWords equal to 0 marks a search that found no length.
  if (searchWordLength && found.romWords == 0) {
    raiseDesignError(kExitWordLength, py::none(),
                     "no word length up to 63 bits meets the mask (pass band within Ap, stop "
                     "band at least Aa)");
  }
  // recordOf passes nullptr, as it never searches.
  if (foundWordLengths) *foundWordLengths = found;
  return record;
}

// One section's six coefficients in the order a0 a1 a2 b0 b1 b2.
std::array<Real, 6> digitalForm(const Sextet& s) {
  // Storage holds the coefficients of z⁻², z⁻¹ and z⁰ in Num0..Num2 and Den0..Den2; the row
  // reverses them so it reads from z⁰ down.
  return {s[kNum2], s[kNum1], s[kNum0], s[kDen2], s[kDen1], s[kDen0]};
}

py::array_t<double> coefficientArray(const FilterRecord& record,
                                     const std::array<Sextet, kSectionSlots>& table) {
  // Only sections 0..lastSection become rows, and each value goes through jsonDouble so it equals
  // the JSON's number.
  const auto sections = static_cast<py::ssize_t>(record.lastSection + 1);
  py::array_t<double> array({sections, py::ssize_t{6}});
  auto cells = array.mutable_unchecked<2>();
  for (py::ssize_t i = 0; i < sections; ++i) {
    const std::array<Real, 6> c = digitalForm(table[static_cast<std::size_t>(i)]);
    for (py::ssize_t k = 0; k < 6; ++k) cells(i, k) = jsonDouble(c[static_cast<std::size_t>(k)]);
  }
  return array;
}

// The sections as scipy.signal takes them: numerator then denominator, the
// denominator led by 1. A first-order section, stored as
// (a1·z⁻¹ + a2·z⁻²)/(b1·z⁻¹ + b2·z⁻²) with a0 = b0 = 0, is the same
// function as (a1 + a2·z⁻¹)/(b1 + b2·z⁻¹): it moves one place to the left.
py::array_t<double> sosArray(const FilterRecord& record) {
  const auto sections = static_cast<py::ssize_t>(record.lastSection + 1);
  py::array_t<double> array({sections, py::ssize_t{6}});
  auto cells = array.mutable_unchecked<2>();
  for (py::ssize_t i = 0; i < sections; ++i) {
    std::array<Real, 6> c = digitalForm(record.sections[static_cast<std::size_t>(i)]);
    // b0 = 0 marks a first-order section: (0, a1, a2, 0, b1, b2) becomes (a1, a2, 0, b1, b2, 0).
    if (c[3] == 0) c = {c[1], c[2], 0, c[4], c[5], 0};
    const Real lead = c[3];
    for (py::ssize_t k = 0; k < 6; ++k) {
      // Each value is divided by the denominator's lead in extended precision before narrowing: a
      // row (2, 4, 2, 2, 1, 0.5) becomes (1, 2, 1, 1, 0.5, 0.25).
      cells(i, k) = static_cast<double>(c[static_cast<std::size_t>(k)] / lead);
    }
  }
  return array;
}

// The headroom keys of both JSON records: each partial cascade's largest gain
// to a full-scale input, and whether every response died away.
void addPeakGains(py::dict& d, const hw::DaCascade& cascade) {
  py::list gains;
  // complete starts true, so a cascade without partial gains reports true, and a single incomplete
  // response makes it false.
  bool complete = true;
  for (const hw::PeakGain& g : hw::partialCascadeGains(cascade)) {
    gains.append(jsonReal(g.gain));
    complete = complete && g.complete;
  }
  d["peak_gains"] = gains;
  d["peak_gains_complete"] = complete;
}

py::dict designDict(const FilterRecord& record, const hw::MinWordLengths& found) {
  const Specification& spec = record.spec;
  py::dict d;
  d["type"] = std::string(filterTypeName(spec.type));
  d["approximation"] = std::string(approximationName(spec.approximation));
  // Refused records never reach here: designRequest raises for them.
  d["refused"] = false;
  d["ap"] = jsonReal(spec.ap);
  d["aa"] = jsonReal(spec.aa);
  py::dict edges;
  const bool band = isBand(spec.type);
  const char* edgeNames[] = {"fa1", "fa2", "fp1", "fp2"};
  // The edgeNames lookup holds only while kFa1, kFa2, kFp1 and kFp2 are 0, 1, 2 and 3; for lowpass
  // and highpass, fa2 and fp2 are None.
  for (int e : {kFa1, kFa2, kFp1, kFp2}) {
    const bool used = band || e == kFa1 || e == kFp1;
    edges[edgeNames[e]] = used ? jsonReal(spec.edges[static_cast<std::size_t>(e)]) : py::none();
  }
  d["edges"] = edges;
  d["order"] = static_cast<int>(record.order);
  d["last_section"] = static_cast<int>(record.lastSection);
  d["word_length"] = static_cast<int>(record.wordLength);
  d["achieved_attenuation"] = jsonReal(record.achievedAttenuation);
  d["sections"] = coefficientArray(record, record.sections);
  d["quantised"] = coefficientArray(record, record.quantised);
  d["rom_integer_bits"] = record.romIntegerBits();
  const auto sections = static_cast<py::ssize_t>(record.lastSection + 1);
  // One int64 row of kRomWords words per section, copied word by word into numpy's buffer.
  py::array_t<std::int64_t> rom({sections, py::ssize_t{kRomWords}});
  auto words = rom.mutable_unchecked<2>();
  for (py::ssize_t i = 0; i < sections; ++i) {
    for (py::ssize_t w = 0; w < kRomWords; ++w) {
      words(i, w) = record.rom[static_cast<std::size_t>(i)][static_cast<std::size_t>(w)];
    }
  }
  d["rom"] = rom;
  // The same words as W-bit two's-complement hexadecimal, as the JSON has them.
  py::list romHex;
  for (py::ssize_t i = 0; i < sections; ++i) {
    py::list row;
    for (std::int64_t word : record.rom[static_cast<std::size_t>(i)]) {
      // The cast keeps a negative word's two's-complement bits for hexDigits.
      row.append(hw::hexDigits(static_cast<std::uint64_t>(word), record.wordLength));
    }
    romHex.append(row);
  }
  d["rom_hex"] = romHex;
  // The search results and peak gains appear only after a successful search, since a failed one
  // has already raised; a coefficientTable of 0 becomes None.
  if (found.romWords != 0) {
    d["min_word_length"] = found.romWords;
    d["min_word_length_coefficients"] =
        found.coefficientTable != 0 ? py::object(py::int_(found.coefficientTable)) : py::none();
    addPeakGains(d, hw::daCascade(record));
  }
  d["sos"] = sosArray(record);
  return d;
}

py::dict designFunction(const py::object& type, const py::object& approximation,
                        const py::object& fa, const py::object& fp, const py::object& fa1,
                        const py::object& fp1, const py::object& fp2, const py::object& fa2,
                        const py::object& ap, const py::object& aa, const py::object& wordLength,
                        bool minWordLength) {
  const Request request =
      readRequest(type, approximation, {fa, fp, fa1, fp1, fp2, fa2}, ap, aa, wordLength);
  // The search ignores a given length, so word_length must stay at its default; an explicit 63
  // cannot be told apart from it and is accepted.
  if (minWordLength && request.wordLength != 63) {
    throw py::value_error("word_length and min_word_length exclude each other");
  }
  hw::MinWordLengths found;
  const FilterRecord record = designRequest(request, minWordLength, &found);
  return designDict(record, found);
}

// The record a design dict stands for, designed again from its specification
// keys; its ROM words, when it has them, must be the ones designed.
FilterRecord recordOf(const py::handle& designArg) {
  if (!py::isinstance<py::dict>(designArg)) {
    throw py::type_error("design must be a dict, as design() returns it");
  }
  // Only the specification keys are used: the record is designed again from them, so the model
  // runs the coefficients and ROM that the specification yields.
  const py::dict d = py::reinterpret_borrow<py::dict>(designArg);
  for (const char* key : {"type", "approximation", "edges", "ap", "aa", "word_length"}) {
    if (!d.contains(key)) throw py::value_error(std::string("the design has no key '") + key + "'");
  }
  if (!py::isinstance<py::dict>(d["edges"]))
    throw py::type_error("the design's edges must be a dict");
  const py::dict edges = d["edges"];
  auto edge = [&](const char* name) {
    // A missing edge reads as None, which readRequest then reports as required.
    return edges.contains(name) ? py::object(edges[name]) : py::none();
  };
  const std::string typeName = nameArgument("type", d["type"]);
  const std::optional<FilterType> filterType = filterTypeNamed(typeName);
  // band is judged from the type name before readRequest checks it; an unknown name takes the
  // two-edge path, and readRequest then raises about the type.
  const bool band = filterType && isBand(*filterType);
  const py::object none = py::none();
  // The dict names edges by slot, so a lowpass's fa1 and fp1 become the fa and fp arguments. Edges
  // of the other kind pass as None, so the None entries that designDict writes for unused edges
  // cause no error.
  const Request request =
      readRequest(d["type"], d["approximation"],
                  {band ? none : edge("fa1"), band ? none : edge("fp1"), band ? edge("fa1") : none,
                   band ? edge("fp1") : none, band ? edge("fp2") : none, band ? edge("fa2") : none},
                  d["ap"], d["aa"], d["word_length"]);
  // No search: the record is quantised at the dict's word_length.
  FilterRecord record = designRequest(request, false, nullptr);
  if (d.contains("rom")) {
    // forcecast turns any numeric array, or a nested list, into C-ordered int64 before the
    // comparison.
    const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> rom(d["rom"]);
    // The shape must be sections × kRomWords before any word is compared, so at() stays inside the
    // array.
    bool same =
        rom.ndim() == 2 && rom.shape(0) == record.lastSection + 1 && rom.shape(1) == kRomWords;
    for (py::ssize_t i = 0; same && i < rom.shape(0); ++i) {
      for (py::ssize_t w = 0; w < kRomWords; ++w) {
        same = same &&
               rom.at(i, w) == record.rom[static_cast<std::size_t>(i)][static_cast<std::size_t>(w)];
      }
    }
    if (!same) {
      throw py::value_error(
          "the design's rom words are not those of its specification (type, approximation, "
          "edges, ap, aa, word_length): the model runs the ROM its specification designs");
    }
  }
  return record;
}

py::dict simulateFunction(const py::object& designArg, const py::object& signalArg, int dataBits,
                          const std::string& overflowName, double amplitude, int samples,
                          int zeros) {
  // The arguments that need no design are checked first, so they fail before the specification is
  // designed again.
  if (dataBits < 2 || dataBits > 32) throw py::value_error("data_bits must lie in 2..32");
  if (overflowName != "saturate" && overflowName != "wrap") {
    throw py::value_error("overflow must be 'saturate' or 'wrap', not '" + overflowName + "'");
  }
  if (zeros < 0) throw py::value_error("zeros must not be negative");
  const FilterRecord record = recordOf(designArg);

  hw::Signal signal;
  const bool named = py::isinstance<py::str>(signalArg);
  // A str names a generated signal built with amplitude, samples and zeros; anything else must be
  // an array of integer codes.
  if (named) {
    signal = hw::makeSignal({signalArg.cast<std::string>(), amplitude, samples, zeros}, dataBits);
    if (signal.error != hw::SignalError::None) throw py::value_error(signal.message);
  } else {
    // ensure converts lists and other sequences to a numpy array, and gives a null array when it
    // cannot.
    const py::array array = py::array::ensure(signalArg);
    if (!array || array.ndim() != 1) {
      throw py::type_error(
          "signal must be a one-dimensional array of integer codes, or "
          "'impulse', 'step', 'sine:F'");
    }
    const char kind = array.dtype().kind();
    // Only signed ('i') and unsigned ('u') integer kinds pass; floats and bools are refused.
    if (kind != 'i' && kind != 'u') {
      throw py::type_error("signal must hold integer codes, not " +
                           std::string(py::str(array.dtype())));
    }
    const auto codes = array.cast<py::array_t<std::int64_t, py::array::forcecast>>();
    // The int64 cast would turn a uint64 code above 2^63 − 1 negative, so 8-byte unsigned arrays
    // are first checked as unsigned: no code above 2^31 can fit 32 data bits.
    if (kind == 'u' && array.itemsize() == 8) {
      // Codes above 2^63 - 1 would wrap in the conversion; none fits 32 bits anyway.
      const auto unsignedCodes = array.cast<py::array_t<std::uint64_t>>();
      for (py::ssize_t n = 0; n < unsignedCodes.size(); ++n) {
        if (unsignedCodes.at(n) > (std::uint64_t{1} << 31)) {
          throw py::value_error("signal[" + std::to_string(n) + "] does not fit " +
                                std::to_string(dataBits) + " bits");
        }
      }
    }
    // The two's-complement range of dataBits bits: 16 gives −32768..32767.
    const std::int64_t lowest = -(std::int64_t{1} << (dataBits - 1));
    const std::int64_t highest = (std::int64_t{1} << (dataBits - 1)) - 1;
    // The zeros appended after the codes keep the value 0 that resize gives them; signal.zeros
    // records their count for the limit-cycle search.
    signal.codes.resize(static_cast<std::size_t>(codes.size()) + static_cast<std::size_t>(zeros));
    const std::int64_t* in = codes.data();
    for (py::ssize_t n = 0; n < codes.size(); ++n) {
      if (in[n] < lowest || in[n] > highest) {
        throw py::value_error("signal[" + std::to_string(n) + "] = " + std::to_string(in[n]) +
                              " does not fit " + std::to_string(dataBits) + " bits (" +
                              std::to_string(lowest) + ".." + std::to_string(highest) + ")");
      }
      signal.codes[static_cast<std::size_t>(n)] = in[n];
    }
    signal.zeros = static_cast<std::size_t>(zeros);
  }

  const hw::Overflow overflow =
      overflowName == "wrap" ? hw::Overflow::Wrap : hw::Overflow::Saturate;
  hw::DaCascade cascade;
  hw::SimulationResult result;
  hw::Accuracy accuracy;
  hw::LimitCycle cycle;
  {
    // The model runs without the GIL. The bit-true output is compared with the ideal output of the
    // same cascade and codes, and the limit-cycle search is told how many trailing samples are
    // appended zeros.
    py::gil_scoped_release unlocked;
    cascade = hw::daCascade(record);
    result = hw::simulate(cascade, signal.codes, dataBits, overflow);
    accuracy =
        hw::accuracy(result.output, hw::idealOutput(cascade, signal.codes, dataBits), dataBits);
    cycle = hw::findLimitCycle(result.output, signal.zeros);
  }

  // The keys and their order of `simulate --json`.
  py::dict d;
  d["data_bits"] = dataBits;
  d["word_length"] = cascade.wordLength;
  d["rom_integer_bits"] = cascade.romIntegerBits;
  d["sections"] = cascade.sections.size();
  d["overflow_mode"] = overflowName;
  // A named signal is echoed as given; an array is reported as "array", with amplitude None.
  d["signal"] = named ? signalArg : py::str("array");
  d["amplitude"] = named ? py::object(py::float_(amplitude)) : py::none();
  d["zeros"] = signal.zeros;
  // The buffers move into numpy, leaving signal.codes and result's vectors empty; nothing reads
  // them afterwards.
  d["input"] = toArray(std::move(signal.codes));
  d["output"] = toArray(std::move(result.output));
  d["overflows"] = toArray(std::move(result.overflows));
  // A non-finite SNR or largest error is reported as None.
  d["snr_db"] = std::isfinite(accuracy.snrDb)
                    ? py::object(py::float_(static_cast<double>(accuracy.snrDb)))
                    : py::none();
  d["largest_error"] = std::isfinite(accuracy.largestError)
                           ? py::object(py::float_(static_cast<double>(accuracy.largestError)))
                           : py::none();
  py::dict limit;
  limit["checked"] = cycle.checked;
  limit["settled"] = cycle.settled;
  limit["present"] = cycle.present;
  limit["period"] = cycle.period;
  limit["peak"] = cycle.peak;
  d["limit_cycle"] = limit;
  addPeakGains(d, cascade);
  return d;
}

}  // namespace
}  // namespace iir::python

PYBIND11_MODULE(iirdesign, m) {
  using namespace iir::python;
  m.doc() =
      "Recursive (IIR) digital filters for fixed-point hardware: the design engine and the "
      "bit-true model of the distributed-arithmetic cascade.";
  // DesignError derives from Exception and is created once at import; raiseDesignError
  // instantiates it through the stored pointer.
  designError = PyErr_NewExceptionWithDoc(
      "iirdesign.DesignError",
      "A specification the design refuses. Attributes: exit (the command line's exit code), "
      "alert (the program's alert text, or None), reason (what rule failed).",
      PyExc_Exception, nullptr);
  m.add_object("DesignError", py::handle(designError));
  m.attr("__version__") = IIR_VERSION;

  using namespace pybind11::literals;
  // Every argument of design is keyword-only; the edges default to None so that readRequest can
  // tell which ones were given.
  m.def("design", &designFunction, py::kw_only(), "type"_a, "approximation"_a, "fa"_a = py::none(),
        "fp"_a = py::none(), "fa1"_a = py::none(), "fp1"_a = py::none(), "fp2"_a = py::none(),
        "fa2"_a = py::none(), "ap"_a, "aa"_a, "word_length"_a = 63, "min_word_length"_a = false,
        "Designs a filter and returns the keys of `iirdesign design --json`: the "
        "specification, order, last_section, word_length, achieved_attenuation, sections and "
        "quantised (float arrays of rows a0 a1 a2 b0 b1 b2), rom_integer_bits, rom (int64 "
        "array, 32 words per section), min_word_length when searched, and sos (the sections "
        "in scipy.signal's row order, each denominator led by 1). Edges are fractions of the "
        "Nyquist frequency: fa and fp for lowpass and highpass, fa1 fp1 fp2 fa2 for bandpass "
        "and bandstop. Raises DesignError when the design refuses the specification.");
  // design, signal, data_bits and overflow may be given by position; amplitude, samples and zeros
  // only by keyword.
  m.def("simulate", &simulateFunction, "design"_a, "signal"_a, "data_bits"_a = 16,
        "overflow"_a = "saturate", py::kw_only(), "amplitude"_a = 1.0, "samples"_a = 256,
        "zeros"_a = 0,
        "Runs a signal through the bit-true model of design's cascade and returns the keys of "
        "`iirdesign simulate --json`. signal: a one-dimensional array of integer codes of "
        "data_bits bits, or 'impulse', 'step', 'sine:F' (with amplitude and samples); zeros "
        "appends zero samples for the limit-cycle check. overflow: 'saturate' or 'wrap'.");
}
