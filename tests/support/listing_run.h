// Test support: a Run whose listing (unit 3) goes to a file in the run's
// private folder, with the lines written so far read back for comparison,
// and small input files laid down beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "common/run.h"

namespace zav::test {

// The lines written so far to `unit`, whose file is `path`.
inline std::vector<std::string> unit_lines(Run& run, int unit, const std::string& path) {
  run.units.flush(unit);
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct ListingRun {
  Run run;
  std::string path;

  ListingRun() {
    path = run.units.private_path("listing.out");
    run.units.open(run.IOUNIT.report, path, UnitStatus::Unknown);
    INITMSG(run);
  }
  std::vector<std::string> lines() { return unit_lines(run, run.IOUNIT.report, path); }
  // The same with trailing blanks removed.
  std::vector<std::string> trimmed_lines() {
    std::vector<std::string> out = lines();
    for (std::string& l : out) {
      const std::size_t end = l.find_last_not_of(' ');
      l.resize(end == std::string::npos ? 0 : end + 1);
    }
    return out;
  }
  // A file in the run's private folder holding `bytes`, or `text`.
  std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string p = run.units.private_path(name);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << p;
    return p;
  }
  std::string text_file(const std::string& name, const std::string& text) {
    const std::string p = run.units.private_path(name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
};

}  // namespace zav::test
