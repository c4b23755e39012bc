// Derivatives of the model moments, the gradient and trace vectors and the
// information matrix against central differences of the model moments, of
// the fit functions and of the gradient, at the reference estimates of hs9
// (no Beta paths) and poldem (Beta paths, held negated); and the fit
// functions at a perfect fit.
#include "estimation_fixture.h"
#include "numerics/numerics.h"

namespace zav::test {
namespace {

// The label names the case in failure traces. The flag picks both the model and its raw data, so
// it must agree with the estimates file named beside it.
struct DerivativeCase {
  const char* label;
  bool poldem;
  const char* estimates;
};
// hs9 must stay first: the fit-function and elliptical tests take kCases[0], and the former
// compares it with hs9 reference values.
const DerivativeCase kCases[] = {{"hs9", false, "hs9_cfa_ml.estimates.csv"},
                                 {"poldem", true, "poldem_sem_ml.estimates.csv"}};

// Builds the model, prepares it with the sample covariances, then overwrites the parameters with
// the reference estimates, so each test starts from a fresh fixture at the ML solution.
std::unique_ptr<PhaseFixture> at_estimates(const DerivativeCase& c) {
  ModelSpec spec = c.poldem ? poldem_model() : hs9_model();
  auto fx = std::make_unique<PhaseFixture>(spec.m, spec.names);
  int n = 0;
  const auto S = c.poldem ? raw_covariance("poldem.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, n)
                          : raw_covariance("hs9.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9}, n);
  fx->prepare(S, n);
  // Parameter numbers start at 1 and run through the phir and gamr entries first. A number above
  // their joint count is a Beta path, whose estimate is stored with its sign reversed.
  const int nbeta0 = static_cast<int>(fx->model.phir.size() + fx->model.gamr.size());
  for (const auto& r : reference_estimates(c.estimates)) {
    const int k = fx->find(r.kind, r.first, r.second);
    fx->ce[k - 1] = k > nbeta0 ? -r.estimate : r.estimate;
  }
  return fx;
}

// Evaluates the moments from the current fx.ce, which is how a step made by central reaches the
// functions it differentiates.
std::vector<double> sigma_at(PhaseFixture& fx) {
  std::vector<double> s(fx.run.BWVARS.NV2);
  model_sigma(fx.run, fx.view, s.data(), -1, false);
  return s;
}

// Central difference of f along parameter k.
template <class F>
std::vector<double> central(PhaseFixture& fx, int k, F f) {
  // The step grows with the parameter but never drops below 1e-5: x = 0.3 gives 1e-5, x = 20 gives
  // 2e-4.
  const double x = fx.ce[k - 1], h = 1.0e-5 * std::max(1.0, std::fabs(x));
  // f must recompute everything that depends on the parameters, or the difference is zero. The
  // parameter is put back afterwards, but the last evaluation was made at x - h, so callers need a
  // new sigma_at before using model state.
  fx.ce[k - 1] = x + h;
  std::vector<double> up = f();
  fx.ce[k - 1] = x - h;
  std::vector<double> down = f();
  fx.ce[k - 1] = x;
  for (std::size_t i = 0; i < up.size(); ++i) up[i] = (up[i] - down[i]) / (2.0 * h);
  return up;
}

// The tolerance is in effect 1e-6 of the largest wanted element, so zeros in a column are not held
// to a relative error. A column wanted as all zeros must match exactly.
void expect_close(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  double scale = 0.0;
  for (double v : want) scale = std::max(scale, std::fabs(v));
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(std::fabs(want[i]), scale)) << what << " element " << i + 1;
}

// A is taken by value because INVSYM inverts in place; the caller's matrix stays intact. The order
// is always NV, so this serves moment matrices only. A nonzero code fails the test but does not
// stop it.
std::vector<double> inverse(Run& run, std::vector<double> A) {
  const int n = run.BWVARS.NV;
  std::vector<int> iw(n);
  std::vector<double> w(2 * n);
  double logdet = 0, det = 0;
  int code = 0;
  INVSYM(run, n, A.data(), {iw.data(), w.data(), w.data() + n}, 1.0e-10f, -1, "TEST    ", logdet, det, code);
  EXPECT_EQ(code, 0);
  return A;
}

TEST(Derivatives, ModelMomentsAgainstCentralDifferences) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    auto fx = at_estimates(c);
    const BWVarsRecord& b = fx->run.BWVARS;
    // The result is dropped; the call sets up the model state at the estimates before DERIV. The
    // CGSTAR calls below likewise follow a sigma_at at the same parameter values.
    sigma_at(*fx);
    std::vector<double> der(static_cast<std::size_t>(b.NV2) * fx->np()), D(b.NV * b.N), E(b.NV * b.M);
    std::vector<int> kd(b.NV + fx->np() + 2);
    std::vector<std::int32_t> status(fx->np(), 20);
    DERIV(fx->run, fx->view, true, kd.data(), der.data(), D.data(), E.data(),
          CorrelationRule{false, false, status.data()}, b.NV2);
    // Both sides differentiate by the stored parameter, so negated Beta paths need no change of
    // sign here.
    for (int k = 1; k <= fx->np(); ++k) {
      const auto num = central(*fx, k, [&] { return sigma_at(*fx); });
      // Each parameter owns NV2 consecutive elements: with nine variables NV2 is 45, and parameter
      // 2 fills elements 45 to 89.
      std::vector<double> col(der.begin() + (k - 1) * b.NV2, der.begin() + k * b.NV2);
      expect_close(col, num, fx->names[k - 1]);
    }
  }
}

TEST(Derivatives, GradientTraceAndInformation) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    auto fx = at_estimates(c);
    zav::Run& run = fx->run;
    const BWVarsRecord& b = run.BWVARS;
    const int np = fx->np(), NV2 = b.NV2;
    std::vector<double> products(gradient_products_size(run)), gstar(np), trace(np), work(3 * b.NV + 3);
    for (int kind = 1; kind <= 3; ++kind) {
      SCOPED_TRACE(kind);
      // The weight of the kind at the estimates: I, S^-1, Sigma^-1.
      std::vector<double> W(NV2, 0.0);
      const std::vector<double> sigma0 = sigma_at(*fx);
      if (kind == 1) IDENTY(W.data(), b.NV);
      if (kind == 2) W = inverse(run, fx->S);
      if (kind == 3) W = inverse(run, sigma0);
      std::vector<double> R(NV2);
      for (int r = 0; r < NV2; ++r) R[r] = sigma0[r] - fx->S[r];
      CGSTAR(run, fx->view, R.data(), W.data(), gstar.data(), trace.data(), products.data());
      // dF/dtheta of LS, GLS (W fixed) and ML equals G*.
      const double lns = std::log(std::fabs(1.0));
      // For ML the weight and ln|Sigma| move with the parameters and are recomputed at each step;
      // LS and GLS keep W. The ln|S| term is constant and cancels in the difference, so zero
      // serves for it.
      auto fvalue = [&]() {
        std::vector<double> s = sigma_at(*fx), e(NV2);
        for (int r = 0; r < NV2; ++r) e[r] = s[r] - fx->S[r];
        std::vector<double> w = kind == 3 ? inverse(run, s) : W;
        double lnsigma = 0.0;
        if (kind == 3) {
          std::vector<double> dw(NV2 + b.NV + 1);
          double det = 0.0;
          int info = 0;
          DPPDET(run, s.data(), b.NV, "TEST    ", dw.data(), det, lnsigma, info);
        }
        return std::vector<double>{
            FUNVL(run, kind, e.data(), w.data(), lnsigma, lns, fx->S.data(), 0, work.data())};
      };
      // W stays fixed for ML too. With a recomputed inverse the trace would be NV at every step
      // and its derivative zero.
      auto wtrace = [&]() {
        std::vector<double> s = sigma_at(*fx);
        return std::vector<double>{TRACE(W.data(), s.data(), b.NV)};
      };
      for (int k = 1; k <= np; ++k) {
        // The floor of 1 makes the tolerance absolute for small gradients; the ML gradient is near
        // zero at the ML estimates.
        EXPECT_NEAR(gstar[k - 1], central(*fx, k, fvalue)[0], 1e-6 * std::max(1.0, std::fabs(gstar[k - 1])))
            << fx->names[k - 1];
        EXPECT_NEAR(trace[k - 1], central(*fx, k, wtrace)[0], 1e-6 * std::max(1.0, std::fabs(trace[k - 1])))
            << fx->names[k - 1];
      }
    }
    // Information: at a perfect fit (S = Sigma at the estimates) the
    // derivative of G* (W fixed) is tr(W dSigma_a W dSigma_b).
    const std::vector<double> sigma0 = sigma_at(*fx);
    const std::vector<double> W = inverse(run, sigma0);
    const std::vector<double> Sfit = sigma0;
    std::vector<double> H(static_cast<std::size_t>(np) * (np + 1) / 2);
    {
      // The residual is zero, so this call matters for the products it leaves, which CH turns into
      // the information matrix.
      std::vector<double> R(NV2, 0.0);
      CGSTAR(run, fx->view, R.data(), W.data(), gstar.data(), trace.data(), products.data());
      CH(run, products.data(), H.data(), 0, 0.5f);
    }
    for (int bcol = 1; bcol <= np; ++bcol) {
      // S and W are frozen while Sigma moves. As the residual vanishes at the centre, second
      // derivatives of Sigma drop out of the result.
      const auto num = central(*fx, bcol, [&] {
        std::vector<double> s = sigma_at(*fx), R(NV2), g(np), t(np), pr(products.size());
        for (int r = 0; r < NV2; ++r) R[r] = s[r] - Sfit[r];
        CGSTAR(run, fx->view, R.data(), W.data(), g.data(), t.data(), pr.data());
        return g;
      });
      double scale = 0.0;
      for (double v : num) scale = std::max(scale, std::fabs(v));
      for (int a = 1; a <= np; ++a) {
        const int i = std::max(a, bcol), j = std::min(a, bcol);
        // H is a lower triangle packed by rows: the pair (3, 2) is at 3 * 2 / 2 + 2 - 1 = 4. The
        // factor 2 undoes the 0.5 given to CH.
        EXPECT_NEAR(2.0 * H[i * (i - 1) / 2 + j - 1], num[a - 1],
                    1e-6 * std::max(std::fabs(num[a - 1]), scale))
            << fx->names[a - 1] << " x " << fx->names[bcol - 1];
      }
    }
  }
}

TEST(FitFunctions, PerfectFitAndTheRlsForm) {
  auto fx = at_estimates(kCases[0]);
  zav::Run& run = fx->run;
  const BWVarsRecord& b = run.BWVARS;
  const int NV2 = b.NV2;
  std::vector<double> work(3 * b.NV + 3), sigma = sigma_at(*fx);
  // With e zero and the same log determinant passed for Sigma and S, every kind must give zero
  // whatever its weight.
  std::vector<double> W = inverse(run, sigma), e(NV2, 0.0), S = sigma;
  std::vector<double> dw(NV2 + b.NV + 1);
  double det = 0.0, lnsigma = 0.0;
  int info = 0;
  DPPDET(run, sigma.data(), b.NV, "TEST    ", dw.data(), det, lnsigma, info);
  // Kind 4 weighs the moments by a matrix of order NV2.
  std::vector<double> V(static_cast<std::size_t>(NV2) * (NV2 + 1) / 2, 0.0);
  IDENTY(V.data(), NV2);
  for (int kind = 1; kind <= 4; ++kind)
    EXPECT_NEAR(FUNVL(run, kind, e.data(), kind == 4 ? V.data() : W.data(), lnsigma, lnsigma, S.data(), 0,
                      work.data()),
                0.0, 1e-12)
        << kind;
  // RLS: 1/2 tr[((S - Sigma) Sigma^-1)^2] at the hs9 ML estimates.
  for (int r = 0; r < NV2; ++r) e[r] = sigma[r] - fx->S[r];
  // S now differs from Sigma, so the ML form needs its own ln|S|.
  double lns = 0.0;
  DPPDET(run, fx->S.data(), b.NV, "TEST    ", dw.data(), det, lns, info);
  // For kind 3 the argument before the work array selects the form: 1 gives RLS, 0 gives ML.
  EXPECT_NEAR(FUNVL(run, 3, e.data(), W.data(), lnsigma, lns, fx->S.data(), 1, work.data()), 0.270325, 1e-6);
  // The ML form at the same point is the reference minimum 2 fmin.
  EXPECT_NEAR(FUNVL(run, 3, e.data(), W.data(), lnsigma, lns, fx->S.data(), 0, work.data()),
              2.0 * reference_fit("hs9_cfa_ml.fit.csv", "fmin"), 1e-7);
}

}  // namespace
}  // namespace zav::test

namespace zav::test {
namespace {

// Browne's elliptical LS function F = a Q - delta z^2 (z = -tr e): the
// corrected gradient is -1/2 dF/dtheta; at a perfect fit the corrected
// information is the derivative of 1/2 dF/dtheta.
TEST(Derivatives, EllipticalCorrection) {
  auto fx = at_estimates(kCases[0]);
  zav::Run& run = fx->run;
  const BWVarsRecord& b = run.BWVARS;
  const int np = fx->np(), NV2 = b.NV2;
  const double kappa = 0.5, a = 1.0 / (kappa + 1.0);
  // With kappa = 0.5 and nine variables, a = 2/3 and delta = 0.5 / ((6 + 9) * 1.5) = 1/45.
  const double delta = kappa / ((4.0 * (kappa + 1.0) + 2.0 * b.NV * kappa) * (kappa + 1.0));
  std::vector<double> W(NV2, 0.0), work(3 * b.NV + 3), products(gradient_products_size(run));
  IDENTY(W.data(), b.NV);
  auto residual = [&](const std::vector<double>& S) {
    std::vector<double> s = sigma_at(*fx);
    for (int r = 0; r < NV2; ++r) s[r] -= S[r];
    return s;
  };
  auto F = [&](const std::vector<double>& S) {
    std::vector<double> e = residual(S);
    const double z = CTWSS(run, 1, W.data(), e.data());
    std::vector<double> s(S);
    return a * FUNVL(run, 1, e.data(), W.data(), 0.0, 0.0, s.data(), 0, work.data()) - delta * z * z;
  };
  // Corrected gradient and information at the estimates, and at a perfect fit.
  auto corrected = [&](const std::vector<double>& S, std::vector<double>& g, std::vector<double>& H) {
    std::vector<double> e = residual(S), t(np);
    g.assign(np, 0.0);
    H.assign(static_cast<std::size_t>(np) * (np + 1) / 2, 0.0);
    CGSTAR(run, fx->view, e.data(), W.data(), g.data(), t.data(), products.data());
    for (double& v : g) v *= -0.5;
    CH(run, products.data(), H.data(), 0, 0.5f);
    ELLCOR(H.data(), g.data(), np, delta, CTWSS(run, 1, W.data(), e.data()), t.data(), a, 0);
  };
  std::vector<double> g, H;
  corrected(fx->S, g, H);
  for (int k = 1; k <= np; ++k) {
    const double num = central(*fx, k, [&] { return std::vector<double>{F(fx->S)}; })[0];
    EXPECT_NEAR(g[k - 1], -0.5 * num, 1e-6 * std::max(1.0, std::fabs(num))) << fx->names[k - 1];
  }
  // Taking the model's own moments as S makes the residual zero at the estimates; the copy stays
  // fixed while central moves the parameters.
  const std::vector<double> fit = sigma_at(*fx);
  corrected(fit, g, H);
  for (int bcol = 1; bcol <= np; ++bcol) {
    const auto num = central(*fx, bcol, [&] {
      std::vector<double> gg, hh;
      corrected(fit, gg, hh);
      return gg;
    });
    for (int i = 1; i <= np; ++i) {
      const int r = std::max(i, bcol), c = std::min(i, bcol);
      // g is -1/2 of the derivative of F and H is half its second derivative, hence the minus
      // sign. The loops cover the full square, so each off-diagonal element is checked from both
      // of its parameters.
      EXPECT_NEAR(H[r * (r - 1) / 2 + c - 1], -num[i - 1], 1e-6 * std::max(1.0, std::fabs(num[i - 1])));
    }
  }
}

}  // namespace
}  // namespace zav::test
