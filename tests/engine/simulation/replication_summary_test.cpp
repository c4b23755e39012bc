// The replication summary read from hand-made /OUTPUT data files: the
// records of one method and replication (header, integer line, 20 tail
// probabilities, 83 statistics, the group line and the blocks), so that the
// expected rows, counts and means are known by construction; the tables'
// labels and chunks against their layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/edits.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

// One record: method code, condition and convergence codes, the
// estimates (none when cv < 0), and optionally a covariance matrix.
std::string record(int code, int cc, int cv, const std::vector<double>& estimates,
                   const std::vector<std::vector<double>>& cov = {}) {
  std::string r = "ANALYSIS USING METHOD = ML               IN REPLICATION      1\n";
  r += edit_I(code, 8) + edit_I(cc, 8) + edit_I(cv, 8) + edit_I(3, 8) + "\n";
  if (cv < 0) return r;
  for (int l = 0; l < 2; ++l) {
    for (int j = 0; j < 10; ++j) r += edit_F(l == 0 && j == 0 ? 0.5 : -1.0, 12, 5);
    r += "\n";
  }
  for (int k = 0; k < 83; ++k) {
    r += edit_F(k == 0 ? 10.0 + estimates[0] : -9.0, 12, 4);
    if (k % 10 == 9 || k == 82) r += "\n";
  }
  r += edit_I(100, 8) + edit_I(3, 8) + edit_I(1, 8) + edit_I(0, 8) + "  1.0000      0.5000      1.0000  \n";
  for (double e : estimates) r += edit_D(e, 16, 8);
  r += "\n";
  for (const auto& row : cov) {
    for (double v : row) r += edit_E(v, 16, 8);
    r += "\n";
  }
  r += "  0.10000000D+01\n";  // a later block the header search passes over
  return r;
}

// A value line as laid out: the title in 17 columns, then F11.4 fields.
std::string mean_line(const std::vector<double>& v) {
  std::string t = "   MEAN          ";
  for (double x : v) t += edit_F(x, 11, 4);
  return t;
}

// The first line from `from` on that equals t; -1 when none does.
int line_at(const std::vector<std::string>& out, const std::string& t, int from) {
  for (std::size_t i = static_cast<std::size_t>(from); i < out.size(); ++i)
    if (out[i] == t) return static_cast<int>(i);
  return -1;
}

const std::string kMethodML = " SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML" + std::string(13, ' ');

struct Summary {
  test::ListingRun l;
  std::vector<double> work;
  std::vector<std::string> out;
  Summary(const std::string& file, int R, std::int64_t room = 1000000, bool covariance = false) {
    Run& run = l.run;
    run.IOUNIT.interface = -21;
    run.NGRDEF = 1;
    run.BWVARS.NFREE = 2;
    run.BWVARS.NV = 3;
    run.BWVARS.NDV = 3;
    run.BWVARS.M = 3;
    run.BWVARS.N = 4;
    for (int i = 0; i < 3; ++i) run.BWVARS.DVLIST[i] = i + 1;
    run.item(OUT_PARAMETERS) = 1;
    if (covariance) run.item(OUT_COVARIANCE) = 1;
    const std::string path = l.text_file("zavout.dat", file);
    run.units.open(run.IOUNIT.output_data, path, UnitStatus::Old);
    work.assign(static_cast<std::size_t>(room / 2 + 1), 0.0);
    ReplicationSummaryInputs in;
    in.R = R;
    // Two cells a parameter: the row variable right-aligned, the column
    // variable left-aligned.
    names_ = "  E1E1    V1F1  ";
    in.names = names_.c_str();
    in.work = work.data();
    in.room = room;
    REPSUM(run, in);
    out = l.lines();
  }
  int find(const std::string& t, int from = 0) const { return line_at(out, t, from); }
  int find_prefix(const std::string& t, int from = 0) const {
    for (std::size_t i = static_cast<std::size_t>(from); i < out.size(); ++i)
      if (out[i].compare(0, t.size(), t) == 0) return static_cast<int>(i);
    return -1;
  }
  std::string names_;
};

TEST(Repsum, RecordsWithoutEstimatesLeaveTheirRows) {
  // 100 expected, replications 10, 20 and 30 without estimates.
  std::string file;
  std::vector<double> kept;
  for (int i = 1; i <= 100; ++i) {
    const bool failed = i % 10 == 0 && i <= 30;
    file += record(3, 0, failed ? -1 : 0, {static_cast<double>(i), 2.0 * i});
    if (!failed) kept.push_back(i);
  }
  Summary s(file, 100);
  EXPECT_GE(s.find(" *** NOTE *** PARAMETERS COULD NOT BE CALCULATED IN   3 REPLICATIONS."), 0);
  EXPECT_GE(s.find(" IN    3 REPLICATIONS, NO CALCULATIONS WERE DONE BECAUSE OF SINGULAR MATRICES."), 0);
  EXPECT_GE(s.find("    97 REPLICATIONS OUT OF   97 (100.00 PERCENT)"), 0);
  // The estimates' mean and SD over the 97 rows, computed here.
  double mean = 0, ss = 0;
  for (double v : kept) mean += v / kept.size();
  for (double v : kept) ss += (v - mean) * (v - mean);
  const double sd = std::sqrt(ss / (kept.size() - 1));
  const int at = s.find(" PARAMETER ESTIMATES");
  ASSERT_GE(at, 0);
  EXPECT_EQ(s.out[at + 2], "   PARAMETER         E1,E1      V1,F1  ");
  EXPECT_EQ(s.out[at + 2].size(), 17u + 2 * 11);
  EXPECT_EQ(s.out[at + 3], "   MEAN          " + edit_F(mean, 11, 4) + edit_F(2 * mean, 11, 4));
  EXPECT_EQ(s.out[at + 4], "   STANDARD DEV. " + edit_F(sd, 11, 4) + edit_F(2 * sd, 11, 4));
  // Tail probability 1 is .5 in every row: COUNT 97 above .05.
  EXPECT_GE(s.find_prefix("   COUNT > .05            97"), 0);
}

TEST(Repsum, AFileWithoutAHeaderFirstIsRefused) {
  Summary s("RUBBISH\n" + record(3, 0, 0, {1, 2}), 1);
  EXPECT_GE(s.find(" *** ERROR *** REPLICATION SUMMARY FILE COULD NOT BE READ"), 0);
  // The error stops the run's closing steps: zavcalc exits with status 1.
  EXPECT_EQ(s.l.run.NERR, 1);
  EXPECT_EQ(s.find_prefix(" SUMMARY STATISTICS"), -1);
}

TEST(Repsum, EveryMethodWithEstimatesIsSummarisedInCodeOrder) {
  // LS fails in replication 1, ML converges; then both converge.
  const std::string file =
      record(1, 0, -1, {}) + record(3, 0, 0, {1, 2}) + record(1, 0, 0, {5, 6}) + record(3, 0, 0, {3, 4});
  Summary s(file, 2);
  const int ls = s.find_prefix(" SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=LS");
  const int ml = s.find_prefix(" SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML");
  ASSERT_GE(ls, 0);
  ASSERT_GT(ml, ls);
  EXPECT_GT(s.find(" *** NOTE *** PARAMETERS COULD NOT BE CALCULATED IN   1 REPLICATIONS.", ls), ls);
  EXPECT_GT(s.find("     1 REPLICATIONS OUT OF    1 (100.00 PERCENT)", ls), ls);
  EXPECT_GT(s.find("     2 REPLICATIONS OUT OF    2 (100.00 PERCENT)", ml), ml);
  const int at = s.find(" PARAMETER ESTIMATES", ml);
  ASSERT_GT(at, ml);
  EXPECT_EQ(s.out[at + 3], mean_line({2.0, 3.0}));
}

TEST(Repsum, NoRecordWithEstimates) {
  Summary s(record(3, 0, -1, {}) + record(3, 0, -2, {}), 2);
  EXPECT_EQ(s.out, (std::vector<std::string>{
                       "", " *** NOTE *** PARAMETERS COULD NOT BE CALCULATED IN   2 REPLICATIONS."}));
}

TEST(Repsum, SuccessesAndFailuresApart) {
  // Condition code 1 in replications 2 and 4: all four, then 2 successes
  // (estimates 1, 3) and 2 failures (2, 4).
  std::string file;
  for (int i = 1; i <= 4; ++i) file += record(3, i % 2 == 0 ? 1 : 0, 0, {static_cast<double>(i), 1.0});
  Summary s(file, 4);
  EXPECT_GE(s.find("     2 REPLICATIONS OUT OF    4 ( 50.00 PERCENT)"), 0);
  const int succ = s.find(kMethodML + " FOR     2 SUCCESSES");
  const int fail = s.find(kMethodML + " FOR     2 FAILURES ");
  ASSERT_GT(succ, 0);
  ASSERT_GT(fail, succ);
  EXPECT_EQ(s.out[s.find(" PARAMETER ESTIMATES", succ) + 3], mean_line({2.0, 1.0}));
  EXPECT_EQ(s.out[s.find(" PARAMETER ESTIMATES", fail) + 3], mean_line({3.0, 1.0}));
}

TEST(Repsum, CovarianceColumnsAreTheLowerTriangle) {
  // Rows (1, 2, 4), (2, 3, 5), (4, 5, 6): stored (1,1), (2,1), (2,2), (3,1),
  // (3,2), (3,3) = 1, 2, 3, 4, 5, 6; the table's row 3 pairs V1..V3 with V3.
  const std::vector<std::vector<double>> cov = {{1, 2, 4}, {2, 3, 5}, {4, 5, 6}};
  Summary s(record(3, 0, 0, {1, 2}, cov), 1, 1000000, true);
  const int at = s.find(" SAMPLE COVARIANCE MATRIX");
  ASSERT_GE(at, 0);
  // Column label, ",", row label, each LABEL4's four characters.
  const int row3 = s.find("   VARIABLES         V1,  V3    V2,  V3    V3,  V3", at);
  ASSERT_GT(row3, at);
  EXPECT_EQ(s.out[row3 + 1], mean_line({4.0, 5.0, 6.0}));
  const int row2 = s.find("   VARIABLES         V1,  V2    V2,  V2", at);
  ASSERT_GT(row2, at);
  EXPECT_EQ(s.out[row2 + 1], mean_line({2.0, 3.0}));
}

TEST(Repsum, AWorkAreaOneWordShort) {
  const std::string file = record(3, 0, 0, {1, 2});
  // The need of R = 1 rows, 107 columns (103 statistics, 2 kurtoses, 2
  // estimates): matrix 2 x 107, six vectors 12 x 107, row index, status
  // and values 2 + 2 + 2, variable lists 2 x 3, marks, N and the numbered
  // list 3 x 103, COUNT 20, and 20 words of slack.
  const std::int64_t need = 2 * 107 + 12 * 107 + 6 + 6 + 3 * 103 + 20 + 20;
  Summary short_one(file, 1, need - 1);
  EXPECT_EQ(short_one.out.at(1), " *** ERROR *** THE REPLICATION SUMMARY NEEDS AT LEAST        1");
  EXPECT_EQ(short_one.l.run.NERR, 1);
  Summary enough(file, 1, need);
  EXPECT_GE(enough.find_prefix(" SUMMARY STATISTICS OF REPLICATIONS"), 0);
  EXPECT_EQ(enough.l.run.NERR, 0);
}

// One cluster's record of a hierarchical run for a group of P parameters:
// the estimates and the cluster's size in the vector layout (eight a
// line), or, for a failed cluster, P + 1 fields holding only "*".
std::string cluster(const std::vector<double>& estimates, int P) {
  std::string r;
  for (int k = 1; k <= P + 1; ++k) {
    if (estimates.empty())
      r += "       *        ";
    else
      r += edit_D(k <= P ? estimates[static_cast<std::size_t>(k - 1)] : 50.0, 16, 8);
    if (k % 8 == 0 || k == P + 1) r += "\n";
  }
  return r;
}

// The summary of a hierarchical run of groups with P[g] parameters each
// over a file of cluster records.
struct ClusterSummary {
  test::ListingRun l;
  std::vector<double> work;
  std::vector<std::string> out;
  std::string names;
  ClusterSummary(const std::string& file, int R, const std::vector<int>& P, int mode = kMultilevelHLM) {
    Run& run = l.run;
    run.IOUNIT.interface = -21;
    run.SPECIFICATIONS.MultilevelMode = mode;
    run.SPECIFICATIONS.ClusterVariable = 3;
    run.NGRDEF = static_cast<int>(P.size());
    int total = 0;
    for (std::size_t g = 0; g < P.size(); ++g) {
      run.GroupCounts[g][GC_NFREE - 1] = P[g];
      total += P[g];
    }
    run.BWVARS.NFREE = P[0];
    run.item(OUT_PARAMETERS) = 1;
    // Parameter k's two 4-character cells: " Pkk" and blanks.
    for (int k = 1; k <= total; ++k)
      names += " P" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "    ";
    const std::string path = l.text_file("zavout.dat", file);
    run.units.open(run.IOUNIT.output_data, path, UnitStatus::Old);
    work.assign(500000, 0.0);
    ReplicationSummaryInputs in;
    in.R = R;
    in.names = names.c_str();
    in.work = work.data();
    in.room = 1000000;
    REPSUM(run, in);
    out = l.lines();
  }
  int find(const std::string& t, int from = 0) const { return line_at(out, t, from); }
};

// Estimates k + c / 10 of cluster c, parameter k.
std::vector<double> estimates_of(int c, int P) {
  std::vector<double> e;
  for (int k = 1; k <= P; ++k) e.push_back(k + c / 10.0);
  return e;
}

// A failed cluster is counted in k and passed over, two lines for eight
// parameters and one for seven; the clusters after it are read whole.
// Clusters 1 and 3 remain: the mean of parameter k is k + 0.2.
TEST(Repsum, AHierarchicalRunSummarisesTheClustersEstimates) {
  for (int P : {8, 7}) {
    const std::string file = cluster(estimates_of(1, P), P) + cluster({}, P) + cluster(estimates_of(3, P), P);
    ClusterSummary s(file, 3, {P});
    const int at = s.find(" SUMMARY STATISTICS OF    2 GROUPS IN HIERARCHICAL RUN");
    ASSERT_GE(at, 0) << P;
    EXPECT_EQ(s.find(" *** NOTE *** PARAMETERS COULD NOT BE CALCULATED IN   1 REPLICATIONS.", at), at + 2)
        << P;
    const int table = s.find(" PARAMETER ESTIMATES", at);
    ASSERT_GT(table, at) << P;
    std::vector<double> means;
    for (int k = 1; k <= std::min(P, 5); ++k) means.push_back(k + 0.2);
    EXPECT_EQ(s.out[table + 3], mean_line(means)) << P;
    // Two clusters 0.2 apart: SD 0.2 / sqrt 2.
    EXPECT_EQ(s.out[table + 4].substr(0, 28), "   STANDARD DEV. " + edit_F(0.2 / std::sqrt(2.0), 11, 4)) << P;
    EXPECT_EQ(s.find(" SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML" + std::string(13, ' ')), -1);
  }
}

// A cluster run other than a hierarchical one (two levels by ML or MUML,
// or clusters of several groups) writes the ordinary records: in each
// replication every group's block behind its own heading and model
// statistics. Its summary is that of any replicated run, each group's
// columns from its own block: three replications, group 1's estimates
// (r, 2r), group 2's (10r, 20r), so the means 2, 4 and 20, 40; the model
// statistics are the first block's (statistic 21 is 10 + r there). A
// fourth replication without estimates has a block for each group and
// counts once.
TEST(Repsum, AClusterRunOtherThanAHierarchicalOneSummarisesItsReplications) {
  std::string file;
  for (int r = 1; r <= 3; ++r)
    file += record(3, 0, 0, {1.0 * r, 2.0 * r}) + record(3, 0, 0, {10.0 * r, 20.0 * r});
  file += record(3, 0, -1, {}) + record(3, 0, -1, {});
  for (int mode : {kMultilevelML, kMultilevelMUML, kMultilevelNone}) {
    SCOPED_TRACE(mode);
    ClusterSummary s(file, 4, {2, 2}, mode);
    for (const std::string& line : s.out) EXPECT_EQ(line.find("NOT AVAILABLE"), std::string::npos) << line;
    const int at = s.find(kMethodML);
    ASSERT_GE(at, 0);
    EXPECT_GE(s.find(" *** NOTE *** PARAMETERS COULD NOT BE CALCULATED IN   1 REPLICATIONS.", at), 0);
    EXPECT_GE(s.find("     3 REPLICATIONS OUT OF    3 (100.00 PERCENT)", at), 0);
    EXPECT_EQ(s.find(" SUMMARY STATISTICS OF    3 GROUPS IN HIERARCHICAL RUN"), -1);
    const int statistics = s.find("   STATISTIC           1          2", at);
    ASSERT_GT(statistics, at);
    EXPECT_EQ(s.out[statistics + 3], mean_line({0.5, 12.0}));
    const int g1 = s.find(" PARAMETER ESTIMATES FOR GROUP  1", at);
    const int g2 = s.find(" PARAMETER ESTIMATES FOR GROUP  2", at);
    ASSERT_GT(g1, at);
    ASSERT_GT(g2, g1);
    EXPECT_EQ(s.out[g1 + 3], mean_line({2.0, 4.0}));
    EXPECT_EQ(s.out[g2 + 2], "   PARAMETER        P03,       P04,    ");
    EXPECT_EQ(s.out[g2 + 3], mean_line({20.0, 40.0}));
  }
}

// Two groups (8 and 3 parameters): cluster 2 fails in group 1, so its
// group 1 record (two lines) and its group 2 record (one line) are passed
// over, and cluster 3 is read aligned.
TEST(Repsum, AFailedClusterOfTwoGroupsLeavesTheNextAligned) {
  const std::string file = cluster(estimates_of(1, 8), 8) + cluster(estimates_of(1, 3), 3) + cluster({}, 8) +
                           cluster({}, 3) + cluster(estimates_of(3, 8), 8) + cluster(estimates_of(3, 3), 3);
  ClusterSummary s(file, 3, {8, 3});
  const int at = s.find(" SUMMARY STATISTICS OF    2 GROUPS IN HIERARCHICAL RUN");
  ASSERT_GE(at, 0);
  const int g1 = s.find(" PARAMETER ESTIMATES FOR GROUP  1", at);
  const int g2 = s.find(" PARAMETER ESTIMATES FOR GROUP  2", at);
  ASSERT_GT(g1, at);
  ASSERT_GT(g2, g1);
  EXPECT_EQ(s.out[g1 + 3], mean_line({1.2, 2.2, 3.2, 4.2, 5.2}));
  // Group 2's labels follow group 1's eight.
  EXPECT_EQ(s.out[g2 + 2], "   PARAMETER        P09,       P10,       P11,    ");
  EXPECT_EQ(s.out[g2 + 3], mean_line({1.2, 2.2, 3.2}));
}

TEST(Label4, LastThreeDigits) {
  const std::pair<int, const char*> cases[] = {{5, "  V5"}, {12, " V12"}, {123, "V123"}, {1234, "V234"}};
  for (const auto& [n, label] : cases) EXPECT_EQ(LABEL4(n), label) << n;
}

TEST(Repprt, TwelveStatisticsInChunksOfFive) {
  test::ListingRun l;
  l.run.IOUNIT.interface = -21;
  l.run.PRTINF.JPROUT = 1;
  std::vector<double> v(103, 0.0);
  std::vector<int> present(103, 1), N(103, 7), COUNT(20, 3), order;
  for (int j = 15; j <= 26; ++j) order.push_back(j);  // six tail probabilities, six others
  ColumnStatistics st{v.data(), v.data(),       v.data(), v.data(),    v.data(),
                      v.data(), present.data(), N.data(), COUNT.data()};
  SummaryBlock b;
  b.kind = 1;
  b.ncol = 12;
  b.order = order.data();
  REPPRT(l.run, b, st, 2.5, 1);
  std::vector<std::string> headers, counts;
  for (const std::string& s : l.lines()) {
    if (s.rfind("   STATISTIC", 0) == 0) headers.push_back(s);
    if (s.rfind("   COUNT", 0) == 0) counts.push_back(s);
  }
  EXPECT_EQ(headers,
            (std::vector<std::string>{"   STATISTIC           1          2          3          4          5",
                                      "   STATISTIC           6          7          8          9         10",
                                      "   STATISTIC          11         12"}));
  // The COUNT line of a chunk covers its tail probabilities only; CI = 95.
  const std::string three = edit_I(3, 11);
  EXPECT_EQ(counts, (std::vector<std::string>{"   COUNT > .025  " + three + three + three + three + three,
                                              "   COUNT > .025  " + three}));
  // One row: no STANDARD DEV. or points.
  for (const std::string& s : l.lines()) EXPECT_NE(s.rfind("   STANDARD", 0), 0u);
}

}  // namespace
}  // namespace zav
