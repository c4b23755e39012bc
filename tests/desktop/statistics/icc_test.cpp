// The intraclass correlation on small sheets without a window: clusters
// from a cluster variable or listed by hand, their reading order, and the
// report and matrix files of ic8 against one-way analysis-of-variance sums
// worked by hand.
//
// ic8: G = 1, 1, 2, 2, 3, 3, 3, 3; Y = 1, 3, 2, 6, 4, 8, 5, 7. Clusters of
// sizes 2, 2, 4 with means 2, 4, 6; grand mean 4.5. Within sum of squares
// 2 + 8 + 10 = 20, between 2(2.5^2) + 2(0.5^2) + 4(1.5^2) = 22.
// c = (64 - 24) / (2 * 8) = 2.5. Divisors N-1, N-G-1: S_PW = 20/4 = 5,
// S_B = 22/2 = 11, Sigma_B = (11 - 5)/c = 2.4, t = (22 + 20)/8 = 5.25,
// ICC = 2.4/5.25 = 0.4571. Divisors N, N-G: 4, 7.3333, 1.3333, 0.2540.
#include <QFile>
#include <cmath>
#include <cstring>

#include "platform/held_file.h"
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::kEmpty;
using stat_test::numeric;

class Intraclass : public stat_test::StatisticsTest {
 protected:
  CZAVGridDoc& open_ic8(const std::string& file = "ic8.zvd") {
    return open_sheet(file, {numeric("G", {1, 1, 2, 2, 3, 3, 3, 3}), numeric("Y", {1, 3, 2, 6, 4, 8, 5, 7})});
  }
  static IntraclassSettings within(std::vector<std::int32_t> variables, int cluster) {
    IntraclassSettings s;
    s.withinVariables = std::move(variables);
    s.withinCount = static_cast<std::int32_t>(s.withinVariables.size());
    s.clusterSpec = cluster;
    return s;
  }
  // PrepareClusters, then the run when it may go on; the messages.
  std::string run(CZAVGridDoc& doc, IntraclassSettings& s, bool* prepared = nullptr) {
    DocumentSheetAccess sheet(doc);
    return messages_of([&] {
      const bool ok = PrepareClusters(sheet, s);
      if (prepared) *prepared = ok;
      if (ok) DoIntraclassCorrelation(sheet, s);
    });
  }
  zav_fixture::Bytes saved(const std::string& name) const {
    return zav_fixture::read_file(work_folder().toStdString() + "/" + name);
  }
  static std::int32_t int_at(const zav_fixture::Bytes& b, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  static double double_at(const zav_fixture::Bytes& b, std::size_t at) {
    double v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
  }
};

TEST_F(Intraclass, Ic8ReportAgainstTheHandSums) {
  CZAVGridDoc& doc = open_ic8();
  IntraclassSettings s = within({2}, 1);
  EXPECT_EQ(run(doc, s), "MSG -: IntraClass IS DONE !\n");
  const std::string r = report_of("ic8.zvd");
  EXPECT_TRUE(has_line(r, "INTRACLASS CORRELATION"));
  EXPECT_TRUE(has_line(r, "1   Variables are selected from file   ic8.zvd"));
  EXPECT_TRUE(has_line(r, " Cluster Size ......   2   4"));
  EXPECT_TRUE(has_line(r, " Number of Clusters    2   1"));
  const struct {
    const char* heading;
    const char* line;
  } blocks[] = {
      {"Pooled Within-Sample Covariance Matrix", "          Y    5.0000"},
      {"Pooled Within-Sample Correlation Matrix", "          Y    1.0000"},
      {"Regular Between-Sample Covariance Matrix", "          Y   11.0000"},
      {"Estimated Between-Sample Covariance Matrix", "          Y    2.4000"},
      {"Estimated Intraclass Correlations", "               0.4571"},
      {"Overall Mean Vector", "               4.5000"},
      {"Scaled Overall Mean Vector", "               7.1151"},  // sqrt(2.5) * 4.5
  };
  // Each line within its own block: from its heading to the next one.
  std::vector<std::size_t> starts;
  for (const auto& b : blocks) starts.push_back(r.find(std::string("\r\n") + b.heading + "\r\n"));
  starts.push_back(r.find("Ad Hoc Estimator"));
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    ASSERT_NE(starts[k], std::string::npos) << blocks[k].heading;
    std::size_t end = r.size();
    for (std::size_t at : starts)
      if (at > starts[k] && at < end) end = at;
    EXPECT_TRUE(has_line(r.substr(starts[k], end - starts[k]), blocks[k].line)) << blocks[k].heading;
  }
  EXPECT_TRUE(has_line(r, "Ad Hoc Estimator Constant =    2.5000"));
  EXPECT_TRUE(has_line(r, "Square Root of Ad Hoc     =    1.5811 (Scaling Factor)"));
  EXPECT_FALSE(QFile::exists(work_folder() + QStringLiteral("/WITHIN.ZVD")));

  CZAVGridDoc& other = open_ic8("ic8b.zvd");
  IntraclassSettings t = within({2}, 1);
  t.reducedDivisors = 0;
  run(other, t);
  const std::string u = report_of("ic8b.zvd");
  for (const char* line :
       {"          Y    4.0000", "          Y    7.3333", "          Y    1.3333", "               0.2540"})
    EXPECT_TRUE(has_line(u, line)) << line;
}

// B between-level only (10, 20, 30 by cluster; case 2's 11 is not its
// cluster's first value and does not count), mean 20. With c2 = c G / N =
// 0.9375: S_B(B, B) = c (100 + 0 + 100) / 2 = 250, S_B(Y, B) =
// c2 (2(-2.5)(-10) + 2(-0.5)(0) + 4(1.5)(10)) / 2 = 51.5625; Sigma_B is
// S_B / c there: 100 and 20.625; the within block of B is the identity.
TEST_F(Intraclass, ABetweenLevelOnlyVariable) {
  CZAVGridDoc& doc =
      open_sheet("bw.zvd", {numeric("G", {1, 1, 2, 2, 3, 3, 3, 3}), numeric("Y", {1, 3, 2, 6, 4, 8, 5, 7}),
                            numeric("B", {10, 11, 20, 20, 30, 30, 30, 30})});
  IntraclassSettings s = within({2}, 1);
  s.betweenVariables = {3};
  s.betweenCount = 1;
  EXPECT_EQ(run(doc, s), "MSG -: IntraClass IS DONE !\n");
  EXPECT_EQ(s.analysisVariables, (std::vector<std::int32_t>{3, 2}));
  const std::string r = report_of("bw.zvd");
  for (const char* line :
       {"2   Variables are selected from file   bw.zvd",
        "          B    1.0000",  // pooled within: the identity block
        "          Y    0.0000    5.0000", "          B  250.0000", "          Y   51.5625   11.0000",
        "          Y    0.9833    1.0000",  // 51.5625 / sqrt(250 * 11)
        "          B  100.0000", "          Y   20.6250    2.4000",
        "          Y    1.3313    1.0000",  // 20.625 / sqrt(100 * 2.4)
        "                    B         Y", "              20.0000    4.5000",
        "              31.6228    7.1151",  // sqrt(2.5) * (20, 4.5)
        "               0.4571"})
    EXPECT_TRUE(has_line(r, line)) << line;
}

TEST_F(Intraclass, ClustersAndTheirReadingOrder) {
  CZAVGridDoc& doc =
      open_sheet("g6.zvd", {numeric("G", {1, 1, 2, 2, 2, 1}), numeric("Y", {1, 2, 3, 4, 5, 6})});
  IntraclassSettings s = within({2}, 1);
  DocumentSheetAccess sheet(doc);
  ASSERT_TRUE(PrepareClusters(sheet, s));
  EXPECT_EQ(s.clusterSizes, (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(s.sizeClassCounts, (std::vector<std::int64_t>{1, 1, 1}));
  EXPECT_EQ(s.clusterCount, 3);
  EXPECT_EQ(s.caseOrder, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(messages_of([&] { DoIntraclassCorrelation(sheet, s); }), "MSG -: IntraClass IS DONE !\n");
  EXPECT_TRUE(has_line(report_of("g6.zvd"), " Cluster Size ......   1   2   3"));
  EXPECT_TRUE(has_line(report_of("g6.zvd"), " Number of Clusters    1   1   1"));

  // Sizes 3, 2, 3: the class of 3 first, its clusters in data order. A
  // case missing on Y goes before the runs are formed.
  CZAVGridDoc& order = open_sheet(
      "o.zvd", {numeric("G", {5, 5, 5, 6, 6, 7, 7, 7, 7}), numeric("Y", {1, 2, 3, 4, 5, 6, 7, 8, kEmpty})});
  IntraclassSettings o = within({2}, 1);
  DocumentSheetAccess order_sheet(order);
  ASSERT_TRUE(PrepareClusters(order_sheet, o));
  EXPECT_EQ(o.caseOrder, (std::vector<std::int32_t>{0, 1, 2, 5, 6, 7, 3, 4}));
  EXPECT_EQ(o.caseCount, 8);
}

TEST_F(Intraclass, DefinedClusters) {
  IntraclassSettings s = within({2}, -1);
  define_clusters(s, {{2, 3}, {1, 3}}, 100);
  EXPECT_EQ(s.clusterSpec, 0);
  EXPECT_EQ(s.clusterSizes, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(s.sizeClassCounts, (std::vector<std::int64_t>{3}));
  EXPECT_EQ(s.caseCount, 9);
  EXPECT_EQ(s.clusterCount, 3);
  CZAVGridDoc& doc = open_ic8();
  bool prepared = true;
  EXPECT_EQ(run(doc, s, &prepared), "MSG -: Total clustered cases (9) must equal number of used cases (8)\n");
  EXPECT_FALSE(prepared);

  IntraclassSettings big = within({2}, -1);
  define_clusters(big, {{999999999, 999999999}}, 8);
  EXPECT_EQ(big.clusterCount, 8);
  EXPECT_EQ(run(doc, big),
            "MSG -: Total clustered cases (999999998000000001) must equal number of used cases (8)\n");

  // 2 x 2 and 1 x 4 over ic8's cases in data order: ic8's own clusters.
  IntraclassSettings same = within({2}, -1);
  define_clusters(same, {{2, 2}, {1, 4}}, 8);
  EXPECT_EQ(run(doc, same), "MSG -: IntraClass IS DONE !\n");
  EXPECT_TRUE(has_line(report_of("ic8.zvd"), "               0.4571"));
}

TEST_F(Intraclass, PreparationRefusals) {
  CZAVGridDoc& doc = open_ic8();
  IntraclassSettings none = within({}, 1);
  EXPECT_EQ(run(doc, none), "MSG 11828: You must select at least one within-groups variable.\n");
  IntraclassSettings unclustered = within({2}, -1);
  EXPECT_EQ(run(doc, unclustered), "MSG 11829: You must select a cluster variable or define the clusters.\n");
  CZAVGridDoc& one = open_sheet("one.zvd", {numeric("G", {4, 4, 4}), numeric("Y", {1, 2, 3})});
  IntraclassSettings single = within({2}, 1);
  EXPECT_EQ(run(one, single), "MSG 11831: There is only one cluster in the cluster variable.\n");
}

TEST_F(Intraclass, SavedMatricesAndTheHeldFile) {
  CZAVGridDoc& doc = open_ic8();
  IntraclassSettings s = within({2}, 1);
  s.saveMatrixFiles = 1;
  EXPECT_EQ(run(doc, s), "MSG -: IntraClass IS DONE !\n");
  const struct {
    const char* name;
    std::int32_t sample, field132;
    double column[3];
  } files[] = {
      {"WITHIN.ZVD", 5, 8, {1.0, std::sqrt(5.0), 0.0}},
      {"BETWEEN.ZVD", 3, 7, {1.0, std::sqrt(11.0), 4.5}},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const zav_fixture::Bytes b = saved(f.name);
    ASSERT_EQ(b.size(), 265u);
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 12 + std::strlen(f.name)), f.name);
    EXPECT_EQ(std::string(b.begin() + 42, b.begin() + 46), std::string("ZVD\0", 4));
    EXPECT_EQ(std::string(b.begin() + 78, b.begin() + 90), "ZOZAZUZAR   ");
    EXPECT_EQ(b[114], '*');
    EXPECT_EQ(int_at(b, 116), 10);
    EXPECT_EQ(int_at(b, 120), 1);
    EXPECT_EQ(int_at(b, 124), 3);
    EXPECT_EQ(int_at(b, 128), f.sample);
    EXPECT_EQ(int_at(b, 132), f.field132);
    EXPECT_EQ(double_at(b, 136), 1.5811388300841898);
    EXPECT_EQ(std::string(b.begin() + 176, b.begin() + 178), std::string("Y\0", 2));
    EXPECT_EQ(int_at(b, 193 + 12), 30);
    for (int r = 0; r < 3; ++r) {
      const double want = f.column[r], got = double_at(b, 241 + 8 * r);
      EXPECT_EQ(std::memcmp(&want, &got, 8), 0) << r;
    }
  }
  // Another prefix; a held within file is refused, the run goes on.
  IntraclassSettings mine = within({2}, 1);
  mine.saveMatrixFiles = 1;
  mine.filePrefix = "MYW";
  run(doc, mine);
  EXPECT_EQ(saved("MYW.ZVD").size(), 265u);
  HeldFile hold;
  const QString held = work_folder() + QStringLiteral("/WITHIN.ZVD");
  ASSERT_TRUE(hold.open(held));
  IntraclassSettings again = within({2}, 1);
  again.saveMatrixFiles = 1;
  EXPECT_EQ(run(doc, again),
            "MSG -: Cannot save file " + held.toStdString() + ".\nMSG -: IntraClass IS DONE !\n");
}

// OutputPath a plain file: the report cannot be made, and the run ends with
// that message, without its completion box.
TEST_F(Intraclass, AReportThatCannotBeWrittenEndsWithoutTheBox) {
  CZAVGridDoc& doc = open_ic8();
  const QString file = dir_.path() + QStringLiteral("/plain");
  ASSERT_TRUE(zav_fixture::write_file(file.toStdString(), {'x'}));
  set_installation(QStringLiteral("OutputPath=%1\n").arg(file));
  IntraclassSettings s = within({2}, 1);
  EXPECT_EQ(run(doc, s), "MSG -: Cannot save file " + file.toStdString() + "/ic8.zvd01Mar03140509.out.\n");
}

}  // namespace
