// Test support for the whole-engine runs of this folder on the hs9 data:
// a command file run by zavcalc beside hs9.dat.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "printed_checks.h"

namespace zav::testing {

// Runs `text` as m.zav with hs9.dat at hand; the report's lines. The run
// is expected to end with status 0.
class Hs9Run : public Zavcalc {
 protected:
  std::vector<std::string> job(const std::string& text) {
    write("hs9.dat", slurp("hs9.dat"));
    write("m.zav", text);
    const Result r = run({"IN=m.zav", "OUT=m.out"});
    EXPECT_EQ(r.status, 0) << r.out;
    return lines("m.out");
  }
};

}  // namespace zav::testing
