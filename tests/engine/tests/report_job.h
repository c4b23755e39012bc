// Test support of this folder's zavcalc tests: a command file read from
// the reference cases, a section put before its /END, and one job's report
// with its trailing blanks removed.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {

inline std::string reference_text(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// `text` with `section` put before its last /END.
inline std::string before_end(std::string text, const std::string& section) {
  const auto end = text.rfind("/END");
  EXPECT_NE(end, std::string::npos);
  if (end != std::string::npos) text.insert(end, section);
  return text;
}

class ReportJob : public Zavcalc {
 protected:
  // Runs x.zav holding `text` with LEN=2000000 and returns the report; the
  // exit status is `status` (1 when the job ends on an error).
  std::vector<std::string> job(const std::string& text, int status = 0) {
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out", "LEN=2000000"}).status, status);
    std::vector<std::string> out = lines("x.out");
    for (std::string& l : out)
      while (!l.empty() && l.back() == ' ') l.pop_back();
    return out;
  }
};

}  // namespace zav::testing
