// Partial least squares: the model rules (CHKPLS), the composite estimates
// (CALPLSC: the weight iteration, loadings, factor correlations), the
// two-stage least squares of the equations among factors (TSLS), and the
// pieces of the efficient stages (INNPLS, WGTPLS2).
//
// Plain PLS (mode 1, and the start of PLSE1 and PLSE2) takes Wold's
// composites as the factors: reliabilities 1, loadings the correlations of
// the indicators with their composite. Consistent PLS (mode 2) corrects
// both by Dijkstra and Henseler's c_k, a block of one indicator taking
// c_k = 1. Weights are kept non-negative; signs show in C and P.
#include "estimation/partial_least_squares.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation.h"
#include "model/code_matrices.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// Position, counted from 1, of element (i, j) in a symmetric matrix packed by rows of its lower
// triangle. The order of the indices does not matter: pk(3, 2) and pk(2, 3) both give 3*2/2 + 2 =
// 5. Callers subtract 1 to index a C array.
long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// The codes of the current group, 1-based rows and columns.
struct Codes {
  // phi reads isp, which INNPLS and WGTPLS2 leave null, so only gam and bet may be called on the
  // Codes built there.
  const std::int32_t* isp;
  const std::int32_t* isg;
  const std::int32_t* isb;
  int M;
  std::int32_t phi(int i, int j) const { return isp[pk(i, j) - 1]; }
  // The gam and bet codes are stored by columns of M rows. A positive code is the 1-based number
  // of a free parameter within its own matrix, and zero means no path.
  std::int32_t gam(int i, int j) const { return isg[static_cast<long>(j - 1) * M + (i - 1)]; }
  std::int32_t bet(int i, int j) const { return isb[static_cast<long>(j - 1) * M + (i - 1)]; }
};

// The message number decides only whether the text is printed. The error count goes up either way,
// so a suppressed message still counts as an error.
void error_lines(Run& run, int number, const std::string& first, const std::string& second) {
  if (SHOWMSG(run, 1, number)) {
    report_blank(run);
    report(run, first);
    report(run, std::string(15, ' ') + second);
  }
  run.NERR += 1;
}

const char* const kPlsCannot = " *** ERROR *** PARTIAL LEAST SQUARES ESTIMATION CANNOT BE USED";

// The failures the rules leave open: no message number of their own, so
// they are written ungated.
void undefined_case(Run& run, const std::string& second) {
  report_blank(run);
  report(run, kPlsCannot);
  report(run, std::string(15, ' ') + second);
  run.NERR += 1;
}

// The blocks of the factors: the indicators of block k one after another.
struct Blocks {
  // Blocks run over the dependent F's first and then the independent F's. P uses the same order,
  // so block a (from 0) is row a + 1 of P.
  int nF = 0;
  std::vector<int> start, size, ind;  // ind: 1-based positions of the dependent V's
  std::vector<int> factor;            // the F number of each block
  std::vector<std::int32_t> code;     // the loading code of each indicator
  std::vector<bool> dependent;        // a dependent F's block
};

// Only free loadings (code > 0) bring an indicator into a block; one with a fixed loading is left
// out. A factor with no free loading gets size 0, and CALPLSC turns that into an error before any
// weights are computed.
Blocks build_blocks(const Run& run, const Codes& c) {
  const BWVarsRecord& b = run.BWVARS;
  Blocks k;
  k.nF = b.NDF + b.NIF;
  for (int f = 1; f <= k.nF; ++f) {
    const bool dep = f <= b.NDF;
    k.start.push_back(static_cast<int>(k.ind.size()));
    for (int v = 1; v <= b.NDV; ++v) {
      const std::int32_t code = dep ? c.bet(v, b.NDV + f) : c.gam(v, b.NIV + f - b.NDF);
      if (code > 0) {
        k.ind.push_back(v);
        k.code.push_back(code);
      }
    }
    k.size.push_back(static_cast<int>(k.ind.size()) - k.start.back());
    k.factor.push_back(dep ? b.DFLIST[f - 1] : b.IFLIST[f - b.NDF - 1]);
    k.dependent.push_back(dep);
  }
  return k;
}

// w_k' R_kl w_l.
double cross(const Blocks& k, const std::vector<double>& R, const std::vector<double>& w, int a, int b) {
  double s = 0.0;
  for (int i = 0; i < k.size[a]; ++i)
    for (int j = 0; j < k.size[b]; ++j) {
      const int u = k.start[a] + i, v = k.start[b] + j;
      s += w[u] * R[pk(k.ind[u], k.ind[v]) - 1] * w[v];
    }
  return s;
}

// The weight iteration (Mode A, centroid scheme): false when a block's new
// composite has no variance (`bad` its block).
bool weight_iteration(Run& run, const Blocks& k, const std::vector<double>& R, std::vector<double>& w,
                      int& bad) {
  const int L = static_cast<int>(k.ind.size());
  // CONVCR can tighten the criterion but not loosen it beyond 0.0001.
  const float tol = std::min(1.0e-4f, run.TECH.CONVCR);
  // The starting weights of 1 are not scaled to unit variance. The signs of the first cycle do not
  // depend on that, and every later cycle starts from weights that have been through the scaling
  // step.
  w.assign(L, 1.0);
  std::vector<double> nw(L);
  std::vector<int> e(static_cast<std::size_t>(k.nF) * k.nF, 0);
  for (int cycle = 1; cycle <= 500; ++cycle) {
    for (int a = 0; a < k.nF; ++a)
      for (int b = 0; b < a; ++b) {
        const double r = cross(k, R, w, a, b);
        // The centroid scheme keeps only the sign of the correlation between two composites. A
        // correlation of exactly zero drops the neighbour from the sum, and a block whose
        // neighbours all drop out ends with zero weights and fails the variance test below.
        const int s = r > 0.0 ? 1 : (r < 0.0 ? -1 : 0);
        e[a * k.nF + b] = e[b * k.nF + a] = s;
      }
    for (int a = 0; a < k.nF; ++a)
      for (int i = 0; i < k.size[a]; ++i) {
        const int u = k.start[a] + i;
        double s = 0.0;
        for (int b = 0; b < k.nF; ++b) {
          if (b == a || e[a * k.nF + b] == 0) continue;
          double t = 0.0;
          for (int j = 0; j < k.size[b]; ++j)
            t += R[pk(k.ind[u], k.ind[k.start[b] + j]) - 1] * w[k.start[b] + j];
          s += e[a * k.nF + b] * t;
        }
        // The new weight is the covariance of the indicator with the signed sum of the
        // neighbouring composites. It goes to nw and not to w, so every block of a cycle is
        // computed from the weights of the cycle before, whatever the block order.
        nw[u] = s;
      }
    for (int a = 0; a < k.nF; ++a) {
      const double v = cross(k, R, nw, a, a);
      // Written as a negated comparison so that a NaN variance fails here as well as a zero or
      // negative one.
      if (!(v > 0.0)) {
        bad = a;
        return false;
      }
      const double s = std::sqrt(v);
      // The scale comes from the signed weights, and the signs are dropped only afterwards.
      for (int i = 0; i < k.size[a]; ++i) nw[k.start[a] + i] = std::fabs(nw[k.start[a] + i] / s);
    }
    double change = 0.0;
    for (int u = 0; u < L; ++u) change = std::max(change, std::fabs(nw[u] - w[u]));
    w = nw;
    if (static_cast<float>(change) < tol) return true;
  }
  // Running out of cycles is a warning, not a failure: the last weights stay in w and the caller
  // goes on with them.
  report_blank(run);
  report(run, " *** WARNING *** PLS WEIGHTS DID NOT CONVERGE IN 500 CYCLES.");
  return true;
}

// The correlation of the 2SLS equation's factors, from P in block order.
struct FactorP {
  const std::vector<double>& P;
  double operator()(int a, int b) const { return P[pk(a, b) - 1]; }
};

// Steps 1 to 3 of the estimation pass; false when an equation cannot be
// solved.
bool tsls_pass(Run& run, const Codes& c, const std::vector<double>& P, double* ce, int& bad_factor) {
  const BWVarsRecord& b = run.BWVARS;
  const int NDF = b.NDF, NIF = b.NIF, NDV = b.NDV, NIV = b.NIV;
  // Free parameters lie in ce as the phi block, then gamma, then beta. These are the offsets of
  // the last two.
  const int gam0 = b.NFPHI, bet0 = b.NFPHI + b.NFGAM;
  FactorP p{P};
  // The extra element keeps the array non-empty when there are no independent F's.
  std::vector<double> phinv(static_cast<std::size_t>(NIF) * (NIF + 1) / 2 + 1, 0.0);
  bool phi_ok = true;
  if (NIF > 0) {
    for (int i = 1; i <= NIF; ++i)
      for (int j = 1; j <= i; ++j) phinv[pk(i, j) - 1] = p(NDF + i, NDF + j);
    std::vector<int> iw(NIF + 1);
    std::vector<double> w(2 * NIF + 2);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, NIF, phinv.data(), {iw.data(), w.data(), w.data() + NIF}, run.TECH.TOL, 0, "TSLS_H", logdet,
           det, code);
    // A singular matrix is not an error yet, because the inverse is needed only by equations that
    // have dependent F's among their predictors.
    phi_ok = code != 1;
  }
  for (int i = 1; i <= NDF; ++i) {
    // u holds the dependent F's and t the independent F's that predict factor i through free
    // paths; fixed paths do not enter the equation.
    std::vector<int> u, t;
    for (int j = 1; j <= NDF; ++j)
      if (j != i && c.bet(NDV + i, NDV + j) > 0) u.push_back(j);
    for (int j = 1; j <= NIF; ++j)
      if (c.gam(NDV + i, NIV + j) > 0) t.push_back(j);
    const int ne = static_cast<int>(u.size()), nx = static_cast<int>(t.size()), n = ne + nx;
    if (n == 0) continue;
    // Dependent predictors have to be projected on the independent F's, which is impossible when
    // there are none or their correlation matrix has no inverse.
    if (ne > 0 && (NIF == 0 || !phi_ok)) {
      bad_factor = b.DFLIST[i - 1];
      return false;
    }
    std::vector<double> H(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0), r(n, 0.0);
    // T = C Phi^-1, C the endogenous predictors' correlations with the
    // independent F's.
    std::vector<double> T(static_cast<std::size_t>(ne) * std::max(NIF, 1), 0.0);
    // Example with one independent F: if it correlates 0.5 with the predictor and 0.3 with factor
    // i, then T = 0.5, H = 0.25 and r = 0.15. The coefficient is 0.15 / 0.25 = 0.6, and ce
    // receives -0.6.
    for (int x = 0; x < ne; ++x)
      for (int j = 1; j <= NIF; ++j) {
        double s = 0.0;
        for (int l = 1; l <= NIF; ++l) s += p(u[x], NDF + l) * phinv[pk(l, j) - 1];
        T[x * NIF + (j - 1)] = s;
      }
    for (int x = 0; x < ne; ++x) {
      double s = 0.0;
      for (int j = 1; j <= NIF; ++j) s += T[x * NIF + (j - 1)] * p(i, NDF + j);
      r[x] = s;
      for (int y = 0; y <= x; ++y) {
        double h = 0.0;
        for (int j = 1; j <= NIF; ++j) h += T[x * NIF + (j - 1)] * p(u[y], NDF + j);
        H[pk(x + 1, y + 1) - 1] = h;
      }
    }
    // Independent predictors are their own instruments, so their projection is themselves. The
    // mixed elements are plain correlations too, since C Phi^-1 times a column of Phi gives back
    // that column of C.
    for (int z = 0; z < nx; ++z) {
      r[ne + z] = p(i, NDF + t[z]);
      for (int x = 0; x < ne; ++x) H[pk(ne + z + 1, x + 1) - 1] = p(u[x], NDF + t[z]);
      for (int y = 0; y <= z; ++y) H[pk(ne + z + 1, ne + y + 1) - 1] = p(NDF + t[z], NDF + t[y]);
    }
    std::vector<int> iw(n + 1);
    std::vector<double> w(2 * n + 2);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, n, H.data(), {iw.data(), w.data(), w.data() + n}, run.TECH.TOL, 0, "TSLS_HH ", logdet, det,
           code);
    if (code == 1) {
      bad_factor = b.DFLIST[i - 1];
      return false;
    }
    // H now holds its inverse. Coefficients come out in the order of H, the dependent predictors
    // first, and beta values are stored with their sign reversed, the convention TSLS and WGTPLS2
    // undo when they read them.
    for (int x = 0; x < n; ++x) {
      double s = 0.0;
      for (int y = 0; y < n; ++y) s += H[pk(x + 1, y + 1) - 1] * r[y];
      if (x < ne)
        ce[bet0 + c.bet(NDV + i, NDV + u[x]) - 1] = -s;
      else
        ce[gam0 + c.gam(NDV + i, NIV + t[x - ne]) - 1] = s;
    }
  }
  return true;
}

}  // namespace

// The rules are tested in a fixed order and the first one broken ends the check, so a call adds at
// most one to the error count.
void CHKPLS(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* isb) {
  const BWVarsRecord& b = run.BWVARS;
  const Codes c{isp, isg, isb, b.M};
  const std::string first = kPlsCannot;
  const std::string plse1 = " *** ERROR *** PLSE1 METHOD CANNOT BE USED";
  // A single independent V is accepted only if its number is 999.
  if (b.NIV > 1 || (b.NIV == 1 && b.IVLIST[0] != 999)) {
    error_lines(run, 97, first, "WHEN THERE ARE INDEPENDENT V'S.");
    return;
  }
  if (run.TECH.PLSMOD == 11)
    for (int i = 2; i <= b.NIF; ++i)
      for (int j = 1; j < i; ++j)
        if (c.phi(b.NIV + i, b.NIV + j) < 1) {
          if (SHOWMSG(run, 1, 98)) {
            report_blank(run);
            report(run, plse1);
            report(run, std::string(15, ' ') + "BECAUSE THE COVARIANCE OF F" + edit_I(b.IFLIST[i - 1], 3) +
                            " WITH F" + edit_I(b.IFLIST[j - 1], 3));
            report(run, std::string(15, ' ') + "IS NOT A FREE PARAMETER IN THE MODEL.");
          }
          run.NERR += 1;
          return;
        }
  for (int v = 1; v <= b.NDV; ++v) {
    const std::string vname = edit_I(b.DVLIST[v - 1], 3);
    int count = 0;
    // Counts one possible loading of the current V. False means that an error has already been
    // reported and the whole check must stop.
    auto loading = [&](std::int32_t code, int f) {
      if (code == 0) return true;
      if (run.TECH.PLSMOD == 11 && code < 0) {
        error_lines(run, 99, plse1,
                    "BECAUSE THE LOADING OF V" + vname + " ON F" + edit_I(f, 3) + " IS FIXED AND NONZERO.");
        return false;
      }
      // Outside PLSMOD 11 a fixed nonzero loading counts here, although build_blocks later takes
      // free loadings only.
      ++count;
      return true;
    };
    for (int j = 1; j <= b.NIF; ++j)
      if (!loading(c.gam(v, b.NIV + j), b.IFLIST[j - 1])) return;
    for (int k = 1; k <= b.NDF; ++k)
      if (!loading(c.bet(v, b.NDV + k), b.DFLIST[k - 1])) return;
    if (count == 0) {
      error_lines(run, 100, first, "BECAUSE V" + vname + " HAS NO LOADING ON ANY F.");
      return;
    }
    if (count > 1) {
      error_lines(run, 101, first, "BECAUSE V" + vname + " HAS A LOADING ON MORE THAN ONE F.");
      return;
    }
  }
}

// Turns S into correlations, iterates the weights, derives loadings and factor correlations, and
// then solves the equations by TSLS. On success g.CE and P hold the results; on failure an error
// has been reported and g.CE is unchanged, though P may already have been overwritten.
bool CALPLSC(Run& run, const GroupModel& g, const double* S, const double* sd, std::vector<double>& P) {
  const BWVarsRecord& b = run.BWVARS;
  const Codes c{g.ISP, g.ISG, g.ISB, b.M};
  const int NV = b.NV, mode = run.TECH.PLSMOD;
  std::vector<double> R(static_cast<std::size_t>(b.NV2), 0.0);
  for (int i = 1; i <= NV; ++i)
    for (int j = 1; j <= i; ++j) {
      const double d = std::sqrt(std::fabs(S[pk(i, i) - 1] * S[pk(j, j) - 1]));
      // A variable with zero variance gets zero correlations, which avoids a division by zero; the
      // diagonal is set to 1 in any case.
      R[pk(i, j) - 1] = i == j ? 1.0 : (d > 0.0 ? S[pk(i, j) - 1] / d : 0.0);
    }
  const Blocks k = build_blocks(run, c);
  // Takes the block number from 0, reports the F number, and returns false so that callers can
  // pass the result straight on.
  auto cannot_form = [&](int block) {
    undefined_case(run, "BECAUSE THE COMPOSITE OF F" + edit_I(k.factor[block], 3) + " CANNOT BE FORMED.");
    return false;
  };
  // A factor without free-loading indicators has no composite, and a
  // single factor no other block to weigh its indicators against.
  for (int a = 0; a < k.nF; ++a)
    if (k.size[a] == 0 || k.nF < 2) return cannot_form(a);
  std::vector<double> w;
  int bad = 0;
  if (!weight_iteration(run, k, R, w, bad)) return cannot_form(bad);
  // Correction factors, loadings, reliabilities.
  std::vector<double> lambda(w.size()), rho(k.nF, 1.0);
  for (int a = 0; a < k.nF; ++a) {
    const int s0 = k.start[a], n = k.size[a];
    if (mode == 2) {
      // c2 is the factor by which the products of weights best reproduce the correlations within
      // the block. For two indicators correlating 0.5, each with weight 0.577, num = 1/3 and den =
      // 2/9, so c2 = 1.5. Both loadings are then 0.707, whose product is 0.5 again, and rho = 1.5
      // * (2/3)^2 = 2/3.
      double c2 = 1.0;
      if (n > 1) {
        double num = 0.0, den = 0.0;
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) {
            if (i == j) continue;
            num += w[s0 + i] * R[pk(k.ind[s0 + i], k.ind[s0 + j]) - 1] * w[s0 + j];
            den += w[s0 + i] * w[s0 + i] * w[s0 + j] * w[s0 + j];
          }
        // The square root of c2 is needed below, so a block whose weighted correlations sum to
        // zero or less cannot be corrected.
        if (!(den > 0.0) || !(num / den > 0.0)) return cannot_form(a);
        c2 = num / den;
      }
      double ww = 0.0;
      for (int i = 0; i < n; ++i) ww += w[s0 + i] * w[s0 + i];
      for (int i = 0; i < n; ++i) lambda[s0 + i] = std::sqrt(c2) * w[s0 + i];
      rho[a] = c2 * ww * ww;
      if (!(rho[a] > 0.0)) return cannot_form(a);
    } else {
      for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += R[pk(k.ind[s0 + i], k.ind[s0 + j]) - 1] * w[s0 + j];
        lambda[s0 + i] = s;
      }
    }
  }
  // Dividing by the root of the reliabilities can push a correlation past 1: a composite
  // correlation of 0.6 with both reliabilities 0.5 gives 1.2, which is cut to 1. Without the
  // correction rho stays 1 and the division changes nothing.
  P.assign(static_cast<std::size_t>(k.nF) * (k.nF + 1) / 2, 0.0);
  for (int a = 1; a <= k.nF; ++a)
    for (int l = 1; l <= a; ++l)
      P[pk(a, l) - 1] =
          a == l ? 1.0
                 : std::clamp(cross(k, R, w, a - 1, l - 1) / std::sqrt(rho[a - 1] * rho[l - 1]), -1.0, 1.0);
  // The values go to a copy first: a failed equation stores none.
  const int NP = b.NFPHI + b.NFGAM + b.NFBET;
  std::vector<double> ce(g.CE, g.CE + NP);
  // Loadings were derived from correlations. They are multiplied by the standard deviation of
  // their indicator to suit covariances, except in these cases, where they stay in the correlation
  // metric.
  const bool unscaled = mode == 12 || b.IANALY == 2 || b.IANALY == 3;
  for (std::size_t u = 0; u < k.ind.size(); ++u) {
    // Finds the block that indicator u belongs to. This relies on the starts rising strictly,
    // which holds because empty blocks were refused above.
    int a = 0;
    while (a + 1 < k.nF && static_cast<int>(u) >= k.start[a + 1]) ++a;
    const double value = lambda[u] * (unscaled ? 1.0 : sd[k.ind[u] - 1]);
    if (k.dependent[a])
      ce[b.NFPHI + b.NFGAM + k.code[u] - 1] = -value;
    else
      ce[b.NFPHI + k.code[u] - 1] = value;
  }
  // Only covariances are filled in; a free variance of an independent F keeps the value it had in
  // g.CE.
  for (int i = 2; i <= b.NIF; ++i)
    for (int j = 1; j < i; ++j) {
      const std::int32_t code = c.phi(b.NIV + i, b.NIV + j);
      if (code > 0) ce[code - 1] = P[pk(b.NDF + i, b.NDF + j) - 1];
    }
  int bad_factor = 0;
  // The loadings must be in ce before this call, because with PLSMOD 11 TSLS rescales them in
  // place along with P.
  if (!TSLS(run, g, P, ce.data(), bad_factor)) {
    undefined_case(run, "BECAUSE THE EQUATION OF F" + edit_I(bad_factor, 3) + " CANNOT BE SOLVED.");
    return false;
  }
  std::copy(ce.begin(), ce.end(), g.CE);
  return true;
}

// One pass is enough except with PLSMOD 11, where the first solution supplies scale factors for
// the dependent F's and the equations are solved again. P and the loadings in ce are then changed
// for the caller too.
bool TSLS(Run& run, const GroupModel& g, std::vector<double>& P, double* ce, int& bad_factor) {
  const BWVarsRecord& b = run.BWVARS;
  const Codes c{g.ISP, g.ISG, g.ISB, b.M};
  if (!tsls_pass(run, c, P, ce, bad_factor)) return false;
  if (run.TECH.PLSMOD != 11 || b.NDF < 1) return true;
  // PLSE1: the dependent factors rescaled to the variances their
  // equations give, then estimated once more.
  const int NDF = b.NDF, NIF = b.NIF, NDV = b.NDV, NIV = b.NIV, M = b.M;
  // Both pointers look into ce itself, so beta and gamma read the coefficients the first pass has
  // just stored. The scale factors must therefore be finished before the second pass overwrites
  // them.
  const double* betr = ce + b.NFPHI + b.NFGAM;
  const double* gamr = ce + b.NFPHI;
  auto beta = [&](int i, int j) {
    // Reverses the stored sign of beta; the diagonal is taken as zero, since a factor does not
    // predict itself.
    return i == j ? 0.0 : -VALB(NDV + i, NDV + j, g.ISB, betr, M, g.BETR1(run));
  };
  auto gamma = [&](int i, int j) { return VALG(NDV + i, NIV + j, g.ISG, gamr, M, g.GAMR1(run)); };
  std::vector<double> d(static_cast<std::size_t>(NDF + NIF), 1.0);
  for (int kf = 1; kf <= NDF; ++kf) {
    double v1 = 0.0, v2 = 0.0;
    for (int x = 1; x <= NDF; ++x)
      for (int y = 1; y <= NDF; ++y) v1 += beta(kf, x) * P[pk(x, y) - 1] * beta(kf, y);
    for (int x = 1; x <= NIF; ++x)
      for (int y = 1; y <= NIF; ++y) v2 += gamma(kf, x) * P[pk(NDF + x, NDF + y) - 1] * gamma(kf, y);
    const double v = NIF > 0 ? v1 - v2 : v1;
    if (v == 0.0) {
      bad_factor = b.DFLIST[kf - 1];
      return false;
    }
    d[kf - 1] = 1.0 / std::sqrt(std::fabs(v));
  }
  // Independent F's keep a factor of 1. A dependent F's diagonal element becomes d squared, so
  // from here on P is in general no longer a correlation matrix.
  for (int x = 1; x <= NDF + NIF; ++x)
    for (int y = 1; y <= x; ++y) P[pk(x, y) - 1] *= d[x - 1] * d[y - 1];
  for (int kf = 1; kf <= NDF; ++kf)
    for (int v = 1; v <= NDV; ++v) {
      const std::int32_t code = c.bet(v, NDV + kf);
      if (code > 0) ce[b.NFPHI + b.NFGAM + code - 1] *= d[kf - 1];
    }
  return tsls_pass(run, c, P, ce, bad_factor);
}

// Marks each free path among factors with status 20 and leaves other parameters at 50. The result
// tells whether the current group has such a path.
bool INNPLS(Run& run, const std::int32_t* isg, const std::int32_t* isb, std::int32_t* status, int count,
            bool first_group) {
  const BWVarsRecord& b = run.BWVARS;
  const Codes c{nullptr, isg, isb, b.M};
  // The status array is shared by the groups, so only the first group resets it; resetting it
  // later would erase the marks of earlier groups.
  if (first_group) std::fill(status, status + count, 50);
  bool flag = false;
  for (int i = 1; i <= b.NDF; ++i) {
    for (int j = 1; j <= b.NIF; ++j) {
      const std::int32_t code = c.gam(b.NDV + i, b.NIV + j);
      if (code > 0) {
        status[b.NFPHI + code - 1] = 20;
        flag = true;
      }
    }
    for (int j = 1; j <= b.NDF; ++j) {
      const std::int32_t code = c.bet(b.NDV + i, b.NDV + j);
      if (code > 0) {
        status[b.NFPHI + b.NFGAM + code - 1] = 20;
        flag = true;
      }
    }
  }
  return flag;
}

// Fills W0, packed like S, with the covariances that the loadings and P imply, L P L', but takes
// the diagonal from S. Two indicators loading 0.8 and 0.7 on one factor of variance 1 get 0.56.
void WGTPLS2(const Run& run, const std::int32_t* isg, const std::int32_t* isb, const double* ce,
             const double* S, const std::vector<double>& P, double* W0) {
  const BWVarsRecord& b = run.BWVARS;
  const Codes c{nullptr, isg, isb, b.M};
  const int NV = b.NV, nF = b.NDF + b.NIF;
  // L is stored by columns of NV rows, with the columns in the block order of P. Entries without a
  // free loading stay zero, so a variable that has none gets zeros off the diagonal.
  std::vector<double> L(static_cast<std::size_t>(NV) * std::max(nF, 1), 0.0);
  for (int k = 1; k <= b.NDF; ++k)
    for (int j = 1; j <= b.NDV; ++j) {
      const std::int32_t code = c.bet(j, b.NDV + k);
      // The minus sign undoes the reversed storage of beta; the gamma loadings below are stored as
      // they are.
      if (code > 0) L[static_cast<std::size_t>(k - 1) * NV + (j - 1)] = -ce[b.NFPHI + b.NFGAM + code - 1];
    }
  for (int k = 1; k <= b.NIF; ++k)
    for (int j = 1; j <= b.NDV; ++j) {
      const std::int32_t code = c.gam(j, b.NIV + k);
      if (code > 0) L[static_cast<std::size_t>(b.NDF + k - 1) * NV + (j - 1)] = ce[b.NFPHI + code - 1];
    }
  for (int i = 1; i <= NV; ++i)
    for (int j = 1; j <= i; ++j) {
      double s = 0.0;
      for (int x = 1; x <= nF; ++x)
        for (int y = 1; y <= nF; ++y)
          s += L[static_cast<std::size_t>(x - 1) * NV + (i - 1)] * P[pk(x, y) - 1] *
               L[static_cast<std::size_t>(y - 1) * NV + (j - 1)];
      W0[pk(i, j) - 1] = i == j ? S[pk(i, i) - 1] : s;
    }
}

}  // namespace zav
