// A run with its listing and the /DEFINE names P1..P9 for parameters 1..9,
// and a compiler call on statements written as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/listing_run.h"
#include "tests/nonlinear.h"

namespace zav::test {

struct ExpressionRun : ListingRun {
  std::string names;
  std::vector<std::int32_t> places;

  explicit ExpressionRun(int mode = 1) {
    run.DONLC1.NLMODE = mode;
    for (int k = 1; k <= 9; ++k) {
      std::string n = "P" + std::to_string(k);
      n.resize(8, ' ');
      names += n;
      places.push_back(k);
    }
  }

  void compile(const std::vector<std::string>& statements) {
    std::string text;
    std::vector<std::int32_t> lengths;
    for (const std::string& s : statements) {
      text += s;
      lengths.push_back(static_cast<std::int32_t>(s.size()));
    }
    NLPARS(run, static_cast<int>(statements.size()), lengths.data(), text.data(), names.data(), places.data(),
           static_cast<int>(places.size()));
  }

  // The code of expression k (1-based), through its terminator 39.
  std::vector<std::int32_t> code(int k) const {
    std::vector<std::int32_t> out;
    for (int w = run.DONLC2.NLBEG[static_cast<std::size_t>(k)]; w <= kNlCodeWords; ++w) {
      out.push_back(run.DONLC2.NLCODE[static_cast<std::size_t>(w)]);
      if (out.back() == 39) break;
    }
    return out;
  }

  double constant_of(std::int32_t word) const {
    return run.DONLC2.NLCON[static_cast<std::size_t>(-word - 10000)];
  }
};

}  // namespace zav::test
