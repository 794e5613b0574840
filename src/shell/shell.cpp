#include "shell/shell.hpp"

namespace iir {

namespace {
SharedState gState;
AppOptions gOptions;
}  // namespace

SharedState& sharedState() { return gState; }
const AppOptions& appOptions() { return gOptions; }

void setAppOptions(const AppOptions& options) { gOptions = options; }

}  // namespace iir
