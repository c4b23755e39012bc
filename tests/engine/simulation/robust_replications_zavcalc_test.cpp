// The robust statistics of replicated runs through zavcalc: METHOD=...,ROBUST
// on the cases a simulation generates from its population, and on the
// cases a bootstrap draws. A replication's statistics are checked against
// the one-sample robust run of the same cases read as raw data (the route
// the reference cases check); the summary over replications against the
// means and spreads computed here from the technical data file the run
// writes; and the scaled chi-square of 500 replications of a non-normal
// population against its nominal level, by the binomial band of its
// rejections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

// hs9's model of three correlated factors, its parameters about hs9's ML
// estimates, as a population.
const char kPopulation[] =
    "/EQUATIONS\n"
    " V1 = .9*F1 + E1;\n V2 = .5*F1 + E2;\n V3 = .66*F1 + E3;\n"
    " V4 = 1.0*F2 + E4;\n V5 = 1.1*F2 + E5;\n V6 = .92*F2 + E6;\n"
    " V7 = .62*F3 + E7;\n V8 = .73*F3 + E8;\n V9 = .67*F3 + E9;\n"
    "/VARIANCES\n F1 TO F3 = 1;\n"
    " E1 = .55*; E2 = 1.14*; E3 = .85*; E4 = .37*; E5 = .45*; E6 = .36*;\n"
    " E7 = .8*; E8 = .49*; E9 = .57*;\n"
    "/COVARIANCES\n F2,F1 = .46*; F3,F1 = .47*; F3,F2 = .28*;\n";

// One set of the technical data file: its heading and the numbers of its
// lines (a D exponent read as E).
struct TechnicalSet {
  std::string heading;
  std::vector<std::vector<double>> lines;
  // The 20 tail probabilities and the 83 statistics of lines 3 to 13.
  std::vector<double> joined(std::size_t from, std::size_t to) const {
    std::vector<double> out;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
      out.insert(out.end(), lines[i].begin(), lines[i].end());
    return out;
  }
  std::vector<double> probabilities() const { return joined(1, 3); }
  std::vector<double> statistics() const { return joined(3, 12); }
  // The numbers after the information line: the q estimates, their q
  // standard errors, then the q robust ones.
  std::vector<double> parameter_block(int q, int k) const {
    const std::vector<double> all = joined(13, lines.size());
    if (all.size() < static_cast<std::size_t>((k + 1) * q)) return {};
    return std::vector<double>(all.begin() + k * q, all.begin() + (k + 1) * q);
  }
};

std::vector<TechnicalSet> technical_sets(const std::vector<std::string>& file) {
  std::vector<TechnicalSet> sets;
  for (const std::string& l : file) {
    if (l.rfind("ANALYSIS", 0) == 0) {
      sets.push_back({l, {}});
      continue;
    }
    if (sets.empty()) continue;
    std::string t = l;
    std::replace(t.begin(), t.end(), 'D', 'E');
    sets.back().lines.push_back(numbers_of(t));
  }
  return sets;
}

double mean_of(const std::vector<double>& x) {
  double m = 0;
  for (double v : x) m += v / static_cast<double>(x.size());
  return m;
}

double sd_of(const std::vector<double>& x) {
  const double m = mean_of(x);
  double ss = 0;
  for (double v : x) ss += (v - m) * (v - m);
  return std::sqrt(ss / static_cast<double>(x.size() - 1));
}

// The counts k of Binomial(n, p) outside whose range each tail holds at
// most `tail`: the smallest k with P(X <= k) > tail and the largest with
// P(X >= k) > tail.
std::pair<int, int> binomial_band(int n, double p, double tail) {
  std::vector<double> pmf(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k)
    pmf[k] = std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                      k * std::log(p) + (n - k) * std::log(1 - p));
  int lo = 0, hi = n;
  for (double c = pmf[0]; c <= tail; c += pmf[++lo]) {
  }
  for (double c = pmf[n]; c <= tail; c += pmf[--hi]) {
  }
  return {lo, hi};
}

class RobustReplications : public Zavcalc {
 protected:
  // The sanitized zavcalc runs 40 replications of the level study (the
  // summary's checks); the optimised one all 500.
  int level_replications() const {
#if defined(ZAV_SANITIZED_ZAVCALC)
    if (exe_ == ZAVCALC_PATH) return 40;
#endif
    return 500;
  }
  void copy_hs9() {
    std::ifstream data(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/hs9.dat");
    std::stringstream text;
    text << data.rdbuf();
    write("hs9.dat", text.str());
  }
};

// The summary's mean and standard deviation of the column of numbered
// statistic `k` (its model-statistics table, chunks of five).
std::pair<double, double> statistic_summary(const std::vector<std::string>& out, int from, int k) {
  for (int h = find_prefix(out, "   STATISTIC ", from); h >= 0;
       h = find_prefix(out, "   STATISTIC ", h + 1)) {
    const std::vector<double> numbers = numbers_of(out[h].substr(13));
    const auto at = std::find(numbers.begin(), numbers.end(), static_cast<double>(k));
    if (at == numbers.end()) continue;
    const std::size_t j = static_cast<std::size_t>(at - numbers.begin());
    const int m = find_prefix(out, "   MEAN ", h), s = find_prefix(out, "   STANDARD DEV. ", h);
    if (m < 0 || s < 0) break;
    const std::vector<double> means = numbers_of(out[m].substr(17)), sds = numbers_of(out[s].substr(17));
    if (j < means.size() && j < sds.size()) return {means[j], sds[j]};
    break;
  }
  return {NAN, NAN};
}

// The means and standard deviations of a parameter block of the summary
// (its title line at `title`), q columns in chunks.
std::pair<std::vector<double>, std::vector<double>> block_summary(const std::vector<std::string>& out,
                                                                  int title, int q) {
  std::vector<double> means, sds;
  for (int h = find_prefix(out, "   PARAMETER ", title); h >= 0 && static_cast<int>(means.size()) < q;
       h = find_prefix(out, "   PARAMETER ", h + 1)) {
    const std::vector<double> m = numbers_of(out[h + 1].substr(17)), s = numbers_of(out[h + 2].substr(17));
    EXPECT_EQ(out[h + 1].rfind("   MEAN ", 0), 0u);
    EXPECT_EQ(out[h + 2].rfind("   STANDARD DEV. ", 0), 0u);
    means.insert(means.end(), m.begin(), m.end());
    sds.insert(sds.end(), s.begin(), s.end());
  }
  return {means, sds};
}

// The level study. The population is hs9's model with 500 cases, E1 to E3
// skewed and kurtotic (power method, skewness 2, kurtosis 7), and every
// independent variable of a case divided by one common sqrt(chi2_10 / 8)
// (the Z code: variances kept, E(8 / chi2_10) = 1, and kurtosis 3 E(64 /
// chi2_10^2) = 4 for the normal ones, kappa 1/3). The common divisor is
// what makes the normal-theory chi-square fail: with the skewed errors
// alone, independent of the factors and of each other, their variances
// free, the ML chi-square of this model is asymptotically robust (Browne &
// Shapiro 1988) and rejects at about its nominal level too (33 of these
// 500). Band: 99 %, at most .5 % in each tail of Binomial(500, .05), 13 to
// 38 rejections; the scaled statistic must fall inside it, the normal-
// theory one above it (with the divisor's kappa of 1/3 it is about 1.33
// chi2_24, which exceeds chi2_24's 5 % point with probability .29).
TEST_F(RobustReplications, ScaledStatisticKeepsItsLevelWhereTheNormalTheoryOneDoesNot) {
  const int R = level_replications();
  const std::string job = std::string("/TITLE\n HS9 POPULATION, NONNORMAL\n/SPECIFICATIONS\n") +
                          " CASES=500; VARIABLES=9; METHOD=ML,ROBUST;\n" + kPopulation +
                          "/SIMULATION\n REPLICATIONS=" + std::to_string(R) +
                          ";\n TRANSFORMATION=F1-F3:Z10,8&E4-E9:Z10,8&E1-E3:S2,K7,Z10,8;\n"
                          "/OUTPUT\n PARAMETERS; STANDARD ERRORS;\n/END\n";
  const auto out = run_job(job);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), -1);
  const std::vector<TechnicalSet> sets = technical_sets(lines("ZAVOUT.DAT"));
  ASSERT_EQ(sets.size(), static_cast<std::size_t>(R));
  const int q = 21;
  std::vector<double> scaled, p_normal, p_scaled;
  std::vector<std::vector<double>> estimates(q), errors(q), robust(q);
  for (const TechnicalSet& s : sets) {
    ASSERT_EQ(s.heading.rfind("ANALYSIS USING METHOD = ML   +ROBUST", 0), 0u) << s.heading;
    const std::vector<double> p = s.probabilities(), st = s.statistics();
    ASSERT_EQ(p.size(), 20u);
    ASSERT_EQ(st.size(), 83u);
    // Probability 1 the model chi-square's, 6 the scaled one's; statistic
    // 45 the Satorra-Zavezed scaled chi-square.
    p_normal.push_back(p[0]);
    p_scaled.push_back(p[5]);
    scaled.push_back(st[44]);
    for (int k = 0; k < 3; ++k) {
      const std::vector<double> b = s.parameter_block(q, k);
      ASSERT_EQ(b.size(), static_cast<std::size_t>(q));
      for (int j = 0; j < q; ++j) (k == 0 ? estimates : k == 1 ? errors : robust)[j].push_back(b[j]);
    }
  }

  // The summary: the scaled chi-square's mean and spread, and those of
  // every robust standard error, as computed here from the file.
  const int sum = find_line(out, " SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML   +ROBUST   ");
  ASSERT_GE(sum, 0);
  int k = -1;
  for (int i = find_line(out, " NUMBERED STATISTICS ARE", sum) + 1; i > 0 && i < static_cast<int>(out.size());
       ++i) {
    if (out[i].size() < 6 || out[i][4] != '.') break;
    if (out[i].substr(6).rfind("SATORRA-ZAVEZED SCALED CHI-SQUARE  ", 0) == 0)
      k = std::stoi(out[i].substr(0, 4));
  }
  ASSERT_GT(k, 0);
  const auto [m, s] = statistic_summary(out, sum, k);
  EXPECT_NEAR(m, mean_of(scaled), 5.1e-5);
  EXPECT_NEAR(s, sd_of(scaled), 5.1e-5);
  const int title = find_line(out, "    ROBUST STANDARD ERRORS", sum);
  ASSERT_GT(title, sum);
  const auto [means, sds] = block_summary(out, title, q);
  ASSERT_EQ(means.size(), static_cast<std::size_t>(q));
  ASSERT_EQ(sds.size(), static_cast<std::size_t>(q));
  for (int j = 0; j < q; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(means[j], mean_of(robust[j]), 5.1e-5);
    EXPECT_NEAR(sds[j], sd_of(robust[j]), 5.1e-5);
  }
  if (R < 500) return;

  const auto [lo, hi] = binomial_band(R, 0.05, 0.005);
  EXPECT_EQ(lo, 13);
  EXPECT_EQ(hi, 38);
  const auto rejections = [](const std::vector<double>& p) {
    return static_cast<int>(std::count_if(p.begin(), p.end(), [](double v) { return v >= 0 && v < 0.05; }));
  };
  EXPECT_GE(rejections(p_scaled), lo);
  EXPECT_LE(rejections(p_scaled), hi);
  EXPECT_GT(rejections(p_normal), hi);
  // The variances of the skewed errors E1 to E3 (parameters 4 to 6): over
  // the replications the robust standard errors are, on average, within
  // 15 % of the estimates' own spread; the normal-theory ones fall short
  // of it by more than 30 %.
  for (int j = 3; j < 6; ++j) {
    SCOPED_TRACE(j);
    const double spread = sd_of(estimates[j]);
    EXPECT_NEAR(mean_of(robust[j]) / spread, 1.0, 0.15);
    EXPECT_LT(mean_of(errors[j]) / spread, 0.7);
  }
}

// A replicated job, and how its replication 2 is run alone: the cases
// of each group (`cases` of them, `records` lines each) cut from the data
// file `file` the job saves, read as raw data by the same job without its
// /SIMULATION and /MATRIX sections.
struct OneSampleCase {
  const char* name;
  std::string job;
  std::vector<int> cases;
  int records;
  const char* file;
};

// The job without its /SIMULATION and /MATRIX sections, each group's
// /SPECIFICATIONS naming its cut file gN.dat as raw data.
std::string one_sample_job(const std::string& job) {
  std::string t = std::regex_replace(job, std::regex("/(SIMULATION|MATRIX)\n[^/]*"), "");
  t = std::regex_replace(t, std::regex(" ?DATA='[^']*'; ?| ?MATRIX=RAW; ?"), " ");
  std::string out;
  int g = 0;
  for (std::size_t at = 0;;) {
    const std::size_t next = t.find("/SPECIFICATIONS\n", at);
    if (next == std::string::npos) {
      out += t.substr(at);
      break;
    }
    const std::size_t body = next + std::string("/SPECIFICATIONS\n").size();
    out += t.substr(at, body - at) + " DATA='g" + std::to_string(++g) + ".dat'; MATRIX=RAW;\n";
    at = body;
  }
  return out;
}

TEST_F(RobustReplications, AReplicationsRobustStatisticsAreTheOneSampleRunsOfItsCases) {
  const std::string head = "/TITLE\n HS9 POPULATION\n/SPECIFICATIONS\n";
  const std::string sim =
      "/SIMULATION\n REPLICATIONS=3; SAVE=SEPARATED; DATA_PREFIX='HSR';\n TRANSFORMATION=E1-E3:S2,K7;\n";
  const std::string tail = "/OUTPUT\n PARAMETERS; STANDARD ERRORS;\n/END\n";
  std::string intercepts = kPopulation;
  for (int i = 1; i <= 9; ++i) {
    const std::string v = " V" + std::to_string(i) + " = ";
    intercepts.replace(intercepts.find(v), v.size(), v + std::to_string(i) + "*V999 + ");
  }
  std::string second = kPopulation;
  second.replace(second.find(".5*F1"), 5, ".6*F1");
  const auto two_groups = [&](const std::string& method) {
    return head + " GROUPS=2; CASES=300; VARIABLES=9; METHOD=" + method + ",ROBUST;\n" + kPopulation + sim +
           "/OUTPUT\n PARAMETERS; STANDARD ERRORS;\n/END\n/TITLE\n GROUP 2\n/SPECIFICATIONS\n"
           " CASES=200; VARIABLES=9; METHOD=" +
           method + ",ROBUST;\n" + second +
           "/SIMULATION\n REPLICATIONS=3; SAVE=SEPARATED; TRANSFORMATION=E1-E3:S1,K3;\n"
           "/CONSTRAINTS\n (1,V1,F1)=(2,V1,F1);\n/END\n";
  };
  const std::vector<OneSampleCase> cases = {
      {"a model population by ML",
       head + " CASES=300; VARIABLES=9; METHOD=ML,ROBUST;\n" + kPopulation + sim + tail,
       {300},
       2,
       "HSR002.DAT"},
      // GLS's independence trace takes the cases themselves.
      {"a model population by GLS",
       head + " CASES=300; VARIABLES=9; METHOD=GLS,ROBUST;\n" + kPopulation + sim + tail,
       {300},
       2,
       "HSR002.DAT"},
      {"a mean structure by ML",
       head + " CASES=300; VARIABLES=9; METHOD=ML,ROBUST; ANALYSIS=MOMENT;\n" + intercepts + sim + tail,
       {300},
       2,
       "HSR002.DAT"},
      {"a population matrix by LS",
       "/TITLE\n FOUR VARIABLES\n/SPECIFICATIONS\n CASES=100; VARIABLES=4; METHOD=LS,ROBUST;\n"
       "/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
       "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n/MATRIX\n1\n.56 1\n.48 .42 1\n.40 .35 .30 1\n"
       "/SIMULATION\n REPLICATIONS=3; POPULATION=MATRIX; SAVE=SEPARATED; DATA_PREFIX='HSR';\n"
       " TRANSFORMATION=V1-V2:S1,K3;\n" +
           tail,
       {100},
       1,
       "HSR002.DAT"},
      // Two groups under a constraint across them, the second group's
      // cases after the first's in the replication's file; by GLS each
      // group's independence trace from its own cases.
      {"two groups by ML", two_groups("ML"), {300, 200}, 2, "HSR002.DAT"},
      {"two groups by GLS", two_groups("GLS"), {300, 200}, 2, "HSR002.DAT"},
      // A bootstrap's drawn cases.
      {"a bootstrap of hs9 by ML",
       "/TITLE\n HS9 BOOTSTRAP\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; METHOD=ML,ROBUST;\n"
       " MATRIX=RAW;\n" +
           std::string(kPopulation) +
           "/SIMULATION\n BOOTSTRAP=301; REPLICATIONS=3; SAVE=SEPARATED; DATA_PREFIX='BT';\n" + tail,
       {301},
       2,
       "BT002.DAT"},
  };
  for (const OneSampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    copy_hs9();
    const auto out = run_job(c.job);
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), -1);
    std::vector<TechnicalSet> replication;
    for (const TechnicalSet& s : technical_sets(lines("ZAVOUT.DAT")))
      if (s.heading.find("IN REPLICATION      2") != std::string::npos) replication.push_back(s);
    ASSERT_EQ(replication.size(), c.cases.size());
    EXPECT_NE(replication[0].heading.find("+ROBUST"), std::string::npos) << replication[0].heading;
    const auto data = lines(c.file);
    std::size_t at = 0;
    for (std::size_t g = 0; g < c.cases.size(); ++g) {
      const std::size_t n = static_cast<std::size_t>(c.cases[g]) * c.records;
      ASSERT_LE(at + n, data.size());
      std::string text;
      for (std::size_t i = at; i < at + n; ++i) text += data[i] + "\n";
      write("g" + std::to_string(g + 1) + ".dat", text);
      at += n;
    }
    EXPECT_EQ(at, data.size());
    fs::remove(dir_ / "ZAVOUT.DAT");
    const auto alone = run_job(one_sample_job(c.job));
    EXPECT_EQ(find_prefix(alone, " *** NOTE *** THE ROBUST OPTION"), -1);
    const std::vector<TechnicalSet> one = technical_sets(lines("ZAVOUT.DAT"));
    ASSERT_EQ(one.size(), replication.size());
    // The same cases reach both runs as the same text: every number of the
    // sets agrees to the digits written.
    for (std::size_t g = 0; g < one.size(); ++g) {
      ASSERT_EQ(one[g].lines.size(), replication[g].lines.size());
      for (std::size_t l = 0; l < one[g].lines.size(); ++l) {
        ASSERT_EQ(one[g].lines[l].size(), replication[g].lines[l].size()) << l;
        for (std::size_t v = 0; v < one[g].lines[l].size(); ++v)
          EXPECT_NEAR(replication[g].lines[l][v], one[g].lines[l][v],
                      1e-7 * std::max(1.0, std::fabs(one[g].lines[l][v])))
              << "group " << g + 1 << " line " << l + 2 << " value " << v + 1;
      }
    }
    for (const std::string& f : files()) fs::remove_all(dir_ / f);
  }
}

}  // namespace
}  // namespace zav::testing
