// Fuzz target "command": one whole zavcalc run, as the program runs it, on
// a command file made of the fuzzer's bytes, with the small data files of
// tests/fuzz/data beside it. Any crash, sanitizer report or hang is a
// fault. A command file that names a path outside the working folder (a
// "/" that does not begin a section, or "..") is passed over: the run may
// write files it names, and those must stay inside the fuzzer's folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_arguments.h"
#include "fuzz_folder.h"

namespace {

bool stays_in_folder(const std::uint8_t* data, std::size_t size) {
  bool line_start = true;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '/' && !line_start) return false;
    if (c == '.' && i + 1 < size && data[i + 1] == '.') return false;
    if (c == '\n' || c == '\r')
      line_start = true;
    else if (c != ' ' && c != '\t')
      line_start = false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zav::fuzz::FuzzFolder folder("zav_fuzz_command", ZAV_FUZZ_DATA_DIR);
  if (!stays_in_folder(data, size)) return -1;
  folder.restore();
  zav::fuzz::FuzzFolder::write("m.zav", data, size);
  std::ostringstream window;
  std::istringstream replies;
  auto run = std::make_unique<zav::Run>();
  run->console = zav::Console(window, replies);
  // A small work array keeps every run short; a model that needs more ends
  // with the memory message, which is a path worth fuzzing too.
  const std::vector<std::string> argv = {"zavcalc", "IN=m.zav", "OUT=m.out", "LEN=300000"};
  zav::MAIN__(*run, argv);
  return 0;
}
