// Test support: PATH3 (V2 = a V1 + E2, V3 = b V2 + E3; a = .5, b = .4,
// variances 1, .75, .84; N = 200) at its ML solution in closed form, as
// the estimation hands it to the report driver: Beta in the stored I - B
// sign, and the covariance matrix of the estimates scaled by N - 1
// (var(a) = .75 / var V1, var(b) = .84 / var V2, the two independent;
// 2 phi^2 for each Phi estimate).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/report_driver.h"

namespace zav::testing {

struct Path3 {
  std::int32_t isp[6] = {1, 0, 2, 0, 0, 3};
  std::int32_t isg[6] = {1, 0, -1, 0, 0, -1};  // V2 on V1; E2, E3
  std::int32_t isb[4] = {-1, 1, 0, -1};        // V3 on V2
  double phir[3] = {1.0, 0.75, 0.84}, gamr[1] = {0.5}, betr[1] = {-0.4}, none[1] = {0.0};
  double reduced[6] = {0.5, 0.2, 1.0, 0.4, 0.0, 1.0};  // (I - B)^-1 Gamma
  std::int32_t status[5] = {-20, -20, -20, -20, -20};
  std::vector<double> cov = std::vector<double>(15, 0.0);
  std::string names = std::string(40, ' ');
  std::string labels = "V1      V2      V3      ";

  // The group record of PATH3: dependent V2, V3; independent V1, E2, E3;
  // free: three variances, one Gamma and one Beta coefficient.
  static void group(BWVarsRecord& b) {
    b.NDV = 2;
    b.DVLIST[0] = 2;
    b.DVLIST[1] = 3;
    b.NIV = 1;
    b.IVLIST[0] = 1;
    b.NE = 2;
    b.ELIST[0] = 2;
    b.ELIST[1] = 3;
    b.M = 2;
    b.N = 3;
    b.N2 = 6;
    b.NFPHI = 3;
    b.NFGAM = 1;
    b.NFBET = 1;
    b.NFREE = 5;
    b.BOFFD = 1;
  }

  OutputArguments set_up(Run& run) {
    BWVarsRecord& b = run.BWVARS;
    group(b);
    b.NCASES = 200;
    run.GroupDivisor = 199.0f;
    const double diag[5] = {2.0, 2 * 0.5625, 2 * 0.7056, 0.75, 0.84};
    for (int j = 1; j <= 5; ++j) cov[j * (j + 1) / 2 - 1] = diag[j - 1];
    OutputArguments a;
    a.isp = isp;
    a.isg = isg;
    a.isb = isb;
    a.phir = phir;
    a.gamr = gamr;
    a.betr = betr;
    a.phir1 = a.gamr1 = a.betr1 = none;
    a.reduced_form = reduced;
    a.cov = cov.data();
    a.status = status;
    a.names = names.data();
    a.labels = labels.data();
    return a;
  }
};

}  // namespace zav::testing
