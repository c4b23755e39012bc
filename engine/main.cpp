// zavcalc: the estimation engine. See driver/run_arguments.cpp.
#include <memory>
#include <string>
#include <vector>

#include "driver/run_arguments.h"
#include "platform/stop_signals.h"

// Copies the arguments, installs the stop signals before the run state exists, and returns
// MAIN__'s result as exit status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  zav::install_stop_signals();
  auto run = std::make_unique<zav::Run>();
  return zav::MAIN__(*run, args);
}
