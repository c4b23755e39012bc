// Data generation: the cases as an independent python implementation of
// the same draws makes them (reference/uniform_reference.py and the
// generation steps re-coded there: uniforms, Box-Muller, CHIDIS1, the
// Cholesky factor of the target), the default record layout against
// gfortran's F12.d and E12.5 forms, and, over 100000 cases, the moments of
// the generated variables against their population values (tolerances of
// about four standard errors).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "datain/case_readers.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

constexpr int kUnit = 20;

// One group's generation with its own work vectors; variables default to
// normal, untransformed, mean 0, divisor 1, scale 1.
struct Generator {
  test::ListingRun l;
  std::string path;
  int nv;
  std::vector<double> skew, kurt, factors, coef, md, scale, sample;
  std::vector<std::int32_t> codes, type, field, cat;
  std::vector<double> mar, marc;
  std::vector<float> thresholds;
  std::vector<double> C, D, E, M, G, P, out, F;
  std::vector<int> ints;
  GenerationSettings s;

  Generator(int n, int ncases) : nv(n) {
    path = l.run.units.private_path("sim.dat");
    l.run.units.open(kUnit, path, UnitStatus::Unknown);
    skew.assign(n, 0);
    kurt.assign(n, 0);
    md.assign(2 * n, 0);
    for (int i = 0; i < n; ++i) md[2 * i + 1] = 1.0;
    scale.assign(n, 1.0);
    codes.assign(4 * n, 0);
    for (int i = 0; i < n; ++i) codes[4 * i] = codes[4 * i + 2] = 2;
    type.assign(n, 1);
    field.assign(n, 1);
    cat.assign(n, 0);
    mar.assign(n, 0);
    marc.assign(n, 0);
    coef.assign(3 * n, 0);
    for (auto* v : {&C, &D, &E, &M, &G, &P, &out}) v->assign(n, 0);
    F.assign(ncases, 0);
    ints.assign(n, 0);
    s.NV = s.n = n;
    s.ncases = ncases;
    s.unit = kUnit;
  }
  // The factors of a target correlation (packed by rows) for the u
  // non-power variables; identity when empty.
  void run(double seed) {
    int u = 0, v = 0;
    for (int t : type) (t == 2 ? v : u)++;
    if (factors.empty()) {
      for (int i = 0; i < u; ++i)
        for (int j = 0; j <= i; ++j) factors.push_back(i == j ? 1.0 : 0.0);
      for (int i = 0; i < v; ++i)
        for (int j = 0; j <= i; ++j) factors.push_back(i == j ? 1.0 : 0.0);
    }
    s.skewness = skew.data();
    s.kurtosis = kurt.data();
    s.factors = factors.data();
    s.coefficients = coef.data();
    s.means_divisors = md.data();
    s.scale = scale.data();
    s.codes = codes.data();
    s.transformation = type.data();
    s.missing_field = field.data();
    s.mar_fraction = mar.data();
    s.mar_constant = marc.data();
    s.categorization = cat.data();
    s.thresholds = thresholds.data();
    s.nthresholds = static_cast<int>(thresholds.size());
    s.u = u;
    s.v = v;
    GenerationWork w{C.data(), D.data(),   E.data(), M.data(),   G.data(),
                     P.data(), out.data(), F.data(), ints.data()};
    FMRGI(l.run, 0, seed);
    GENDAT(l.run, s, w);
  }
  std::vector<std::string> records() { return test::unit_lines(l.run, kUnit, path); }
  // The cases read back, one vector per variable.
  std::vector<std::vector<double>> columns() {
    std::vector<std::vector<double>> cols(nv);
    const std::vector<std::string> r = records();
    const int per = (nv - 1) / 6 + 1;
    for (std::size_t i = 0; i + per <= r.size(); i += per) {
      std::string joined;
      for (int k = 0; k < per; ++k) joined += r[i + k] + " ";
      std::istringstream in(joined);
      for (int j = 0; j < nv; ++j) {
        double x = 0;
        in >> x;
        cols[j].push_back(x);
      }
    }
    return cols;
  }
};

struct Moments {
  double mean = 0, var = 0, skew = 0, kurt = 0;
};
Moments moments(const std::vector<double>& x) {
  Moments m;
  const double n = static_cast<double>(x.size());
  for (double v : x) m.mean += v / n;
  double m2 = 0, m3 = 0, m4 = 0;
  for (double v : x) {
    const double d = v - m.mean;
    m2 += d * d / n;
    m3 += d * d * d / n;
    m4 += d * d * d * d / n;
  }
  m.var = m2;
  m.skew = m3 / std::pow(m2, 1.5);
  m.kurt = m4 / (m2 * m2) - 3.0;
  return m;
}
double correlation(const std::vector<double>& x, const std::vector<double>& y) {
  const Moments a = moments(x), b = moments(y);
  double c = 0;
  for (std::size_t i = 0; i < x.size(); ++i) c += (x[i] - a.mean) * (y[i] - b.mean) / x.size();
  return c / std::sqrt(a.var * b.var);
}

TEST(Gendat, MatrixPopulationCasesAndTheNextSeed) {
  // lambda lambda' + diag(1 - lambda^2), lambda = (.8, .7, .6, .5), factored
  // by hand (python's Cholesky).
  Generator g(4, 100);
  g.factors = {1.0};
  const double r[4][4] = {{1, .56, .48, .40}, {.56, 1, .42, .35}, {.48, .42, 1, .30}, {.40, .35, .30, 1}};
  double L[4][4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = r[i][j];
      for (int k = 0; k < j; ++k) s -= L[i][k] * L[j][k];
      L[i][j] = i == j ? std::sqrt(s) : s / L[j][j];
    }
  g.factors.clear();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) g.factors.push_back(L[i][j]);
  g.run(123456789.0);
  const std::vector<std::string> rec = g.records();
  ASSERT_EQ(rec.size(), 100u);
  EXPECT_EQ(rec[0], "    0.3015060    0.2533050   -0.8095136   -0.9538480");
  // The checkpoint after the 100 cases is replication 2's seed; its first
  // case is python's too.
  double seed = 0;
  FMRGI(g.l.run, 1, seed);
  EXPECT_EQ(seed, 443853826.0);
  Generator h(4, 1);
  h.factors = g.factors;
  h.run(443853826.0);
  EXPECT_EQ(h.records()[0], "   -0.4307756    0.1497187   -1.2012372   -0.0285806");
}

TEST(Gendat, DrawOrderOfUniformNormalAndChiSquareBases) {
  // V1 uniform, V2 normal with scale 2 and mean 1, V3 chi-square of 3 df
  // (code 5) with scale .5: python draws 3 uniforms, Box-Muller on the two
  // non-uniform positions, then CHIDIS1(3)'s four uniforms.
  Generator g(3, 2);
  g.codes[0] = 1;
  g.codes[8] = 5;
  g.scale = {1.0, 2.0, 0.5};
  g.md[2] = 1.0;
  g.run(987654321.0);
  const std::vector<std::string> rec = g.records();
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(rec[0], "    0.5380844   -1.5494329    0.1679692");
  EXPECT_EQ(rec[1], "    0.5906755    3.4380512    0.8839274");
  EXPECT_NEAR(FMRGK(g.l.run), 0.9019340641805595, 1e-16);
}

TEST(Gendat, PowerMethodMoments) {
  // Skewness 1 and kurtosis 2 through DECMAT's coefficients, beside a
  // normal variable targeted at .5 that the power method must ignore.
  Generator g(2, 100000);
  g.type[1] = 2;
  g.skew[1] = 1.0;
  g.kurt[1] = 2.0;
  g.l.run.SIMINF.CURREP = 1;
  double one[] = {1.0};
  DECMAT(g.l.run, 1, one, g.skew.data() + 1, g.kurt.data() + 1, g.coef.data(), false);
  g.factors = {1.0, 1.0};
  g.run(123456789.0);
  const auto cols = g.columns();
  const Moments m = moments(cols[1]);
  EXPECT_NEAR(m.mean, 0.0, 0.01);
  EXPECT_NEAR(m.var, 1.0, 0.02);
  EXPECT_NEAR(m.skew, 1.0, 0.05);
  EXPECT_NEAR(m.kurt, 2.0, 0.25);
  EXPECT_NEAR(correlation(cols[0], cols[1]), 0.0, 0.01);
}

TEST(Gendat, CorrelatedNormalsChiAndChiSquare) {
  // V1, V2 normal at .5 (L = [[1, 0], [.5, sqrt .75]]); V3 chi-square of 3
  // df (code 5), V4 chi of 1 df (code -1): standardised, mean 0 and
  // variance 1.
  Generator g(4, 100000);
  g.codes[8] = 5;
  g.codes[12] = -1;
  g.factors = {1.0, 0.5, std::sqrt(0.75), 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
  g.run(123456789.0);
  const auto cols = g.columns();
  EXPECT_NEAR(correlation(cols[0], cols[1]), 0.5, 0.01);
  for (int j : {2, 3}) {
    SCOPED_TRACE(j);
    const Moments m = moments(cols[j]);
    EXPECT_NEAR(m.mean, 0.0, 0.01);
    EXPECT_NEAR(m.var, 1.0, 0.03);
  }
  // The chi-square of 3 df keeps its skewness sqrt(8/3).
  EXPECT_NEAR(moments(cols[2]).skew, std::sqrt(8.0 / 3.0), 0.1);
}

TEST(Gendat, CategoriesAtTheThresholds) {
  // Thresholds (-1, 0, 1) of a standard normal: categories 1..4 with the
  // normal probabilities .1587, .3413, .3413, .1587.
  Generator g(1, 100000);
  g.thresholds = {-1.0f, 0.0f, 1.0f};
  g.cat[0] = 100 + 3;
  g.run(123456789.0);
  const auto cols = g.columns();
  int count[5] = {};
  for (double x : cols[0]) {
    ASSERT_EQ(x, std::floor(x));
    ASSERT_GE(x, 1.0);
    ASSERT_LE(x, 4.0);
    ++count[static_cast<int>(x)];
  }
  const double p[5] = {0, 0.158655, 0.341345, 0.341345, 0.158655};
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(count[k] / 100000.0, p[k], 0.006) << k;
}

TEST(Gendat, ContaminationHitsTheSameCasesOnEveryVariable) {
  // Two contaminated variables (type 4) with a factor of 100 on a
  // percentile of .1: about 10% of the cases, the same on both.
  Generator g(2, 20000);
  g.type = {4, 4};
  g.s.contaminate = true;
  g.s.contamination_percentile = 0.1;
  g.s.contamination_factor = 100.0;
  g.run(123456789.0);
  const auto cols = g.columns();
  int both = 0, one = 0;
  for (std::size_t i = 0; i < cols[0].size(); ++i) {
    // |x| > 8 never happens uncontaminated; a contaminated value 100 z stays
    // below it with q = P(|z| < .08) = 0.063763 (erf by python).
    const bool a = std::fabs(cols[0][i]) > 8, b = std::fabs(cols[1][i]) > 8;
    both += a && b;
    one += a != b;
  }
  // Shared cases: .1 (1 - q)^2 on both, .1 x 2q(1 - q) on one only;
  // separate draws would give .01 (1 - q)^2 and about .17.
  EXPECT_NEAR(both / 20000.0, 0.087654, 0.006);
  EXPECT_NEAR(one / 20000.0, 0.011940, 0.003);
}

TEST(DefaultLayout, FieldsKeepTwelveColumns) {
  // gfortran: F12.7, then F12.6 ... F12.0, then E12.5.
  struct Case {
    double v;
    const char* field;
  } cases[] = {
      {9999.9999999, "9999.9999999"}, {9999.99999996, "10000.000000"}, {12345.678, "12345.678000"},
      {-999.9999999, "-999.9999999"}, {-2000.25, "-2000.250000"},      {12345678901.0, "12345678901."},
      {-1.5e11, "-0.15000E+12"},      {0.25, "   0.2500000"},
  };
  for (const Case& c : cases) EXPECT_EQ(default_layout_field(c.v), c.field) << c.v;
  test::ListingRun l;
  const std::string p = l.run.units.private_path("seven.dat");
  l.run.units.open(kUnit, p, UnitStatus::Unknown);
  const double seven[7] = {1, 2, 3, 4, 5, 6, 7};
  write_default_records(l.run, 7, kUnit, seven);
  const auto r = test::unit_lines(l.run, kUnit, p);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].size(), 78u);
  EXPECT_EQ(r[1], "    7.0000000");
}

// The values of a default layout's records as the free-format reader
// takes them, under the missing character `mc`: the file's own road.
std::vector<double> read_records(const std::vector<double>& values, int mc) {
  test::ListingRun l;
  const std::string p = l.run.units.private_path("read.dat");
  l.run.units.open(kUnit, p, UnitStatus::Unknown);
  write_default_records(l.run, static_cast<int>(values.size()), kUnit, values.data());
  l.run.units.rewind(kUnit);
  l.run.SPECIFICATIONS.MissingChar = mc;
  std::vector<double> got(values.size());
  std::string rec;
  int ieof = 0;
  REDFRE(l.run, got.data(), static_cast<int>(got.size()), kUnit, rec, kRecordLimit, ieof);
  EXPECT_EQ(ieof, 0);
  return got;
}

bool same_double(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

TEST(DefaultLayout, KeptValuesAreWhatTheirRecordsReadBack) {
  // Values of every form of the layout (F12.7 near ties and carries, fewer
  // decimals, E12.5, non-finite) and random normals, under missing
  // characters that no field starts with and ones that some fields do.
  std::vector<double> values = {0.0,          -0.0,          5e-8,          -5e-8,         4.9999999e-8,
                                0.00000015,   0.25,          -0.25,         1.0 / 3.0,     -2.0 / 3.0,
                                999.99999995, -999.99999995, 9999.99999995, 9999.9999999,  -999.9999999,
                                -1000.0,      12345.678,     -2000.25,      12345678901.0, -1.5e11,
                                1e30,         -1e30,         1e300,         4.0e-320,      std::nan(""),
                                HUGE_VAL,     -HUGE_VAL,     0.5e-7 * 3,    1.23456785,    -7.65432105};
  std::mt19937_64 gen(60);
  std::normal_distribution<double> normal(0.0, 3.0);
  for (int i = 0; i < 2000; ++i) values.push_back(normal(gen));
  for (int mc : {'*', ' ', 'X', 'N', '9', '0', '-', '.'}) {
    const std::vector<double> read = read_records(values, mc);
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_TRUE(same_double(default_layout_read_back(values[i], mc), read[i]))
          << "value " << values[i] << " missing character " << static_cast<char>(mc) << ": kept "
          << default_layout_read_back(values[i], mc) << ", read " << read[i];
  }
}

TEST(DefaultLayout, KeptCasesWriteTheirRecordsWhenTheFileIsUsed) {
  // Five cases of seven values kept for the unit: nothing reaches the file
  // until it is used; then its records are the default layout's, and it
  // stands at the first case not yet taken (here the third).
  test::ListingRun l;
  const std::string p = l.run.units.private_path("kept.dat");
  l.run.units.open(kUnit, p, UnitStatus::Unknown);
  std::vector<double> cases;
  for (int i = 0; i < 35; ++i) cases.push_back(0.5 * i - 3.25);
  start_case_store(l.run, kUnit);
  for (int c = 0; c < 5; ++c) write_case_records(l.run, 7, kUnit, cases.data() + 7 * c);
  end_case_store(l.run, true);
  EXPECT_TRUE(l.run.units.has_deferred_records(kUnit));
  EXPECT_EQ(l.run.ReplicationCases.read_back.size(), 35u);
  EXPECT_EQ(std::filesystem::file_size(p), 0u);
  l.run.ReplicationCases.taken = 2;
  std::string line;
  ASSERT_EQ(l.run.units.read_line(kUnit, line), RecordRead::Ok);
  EXPECT_FALSE(l.run.units.has_deferred_records(kUnit));
  std::string third = " " + default_layout_field(cases[14]);
  for (int j = 15; j < 20; ++j) third += " " + default_layout_field(cases[static_cast<std::size_t>(j)]);
  EXPECT_EQ(line, third);
  l.run.units.rewind(kUnit);
  std::vector<std::string> all;
  while (l.run.units.read_line(kUnit, line) == RecordRead::Ok) all.push_back(line);
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all[9], " " + default_layout_field(cases[34]));
  // Closed with DELETE, kept cases are dropped unwritten.
  start_case_store(l.run, kUnit);
  write_case_records(l.run, 7, kUnit, cases.data());
  end_case_store(l.run, true);
  l.run.units.close(kUnit, CloseStatus::Delete);
  EXPECT_FALSE(l.run.units.has_deferred_records(kUnit));
  EXPECT_FALSE(std::filesystem::exists(p));
}

TEST(FormatLayout, FieldsAreWrittenAsGfortranWritesThemAndKeepTheirWidth) {
  // gfortran's edits of each value (Fw.d, kPFw.d = 10**k times the value,
  // Ew.d, Dw.d, 1PEw.d, Gw.d = F(w-4).(d-k) and 4 blanks), the nearest
  // integer for I; a value its form cannot hold takes F with fewer
  // decimals, then Ew.(w-7), else asterisks.
  struct Case {
    double v;
    char letter;
    int w, d, scale;
    const char* field;
  } cases[] = {
      {12345.678, 'F', 8, 3, 0, "12345.68"},
      {12345.678, 'F', 4, 1, 0, "****"},
      {0.5, 'F', 8, 3, 0, "   0.500"},
      {1.5, 'F', 8, 3, 1, "  15.000"},
      {12345.678, 'F', 12, 7, 0, "12345.678000"},
      {-1.5e11, 'F', 10, 2, 0, "-0.150E+12"},
      {1234.5, 'E', 10, 3, 0, " 0.123E+04"},
      {-1234.5, 'D', 10, 3, 0, "-0.123D+04"},
      {1234.56, 'E', 10, 3, 1, " 1.235E+03"},
      {12.5, 'G', 10, 3, 0, "  12.5    "},
      {2.6, 'I', 5, 0, 0, "    3"},
      {-2.4, 'I', 5, 0, 0, "   -2"},
      {12345.0, 'I', 3, 0, 0, "***"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_layout_field(c.v, c.letter, c.w, c.d, c.scale), c.field)
        << c.v << " " << c.letter << c.w << "." << c.d << " " << c.scale << "P";
}

TEST(FormatLayout, TheCompiledTablePlacesTheRecordsOfACase) {
  // '(F6.2,T10,I3/F5.1/)' for three values: the first record holds the F6.2
  // field in columns 1-6 and the I3 field in columns 10-12, the second the
  // F5.1 field, and the closing slash adds an empty third record. 12345
  // takes F6.0 ("12345."), 1E9 no form of six columns.
  test::ListingRun l;
  l.run.SPECIFICATIONS.IVB = 3;
  l.run.SIMINF.USERFMT = true;
  l.run.SIMINF.SIMFORMAT = "(F6.2,T10,I3/F5.1/)";
  ASSERT_TRUE(compile_simulation_format(l.run));
  EXPECT_EQ(l.run.SimulationFormat.letters, "FIF");
  const std::string p = l.run.units.private_path("format.dat");
  l.run.units.open(kUnit, p, UnitStatus::Unknown);
  const double first[3] = {1.5, 7.4, -2.26}, second[3] = {12345.0, 1.0, 2.0}, third[3] = {1e9, 0.0, 0.0};
  for (const double* c : {first, second, third}) write_case_records(l.run, 3, kUnit, c);
  const std::vector<std::string> expected = {"  1.50     7", " -2.3", "", "12345.     1", "  2.0", "",
                                             "******     0", "  0.0", ""};
  EXPECT_EQ(test::unit_lines(l.run, kUnit, p), expected);
  // The two cases that hold asterisks warn once, after an empty line.
  const auto listing = l.lines();
  const std::string warning = " *** WARNING *** SOME SIMULATED VALUES DO NOT FIT THE SIMULATION FORMAT";
  const auto at = std::find(listing.begin(), listing.end(), warning);
  ASSERT_NE(at, listing.end());
  ASSERT_NE(at, listing.begin());
  EXPECT_EQ(*(at - 1), "");
  ASSERT_NE(at + 1, listing.end());
  EXPECT_EQ(*(at + 1), std::string(17, ' ') + "AND ARE READ BACK AS MISSING VALUES.");
  EXPECT_EQ(std::count(listing.begin(), listing.end(), warning), 1);
}

TEST(FormatLayout, AFormatThatDoesNotCompileIsRefused) {
  test::ListingRun l;
  l.run.SPECIFICATIONS.IVB = 2;
  l.run.SIMINF.SIMFORMAT = "(2F8.3";
  EXPECT_FALSE(compile_simulation_format(l.run));
  EXPECT_FALSE(l.run.SimulationFormat.compiled);
}

}  // namespace
}  // namespace zav
