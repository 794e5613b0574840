// The specification dialog's defaults as batch design options: an elliptic
// band-pass 0.2/0.3/0.7/0.8, Ap 0.1 dB, Aa 45 dB.
#pragma once

#include "cli/design_command.hpp"

namespace iir::testing {

inline cli::DesignOptions dialogDefaults() {
  cli::DesignOptions o;
  o.type = "bandpass";
  o.approximation = "elliptic";
  o.fa1 = "0.2";
  o.fp1 = "0.3";
  o.fp2 = "0.7";
  o.fa2 = "0.8";
  o.ap = "0.1";
  o.aa = "45";
  return o;
}

}  // namespace iir::testing
