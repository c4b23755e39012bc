// The one-group phase on the reference cases, run in-process on arrays
// filled as the set-up phases leave them: estimates, standard errors and
// chi-squares against the independent program's values, and the runs of
// the other methods against independent fits.
#include "estimation_fixture.h"

namespace zav::test {
namespace {

struct Case {
  const char* label;
  bool poldem;
  bool raw;    // raw data (else the /MATRIX section of hs9_cov.zav)
  int method;  // 2 GLS, 3 ML
  const char* estimates;
  double chisq;  // (n - 1) F at the minimum
};

// hs9_cfa_gls's chi-square is in the engine's convention: (n - 1) F with
// F = 1/2 tr[((S - Sigma) S^-1)^2] and S of divisor n - 1.
const Case kCases[] = {
    {"hs9 raw ML", false, true, 3, "hs9_cfa_ml.estimates.csv", 85.02211},
    {"hs9 matrix ML", false, false, 3, "hs9_cfa_ml.estimates.csv", 85.02211},
    {"poldem ML", true, true, 3, "poldem_sem_ml.estimates.csv", 37.61688},
    {"hs9 raw GLS", false, true, 2, "hs9_cfa_gls.estimates.csv", 77.47072},
};

std::unique_ptr<PhaseFixture> run_case(const Case& c) {
  ModelSpec spec = c.poldem ? poldem_model() : hs9_model();
  auto fx = std::make_unique<PhaseFixture>(spec.m, spec.names);
  int n = 0;
  std::vector<double> S;
  if (c.poldem) {
    S = raw_covariance("poldem.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, n);
  } else if (c.raw) {
    S = raw_covariance("hs9.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9}, n);
  } else {
    S = matrix_section("hs9_cov.zav");
    n = 301;
  }
  fx->prepare(S, n);
  fx->start_values();
  fx->run_methods(c.method, c.method, 1);
  return fx;
}

TEST(ReferenceCases, EstimatesStandardErrorsAndChiSquares) {
  std::vector<double> raw_hs9, matrix_hs9;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    auto fx = run_case(c);
    ASSERT_EQ(fx->run.NERR, 0);
    EXPECT_EQ(fx->run.MinvalStatus, 0);
    const auto se = fx->standard_errors();
    const auto ref = reference_estimates(c.estimates);
    ASSERT_EQ(static_cast<int>(ref.size()), fx->np());
    for (const auto& r : ref) {
      const int k = fx->find(r.kind, r.first, r.second);
      ASSERT_GT(k, 0) << r.kind << " " << r.first << " " << r.second;
      EXPECT_NEAR(fx->estimate(k), r.estimate, 1e-4 * std::fabs(r.estimate)) << fx->names[k - 1];
      EXPECT_NEAR(se[k - 1], r.se, 1e-3 * r.se) << fx->names[k - 1];
    }
    EXPECT_NEAR(fx->run.ModelStatistics.S(2), c.chisq, 1e-4 * c.chisq);
    if (std::string(c.label) == "hs9 raw ML")
      for (int k = 1; k <= fx->np(); ++k) raw_hs9.push_back(fx->estimate(k));
    if (std::string(c.label) == "hs9 matrix ML")
      for (int k = 1; k <= fx->np(); ++k) matrix_hs9.push_back(fx->estimate(k));
  }
  ASSERT_EQ(raw_hs9.size(), matrix_hs9.size());
  for (std::size_t k = 0; k < raw_hs9.size(); ++k) EXPECT_NEAR(raw_hs9[k], matrix_hs9[k], 1e-6);
}

// The last progress line of a run: " Iteration : " + 4 + " Function : " + 13.
TEST(ReferenceCases, ProgressLinesEndAtTheMinimum) {
  struct Expect {
    Case c;
    const char* last;
  };
  const Expect table[] = {
      {kCases[1], "Function :        .28341"},
      {kCases[2], "Function :        .50834"},
      {kCases[3], "Function :        .25824"},
  };
  for (const auto& t : table) {
    SCOPED_TRACE(t.c.label);
    auto fx = run_case(t.c);
    const auto lines = fx->progress();
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
      ASSERT_EQ(l.size(), 13u + 4u + 12u + 13u) << l;
      EXPECT_EQ(l.substr(0, 13), " Iteration : ");
      EXPECT_EQ(l.substr(17, 12), " Function : ");
    }
    EXPECT_EQ(lines.front().substr(0, 17), " Iteration :    1");
    const std::string& last = lines.back();
    EXPECT_EQ(last.substr(last.size() - std::string(t.last).size()), t.last);
  }
}

// hs9 by ML from the /MATRIX values with the limits of /TECHNICAL.
TEST(ReferenceCases, IterationLimits) {
  {
    ModelSpec spec = hs9_model();
    PhaseFixture fx(spec.m, spec.names);
    fx.prepare(matrix_section("hs9_cov.zav"), 301);
    fx.start_values();
    fx.run.TECH.ITENOR = 5;
    fx.run_methods(3, 3, 1);
    const auto lines = fx.progress();
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].substr(0, 17), var_name(" Iteration :    ", i + 1));
    EXPECT_EQ(fx.run.MinvalStatus, 1);
    EXPECT_EQ(fx.run.IterationCount, 5);
  }
  {
    ModelSpec spec = hs9_model();
    PhaseFixture fx(spec.m, spec.names);
    fx.prepare(matrix_section("hs9_cov.zav"), 301);
    fx.start_values();
    fx.run.TECH.ITENOR = 0;
    fx.run_methods(3, 3, 1);
    EXPECT_TRUE(fx.progress().empty());
    // Defaults: loadings sqrt(S_ii / (1 + S_ii)), E variances S_ii times
    // that factor, factor covariances 1 (hand computation from /MATRIX).
    const double loadings[3] = {0.759467, 0.762205, 0.749155};
    const double evars[3] = {1.035076, 1.056714, 0.958255};
    for (int v = 1; v <= 3; ++v) {
      EXPECT_NEAR(fx.estimate(fx.find("path", var_name("V", v), "F1")), loadings[v - 1], 1e-6);
      EXPECT_NEAR(fx.estimate(fx.find("variance", var_name("E", v), var_name("E", v))), evars[v - 1], 1e-6);
    }
    EXPECT_EQ(fx.estimate(fx.find("covariance", "F1", "F2")), 1.0);
    EXPECT_NEAR(fx.run.ModelStatistics.S(2), 300 * 1.859193, 1e-3);
  }
}

// LS from the /MATRIX values: estimates of an independent LS fit, the ML
// value at the LS estimates and the sandwich standard errors; then the
// same with every value times 100.
TEST(ReferenceCases, LeastSquaresAndItsScale) {
  for (double scale : {1.0, 100.0}) {
    SCOPED_TRACE(scale);
    ModelSpec spec = hs9_model();
    PhaseFixture fx(spec.m, spec.names);
    auto S = matrix_section("hs9_cov.zav");
    for (auto& v : S) v *= scale;
    fx.prepare(S, 301);
    fx.start_values();
    fx.run_methods(1, 1, 1);
    ASSERT_EQ(fx.run.NERR, 0);
    const double root = std::sqrt(scale);
    struct Row {
      const char* kind;
      const char* a;
      const char* b;
      double est, se, power;  // power of the scale's root
    };
    const Row rows[] = {{"path", "V1", "F1", 0.977984, 0.087939, 1},
                        {"path", "V2", "F1", 0.489662, 0.082186, 1},
                        {"path", "V3", "F1", 0.615295, 0.077787, 1},
                        {"variance", "E1", "E1", 0.406446, 0.139304, 2},
                        {"covariance", "F1", "F2", 0.429723, 0.065310, 0}};
    for (const Row& r : rows) {
      const int k = fx.find(r.kind, r.a, r.b);
      const double f = std::pow(root, r.power);
      EXPECT_NEAR(fx.estimate(k), r.est * f, 1e-4 * f) << r.a << r.b;
      EXPECT_NEAR(fx.lsse[k - 1], r.se * f, 1e-3 * f) << r.a << r.b;
    }
    if (scale == 1.0) {
      const auto lines = fx.progress();
      ASSERT_FALSE(lines.empty());
      const std::string end = "Function :        .24033";
      EXPECT_EQ(lines.back().substr(lines.back().size() - end.size()), end);
      EXPECT_NEAR(fx.hist[fx.run.IterationCount - 1 + 1000 + 1], 0.342045, 1e-5);
    }
  }
}

// METHOD=LS,GLS,ML: three passes in order, each from the start values; the
// final estimates are those of ML alone.
TEST(ReferenceCases, ThreeMethodsInOrder) {
  ModelSpec spec = hs9_model();
  PhaseFixture fx(spec.m, spec.names);
  fx.prepare(matrix_section("hs9_cov.zav"), 301);
  fx.start_values();
  fx.run_methods(1, 3, 1);
  ASSERT_EQ(fx.run.NERR, 0);
  const auto lines = fx.progress();
  std::vector<std::string> ends;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i + 1].substr(0, 17) == " Iteration :    1") ends.push_back(lines[i]);
  ends.push_back(lines.back());
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends[0].substr(ends[0].size() - 6), ".24033");
  EXPECT_EQ(ends[1].substr(ends[1].size() - 6), ".25824");
  EXPECT_EQ(ends[2].substr(ends[2].size() - 6), ".28341");
  const auto ref = reference_estimates("hs9_cfa_ml.estimates.csv");
  for (const auto& r : ref) {
    const int k = fx.find(r.kind, r.first, r.second);
    EXPECT_NEAR(fx.estimate(k), r.estimate, 1e-4 * std::fabs(r.estimate));
  }
}

// A linear constraint (V2,F1) - (V3,F1) = 0: both loadings 0.584479 with
// SE 0.056991 from the parameter block of [[H, c], [c', 0]]^-1, chi-square
// 87.6782 (an independent constrained fit).
TEST(ReferenceCases, EqualityConstraint) {
  ModelSpec spec = hs9_model();
  PhaseFixture fx(spec.m, spec.names);
  fx.prepare(matrix_section("hs9_cov.zav"), 301, 1);
  fx.start_values();
  const int k2 = fx.find("path", "V2", "F1"), k3 = fx.find("path", "V3", "F1");
  fx.C[k2 - 1] = 1.0f;
  fx.C[k3 - 1] = -1.0f;
  fx.CC[0] = 0.0f;
  fx.run_methods(3, 3, 1);
  ASSERT_EQ(fx.run.NERR, 0);
  EXPECT_NEAR(fx.estimate(k2), 0.584479, 1e-5);
  EXPECT_NEAR(fx.estimate(k3), 0.584479, 1e-5);
  const auto se = fx.standard_errors();
  EXPECT_NEAR(se[k2 - 1], 0.056991, 1e-4);
  EXPECT_NEAR(fx.run.ModelStatistics.S(2), 87.6782, 1e-3);
  const auto lines = fx.progress();
  EXPECT_EQ(lines.back().substr(lines.back().size() - 6), ".29226");
  const int NB = fx.np() + 2;
  for (int k = 1; k <= fx.np(); ++k) EXPECT_EQ(fx.inn[NB + k - 1], -20) << k;
  EXPECT_EQ(fx.inn[NB + fx.np()], -30);
}

// A fixed Beta value (V5 = 1.2 F3) under METHOD=LS,ML: the estimates are the
// reference values rescaled by 1.2, with the chi-square of ML alone.
TEST(ReferenceCases, FixedBetaKeepsItsSign) {
  ModelSpec spec = poldem_model(1.2);
  PhaseFixture fx(spec.m, spec.names);
  int n = 0;
  const auto S = raw_covariance("poldem.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, n);
  fx.prepare(S, n);
  fx.start_values();
  fx.run_methods(1, 3, 2);
  ASSERT_EQ(fx.run.NERR, 0);
  const struct {
    const char* a;
    const char* b;
    double v;
  } rows[] = {{"V6", "F3", 1.422836},
              {"V7", "F3", 1.535415},
              {"V8", "F3", 1.519137},
              {"F3", "F1", 0.476947},
              {"F3", "F2", 0.697787}};
  for (const auto& r : rows) EXPECT_NEAR(fx.estimate(fx.find("path", r.a, r.b)), r.v, 1e-4 * r.v) << r.a;
  EXPECT_NEAR(fx.run.ModelStatistics.S(2), 37.61688, 1e-4 * 37.61688);
  // The report ran for both passes and left CE in the printed sign; the
  // fixed value is 1.2 there.
  int ends = 0;
  for (const auto& l : fx.lr.lines())
    if (l.find("E N D    O F    M E T H O D") != std::string::npos) ++ends;
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(fx.run.BetaPrintedSign);
  const int nfree = fx.np();
  const int fixed_beta = nfree + static_cast<int>(fx.model.phir1.size() + fx.model.gamr1.size());
  EXPECT_EQ(fx.ce[fixed_beta], 1.2);
}

// A singular S: ML is aborted with the box and no determinant line; LS
// iterates.
TEST(ReferenceCases, SingularSampleMatrix) {
  for (int method : {3, 1}) {
    SCOPED_TRACE(method);
    GroupModel m(3, 0, 0, 1, 3, 0);
    m.phi(1, 1, 1.0, false);
    std::vector<std::string> names;
    for (int e = 1; e <= 3; ++e) {
      m.phi(1 + e, 1 + e, 9999.0);
      names.push_back(var_name("variance E", e) + var_name(" E", e));
    }
    for (int v = 1; v <= 3; ++v) {
      m.gamma(v, 1, 9999.0);
      m.gamma(v, 1 + v, 1.0, false);
      names.push_back(var_name("path V", v) + " F1");
    }
    PhaseFixture fx(m, names);
    fx.prepare({1.0, 0.5, 1.0, 1.5, 1.5, 3.0}, 50);
    fx.start_values();
    fx.run_methods(method, method, 1);
    const auto listing = fx.lr.lines();
    const std::string box = " * COVARIANCE MATRIX HAS A NON-POSITIVE DETERMINANT.  ESTIMATION IS ABORTED.  *";
    bool has_box = false, has_det = false;
    for (std::size_t i = 0; i < listing.size(); ++i) {
      if (listing[i] == box) {
        has_box = true;
        ASSERT_GE(i, 4u);
        EXPECT_EQ(listing[i - 2], " " + std::string(78, '*'));
        EXPECT_EQ(listing[i - 1], " *" + std::string(76, ' ') + "*");
        EXPECT_EQ(listing[i - 3], "");
        EXPECT_EQ(listing[i - 4], "");
        EXPECT_EQ(listing[i + 1], " *" + std::string(76, ' ') + "*");
        EXPECT_EQ(listing[i + 2], " " + std::string(78, '*'));
      }
      if (listing[i].find("DETERMINANT OF INPUT MATRIX") != std::string::npos) has_det = true;
    }
    EXPECT_FALSE(has_det);
    EXPECT_EQ(has_box, method == 3);
    EXPECT_EQ(fx.progress().empty(), method == 3);
    EXPECT_EQ(fx.run.NERR, method == 3 ? 1 : 0);
  }
}

}  // namespace
}  // namespace zav::test

namespace zav::test {
namespace {

// The entry's listing: the memory lines after two blank lines and the
// determinant of S (E13.5) after one.
TEST(ReferenceCases, MemoryAndDeterminantLines) {
  struct Row {
    bool poldem;
    const char* det;
  };
  for (const Row& r : {Row{false, "  DETERMINANT OF INPUT MATRIX IS   0.38334E+00"},
                       Row{true, "  DETERMINANT OF INPUT MATRIX IS   0.16270E+05"}}) {
    ModelSpec spec = r.poldem ? poldem_model() : hs9_model();
    PhaseFixture fx(spec.m, spec.names);
    int n = 301;
    const auto S = r.poldem ? raw_covariance("poldem.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, n)
                            : matrix_section("hs9_cov.zav");
    fx.prepare(S, n);
    fx.start_values();
    ASSERT_TRUE(fx.run.WORK.allocate(2000000));
    fx.a.FreeWords = 1990000;
    fx.a.MemoryReserve = 100;
    fx.run_methods(3, 3, 1);
    const auto lines = fx.lr.lines();
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("  3RD STAGE", 0) != 0) ++at;
    ASSERT_LT(at, lines.size());
    ASSERT_GE(at, 2u);
    EXPECT_EQ(lines[at - 1], "");
    EXPECT_EQ(lines[at - 2], "");
    // needed = 1 + reserve + LEN - free words = 10101.
    EXPECT_EQ(lines[at], "  3RD STAGE OF COMPUTATION REQUIRED     10101 WORDS OF MEMORY.");
    EXPECT_EQ(lines[at + 1], "  PROGRAM ALLOCATED   2000000 WORDS");
    std::size_t d = 0;
    while (d < lines.size() && lines[d] != r.det) ++d;
    ASSERT_LT(d, lines.size()) << r.det;
    EXPECT_EQ(lines[d - 1], "");
  }
}

// METHOD=LS,GLS,ML ends where ML alone ends.
TEST(ReferenceCases, ThreeMethodsEqualMlAlone) {
  std::vector<double> est[2];
  for (int which = 0; which < 2; ++which) {
    ModelSpec spec = hs9_model();
    PhaseFixture fx(spec.m, spec.names);
    fx.prepare(matrix_section("hs9_cov.zav"), 301);
    fx.start_values();
    if (which == 0)
      fx.run_methods(1, 3, 1);
    else
      fx.run_methods(3, 3, 1);
    for (int k = 1; k <= fx.np(); ++k) est[which].push_back(fx.estimate(k));
  }
  for (std::size_t k = 0; k < est[0].size(); ++k) EXPECT_NEAR(est[0][k], est[1][k], 1e-6);
}

// RGLS inverts the regularised matrix the pass was given, at every pass:
// METHOD=LS,RGLS gives the estimates of RGLS alone. With the matrix given
// equal to S both are the GLS estimates.
TEST(ReferenceCases, RegularisedWeightAfterLs) {
  std::vector<double> est[2];
  for (int which = 0; which < 2; ++which) {
    ModelSpec spec = hs9_model();
    PhaseFixture fx(spec.m, spec.names);
    int n = 0;
    const auto S = raw_covariance("hs9.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9}, n);
    fx.prepare(S, n);
    fx.start_values();
    fx.W = S;
    fx.run.SPECIFICATIONS.RGLSSW = 1;
    fx.run_methods(which == 0 ? 1 : 2, 2, 1);
    ASSERT_EQ(fx.run.NERR, 0);
    for (int k = 1; k <= fx.np(); ++k) est[which].push_back(fx.estimate(k));
    // The weight vector is given back as it came.
    for (std::size_t r = 0; r < S.size(); ++r) EXPECT_EQ(fx.W[r], S[r]);
    if (which == 1) {
      for (const auto& ref : reference_estimates("hs9_cfa_gls.estimates.csv")) {
        EXPECT_NEAR(fx.estimate(fx.find(ref.kind, ref.first, ref.second)), ref.estimate,
                    1e-4 * std::fabs(ref.estimate));
      }
    }
  }
  for (std::size_t k = 0; k < est[0].size(); ++k) EXPECT_NEAR(est[0][k], est[1][k], 1e-6);
}

// Default intercepts of a mean structure: V_i = *V999 + E_i with the error
// variances given at the sample variances; the intercepts start at the
// means, and the implied second moments then equal the sample ones, so the
// rescaling leaves them there.
TEST(StartValues, InterceptsAreTheMeans) {
  GroupModel m(2, 0, 1, 0, 2, 0);
  m.phi(1, 1, 1.0, false);  // the constant
  m.phi(2, 2, 0.8);         // E1 given
  m.phi(3, 3, 1.5);         // E2 given
  m.gamma(1, 1, 9999.0);
  m.gamma(1, 2, 1.0, false);
  m.gamma(2, 1, 9999.0);
  m.gamma(2, 3, 1.0, false);
  PhaseFixture fx(m, {"variance E1 E1", "variance E2 E2", "mean V1 V999", "mean V2 V999"});
  fx.run.GroupCounts[0][GC_IANALY - 1] = 1;
  const double m1 = 2.0, m2 = -3.0;
  fx.prepare({0.8 + m1 * m1, 0.3 + m1 * m2, 1.5 + m2 * m2, m1, m2, 1.0}, 100);
  fx.start_values();
  EXPECT_NEAR(fx.estimate(3), m1, 1e-12);
  EXPECT_NEAR(fx.estimate(4), m2, 1e-12);
  EXPECT_EQ(fx.estimate(1), 0.8);
}

}  // namespace
}  // namespace zav::test

namespace zav::test {
namespace {

// The fit block after an ML solution without an independence pass: the
// independence model in closed form and the indices of the reference.
TEST(ReferenceCases, FitBlockOfTheMlSolution) {
  ModelSpec spec = hs9_model();
  PhaseFixture fx(spec.m, spec.names);
  fx.prepare(matrix_section("hs9_cov.zav"), 301);
  fx.start_values();
  fx.run_methods(3, 3, 1);
  const ModelStatisticsStore& st = fx.run.ModelStatistics;
  const char* f = "hs9_cfa_ml.fit.csv";
  EXPECT_EQ(st.DegreesOfFreedom, static_cast<int>(reference_fit(f, "df")));
  EXPECT_NEAR(st.S(2), reference_fit(f, "chisq"), 1e-4 * reference_fit(f, "chisq"));
  EXPECT_NEAR(st.S(1), reference_fit(f, "baseline.chisq"), 1e-4 * reference_fit(f, "baseline.chisq"));
  EXPECT_NEAR(st.P(1), reference_fit(f, "pvalue"), 1e-3 * reference_fit(f, "pvalue"));
  EXPECT_NEAR(st.S(9), reference_fit(f, "cfi"), 1e-4);
  EXPECT_NEAR(st.S(8), reference_fit(f, "tli"), 1e-4);
  EXPECT_NEAR(st.S(7), reference_fit(f, "nfi"), 1e-4);
  EXPECT_NEAR(st.S(11), reference_fit(f, "srmr"), 1e-4);
}

}  // namespace
}  // namespace zav::test

namespace zav::test {
namespace {

// ERLS after ML with kappa 0 continues from the ML estimates and
// minimises the RLS form 1/2 tr[((S - Sigma) Sigma^-1)^2]: its minimum is
// below the RLS value at the ML estimates (0.270325).
TEST(ReferenceCases, EllipticalFollowUpPass) {
  ModelSpec spec = hs9_model();
  PhaseFixture fx(spec.m, spec.names);
  fx.run.GroupCounts[0][GC_KKEML - 1] = 1;
  fx.prepare(matrix_section("hs9_cov.zav"), 301);
  fx.start_values();
  fx.run.EllipticalKappa[0] = 0.0;
  fx.run_methods(3, 3, 1);
  ASSERT_EQ(fx.run.NERR, 0);
  const auto lines = fx.progress();
  int runs = 0;
  for (const auto& l : lines)
    if (l.substr(0, 17) == " Iteration :    1") ++runs;
  EXPECT_EQ(runs, 2);
  const double rls = fx.hist[1000 + 1 + fx.run.IterationCount - 1];
  EXPECT_LT(rls, 0.270325);
  EXPECT_GT(rls, 0.2);
}

}  // namespace
}  // namespace zav::test
