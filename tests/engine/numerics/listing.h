// A run whose output listing (unit 3) goes to a file in the run's private
// folder, with the lines written so far read back for comparison.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "common/run.h"

namespace zav::test {

struct ListingRun {
  Run run;
  std::string path;

  ListingRun() {
    path = run.units.private_path("listing.out");
    run.units.open(run.IOUNIT.report, path, UnitStatus::Unknown);
    INITMSG(run);
  }

  std::vector<std::string> lines() {
    run.units.flush(run.IOUNIT.report);
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

}  // namespace zav::test
