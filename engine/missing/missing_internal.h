// Helpers the missing-data routines share.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/run.h"
#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav {

// A packed symmetric matrix of order n inverted in place by INVSYM with
// the technical TOL and no iteration number (its warning names `tag`);
// returns INVSYM's code (1 singular).
inline int invert_packed(Run& run, int n, double* A, std::string_view tag) {
  std::vector<int> ipv(static_cast<std::size_t>(std::max(n, 1)), 0);
  std::vector<double> w1(ipv.size()), w2(ipv.size());
  double logdet = 0, det = 0;
  int code = 0;
  INVSYM(run, n, A, {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, tag, logdet, det, code);
  return code;
}

// One row of a mixture case table: `first`, then the K cells 10 to a line, each
// continuation line starting with `indent` blanks.
template <typename Cell>
void table_row(Run& run, const std::string& first, std::size_t indent, int K, Cell cell) {
  std::string line = first;
  for (int j = 0; j < K; ++j) {
    if (j > 0 && j % 10 == 0) {
      report(run, line);
      line = std::string(indent, ' ');
    }
    line += cell(j);
  }
  report(run, line);
}

// The cases of a mixture start from the case scratch (unit 11): KNNN
// records of NCASEV values, one after another. False when the unit is not
// open, a record cannot be read, or there are no model variables or cases.
bool read_case_scratch(Run& run, std::vector<double>& values);

// The log density of every case under every component (N x K,
// case-major), each component's covariance matrix inverted by INVSYM with
// tolerance 0 and no iteration number (its warning names `tag`).
std::vector<double> mixture_log_densities(Run& run, const MixtureCases& x,
                                          const std::vector<MixtureComponent>& comps, std::string_view tag);

// A fraction or probability of the mixture summaries in 7 columns with 3
// decimals: G7.3 would leave a value from 0.1 to 1 no room (F3.3) and
// print asterisks.
std::string mixture_probability(double v);

// The mixture summaries' table of the groups' normalised kurtosis: a blank
// line, "NORMALIZED KURTOSIS IN GROUP", the groups 1 .. min(K, 8) and a row
// for each of the `columns` iterations or samples (K values a column), then
// the record "NORMALIZED KURTOSIS IN GROUPS" of all K.
void kurtosis_table(Run& run, int K, int columns, const double* kurtosis);

}  // namespace zav
