// Test support: one group's model built element by element (codes and
// values numbered as they are added), made current through RECVAR, with its
// index lists from CINDEX and its implied matrix from CSIGMA. Values are
// stored as held: a Beta coefficient b is given as b and held as -b.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "common/run.h"
#include "model/implied_moments.h"
#include "model/index_lists.h"
#include "support/listing_run.h"

namespace zav::test {

struct GroupModel {
  int NDV = 0, NDF = 0, NIV = 0, NIF = 0, NE = 0, ND = 0;
  std::vector<std::int32_t> isp, isg, isb;
  std::vector<double> phir, phir1, gamr, gamr1, betr, betr1;
  int ncons = 0;

  GroupModel(int ndv, int ndf, int niv, int nif, int ne, int nd)
      : NDV(ndv), NDF(ndf), NIV(niv), NIF(nif), NE(ne), ND(nd) {
    isp.assign(N() * (N() + 1) / 2, 0);
    isg.assign(M() * N(), 0);
    isb.assign(M() * M(), 0);
    for (int i = 1; i <= M(); ++i) isb[(i - 1) * M() + (i - 1)] = -1;
  }
  int M() const { return NDV + NDF; }
  int N() const { return NIV + NIF + NE + ND; }

  static std::int32_t code(double v, bool free, std::vector<double>& f, std::vector<double>& x) {
    if (free) {
      f.push_back(v);
      return static_cast<std::int32_t>(f.size());
    }
    if (v == 1.0) return -1;
    if (v == 0.0) return 0;
    x.push_back(v);
    return -static_cast<std::int32_t>(x.size()) - 1;
  }
  // Phi(i, j), independent positions.
  GroupModel& phi(int i, int j, double v, bool free = true) {
    const int m = i > j ? i : j, c = i > j ? j : i;
    isp[m * (m - 1) / 2 + c - 1] = code(v, free, phir, phir1);
    return *this;
  }
  // Gamma(i, j): the coefficient of independent j in dependent i's equation.
  GroupModel& gamma(int i, int j, double v, bool free = true) {
    isg[(j - 1) * M() + (i - 1)] = code(v, free, gamr, gamr1);
    return *this;
  }
  // Beta(i, j) = b: the coefficient of dependent j in dependent i's
  // equation, held as -b (a fixed 1 is the code -1).
  GroupModel& beta(int i, int j, double b, bool free = true) {
    if (!free && b == 1.0) {
      isb[(j - 1) * M() + (i - 1)] = -1;
      return *this;
    }
    isb[(j - 1) * M() + (i - 1)] = code(-b, free, betr, betr1);
    return *this;
  }
  std::vector<double> fixed() const {
    std::vector<double> x = phir1;
    x.insert(x.end(), gamr1.begin(), gamr1.end());
    x.insert(x.end(), betr1.begin(), betr1.end());
    x.push_back(0.0);
    return x;
  }
  // Items 1-15 of group g's counts.
  void store_counts(Run& run, int g) const {
    std::int32_t* c = run.GroupCounts[g - 1];
    const int counts[15] = {NDV,
                            NDF,
                            NIV,
                            NIF,
                            NE,
                            ND,
                            int(phir.size()),
                            int(gamr.size()),
                            int(betr.size()),
                            int(phir1.size()),
                            int(gamr1.size()),
                            int(betr1.size()),
                            int(phir.size() + gamr.size() + betr.size()),
                            int(phir1.size() + gamr1.size() + betr1.size()),
                            ncons};
    for (int k = 0; k < 15; ++k) c[k] = counts[k];
  }
};

// A group made current with its lists, ready for CSIGMA.
struct CurrentGroup {
  GroupModel& g;
  Run& run;
  std::vector<std::int32_t> lower, nprh, ngc, ngr, nbr, lpgr, lpgc, lpbr, ipp, iwork;
  std::vector<double> cnu, binv, w, fixed;

  CurrentGroup(Run& r, GroupModel& model, int group = 1) : g(model), run(r) {
    if (run.NGRDEF < group) run.NGRDEF = group;
    g.store_counts(run, group);
    RECVAR(run, group, nullptr, 0);
    const int M = g.M(), N = g.N();
    lower.assign(N + 1, 0);
    nprh.assign(N + 1, 0);
    ngc.assign(N + 1, 0);
    ngr.assign(M + 1, 0);
    nbr.assign(M + 1, 0);
    lpgr.assign(M * N + 1, 0);
    lpgc.assign(M * N + 1, 0);
    lpbr.assign(M * M + 1, 0);
    ipp.assign(N * N + 1, 0);
    iwork.assign(M + 1, 0);
    cnu.assign(N * M + 1, 0.0);
    binv.assign(M * M + 1, 0.0);
    w.assign(N + 1, 0.0);
    CINDEX(run, g.isp.data(), g.isg.data(), g.isb.data(),
           IndexLists{lower.data(), nprh.data(), ngc.data(), ngr.data(), nbr.data(), lpgr.data(), lpgc.data(),
                      lpbr.data(), ipp.data()},
           group);
    fixed = g.fixed();
  }
  std::vector<double> sigma(int withf = 0, bool corstr = false, int iter = -9) {
    const int P = withf ? g.M() : g.NDV;
    const int Q = withf ? g.NIV + g.NIF : g.NIV;
    std::vector<double> s((P + Q) * (P + Q + 1) / 2, -777.0);
    g.phir.push_back(0.0);  // keep data() valid for empty blocks
    g.gamr.push_back(0.0);
    g.betr.push_back(0.0);
    const ImpliedMomentArrays m{.ISP = g.isp.data(),
                                .NPRH = nprh.data(),
                                .IPP = ipp.data(),
                                .PHIR = g.phir.data(),
                                .ISG = g.isg.data(),
                                .NGC = ngc.data(),
                                .LPGC = lpgc.data(),
                                .GAMR = g.gamr.data(),
                                .ISB = g.isb.data(),
                                .BETR = g.betr.data(),
                                .FIXED = fixed.data(),
                                .W = w.data(),
                                .CNU = cnu.data(),
                                .BINV = binv.data(),
                                .IWORK = iwork.data()};
    CSIGMA(run, s.data(), m, iter, withf, corstr);
    g.phir.pop_back();
    g.gamr.pop_back();
    g.betr.pop_back();
    return s;
  }
};

inline double packed_at(const std::vector<double>& s, int i, int j) {
  const int m = i > j ? i : j, c = i > j ? j : i;
  return s[m * (m - 1) / 2 + c - 1];
}

}  // namespace zav::test
