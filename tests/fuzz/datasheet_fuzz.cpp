// Fuzz target "datasheet": the data-sheet reader OPENDA on a file made of
// the fuzzer's bytes: the names pass, then the data pass, once as raw data
// (MATRIX=RAW) and once as a matrix. Any crash or sanitizer report is a
// fault; a damaged sheet must end in a message.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"
#include "datain/data_sheet_input.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zav::fuzz::FuzzFolder folder("zav_fuzz_datasheet", ZAV_FUZZ_DATA_DIR);
  zav::fuzz::FuzzFolder::write("f.zvd", data, size);
  for (int raw = 0; raw < 2; ++raw) {
    std::ostringstream window;
    std::istringstream replies;
    auto run = std::make_unique<zav::Run>();
    run->console = zav::Console(window, replies);
    run->units.open(run->IOUNIT.report, run->units.private_path("f.out"), zav::UnitStatus::Unknown);
    run->SPECIFICATIONS.IUNIT = 9;
    run->SPECIFICATIONS.INDATA = raw == 1 ? 3 : 1;
    run->SPECIFICATIONS.IVB = 5;
    run->SPECIFICATIONS.DataFileName[0] = "f.zvd";
    run->SPECIFICATIONS.DataFileName[0].resize(256, ' ');
    // The names pass into a label store of 1000 names.
    std::vector<char> labels(8000, ' ');
    int kind = -2, room = static_cast<int>(labels.size()), used = 0;
    zav::OPENDA(*run, kind, zav::RealPtr(), room, true, used, labels.data());
    if (run->NERR > 0 || room < 0) continue;
    // The data pass into a work area of 100000 reals.
    std::vector<double> x(100000);
    kind = -2;
    int words = static_cast<int>(2 * x.size()), len = 2000000;
    zav::OPENDA(*run, kind, zav::RealPtr(x.data()), words, false, len, nullptr);
  }
  return 0;
}
