// Test support: a Run whose listing (unit 3) goes to a temporary file that
// the test can read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav::testing {

class ListingRun {
 public:
  ListingRun() {
    path_ = std::filesystem::path(run.units.private_dir()) / "listing.out";
    run.units.open(run.IOUNIT.report, path_.string(), UnitStatus::Unknown);
  }
  // The lines written so far.
  std::vector<std::string> lines() {
    run.units.flush(run.IOUNIT.report);
    std::ifstream in(path_);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
  }
  Run run;

 private:
  std::filesystem::path path_;
};

}  // namespace zav::testing
