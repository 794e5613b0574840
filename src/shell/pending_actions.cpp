// Stand-ins for actions whose real definitions live elsewhere; each gives
// way to the real one when that is linked in.
#include "shell/actions.hpp"
#include "shell/alert.hpp"

namespace iir {

namespace {
constexpr int kNotAvailable = 17;
void notAvailable() { ShowAlert(kNotAvailable, 1); }
}  // namespace

__attribute__((weak)) void runSpecificationDialog(tui::Event&) { notAvailable(); }
__attribute__((weak)) void runModesDialog() { notAvailable(); }
__attribute__((weak)) void runPlotRangeDialog() { notAvailable(); }
__attribute__((weak)) void runTimeResponse(bool) { notAvailable(); }
__attribute__((weak)) void runParametersReport() { notAvailable(); }
__attribute__((weak)) void runCoefficientTable() { notAvailable(); }
__attribute__((weak)) void runRomMapReport() { notAvailable(); }
__attribute__((weak)) void closeReportFile() {}

}  // namespace iir
