// Access to the shell's state from the actions.
#pragma once

#include "shell/app_options.hpp"
#include "shell/settings.hpp"

namespace iir {

// The shared settings and the current filter record for the whole run.
SharedState& sharedState();
// The options the program was started with.
const AppOptions& appOptions();

}  // namespace iir
