// /SIMULATION jobs run through zavcalc: the simulation definitions, the
// data files of the replications and the bootstrap's drawn cases. The
// expected cases come from an independent python implementation of the
// generator and the generation steps (reference/uniform_reference.py):
// the first case of SIM001.DAT and SIM002.DAT, the checkpoint seeds
// 443853826 and 590642185, and the bootstrap draws 6, 1, 2, 4, 3, 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../model/d10_cases.h"
#include "../report/technical_lines.h"

namespace zav::testing {
namespace {

std::string source(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string with(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class Simulation : public Zavcalc {
 protected:
  // Writes hs9.dat into the run folder and returns its text.
  std::string copy_hs9() {
    std::ifstream data(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/hs9.dat");
    std::stringstream text;
    text << data.rdbuf();
    write("hs9.dat", text.str());
    return text.str();
  }
  // Runs a job of two groups on mbb6.dat and mbb2_g2.dat.
  std::vector<std::string> run_mbb2(const std::string& file) {
    write("mbb6.dat", source("mbb6.dat"));
    write("mbb2_g2.dat", source("mbb2_g2.dat"));
    return run_job(source(file));
  }
};

TEST_F(Simulation, DefinitionsAndSeparatedFiles) {
  const auto out = run_job(source("sim4.zav"));
  const std::string in20(20, ' ');
  const int at = find_line(out, "  SIMULATION DEFINITIONS");
  ASSERT_GE(at, 0);
  for (const std::string& l :
       {in20 + "NUMBER OF REPLICATIONS    :   3", in20 + "SAMPLE DATA GENERATED FROM: MATRIX",
        in20 + "SAMPLE SIZE               :    100", in20 + "ORIGINAL SEED             =    123456789.",
        std::string("  UNIVARIATE CHARACTERISTICS OF SIMULATED DATA:")})
    EXPECT_GT(find_line(out, l, at), at) << l;
  int r = at, k = 0;
  for (const char* seed : {"   123456789.00", "   443853826.00", "   590642185.00"}) {
    const std::string l = "  SIMULATION PROCEED IN REPLICATION " + std::string(4, ' ') + std::to_string(++k) +
                          ", SEED IS" + seed;
    const int next = find_line(out, l, r);
    EXPECT_GT(next, r) << l;
    r = next;
  }
  const auto zvi = lines("x.zvi");
  const int d = find_line(zvi, ">SIMULATION DEFINITIONS");
  ASSERT_GE(d, 0);
  EXPECT_EQ(zvi[d + 1], "C132          -1       1");
  const int c = find_line(zvi, ">DATA GENERATED BASED ON FOLLOWING CORRELATION MATRIX");
  ASSERT_GE(c, 0);
  std::istringstream type(zvi[c + 1]), body(zvi[c + 2]);
  std::string t;
  int rows = 0, cols = 0;
  type >> t >> rows >> cols;
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 10);
  const double expected[] = {1, .56, 1, .48, .42, 1, .40, .35, .30, 1};
  for (double e : expected) {
    double v = 0;
    body >> v;
    EXPECT_NEAR(v, e, 1e-7);
  }
  for (const char* f : {"SIM001.DAT", "SIM002.DAT", "SIM003.DAT"}) EXPECT_EQ(lines(f).size(), 100u) << f;
  EXPECT_EQ(lines("SIM001.DAT")[0], "    0.3015060    0.2533050   -0.8095136   -0.9538480");
  EXPECT_EQ(lines("SIM002.DAT")[0], "   -0.4307756    0.1497187   -1.2012372   -0.0285806");
}

// Categorised simulated variables: the definitions list the thresholds,
// and each categorised value is its category, 1 below the first threshold
// and one more above each. The reference's first case of SIM001.DAT
// (0.3015060, 0.2533050, -0.8095136, -0.9538480) becomes 2, 2, 1 under
// (-.5, .5), (-.5, .5), (0), V4 as generated.
TEST_F(Simulation, CategorisedVariablesAreWrittenAsTheirCategories) {
  const auto out = run_job(with(source("sim4.zav"), "REPLICATIONS=3; POPULATION=MATRIX; SAVE=SEPARATED;",
                                "REPLICATIONS=1; POPULATION=MATRIX; SAVE=SEPARATED;\n"
                                " CATEGORIZATION=V1-V2:-0.5,0.5&V3:0;"));
  const int at = find_line(out, "  CATEGORIZATION THRESHOLD");
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(out[at - 2], "");
  // 5 blanks, the 4-character label, ":", F8.4 a threshold.
  const std::string in5(5, ' ');
  const std::vector<std::string> table = {"", in5 + "  V1: -0.5000  0.5000", in5 + "  V2: -0.5000  0.5000",
                                          in5 + "  V3:  0.0000"};
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(out[at + 1 + i], table[i]) << i;
  EXPECT_EQ(find_prefix(out, " *** NOTE *** CATEGORIZED"), -1);
  const auto file = lines("SIM001.DAT");
  ASSERT_EQ(file.size(), 100u);
  EXPECT_EQ(file[0], "    2.0000000    2.0000000    1.0000000   -0.9538480");
  for (const std::string& l : file) {
    std::istringstream in(l);
    double v[4] = {};
    in >> v[0] >> v[1] >> v[2] >> v[3];
    EXPECT_TRUE(v[0] == 1 || v[0] == 2 || v[0] == 3) << l;
    EXPECT_TRUE(v[1] == 1 || v[1] == 2 || v[1] == 3) << l;
    EXPECT_TRUE(v[2] == 1 || v[2] == 2) << l;
  }
}

// A mixture simulation draws its groups' sizes before every replication
// from their shares of the cases given, 70 and 30: with the run's first
// 100 uniforms (reference/uniform_reference.py, seed 123456789), 74 cases
// fall to group 1 and 26 to group 2, which the groups then generate.
TEST_F(Simulation, AMixtureSimulationDrawsItsGroupSizes) {
  const auto out = run_job(source("mix2.zav"));
  EXPECT_EQ(find_prefix(out, " *** NOTE *** MIXTURE MODELS"), -1);
  const int first = find_line(out, "  BASED ON    74 CASES.");
  EXPECT_GT(first, 0);
  EXPECT_GT(find_line(out, "  BASED ON    26 CASES.", first), first);
  EXPECT_EQ(lines("SIM001.DAT").size(), 100u);
}

TEST_F(Simulation, APrintedSeedReproducesItsReplication) {
  run_job(with(source("sim4.zav"), "REPLICATIONS=3;", "REPLICATIONS=1; SEED=443853826;"));
  const auto one = lines("SIM001.DAT");
  ASSERT_EQ(one.size(), 100u);
  EXPECT_EQ(one[0], "   -0.4307756    0.1497187   -1.2012372   -0.0285806");
}

TEST_F(Simulation, ConcatenatedAndUnsavedData) {
  run_job(with(source("sim4.zav"), "SAVE=SEPARATED;", "SAVE=CONCATENATED;"));
  const auto all = lines("SIM.DAT");
  ASSERT_EQ(all.size(), 300u);
  EXPECT_EQ(all[100], "   -0.4307756    0.1497187   -1.2012372   -0.0285806");

  // Without SAVE the data stay in the run's own folder: a SIMZAV.DAT of the
  // user's is left alone and no SIM*.DAT is made.
  write("SIMZAV.DAT", "mine\n");
  std::filesystem::remove(dir_ / "SIM.DAT");
  run_job(with(source("sim4.zav"), " SAVE=SEPARATED;", ""));
  EXPECT_EQ(read("SIMZAV.DAT"), "mine\n");
  for (const std::string& f : files()) EXPECT_TRUE(f.rfind("SIM0", 0) != 0 && f != "SIM.DAT") << f;
}

// Generated cases under a /SIMULATION FORMAT: the reference's first cases
// of replications 1 and 2 (0.3015060 ..., -0.4307756 ...; see above) in
// F10.4 by hand, four values a record, and concatenated replications
// found where the FORMAT's records put them.
TEST_F(Simulation, GeneratedCasesAreWrittenByTheSimulationFormat) {
  const auto out =
      run_job(with(source("sim4.zav"), "SAVE=SEPARATED;", "SAVE=CONCATENATED; FORMAT='(4F10.4)';"));
  const auto all = lines("SIM.DAT");
  ASSERT_EQ(all.size(), 300u);
  EXPECT_EQ(all[0], "    0.3015    0.2533   -0.8095   -0.9538");
  EXPECT_EQ(all[100], "   -0.4308    0.1497   -1.2012   -0.0286");
  EXPECT_EQ(find_prefix(out, " *** NOTE *** A SIMULATION FORMAT"), -1);
  EXPECT_GT(find_prefix(out, "  SIMULATION PROCEED IN REPLICATION     3"), 0);
  // Every replication read its 100 cases back and was estimated.
  EXPECT_GE(find_prefix(out, "     3 REPLICATIONS OUT OF    3 (100.00 PERCENT)"), 0);
}

TEST_F(Simulation, BootstrapWritesTheDrawnCasesAsTheyAre) {
  write("b6.dat", source("b6.dat"));
  const auto out = run_job(source("b6.zav"));
  const std::string in20(20, ' ');
  const int at = find_line(out, in20 + "ORDINARY BOOTSTRAP SIMULATION IS ELECTED");
  ASSERT_GE(at, 0);
  EXPECT_GT(find_prefix(out, in20 + "SAMPLE DATA GENERATED FROM: EXIST", at), at);
  EXPECT_GT(find_line(out, in20 + "SAMPLE SIZE               :      6", at), at);
  EXPECT_EQ(find_prefix(out, "  UNIVARIATE"), -1);
  // Cases 1, 2, 2, 3, 4, 6; 12345.678 keeps its value in twelve columns.
  const std::vector<std::string> drawn = {"    1.5000000    2.0000000", " 12345.678000 -2000.250000",
                                          " 12345.678000 -2000.250000", "    3.0000000    1.0000000",
                                          "    4.5000000    3.5000000", "    6.2500000    4.0000000"};
  EXPECT_EQ(lines("SIM001.DAT"), drawn);
  // The covariance matrix analysed is the drawn cases' (python, divisor 5):
  // 40619107.5564, -6591789.0198, 1069736.6750, found in the CO block of
  // the output data file.
  std::ifstream in(dir_ / "b6out.dat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream words(text);
  std::vector<double> numbers;
  for (std::string w; words >> w;) {
    try {
      std::size_t used = 0;
      const double v = std::stod(w, &used);
      if (used == w.size()) numbers.push_back(v);
    } catch (...) {
    }
  }
  const double expected[] = {40619107.5564, -6591789.0198, 1069736.6750};
  for (double e : expected) {
    bool found = false;
    for (double v : numbers) found = found || std::fabs(v - e) <= 1e-7 * std::fabs(e);
    EXPECT_TRUE(found) << e;
  }
}

// Each group of a bootstrap draws from its own cases. The draws
// (reference/uniform_reference.py): group 1, seeded 123456789, cases 1, 2,
// 4, 5 of its 5; group 2 from the checkpoint seed 2041423428, cases 2, 3,
// 3, 4 of its 4. The groups' cases follow each other in SIM001.DAT.
TEST_F(Simulation, EachGroupOfABootstrapDrawsItsOwnCases) {
  write("boot2_g1.dat", source("boot2_g1.dat"));
  write("boot2_g2.dat", source("boot2_g2.dat"));
  run_job(source("boot2.zav"));
  const std::vector<std::string> drawn = {"    1.0000000    2.0000000", "    2.0000000    3.0000000",
                                          "    4.0000000    4.0000000", "    5.0000000    6.0000000",
                                          "  101.0000000  201.0000000", "  102.0000000  203.0000000",
                                          "  102.0000000  203.0000000", "  103.0000000  202.0000000"};
  EXPECT_EQ(lines("SIM001.DAT"), drawn);
}

// The numbers of a text, words that do not convert left out (D or E
// exponents).
std::vector<double> numbers_of(const std::string& text) {
  std::istringstream words(text);
  std::vector<double> out;
  for (std::string w; words >> w;) {
    for (char& c : w)
      if (c == 'D') c = 'E';
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0') out.push_back(v);
  }
  return out;
}

// A bootstrap with a /SIMULATION FORMAT writes the drawn cases 1, 2, 2, 3,
// 4, 6 of b6 by it and reads them back by it. '(2F8.3)': by hand, F8.3
// cannot hold 12345.678, F8.2 can ("12345.68"); the covariances analysed
// are those of the cases as written (python statistics, divisor 5:
// 40619120.7210567, -6591790.088, 1069736.675; the values drawn would give
// 40619107.5564). '(F4.1)': one value a record; 12345.678 and -2000.25 fit
// no form of four columns, so two cases are read back incomplete and four
// are analysed, after one warning.
TEST_F(Simulation, ABootstrapWritesAndReadsItsCasesByTheSimulationFormat) {
  write("b6.dat", source("b6.dat"));
  const std::string warning = " *** WARNING *** SOME SIMULATED VALUES DO NOT FIT THE SIMULATION FORMAT";
  {
    const auto out = run_job(with(source("b6.zav"), "SAVE=SEPARATED;", "SAVE=SEPARATED; FORMAT='(2F8.3)';"));
    const std::vector<std::string> drawn = {"   1.500   2.000", "12345.68-2000.25", "12345.68-2000.25",
                                            "   3.000   1.000", "   4.500   3.500", "   6.250   4.000"};
    EXPECT_EQ(lines("SIM001.DAT"), drawn);
    EXPECT_EQ(find_line(out, warning), -1);
    EXPECT_EQ(find_prefix(out, " *** NOTE *** A SIMULATION FORMAT"), -1);
    std::ifstream in(dir_ / "b6out.dat");
    const std::vector<double> numbers =
        numbers_of(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    for (double e : {40619120.7210567, -6591790.088, 1069736.675}) {
      const bool found = std::any_of(numbers.begin(), numbers.end(),
                                     [&](double v) { return std::fabs(v - e) <= 1e-7 * std::fabs(e); });
      EXPECT_TRUE(found) << e;
    }
  }
  {
    const auto out = run_job(with(source("b6.zav"), "SAVE=SEPARATED;", "SAVE=SEPARATED; FORMAT='(F4.1)';"));
    const auto file = lines("SIM001.DAT");
    ASSERT_EQ(file.size(), 12u);
    EXPECT_EQ(file[0], " 1.5");
    EXPECT_EQ(file[1], " 2.0");
    for (int i = 2; i < 6; ++i) EXPECT_EQ(file[static_cast<std::size_t>(i)], "****") << i;
    const int at = find_line(out, warning);
    ASSERT_GT(at, 0);
    EXPECT_EQ(out[at - 1], "");
    EXPECT_EQ(out[at + 1], std::string(17, ' ') + "AND ARE READ BACK AS MISSING VALUES.");
    EXPECT_EQ(std::count(out.begin(), out.end(), warning), 1);
    EXPECT_GT(find_line(out, "  BASED ON     4 CASES."), at);
  }
  {
    // A format that does not compile ends the job before any replication.
    const auto out =
        run_job(with(source("b6.zav"), "SAVE=SEPARATED;", "SAVE=SEPARATED; FORMAT='(2F8.3';"), 1);
    EXPECT_GE(find_line(out, "*** ERROR *** IN THE DATA FORMAT, THERE ARE  1"), 0);
    EXPECT_EQ(find_prefix(out, "  SIMULATION PROCEED"), -1);
  }
}

// The standard deviations that the matrix check of a replication reads are
// the replication's own: a bootstrap or jackknife reads its cases only in
// the replication's data step. The ratio of the largest to the smallest
// variance printed for the drawn cases is recomputed here from SIM001.DAT
// (divisor N - 1); the original sample's ratio, 2.02E+11 (python), differs
// at the printed two digits from the drawn cases' 3.06E+11.
TEST_F(Simulation, AResampledReplicationChecksItsOwnStandardDeviations) {
  write("r6.dat", "1.5 0.020\n12345.678 0.035\n3 0.010\n4.5 0.041\n999.0 0.030\n6.25 0.025\n");
  const auto out = run_job(with(source("b6.zav"), "b6.dat", "r6.dat"));
  EXPECT_EQ(find_prefix(out, " *** WARNING *** A VARIABLE STANDARD DEVIATION"), -1);
  std::vector<std::vector<double>> cases;
  for (const std::string& l : lines("SIM001.DAT")) cases.push_back(numbers_of(l));
  ASSERT_EQ(cases.size(), 6u);
  double var[2] = {0, 0};
  for (int j = 0; j < 2; ++j) {
    double mean = 0;
    for (const auto& c : cases) mean += c.at(j) / 6;
    for (const auto& c : cases) var[j] += (c.at(j) - mean) * (c.at(j) - mean) / 5;
  }
  const double ratio = var[0] / var[1];
  const std::string head = " *** WARNING *** THE RATIO OF LARGEST TO SMALLEST VARIANCE IS";
  const int at = find_prefix(out, head);
  ASSERT_GE(at, 0);
  EXPECT_EQ(find_prefix(out, head, at + 1), -1);
  const std::vector<double> printed = numbers_of(out[at].substr(head.size(), 9));
  ASSERT_EQ(printed.size(), 1u) << out[at];
  // E9.2 keeps two digits: half a unit of the second.
  const double unit = std::pow(10.0, std::floor(std::log10(ratio)) - 1);
  EXPECT_NEAR(printed[0], ratio, 0.5 * unit) << out[at];
}

// A jackknife replication, too, reads its variances from its own cases.
TEST_F(Simulation, AJackknifeReplicationFindsItsVariancesPositive) {
  copy_hs9();
  const auto out = run_job(source("jk.zav"));
  ASSERT_GE(find_line(out, std::string(20, ' ') + "JACK KNIFE SIMULATION IS ELECTED"), 0);
  EXPECT_EQ(find_prefix(out, " *** WARNING *** A VARIABLE STANDARD DEVIATION"), -1);
}

// The regression of V1 on V2 without case `left` (1-based): s12/s22, s22
// and s11 - s12^2/s22, covariances with divisor 299.
struct LeaveOneOut {
  double b = 0, vx = 0, ve = 0;
};
LeaveOneOut leave_one_out(const std::vector<std::vector<double>>& cases, int left) {
  const int n = static_cast<int>(cases.size());
  double m1 = 0, m2 = 0;
  for (int c = 0; c < n; ++c)
    if (c != left - 1) {
      m1 += cases[c][0] / (n - 1);
      m2 += cases[c][1] / (n - 1);
    }
  double s11 = 0, s12 = 0, s22 = 0;
  for (int c = 0; c < n; ++c)
    if (c != left - 1) {
      s11 += (cases[c][0] - m1) * (cases[c][0] - m1) / (n - 2);
      s12 += (cases[c][0] - m1) * (cases[c][1] - m2) / (n - 2);
      s22 += (cases[c][1] - m2) * (cases[c][1] - m2) / (n - 2);
    }
  return {s12 / s22, s22, s11 - s12 * s12 / s22};
}

TEST_F(Simulation, JackknifeLeavesOutOneCaseAReplication) {
  const std::string text = copy_hs9();
  const auto out = run_job(with(source("jk.zav"), "PARAMETERS;", "PARAMETERS; STANDARD ERRORS;"));
  const std::string in20(20, ' ');
  const int at = find_line(out, in20 + "JACK KNIFE SIMULATION IS ELECTED");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[at + 1], in20 + "NUMBER OF REPLICATIONS IS SET TO THE SAME AS SAMPLE SIZE");
  EXPECT_GT(find_line(out, in20 + "NUMBER OF REPLICATIONS    : 301", at), at);
  EXPECT_GT(find_prefix(out, in20 + "SAMPLE DATA GENERATED FROM: EXIST", at), at);
  EXPECT_GT(find_line(out, in20 + "SAMPLE SIZE               :    300", at), at);
  EXPECT_EQ(find_prefix(out, "  SIMULATION PROCEED"), -1);

  // Replications 1 and 301 estimate the regression without case 1 or case
  // 301: s12/s22, s22 and s11 - s12^2/s22 with divisor 299, computed here.
  std::vector<std::vector<double>> cases;
  {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const std::vector<double> v = numbers_of(line);
      if (v.size() == 9) cases.push_back(v);
    }
  }
  ASSERT_EQ(cases.size(), 301u);
  const auto records = lines("ZAVOUT.DAT");
  std::vector<int> headers;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].rfind("ANALYS", 0) == 0) headers.push_back(static_cast<int>(i));
  ASSERT_EQ(headers.size(), 301u);
  // The leave-one-out estimates of every replication, and their summary:
  // mean, SD (divisor 300), and the 5% points with D = floor(.05 x 301) =
  // 15, B = .05: upper (1 - B) x(286) + B x(285), lower (1 - B) x(16) +
  // B x(17).
  std::vector<double> b, vx, ve;
  for (int left = 1; left <= 301; ++left) {
    const LeaveOneOut e = leave_one_out(cases, left);
    b.push_back(e.b);
    vx.push_back(e.vx);
    ve.push_back(e.ve);
  }
  struct Summary {
    double mean = 0, sd = 0, lower = 0, upper = 0;
  };
  auto summary = [](std::vector<double> x) {
    Summary s;
    for (double v : x) s.mean += v / x.size();
    for (double v : x) s.sd += (v - s.mean) * (v - s.mean) / (x.size() - 1);
    s.sd = std::sqrt(s.sd);
    std::sort(x.begin(), x.end());
    s.upper = 0.95 * x[285] + 0.05 * x[284];
    s.lower = 0.95 * x[15] + 0.05 * x[16];
    return s;
  };
  const int sum = find_prefix(out, " SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML");
  ASSERT_GT(sum, at);
  EXPECT_GT(find_line(out, "   301 REPLICATIONS OUT OF  301 (100.00 PERCENT)", sum), sum);
  const int pe = find_line(out, " PARAMETER ESTIMATES", sum);
  ASSERT_GT(pe, sum);
  EXPECT_EQ(out[pe + 2], "   PARAMETER         V2,V2      E1,E1      V1,V2  ");
  const Summary expected[3] = {summary(vx), summary(ve), summary(b)};
  const char* rows[] = {"   MEAN", "   STANDARD DEV.", "   LOWER 5.0%", "   UPPER 5.0%"};
  for (const char* row : rows) {
    const int k = find_prefix(out, row, pe);
    ASSERT_GT(k, pe) << row;
    const std::vector<double> v = numbers_of(out[k].substr(17));
    ASSERT_EQ(v.size(), 3u) << out[k];
    for (int j = 0; j < 3; ++j) {
      const Summary& e = expected[j];
      const double want = row == rows[0]   ? e.mean
                          : row == rows[1] ? e.sd
                          : row == rows[2] ? e.lower
                                           : e.upper;
      EXPECT_NEAR(v[j], want, 6e-5) << row << " " << j;
    }
  }

  for (int left : {1, 2, 301}) {
    SCOPED_TRACE(left);
    const LeaveOneOut e = leave_one_out(cases, left);
    // The record: header, the integer line, 2 + 9 statistics lines, the
    // group line, the estimates (V2,V2, E1,E1, V1,V2), their standard
    // errors. Every replication analyses 300 cases, so its group line
    // counts 300 and its ML standard errors are the closed forms of a
    // saturated regression over n = 299: vx sqrt(2/n), ve sqrt(2/n) and
    // sqrt(ve / (n vx)).
    const std::vector<double> group = numbers_of(records[headers[left - 1] + 13]);
    ASSERT_EQ(group.size(), 9u);
    EXPECT_EQ(group[0], 300);
    const std::vector<double> pa = numbers_of(records[headers[left - 1] + 14]);
    const std::vector<double> se = numbers_of(records[headers[left - 1] + 15]);
    ASSERT_EQ(pa.size(), 3u);
    ASSERT_EQ(se.size(), 3u);
    const double n = 299;
    const double expected[3] = {e.vx, e.ve, e.b};
    const double errors[3] = {e.vx * std::sqrt(2 / n), e.ve * std::sqrt(2 / n), std::sqrt(e.ve / (n * e.vx))};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(pa[k], expected[k], 1e-5 * std::fabs(expected[k]));
      EXPECT_NEAR(se[k], errors[k], 1e-6 * errors[k]);
    }
  }
}

TEST_F(Simulation, SummaryOverAHundredReplications) {
  const auto out = run_job(with(source("sim4.zav"), "REPLICATIONS=3; POPULATION=MATRIX; SAVE=SEPARATED;",
                                "REPLICATIONS=100; POPULATION=MATRIX;"));
  const int sum = find_prefix(out, " SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML");
  ASSERT_GE(sum, 0);
  for (const char* l :
       {" SUCCESS (CONVERGENCE WITH NO CONDITION CODE) OCCURRED IN", " NUMBERED STATISTICS ARE",
        " SUMMARY STATISTICS FOR ALL REPLICATIONS", " PARAMETER ESTIMATES"})
    EXPECT_GT(find_line(out, l, sum), sum) << l;
  for (const char* l : {"   N             ", "   COUNT > .05   ", "   MEAN          ", "   STANDARD DEV. ",
                        "   UPPER 5.0%    "})
    EXPECT_GT(find_prefix(out, l, sum), sum) << l;
  // The estimates of every replication from ZAVOUT.DAT (the line after the
  // group line, 14 lines after each header: eight in one line), and the printed summary of
  // the first five parameters against their mean and SD computed here.
  const auto records = lines("ZAVOUT.DAT");
  std::vector<std::vector<double>> pa;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].rfind("ANALYS", 0) == 0) pa.push_back(numbers_of(records[i + 14]));
  ASSERT_EQ(pa.size(), 100u);
  ASSERT_EQ(pa[0].size(), 8u);
  const int pe = find_line(out, " PARAMETER ESTIMATES", sum);
  ASSERT_GT(pe, sum);
  const std::vector<double> mean = numbers_of(out[pe + 3].substr(17));
  const std::vector<double> sd = numbers_of(out[pe + 4].substr(17));
  ASSERT_EQ(mean.size(), 5u);
  ASSERT_EQ(sd.size(), 5u);
  for (int j = 0; j < 5; ++j) {
    double m = 0, ss = 0;
    for (const auto& r : pa) m += r[j] / 100;
    for (const auto& r : pa) ss += (r[j] - m) * (r[j] - m) / 99;
    EXPECT_NEAR(mean[j], m, 5.1e-5) << j;
    EXPECT_NEAR(sd[j], std::sqrt(ss), 5.1e-5) << j;
  }
  const auto zvi = lines("x.zvi");
  const int z = find_prefix(zvi, ">SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML");
  ASSERT_GE(z, 0);
  EXPECT_EQ(zvi[z + 1], "C132          -1       1");
  EXPECT_GT(find_line(zvi, " PARAMETER ESTIMATES", z), z);
}

// With /TECHNICAL CI=95 the summary counts the tail probabilities above
// .025 and gives the 2.5% points: of 40 replications D = floor(.025 x 40)
// = 1 with no fraction left, so the lower point is the second smallest
// estimate of ZAVOUT.DAT's column and the upper the second largest.
TEST_F(Simulation, ASummaryAtCi95GivesTheTwoAndAHalfPercentPoints) {
  const auto out = run_job(with(with(source("sim4.zav"), "REPLICATIONS=3; POPULATION=MATRIX; SAVE=SEPARATED;",
                                     "REPLICATIONS=40; POPULATION=MATRIX;"),
                                "/END", "/TECHNICAL\n CI=95;\n/END"));
  const int sum = find_prefix(out, " SUMMARY STATISTICS FOR ALL REPLICATIONS");
  ASSERT_GE(sum, 0);
  EXPECT_GT(find_prefix(out, "   COUNT > .025  ", sum), sum);
  EXPECT_EQ(find_prefix(out, "   COUNT > .05   ", sum), -1);
  const auto records = lines("ZAVOUT.DAT");
  std::vector<std::vector<double>> pa;
  for (std::size_t i = 0; i + 14 < records.size(); ++i)
    if (records[i].rfind("ANALYS", 0) == 0) pa.push_back(numbers_of(records[i + 14]));
  ASSERT_EQ(pa.size(), 40u);
  const int pe = find_line(out, " PARAMETER ESTIMATES", sum);
  ASSERT_GT(pe, sum);
  const int lower = find_prefix(out, "   LOWER 2.5%    ", pe),
            upper = find_prefix(out, "   UPPER 2.5%    ", pe);
  ASSERT_GT(lower, pe);
  ASSERT_GT(upper, pe);
  const std::vector<double> lo = numbers_of(out[static_cast<std::size_t>(lower)].substr(17));
  const std::vector<double> hi = numbers_of(out[static_cast<std::size_t>(upper)].substr(17));
  ASSERT_EQ(lo.size(), 5u);
  ASSERT_EQ(hi.size(), 5u);
  for (std::size_t j = 0; j < 5; ++j) {
    std::vector<double> x;
    for (const auto& r : pa) x.push_back(r.at(j));
    std::sort(x.begin(), x.end());
    EXPECT_NEAR(lo[j], x[1], 5.1e-5) << j;
    EXPECT_NEAR(hi[j], x[38], 5.1e-5) << j;
  }
}

TEST_F(Simulation, ModelPopulationReproducesTheImpliedCovariances) {
  // lambda = (.8, .7, .6, .5) with unit factor variance and error variances
  // 1 - lambda^2 as start values: the implied covariances are those of
  // SIM4's matrix; 20000 cases put each sample covariance within about
  // three standard errors (sqrt(2 / 20000) = .01) of it.
  const std::string job =
      "/TITLE\n MODEL POPULATION\n/SPECIFICATIONS\n CASES=20000; VARIABLES=4; METHOD=ML;\n/EQUATIONS\n"
      " V1 = .8*F1 + E1;\n V2 = .7*F1 + E2;\n V3 = .6*F1 + E3;\n V4 = .5*F1 + E4;\n/VARIANCES\n F1 = 1;\n"
      " E1 = .36*; E2 = .51*; E3 = .64*; E4 = .75*;\n/SIMULATION\n REPLICATIONS=1; SAVE=SEPARATED;\n/END\n";
  const auto out = run_job(job);
  EXPECT_GE(find_prefix(out, std::string(20, ' ') + "SAMPLE DATA GENERATED FROM: MODEL"), 0);
  std::vector<std::vector<double>> rows;
  for (const std::string& l : lines("SIM001.DAT")) rows.push_back(numbers_of(l));
  ASSERT_EQ(rows.size(), 20000u);
  const double target[4][4] = {
      {1, .56, .48, .40}, {.56, 1, .42, .35}, {.48, .42, 1, .30}, {.40, .35, .30, 1}};
  double m[4] = {};
  for (const auto& r : rows)
    for (int i = 0; i < 4; ++i) m[i] += r[i] / rows.size();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) {
      double c = 0;
      for (const auto& r : rows) c += (r[i] - m[i]) * (r[j] - m[j]) / (rows.size() - 1);
      EXPECT_NEAR(c, target[i][j], 0.03) << i << j;
    }
}

// Exponential and logarithmic items before another item: the job runs and
// the seeded data follow every item. Three uncorrelated variables of unit
// variance, so that V2 is not mixed with another variable; four
// replications of 1000 cases. E: V2 is exp(x) of a standard normal x,
// standardized by its mean sqrt(e) and standard deviation sqrt(e(e - 1)),
// so sqrt(e(e - 1)) V2 + sqrt(e) is positive and its logarithm has mean 0
// (within 0.08, five standard errors of 4000 cases) and variance 1 (within
// 0.11, five of sqrt(2 / 4000)). L: V2 is ln(u) + 1 of a uniform u, so 1 -
// V2 is positive with mean 1 (within 0.08). V3:S1,K2 (skewness 1 with
// kurtosis 0 lies outside the power method's range, which the generation
// refuses): the mean of the four sample skewnesses is within 0.3 of 1; over
// 1000 cases of the power polynomial it has a standard deviation of about
// 0.08 (a plain simulation of the polynomial), so the band is about four.
TEST_F(Simulation, ExponentialAndLogarithmicItemsLeaveTheNextItemWhole) {
  const double e = std::exp(1.0);
  for (const char exp_or_log : {'E', 'L'}) {
    SCOPED_TRACE(exp_or_log);
    const auto out =
        run_job(std::string("/TITLE\n TRANSFORMED\n/SPECIFICATIONS\n CASES=1000; VARIABLES=3; "
                            "METHOD=ML;\n/VARIANCES\n V1 TO V3 = *;\n/MATRIX\n1\n0 1\n0 0 "
                            "1\n/SIMULATION\n REPLICATIONS=4; POPULATION=MATRIX; SAVE=SEPARATED;\n"
                            " TRANSFORMATION=V2:") +
                exp_or_log + "&V3:S1,K2;\n/END\n");
    EXPECT_EQ(find_prefix(out, " *** ERROR"), -1);
    double sum = 0, sum2 = 0, skewness = 0;
    int n = 0;
    for (const char* file : {"SIM001.DAT", "SIM002.DAT", "SIM003.DAT", "SIM004.DAT"}) {
      std::vector<double> v3;
      for (const std::string& l : lines(file)) {
        const std::vector<double> c = numbers_of(l);
        ASSERT_EQ(c.size(), 3u) << file;
        const double y = exp_or_log == 'E' ? std::sqrt(e * (e - 1)) * c[1] + std::sqrt(e) : 1 - c[1];
        ASSERT_GT(y, 0.0) << file << ": " << l;
        const double x = exp_or_log == 'E' ? std::log(y) : y;
        sum += x;
        sum2 += x * x;
        ++n;
        v3.push_back(c[2]);
      }
      ASSERT_EQ(v3.size(), 1000u) << file;
      double m = 0, m2 = 0, m3 = 0;
      for (double v : v3) m += v / 1000;
      for (double v : v3) m2 += (v - m) * (v - m) / 1000, m3 += (v - m) * (v - m) * (v - m) / 1000;
      skewness += m3 / std::pow(m2, 1.5) / 4;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, exp_or_log == 'E' ? 0.0 : 1.0, 0.08);
    if (exp_or_log == 'E') {
      EXPECT_NEAR((sum2 - n * mean * mean) / (n - 1), 1.0, 0.11);
    }
    EXPECT_NEAR(skewness, 1.0, 0.3);
  }
  // E and L on the errors of a model population.
  const auto out = run_job(
      "/TITLE\n TRANSFORMED ERRORS\n/SPECIFICATIONS\n CASES=200; VARIABLES=3; METHOD=ML;\n/EQUATIONS\n"
      " V1 = .8*F1 + E1;\n V2 = .7*F1 + E2;\n V3 = .6*F1 + E3;\n/VARIANCES\n F1 = 1;\n E1 = .36*; E2 = .51*; "
      "E3 = .64*;\n/SIMULATION\n REPLICATIONS=1; SAVE=SEPARATED;\n TRANSFORMATION=E2:E&E3:L;\n/END\n");
  EXPECT_EQ(find_prefix(out, " *** ERROR"), -1);
  EXPECT_EQ(lines("SIM001.DAT").size(), 200u);
}

TEST_F(Simulation, MissingValuesAreWrittenAndReadInTheirOwnLayout) {
  // MISSING=0.1 over 100 cases of 4 eligible variables: int(.1 x 400 + .5)
  // = 40 cells, each an "*" alone in column 13s + 6 of its 13-column slot.
  const std::string job = with(source("sim4.zav"), "REPLICATIONS=3;", "REPLICATIONS=1; MISSING=0.1;");
  run_job(job);
  const auto cases = lines("SIM001.DAT");
  ASSERT_EQ(cases.size(), 100u);
  int stars = 0;
  for (const std::string& l : cases) {
    ASSERT_EQ(l.size(), 80u);
    for (int slot = 0; slot < 4; ++slot) {
      const std::string field = l.substr(13 * slot, 13);
      if (field.find('*') == std::string::npos) continue;
      EXPECT_EQ(field, "     *       ");
      ++stars;
    }
  }
  EXPECT_EQ(stars, 40);
  const std::string data = read("SIM001.DAT"), results = read("ZAVOUT.DAT");
  // A FORMAT changes neither the cases written nor the results read back
  // (on a record of its own: the record must end within 80 columns).
  run_job(with(job, "MISSING=0.1;", "MISSING=0.1;\n FORMAT='(4F10.4)';"));
  EXPECT_EQ(read("SIM001.DAT"), data);
  EXPECT_EQ(read("ZAVOUT.DAT"), results);
}

TEST_F(Simulation, TheSeedStaysBelowTheModulus) {
  // A seed of 2147483647 would fill every word with 0 and make every case
  // equal; 2147483646 is the largest the generator takes.
  auto out = run_job(with(source("sim4.zav"), "REPLICATIONS=3;", "REPLICATIONS=1; SEED=2147483647;"), 1);
  const int at = find_line(out, " *** ERROR IN SIMULATION SECTION");
  ASSERT_GE(at, 0);
  EXPECT_EQ(find_line(out, "  ERROR: THE SEED MUST BE AT MOST 2147483646.", at), at + 2);
  EXPECT_EQ(find_prefix(out, "  SIMULATION PROCEED"), -1);
  out = run_job(with(source("sim4.zav"), "REPLICATIONS=3;", "REPLICATIONS=1; SEED=2147483646;"));
  EXPECT_GE(find_line(out, std::string(20, ' ') + "ORIGINAL SEED             =   2147483646."), 0);
  const auto cases = lines("SIM001.DAT");
  ASSERT_EQ(cases.size(), 100u);
  EXPECT_NE(cases[0], cases[1]);
}

// The first estimate of each record of an /OUTPUT data file, by the
// replication its header names; values in Fortran's D form.
std::vector<std::pair<int, double>> first_estimates(const std::vector<std::string>& file) {
  std::vector<std::pair<int, double>> out;
  const std::string header = "IN REPLICATION";
  for (std::size_t i = 0; i < file.size(); ++i) {
    const auto at = file[i].find(header);
    if (at == std::string::npos) continue;
    const int r = std::atoi(file[i].c_str() + at + header.size());
    for (std::size_t k = i + 1; k < file.size() && file[k].find(header) == std::string::npos; ++k) {
      std::string cell = file[k];
      const auto d = cell.find('D');
      if (d == std::string::npos) continue;
      cell[d] = 'E';
      out.emplace_back(r, std::strtod(cell.c_str(), nullptr));
      break;
    }
  }
  return out;
}

TEST_F(Simulation, AnMcmcChainCountsItsAcceptedSteps) {
  // The chains as computed by reference/mcmc_chain_reference.py (BURN 2,
  // TUNE 0.7; ITERATIONS=0, so each pass evaluates its proposal): mc1 over
  // one variance (S = 2, N = 101, start 1.5) takes 16 steps, 6 rejected;
  // mc2 over two groups' variances (the second S = 0.5, N = 51, start 0.8)
  // takes 30 steps, 20 rejected, some for a singular Sigma. Each accepted
  // replication 3 to 10 writes one record a group holding its point. The
  // log target does not depend on the method when Sigma is the variance.
  struct Case {
    const char* file;
    const char* method;
    std::vector<std::pair<int, double>> records;
  };
  const std::vector<std::pair<int, double>> one = {{3, 1.50350722}, {4, 1.37802232}, {5, 1.93361017},
                                                   {6, 1.86429153}, {7, 1.76456770}, {8, 1.90116381},
                                                   {9, 1.83751819}, {10, 1.83180850}};
  const std::vector<std::pair<int, double>> two = {
      {3, 1.83531341}, {3, 0.34372866}, {4, 1.67713683},  {4, 0.63571355}, {5, 2.23272468}, {5, 0.56639490},
      {6, 2.36932079}, {6, 0.50274929}, {7, 1.91333056},  {7, 0.44059832}, {8, 1.95696691}, {8, 0.40248575},
      {9, 2.12980957}, {9, 0.53465776}, {10, 2.07248815}, {10, 0.49929003}};
  const std::vector<Case> cases = {
      {"mc1.zav", "LS", one}, {"mc1.zav", "ML", one}, {"mc2.zav", "LS", two}, {"mc2.zav", "ML", two}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.method);
    std::filesystem::remove(dir_ / "chain.dat");
    std::string job = source(c.file);
    for (auto at = job.find("METHOD=ML"); at != std::string::npos; at = job.find("METHOD=ML", at + 1))
      job.replace(at, 9, std::string("METHOD=") + c.method);
    for (auto at = job.find("METHOD=LS"); at != std::string::npos; at = job.find("METHOD=LS", at + 1))
      job.replace(at, 9, std::string("METHOD=") + c.method);
    const auto out = run_job(job);
    const auto records = first_estimates(lines("chain.dat"));
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].first, c.records[i].first);
      EXPECT_NEAR(records[i].second, c.records[i].second, 1e-7);
    }
    EXPECT_GE(find_line(out, "     8 REPLICATIONS OUT OF    8 (100.00 PERCENT)"), 0);
    EXPECT_EQ(find_prefix(out, "  SIMULATION PROCEED"), -1);
    EXPECT_EQ(find_line(out, " *** NOTE *** THE MCMC CHAIN IS NOT AVAILABLE IN THIS VERSION."), -1);
  }
}

TEST_F(Simulation, AnMcmcChainDrawsFromTheJobsSeed) {
  // mc1 with SEED=987654321: reference/mcmc_chain_reference.py, its
  // generator seeded with that value, takes 20 steps, 10 rejected, and
  // accepts these points at replications 3 to 10 (the default seed's chain
  // is the test above, so a chain that kept the run's stream fails here).
  const std::vector<std::pair<int, double>> expected = {{3, 1.43726862}, {4, 1.49058673}, {5, 2.09616953},
                                                        {6, 2.01932365}, {7, 2.07045490}, {8, 1.89844218},
                                                        {9, 1.81150054}, {10, 1.96789235}};
  const auto out = run_job(with(source("mc1.zav"), "POPULATION=MC;", "POPULATION=MC; SEED=987654321;"));
  EXPECT_GE(find_line(out, "     8 REPLICATIONS OUT OF    8 (100.00 PERCENT)"), 0);
  const auto records = first_estimates(lines("chain.dat"));
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].first, expected[i].first);
    EXPECT_NEAR(records[i].second, expected[i].second, 1e-7);
  }
}

TEST_F(Simulation, AnMcmcChainThatRejectsEveryStepStops) {
  // mc_stop (reference/mcmc_chain_reference.py): replication 2 sets the
  // reference within 4E-12 of the peak of a target over 10^8 cases, and
  // the 1000 proposals after it are all rejected. The job ends there with
  // the one accepted record, summarised as such.
  const auto out = run_job(source("mc_stop.zav"));
  const std::string warning =
      " *** WARNING *** THE MCMC CHAIN WAS STOPPED AFTER 1000 REJECTED STEPS IN A ROW.";
  const int at = find_line(out, warning);
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(std::count(out.begin(), out.end(), warning), 1);
  const auto records = first_estimates(lines("chain.dat"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].first, 2);
  EXPECT_NEAR(records[0].second, 2.0, 1e-7);
  EXPECT_GT(find_line(out, "     1 REPLICATIONS OUT OF    1 (100.00 PERCENT)"), at);
}

// The chi-square of ML under uncorrelated variables for cases of two
// variables, by hand: the estimates are the sample variances, so F = ln|Sigma|
// - ln|S| + tr(S Sigma^-1) - 2 = -ln(1 - r^2) and T = (N - 1) F.
double uncorrelated_chi_square(const std::vector<std::pair<double, double>>& cases) {
  const double n = static_cast<double>(cases.size());
  double m1 = 0, m2 = 0;
  for (const auto& c : cases) m1 += c.first / n, m2 += c.second / n;
  double s11 = 0, s22 = 0, s12 = 0;
  for (const auto& c : cases) {
    s11 += (c.first - m1) * (c.first - m1);
    s22 += (c.second - m2) * (c.second - m2);
    s12 += (c.first - m1) * (c.second - m2);
  }
  return -(n - 1) * std::log(1 - s12 * s12 / (s11 * s22));
}

// The lines of an output data file where its method blocks begin.
std::vector<std::size_t> block_heads(const std::vector<std::string>& file) {
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < file.size(); ++i)
    if (file[i].compare(0, 8, "ANALYSIS") == 0) heads.push_back(i);
  return heads;
}

std::vector<std::pair<double, double>> pairs_of(const std::vector<std::string>& text) {
  std::vector<std::pair<double, double>> cases;
  for (const std::string& l : text) {
    std::istringstream in(l);
    double a = 0, b = 0;
    in >> a >> b;
    cases.emplace_back(a, b);
  }
  return cases;
}

std::string fixed(double v, int w, int d) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*f", w, d, v);
  return b;
}

// Replication 1 of a six-case bootstrap draws cases 1, 2, 2, 3, 4, 6 (the
// generator's reference), here of the transformed sample t.
void expect_first_draws(const std::vector<std::pair<double, double>>& first,
                        const std::vector<std::pair<double, double>>& t) {
  const int drawn[] = {0, 1, 1, 2, 3, 5};
  ASSERT_EQ(first.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(first[i].first, t[drawn[i]].first, 1e-7) << i;
    EXPECT_NEAR(first[i].second, t[drawn[i]].second, 1e-7) << i;
  }
}

// Replication 1 of a ten-case bootstrap of three variables draws cases 1,
// 2, 3, 4, 5, 5, 7, 8, 9, 10 (the generator's reference), here of the
// transformed sample t; `file` the replication's data file.
void expect_first_ten_draws(const std::vector<std::string>& file, const double (&t)[10][3]) {
  const int drawn[10] = {1, 2, 3, 4, 5, 5, 7, 8, 9, 10};
  std::vector<std::vector<double>> first;
  for (const std::string& l : file)
    if (numbers_of(l).size() == 3) first.push_back(numbers_of(l));
  ASSERT_EQ(first.size(), 10u);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(first[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], t[drawn[i] - 1][j], 1e-6)
          << i << " " << j;
}

// The closing lines of a three-replication model-based bootstrap: `below`
// replications not above the original model's chi-square `reference`.
void expect_count_lines(const std::vector<std::string>& out, int below, double reference) {
  const int at = find_line(out, "  " + std::string(68, '-'));
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(out[at + 1], "  IN" + std::to_string(below).insert(0, 6 - std::to_string(below).size(), ' ') +
                             " MODEL-BASED BOOTSTRAP REPLICATIONS OUT OF     3");
  EXPECT_EQ(out[at + 2],
            "  MODEL CHI-SQUARE WAS LESS THAN THAT OF ORIGINAL MODEL:" + fixed(reference, 13, 3));
}

TEST_F(Simulation, AModelBasedBootstrapDrawsFromTheSampleCarriedToTheModel) {
  write("mbb6.dat", source("mbb6.dat"));
  const auto out = run_job(source("mbb6.zav"));
  const std::vector<std::pair<double, double>> x = {{1.5, 2},   {2, 3.5}, {3, 1},
                                                    {4.5, 3.5}, {5, 5.5}, {6.25, 4}};
  double m1 = 0, m2 = 0, s11 = 0, s22 = 0, s12 = 0;
  for (const auto& c : x) m1 += c.first / 6, m2 += c.second / 6;
  for (const auto& c : x) {
    s11 += (c.first - m1) * (c.first - m1) / 5;
    s22 += (c.second - m2) * (c.second - m2) / 5;
    s12 += (c.first - m1) * (c.second - m2) / 5;
  }
  // The model covariance is diag(s11, s22). By hand, with S = R'R, R =
  // [a b; 0 c], a = sqrt(s11), b = s12 / a, c = sqrt(s22 - b^2), and the
  // model's factor diag(a, d), d = sqrt(s22): T = R^-1 diag(a, d) =
  // [1 -b d / (a c); 0 d / c], so z1 = y1 and z2 = (y2 - y1 b / a) d / c.
  const double a = std::sqrt(s11), b = s12 / a, c = std::sqrt(s22 - b * b), d = std::sqrt(s22);
  std::vector<std::pair<double, double>> t;
  for (const auto& e : x) t.emplace_back(e.first, m2 + ((e.second - m2) - (e.first - m1) * b / a) * d / c);
  // Those six cases are uncorrelated, with the sample's variances.
  EXPECT_NEAR(uncorrelated_chi_square(t), 0.0, 1e-12);

  const double reference = uncorrelated_chi_square(x);  // 2.378 for these data (python)
  const int at = find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED");
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(out[at + 1], "     BY THE ABOVE MODEL WITH OPTIMAL PARAMETER ESTIMATES.");
  EXPECT_EQ(out[at + 2], "     SIMULATIONS BEGIN HERE.");
  // Three replications follow the first estimation.
  EXPECT_GT(find_prefix(out, "  SIMULATION PROCEED IN REPLICATION     3", at), at);
  EXPECT_EQ(find_prefix(out, "  SIMULATION PROCEED IN REPLICATION     4"), -1);

  // Replication 1 draws cases 1, 2, 2, 3, 4, 6 (the generator's reference,
  // as for the ordinary bootstrap of six cases), now transformed.
  expect_first_draws(pairs_of(lines("SIM001.DAT")), t);
  // Every replication's cases are transformed sample cases; those whose
  // chi-square is not above the sample's are counted.
  int below = 0;
  for (const char* f : {"SIM001.DAT", "SIM002.DAT", "SIM003.DAT"}) {
    const auto cases = pairs_of(lines(f));
    ASSERT_EQ(cases.size(), 6u) << f;
    for (const auto& e : cases) {
      const bool known = std::any_of(t.begin(), t.end(), [&](const std::pair<double, double>& u) {
        return std::fabs(u.first - e.first) < 1e-6 && std::fabs(u.second - e.second) < 1e-6;
      });
      EXPECT_TRUE(known) << f << " " << e.first << " " << e.second;
    }
    if (uncorrelated_chi_square(cases) <= reference) ++below;
  }
  expect_count_lines(out, below, reference);
}

// A model-based bootstrap of incomplete data (MISSING=ML; V2 missing in
// cases 3 and 6) carries each pattern's cases to the model, by the
// variant MBT= chooses. The expected cases come from plain python
// (reference/mbb_incomplete_reference.py): the saturated model's covariance
// matrix is the closed-form ML estimate of this monotone pattern, variant 0
// leaves every case as it is, variant 1 takes each pattern's own
// covariances and means (the Cholesky factors in the model's order V2,
// V1), variant 2 the root Sigma* of the patterns' score. The case copy
// holds the complete cases 1, 2, 4, 5 before cases 3 and 6, so the first
// draws 1, 2, 2, 3, 4, 6 are cases 1, 2, 2, 4, 5, 6; a missing V2 stays
// missing (the mark 1.0E30). The tolerance covers the EM and Newton stops.
// With a mean structure (mbb6_missing_means.zav: V1 = *V999 + E1, V2 =
// *V1 + E2, V2's intercept held at zero) each pattern goes to the model's
// covariances and back to the model's means; the same script's second part
// fits that model by the factored likelihood (b = 1.0339806, V2's mean
// 3.8343447 where the saturated one is 3.9284910), variant 0 starting from
// the saturated ML moments (not the model's completed ones that the
// expectation steps leave). With POPULATION=MATRIX
// (mbb6_missing_population.zav) the patterns go to the /MATRIX section's
// [[2, .5], [.5, 1]] and back to the saturated means (the script's third
// part).
TEST_F(Simulation, AModelBasedBootstrapOfIncompleteDataCarriesEachPatternToTheModel) {
  constexpr double kMissing = 1e30;
  struct Variant {
    const char* job;
    const char* setting;
    std::vector<std::pair<double, double>> cases;  // cases 1 to 6
  };
  const char* const kCov = "mbb6_missing.zav";
  const char* const kMeans = "mbb6_missing_means.zav";
  const char* const kPopulation = "mbb6_missing_population.zav";
  const std::vector<Variant> variants = {
      {kCov, "", {{1.5, 2}, {2, 3.5}, {3, kMissing}, {4.5, 3.5}, {5, 5.5}, {6.25, kMissing}}},
      {kCov,
       " MBT=1;",
       {{1.7187357, 2.1858047},
        {2.4022828, 3.7944382},
        {2.0225060, kMissing},
        {4.9866034, 3.7944382},
        {5.7257115, 5.9392829},
        {5.3941607, kMissing}}},
      {kCov,
       " MBT=2;",
       {{1.7800572, 2.1991651},
        {2.3693067, 3.7542053},
        {1.9736099, kMissing},
        {5.0381119, 3.8466860},
        {5.6458576, 5.9139075},
        {5.4430568, kMissing}}},
      {kMeans,
       "",
       {{1.5, 0.9375435}, {2, 2.9925474}, {3, kMissing}, {4.5, 3.3993871}, {5, 6.1122696}, {6.25, kMissing}}},
      {kMeans,
       " MBT=1;",
       {{1.7682952, 1.2149555},
        {2.3225918, 3.3261010},
        {2.0225060, kMissing},
        {5.0940749, 4.0136490},
        {5.6483715, 6.7826732},
        {5.3941607, kMissing}}},
      {kMeans,
       " MBT=2;",
       {{1.6879125, 1.2020014},
        {2.4156625, 3.4697938},
        {2.0514722, kMissing},
        {4.9646797, 3.8330383},
        {5.7650787, 6.8325452},
        {5.3651945, kMissing}}},
      {kPopulation,
       "",
       {{1.8557979, 2.8679745},
        {2.2752399, 4.4706204},
        {3.1141238, kMissing},
        {4.3724498, 2.8737817},
        {4.7918918, 5.1170988},
        {5.8404968, kMissing}}},
      {kPopulation,
       " MBT=1;",
       {{2.0808664, 2.9242416},
        {2.5458569, 4.5382747},
        {2.2941198, kMissing},
        {4.8708097, 2.9983717},
        {5.3358003, 5.2530759},
        {5.1225469, kMissing}}},
      {kPopulation,
       " MBT=2;",
       {{2.5220354, 2.7914450},
        {2.4368189, 4.2978123},
        {1.9888156, kMissing},
        {5.0822309, 3.2739808},
        {4.7922481, 5.3507259},
        {5.4278511, kMissing}}},
  };
  const int drawn[] = {1, 2, 2, 4, 5, 6};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.job);
    std::filesystem::remove(dir_ / "SIM001.DAT");
    write("mbb6_missing.dat", source("mbb6_missing.dat"));
    const auto out = run_job(with(source(v.job), " MBB=6;", std::string(" MBB=6;") + v.setting));
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED BOOTSTRAP"), -1) << v.setting;
    // The estimation's line, or the matrix population's.
    const bool population = std::string(v.job) == kPopulation;
    ASSERT_GT(find_line(out, population
                                 ? " *** DATA FOR MODEL-BASED  ORDINARY   BOOTSTRAP HAS BEEN GENERATED BY THE"
                                 : " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"),
              0)
        << v.setting;
    const auto first = pairs_of(lines("SIM001.DAT"));
    ASSERT_EQ(first.size(), 6u) << v.setting;
    for (int i = 0; i < 6; ++i) {
      const auto& want = v.cases[static_cast<std::size_t>(drawn[i] - 1)];
      EXPECT_NEAR(first[i].first, want.first, 1e-4) << v.setting << " draw " << i;
      if (want.second == kMissing)
        EXPECT_DOUBLE_EQ(first[i].second, kMissing) << v.setting << " draw " << i;
      else
        EXPECT_NEAR(first[i].second, want.second, 1e-4) << v.setting << " draw " << i;
    }
  }
}

// The summary of a model-based bootstrap covers its replications, not the
// estimation on the sample that precedes them: the mean estimates of the
// variances are those of the three replications' cases (divisor N - 1,
// the ML estimates of V1 = E1, V2 = E2), computed here from SIM001.DAT to
// SIM003.DAT. The output data file holds the three replications' blocks
// alone, in order, each with its replication's variances as the parameter
// record (the third line from the block's end, before the model-based
// standard deviations of the dependent and the independent variables).
TEST_F(Simulation, AModelBasedBootstrapsSummaryCoversItsReplicationsOnly) {
  write("mbb6.dat", source("mbb6.dat"));
  const auto out =
      run_job(with(source("mbb6.zav"), "/END", "/OUTPUT\n PARAMETERS; DATA='mbb6out.dat';\n/END"));
  double v1 = 0.0, v2 = 0.0;
  std::vector<std::vector<double>> variances;
  for (const char* f : {"SIM001.DAT", "SIM002.DAT", "SIM003.DAT"}) {
    std::vector<std::pair<double, double>> cases = pairs_of(lines(f));
    ASSERT_EQ(cases.size(), 6u) << f;
    double m1 = 0, m2 = 0;
    for (const auto& c : cases) m1 += c.first / 6, m2 += c.second / 6;
    double s1 = 0, s2 = 0;
    for (const auto& c : cases) {
      s1 += (c.first - m1) * (c.first - m1) / 5;
      s2 += (c.second - m2) * (c.second - m2) / 5;
    }
    v1 += s1 / 3;
    v2 += s2 / 3;
    variances.push_back({s1, s2});
  }
  const std::vector<std::string> file = lines("mbb6out.dat");
  std::vector<std::size_t> heads = block_heads(file);
  ASSERT_EQ(heads.size(), 3u);
  heads.push_back(file.size());
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(std::atoi(file[heads[r]].substr(file[heads[r]].rfind(' ')).c_str()), static_cast<int>(r + 1))
        << file[heads[r]];
    ASSERT_GT(heads[r + 1], heads[r] + 3);
    expect_technical_line(file[heads[r + 1] - 3], variances[r], 5e-7);
  }
  EXPECT_GE(find_line(out, "     3 REPLICATIONS OUT OF    3 (100.00 PERCENT)"), 0);
  const int at = find_line(out, " PARAMETER ESTIMATES");
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at + 2], "   PARAMETER         E1,E1      E2,E2  ");
  const std::vector<double> mean = numbers_of(out[at + 3]);
  ASSERT_EQ(mean.size(), 2u);
  EXPECT_NEAR(mean[0], v1, 5.1e-5);
  EXPECT_NEAR(mean[1], v2, 5.1e-5);
}

// A model-based bootstrap of weighted cases (mbb6_weighted.zav, WT=V3 with
// weights 1, 2, 0.5, 1.5, 1, 1): each case's deviations from the weighted
// means, times its weight, carried from the weighted covariance matrix to
// the model's diag(s11, s22), the written cases weighted 1. The cases, the
// draws of the three replications (the generator re-implemented from its
// definition, its checkpoints) and the means of the replications' ML
// variances come from reference/mbb_weighted_reference.py.
TEST_F(Simulation, AWeightedModelBasedBootstrapCarriesTheWeightedCasesToTheModel) {
  write("mbb6_weighted.dat", source("mbb6_weighted.dat"));
  const auto out = run_job(source("mbb6_weighted.zav"));
  EXPECT_EQ(find_prefix(out, " *** NOTE ***"), -1);
  EXPECT_EQ(find_prefix(out, " *** ERROR ***"), -1);
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  const std::vector<std::pair<double, double>> t = {
      {1.5, 2.6914854993},          {0.4285714286, 5.1056775867}, {3.2857142857, 2.0935459564},
      {4.9642857143, 2.8414348910}, {5.0, 5.2561086882},          {6.25, 2.7974616642}};
  const std::vector<std::vector<int>> drawn = {{1, 2, 2, 3, 4, 6}, {1, 3, 4, 4, 5, 5}, {2, 2, 4, 4, 4, 6}};
  const char* const files[] = {"SIM001.DAT", "SIM002.DAT", "SIM003.DAT"};
  for (std::size_t r = 0; r < 3; ++r) {
    const std::vector<std::string> text = lines(files[r]);
    ASSERT_EQ(text.size(), 6u) << files[r];
    const auto cases = pairs_of(text);
    for (std::size_t i = 0; i < 6; ++i) {
      const auto& want = t[static_cast<std::size_t>(drawn[r][i] - 1)];
      EXPECT_NEAR(cases[i].first, want.first, 1e-7) << files[r] << " " << i;
      EXPECT_NEAR(cases[i].second, want.second, 1e-7) << files[r] << " " << i;
      // The weight's place holds 1.
      EXPECT_EQ(text[i].substr(26), "    1.0000000") << files[r] << " " << i;
    }
  }
  EXPECT_GE(find_line(out, "  SIMULATION PROCEED IN REPLICATION     3, SEED IS  1242649532.00"), 0);
  EXPECT_GE(find_line(out, "     3 REPLICATIONS OUT OF    3 (100.00 PERCENT)"), 0);
  const int at = find_line(out, " PARAMETER ESTIMATES");
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at + 2], "   PARAMETER         E1,E1      E2,E2  ");
  const std::vector<double> mean = numbers_of(out[at + 3]);
  ASSERT_EQ(mean.size(), 2u);
  EXPECT_NEAR(mean[0], 4.8659863946, 5.1e-5);
  EXPECT_NEAR(mean[1], 1.6842678487, 5.1e-5);
}

// The weighted cases of mbb6_weighted.zav carried to a /MATRIX population
// [[2, .5], [.5, 1]] in place of the model, each times its weight; the
// cases from reference/mbb_weighted_reference.py (its sixth part), drawn
// 1, 2, 2, 3, 4, 6 by replication 1.
TEST_F(Simulation, AWeightedModelBasedBootstrapOfAMatrixPopulationCarriesTheWeightedCases) {
  write("mbb6_weighted.dat", source("mbb6_weighted.dat"));
  std::string job =
      with(source("mbb6_weighted.zav"), "SAVE=SEPARATED;", "SAVE=SEPARATED; POPULATION=MATRIX;");
  // The matrix has a row for each of the file's three variables; the
  // weight V3's is not used.
  job = with(with(job, "REPLICATIONS=3;", "REPLICATIONS=1;"), "/END", "/MATRIX\n 2\n .5 1\n 0 0 1\n/END");
  const auto out = run_job(job);
  EXPECT_EQ(find_prefix(out, " *** NOTE ***"), -1);
  ASSERT_GT(find_line(out, " *** DATA FOR MODEL-BASED  ORDINARY   BOOTSTRAP HAS BEEN GENERATED BY THE"), 0);
  expect_first_draws(pairs_of(lines("SIM001.DAT")), {{1.9854499, 2.5047620},
                                                     {1.1651162, 4.0585553},
                                                     {3.3526729, 2.4109346},
                                                     {4.6378625, 3.2771118},
                                                     {4.6652069, 5.0431756},
                                                     {5.6222630, 3.4911749}});
}

// Incomplete data with case weights (mbb7_missing_weighted.zav): the case
// whose weight is missing stays out of the case copy, and the replications
// draw from the six cases written (int(6 u) + 1: 1, 2, 2, 3, 4, 6 of the
// copy). The target diag(2, 1) is the fixed model's, or the /MATRIX
// section's; the sample the EM moments. The copy's cases from
// reference/mbb_weighted_reference.py (its fourth part).
TEST_F(Simulation, AModelBasedBootstrapOfWeightedIncompleteDataLeavesOutTheCaseWithoutItsWeight) {
  constexpr double kMissing = 1e30;
  const std::vector<std::pair<double, double>> copy = {{1.7073664, 3.2144822}, {2.1604155, 5.0046781},
                                                       {4.4256611, 2.4694296}, {4.8787102, 5.0253740},
                                                       {3.0665137, kMissing},  {6.0113331, kMissing}};
  // Replication 1 draws 1, 2, 2, 3, 4, 6 in group 1 and, from the
  // checkpoint, 1, 3, 4, 4, 5, 5 in a group 2.
  const std::vector<int> drawn = {1, 2, 2, 3, 4, 6, 1, 3, 4, 4, 5, 5};
  write("mbb7_missing_weighted.dat", source("mbb7_missing_weighted.dat"));
  const std::string job = source("mbb7_missing_weighted.zav");
  // Two groups of the same cases: each carries its saturated EM moments,
  // not the moments the model's expectation steps completed.
  const std::string once = with(job, "REPLICATIONS=2;", "REPLICATIONS=1;");
  const std::string two = with(once, "/SPECIFICATIONS\n", "/SPECIFICATIONS\n GROUPS=2;\n") +
                          with(once, "/TECHNICAL\n CONV=0.00000001;\n", "");
  const struct {
    const char* name;
    std::string job, line;
    std::size_t cases;
  } routes[] = {
      {"model", job, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED", 6},
      {"population",
       with(with(job, "SAVE=SEPARATED;", "SAVE=SEPARATED; POPULATION=MATRIX;"), "/END",
            "/MATRIX\n 2\n 0 1\n 0 0 1\n/END"),
       " *** DATA FOR MODEL-BASED  ORDINARY   BOOTSTRAP HAS BEEN GENERATED BY THE", 6},
      {"two groups", two, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED", 12},
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(dir_ / "SIM001.DAT");
    const auto out = run_job(r.job);
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED"), -1);
    ASSERT_GT(find_line(out, r.line), 0);
    EXPECT_GE(find_line(out, "                    SAMPLE SIZE               :      6"), 0);
    const auto first = pairs_of(lines("SIM001.DAT"));
    ASSERT_EQ(first.size(), r.cases);
    for (std::size_t i = 0; i < r.cases; ++i) {
      const auto& want = copy[static_cast<std::size_t>(drawn[i] - 1)];
      EXPECT_NEAR(first[i].first, want.first, 1e-6) << i;
      if (want.second == kMissing)
        EXPECT_DOUBLE_EQ(first[i].second, kMissing) << i;
      else
        EXPECT_NEAR(first[i].second, want.second, 1e-6) << i;
    }
    if (r.cases == 6) {
      EXPECT_GE(find_line(out, "  SIMULATION PROCEED IN REPLICATION     2, SEED IS  2041423428.00"), 0);
    }
  }
}

// A model-based bootstrap of a CV1 analysis by LS (D10's cases with V1 and
// V2 swapped, so that the chain's closed-form solution a < b < c is
// positive definite): each case's deviations over its mean are carried
// from the CV matrix to the model's [[a, a, a], [a, b, b], [a, b, c]] and
// multiplied back; the replications' estimates are the same closed form
// on the drawn cases. Cases, draws and means over the three replications
// from reference/mbb_weighted_reference.py (its second part).
TEST_F(Simulation, AModelBasedBootstrapOfACvAnalysisCarriesTheCasesToTheModelsCoefficients) {
  write("d10s.dat", "3 2 1\n5 4 3\n4 3 2\n6 5 4\n7 6 6\n5 4 3\n8 7 5\n5 5 4\n4 3 2\n6 6 5\n");
  const auto out = run_job(
      "/TITLE\n d10 cv\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW; DATA='d10s.dat';"
      " ANALYSIS=CV; METHOD=LS;\n/MODEL\n CV1 V1 TO V3;\n/SIMULATION\n MBB=10; REPLICATIONS=3;"
      " SAVE=SEPARATED;\n/OUTPUT\n PARAMETERS;\n/END\n");
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED"), -1);
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  const double t[10][3] = {
      {2.7099510984, 1.9649615766, 1.3179923237}, {4.9621675346, 3.7905265441, 2.9248194093},
      {3.8360593165, 2.8777440604, 2.1214058665}, {6.0882757527, 4.7033090279, 3.7282329522},
      {7.2143839708, 5.6160915116, 6.4010787158}, {4.9621675346, 3.7905265441, 2.9248194093},
      {8.3404921889, 6.5288739954, 3.4656278171}, {4.9621675346, 5.9687200979, 4.5956020484},
      {3.8360593165, 2.8777440604, 2.1214058665}, {6.0882757527, 6.8815025816, 5.3990155912}};
  expect_first_ten_draws(lines("SIM001.DAT"), t);
  const int at = find_line(out, " PARAMETER ESTIMATES");
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at + 2], "   PARAMETER         F1,F1      F2,F1      F2,F2      F3,F1      F3,F2  ");
  const std::vector<double> mean = numbers_of(out[at + 3]);
  ASSERT_EQ(mean.size(), 5u);
  const double a = 0.0943958641, b = 0.1395605238;
  const double expected[5] = {a, a, b, a, b};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(mean[k], expected[k], 5.1e-5) << k;
  const int last = find_line(out, "   PARAMETER         F3,F3  ", at);
  ASSERT_GT(last, at);
  const std::vector<double> c = numbers_of(out[last + 1]);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0], 0.1904272561, 5.1e-5);
}

// A CV3 chain in the computed order (cv3_computed.zav, /TECHNICAL CV=FR):
// the rankings start the chain at V3, which becomes the independent V
// after the data pass kept the sample, so the moments are in the order
// V1, V2, V3 and the kept cases are taken in it. The chain's LS solution
// a, b, c is CV1's closed form in the order V3, V2, V1; the cases (the
// first replication draws 1, 2, 3, 4, 5, 5, 7, 8, 9, 10) from
// reference/mbb_weighted_reference.py (its fifth part).
const double kCv3Carried[10][3] = {{1.0, 2.0365965565, 3.1814673205}, {3.0, 4.0073193113, 5.2424074476},
                                   {2.0, 3.0219579339, 4.2119373840}, {4.0, 4.9926806887, 6.2728775112},
                                   {6.0, 4.9594391185, 6.5571607609}, {3.0, 4.0073193113, 5.2424074476},
                                   {5.0, 7.9820063911, 9.0800044522}, {4.0, 4.9926806887, 3.9846651141},
                                   {2.0, 3.0219579339, 4.2119373840}, {5.0, 5.9780420661, 5.0151351777}};

TEST_F(Simulation, AModelBasedBootstrapOfAChainInTheComputedOrderTakesTheCasesInTheMomentsOrder) {
  write("cv3_computed.dat", source("cv3_computed.dat"));
  const auto out = run_job(source("cv3_computed.zav"));
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED"), -1);
  EXPECT_GE(find_line(out, "            INDEPENDENT V'S :     3"), 0);
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  expect_first_ten_draws(lines("SIM001.DAT"), kCv3Carried);
  EXPECT_GE(find_line(out, "     3 REPLICATIONS OUT OF    3 (100.00 PERCENT)"), 0);
}

// The same chain in two groups of the same cases (cv3_computed_groups.zav):
// each group's kept cases are put in its own moments' order, so every case
// of the replication's file, group 1's ten then group 2's ten, is one of
// the ten carried cases of the one-group reference (its fifth part); the
// cases the groups draw are the generator's.
TEST_F(Simulation, EachGroupCarriesItsChainInTheComputedOrderInItsMomentsOrder) {
  write("cv3_computed.dat", source("cv3_computed.dat"));
  const auto out = run_job(source("cv3_computed_groups.zav"));
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED"), -1);
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  std::vector<std::vector<double>> cases;
  for (const std::string& l : lines("SIM001.DAT"))
    if (numbers_of(l).size() == 3) cases.push_back(numbers_of(l));
  ASSERT_EQ(cases.size(), 20u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    bool found = false;
    for (const auto& want : kCv3Carried) {
      bool same = true;
      for (int j = 0; j < 3; ++j)
        same = same && std::abs(cases[i][static_cast<std::size_t>(j)] - want[j]) < 1e-6;
      found = found || same;
    }
    EXPECT_TRUE(found) << "case " << i + 1 << ": " << cases[i][0] << " " << cases[i][1] << " " << cases[i][2];
  }
  EXPECT_GE(find_line(out, "  IN     1 MODEL-BASED BOOTSTRAP REPLICATIONS OUT OF     1"), 0);
}

// The model-based bootstrap of D10's RA and RM analyses by ML (the one-factor
// models of the model tests): RA's cases keep their means and go from
// their covariances to the model's raw moments less m m'; RM's block is
// s + 2 m m' (the raw moments as a moment structure's covariances), its
// cases go to the model's block less 2 mu mu' and back to its means. The
// first replication's draws (cases 1, 2, 3, 4, 5, 5, 7, 8, 9, 10) from
// reference/mbb_weighted_reference.py (its third part); the tolerance
// covers the fits' stop.
TEST_F(Simulation, AModelBasedBootstrapOfRaAndRmAnalysesCarriesTheRawMoments) {
  const struct {
    const char* analysis;
    double cases[10][3];
  } routes[] = {
      {"RA",
       {
           {1.9871063192, 3.0087548522, 1.1049376794},
           {3.9974212638, 4.9958633752, 3.2423805778},
           {2.9922637915, 4.0023091137, 2.1736591286},
           {5.0025787362, 5.9894176366, 4.3111020270},
           {6.0077362085, 6.9829718981, 6.2489345449},
           {3.9974212638, 4.9958633752, 3.2423805778},
           {7.0128936808, 7.9765261596, 5.5794338566},
           {5.0025787362, 5.0262151071, 2.9273955150},
           {2.9922637915, 4.0023091137, 2.1736591286},
           {6.0077362085, 6.0197693686, 3.9961169642},
       }},
      {"RM",
       {
           {1.6110108799, 3.3362652273, 1.2149802835},
           {3.9222021760, 5.2612514783, 3.4240704281},
           {2.7666065279, 4.2987583528, 2.3195253558},
           {5.0777978240, 6.2237446038, 4.5286155004},
           {6.2333934721, 7.1862377292, 9.4808604923},
           {3.9222021760, 5.2612514783, 3.4240704281},
           {7.3889891201, 8.1487308547, 2.8900057255},
           {5.0777978240, 4.0112543987, 2.1469006791},
           {2.7666065279, 4.2987583528, 2.3195253558},
           {6.2333934721, 4.9737475242, 3.2514457514},
       }},
  };
  const int drawn[10] = {1, 2, 3, 4, 5, 5, 7, 8, 9, 10};
  write("d10.dat", kD10Cases);
  for (const auto& r : routes) {
    SCOPED_TRACE(r.analysis);
    std::filesystem::remove(dir_ / "SIM001.DAT");
    const auto out =
        run_job(std::string("/TITLE\n d10\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;") +
                " DATA='d10.dat'; ANALYSIS=" + r.analysis + "; METHOD=ML;\n/EQUATIONS\n" +
                d10_one_factor_sections(r.analysis) +
                "/SIMULATION\n MBB=10; REPLICATIONS=1; SAVE=SEPARATED;\n/END\n");
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED"), -1);
    ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
    std::vector<std::vector<double>> first;
    for (const std::string& l : lines("SIM001.DAT"))
      if (numbers_of(l).size() == 3) first.push_back(numbers_of(l));
    ASSERT_EQ(first.size(), 10u);
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(first[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], r.cases[drawn[i] - 1][j],
                    1e-4)
            << i << " " << j;
  }
}

// Two groups: the output data file holds one block per group and
// replication, none for the estimation on the samples.
TEST_F(Simulation, AModelBasedBootstrapOfTwoGroupsWritesItsReplicationsOnly) {
  write("mbb6.dat", source("mbb6.dat"));
  write("mbb2_g2.dat", source("mbb2_g2.dat"));
  const std::string job = source("mbb2.zav");
  const auto first_end = job.find("/END");
  ASSERT_NE(first_end, std::string::npos);
  run_job(job.substr(0, first_end) + "/OUTPUT\n PARAMETERS; DATA='m2.tec';\n" + job.substr(first_end));
  const std::vector<std::string> file = lines("m2.tec");
  std::vector<int> replications;
  for (const std::size_t h : block_heads(file))
    replications.push_back(std::atoi(file[h].substr(file[h].rfind(' ')).c_str()));
  EXPECT_EQ(replications, (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

// A bootstrap of 4 of b6.dat's 6 cases over two replications: every
// replication analyses the 4 cases it drew (the output data file's count
// 4 in each block), so the ML standard error of V2's variance v (the
// first parameter; its estimate the variance of the drawn V2 values,
// divisor 3) is v sqrt(2 / (4 - 1)), the normal-theory closed form with
// the engine's N - 1 (replication 1 used the 6 cases of the sample). The
// draws still come from all 6 cases.
TEST_F(Simulation, ABootstrapReplicationAnalysesTheCasesItDrew) {
  write("b6.dat", source("b6.dat"));
  run_job(with(with(source("b6.zav"), "BOOTSTRAP=6;", "BOOTSTRAP=4; REPLICATIONS=2;"), "COVARIANCE;",
               "PARAMETERS; STANDARD;"));
  const std::vector<std::string> file = lines("b6out.dat");
  std::vector<std::size_t> heads = block_heads(file);
  ASSERT_EQ(heads.size(), 2u);
  heads.push_back(file.size());
  for (std::size_t r = 0; r < 2; ++r) {
    const auto cases = pairs_of(lines(r == 0 ? "SIM001.DAT" : "SIM002.DAT"));
    ASSERT_EQ(cases.size(), 4u);
    double m = 0, v = 0;
    for (const auto& c : cases) m += c.second / 4;
    for (const auto& c : cases) v += (c.second - m) * (c.second - m) / 3;
    const std::size_t end = heads[r + 1];
    ASSERT_GT(end, heads[r] + 5);
    EXPECT_EQ(std::atoi(file[end - 5].c_str()), 4) << file[end - 5];
    const std::vector<double> estimates = technical_fields(file[end - 4]),
                              errors = technical_fields(file[end - 3]);
    ASSERT_EQ(estimates.size(), 3u);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NEAR(estimates[0], v, 1e-7 * v) << r + 1;
    EXPECT_NEAR(errors[0], v * std::sqrt(2.0 / 3.0), 1e-7 * v) << r + 1;
  }
  bool case5 = false;
  for (const auto& c : pairs_of(lines("SIM002.DAT"))) case5 = case5 || (c.first == 5.0 && c.second == 5.5);
  EXPECT_TRUE(case5);
}

// Means, variances and the correlation of cases of two variables (divisor
// N - 1, as the sample moments analysed).
struct PairMoments {
  double m1 = 0, m2 = 0, s11 = 0, s22 = 0, s12 = 0;
};

PairMoments pair_moments(const std::vector<std::pair<double, double>>& cases) {
  PairMoments p;
  const double n = static_cast<double>(cases.size());
  for (const auto& c : cases) p.m1 += c.first / n, p.m2 += c.second / n;
  for (const auto& c : cases) {
    p.s11 += (c.first - p.m1) * (c.first - p.m1) / (n - 1);
    p.s22 += (c.second - p.m2) * (c.second - p.m2) / (n - 1);
    p.s12 += (c.first - p.m1) * (c.second - p.m2) / (n - 1);
  }
  return p;
}

// The ML chi-square of V1 = *V999 + E1, V2 = E2 (mean of V2 held at 0,
// uncorrelated errors), by hand: the normal likelihood with means
// separates, so the estimates are mu1 = m1, var1 = s11, var2 = s22 + m2^2,
// and F = ln|Sigma| - ln|S| + tr(S Sigma^-1) + (m - mu)' Sigma^-1 (m - mu) - 2
// = ln(1 + m2^2 / s22) - ln(1 - r^2); T = (N - 1) F.
double zero_mean_chi_square(const std::vector<std::pair<double, double>>& cases) {
  const PairMoments p = pair_moments(cases);
  const double n = static_cast<double>(cases.size());
  return (n - 1) * (std::log(1 + p.m2 * p.m2 / p.s22) - std::log(1 - p.s12 * p.s12 / (p.s11 * p.s22)));
}

// The augmented moment matrix with V999 (ANALYSIS=AM) holds the same raw
// moments; its ML fit separates V2 from (V1, V999), which it fits exactly,
// so its model moments are the moment analysis's and so are the cases.
TEST_F(Simulation, AModelBasedBootstrapOfAMeanStructureCarriesTheCasesToTheModelsMeans) {
  write("mbb6.dat", source("mbb6.dat"));
  {
    std::filesystem::remove(dir_ / "SIM001.DAT");
    const auto am = run_job(with(source("mbb6_means.zav"), "ANALYSIS=MOMENT;", "ANALYSIS=AM;"));
    EXPECT_EQ(find_prefix(am, " *** NOTE *** THE MODEL-BASED BOOTSTRAP OF A MEAN STRUCTURE"), -1);
    ASSERT_GT(find_line(am, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  }
  const auto am_first = pairs_of(lines("SIM001.DAT"));
  const auto out = run_job(source("mbb6_means.zav"));
  const std::vector<std::pair<double, double>> x = {{1.5, 2},   {2, 3.5}, {3, 1},
                                                    {4.5, 3.5}, {5, 5.5}, {6.25, 4}};
  const PairMoments s = pair_moments(x);
  // The model's moments (above): means (m1, 0), covariances diag(s11,
  // s22 + m2^2). With S = R'R, R = [a b; 0 c] and the model's factor
  // diag(a, d), d = sqrt(s22 + m2^2), T = [1 -b d / (a c); 0 d / c]: the
  // centred case y goes to z1 = y1, z2 = (y2 - y1 b / a) d / c, and back
  // to the model's means: (z1 + m1, z2).
  const double a = std::sqrt(s.s11), b = s.s12 / a, c = std::sqrt(s.s22 - b * b),
               d = std::sqrt(s.s22 + s.m2 * s.m2);
  std::vector<std::pair<double, double>> t;
  for (const auto& e : x) t.emplace_back(e.first, ((e.second - s.m2) - (e.first - s.m1) * b / a) * d / c);
  // Those six cases fit the model exactly: their means are the model's,
  // their covariances diag(s11, s22 + m2^2).
  const PairMoments u = pair_moments(t);
  EXPECT_NEAR(u.m1, s.m1, 1e-12);
  EXPECT_NEAR(u.m2, 0.0, 1e-12);
  EXPECT_NEAR(u.s12, 0.0, 1e-12);
  EXPECT_NEAR(u.s22, s.s22 + s.m2 * s.m2, 1e-12);

  const double reference = zero_mean_chi_square(x);
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED BOOTSTRAP OF A MEAN STRUCTURE"), -1);
  // Replication 1 draws cases 1, 2, 2, 3, 4, 6 (the generator's reference).
  expect_first_draws(pairs_of(lines("SIM001.DAT")), t);
  expect_first_draws(am_first, t);
  int below = 0;
  for (const char* f : {"SIM001.DAT", "SIM002.DAT", "SIM003.DAT"}) {
    const auto cases = pairs_of(lines(f));
    ASSERT_EQ(cases.size(), 6u) << f;
    if (zero_mean_chi_square(cases) <= reference) ++below;
  }
  expect_count_lines(out, below, reference);
}

// A model with a path between measured variables: V1 = *V999 + E1, V2 =
// *V1 + E2 on mbb6.dat's complete cases. The model fits the raw moments
// (divisor N - 1) exactly and gives V2 the mean b m1, b = S21 / S11 of the
// raw moments; its covariances are those raw moments less the model's mean
// products. By hand: T = R_S^-1 R_Sigma of the 2 x 2 upper factors, z = (x
// - m) T + the model's means. The model moments are those of the
// estimates, not of the Beta value the report turns to its printed sign.
TEST_F(Simulation, AModelBasedBootstrapOfAModelWithAPathTakesTheModelsMoments) {
  write("mbb6.dat", source("mbb6.dat"));
  const auto out = run_job(with(with(source("mbb6_means.zav"), " V2 = E2;", " V2 = *V1 + E2;"),
                                "REPLICATIONS=3;", "REPLICATIONS=1;"));
  const std::vector<std::pair<double, double>> x = {{1.5, 2},   {2, 3.5}, {3, 1},
                                                    {4.5, 3.5}, {5, 5.5}, {6.25, 4}};
  const PairMoments s = pair_moments(x);
  const double r11 = s.s11 + s.m1 * s.m1, r21 = s.s12 + s.m1 * s.m2, r22 = s.s22 + s.m2 * s.m2;
  const double b = r21 / r11, mu2 = b * s.m1;
  const double t11 = r11 - s.m1 * s.m1, t21 = r21 - s.m1 * mu2, t22 = r22 - mu2 * mu2;
  // Upper factors [a c; 0 d] of the sample and the target covariances.
  const double a = std::sqrt(s.s11), c = s.s12 / a, d = std::sqrt(s.s22 - c * c);
  const double al = std::sqrt(t11), ga = t21 / al, de = std::sqrt(t22 - ga * ga);
  // R_S^-1 = [1/a -c/(a d); 0 1/d]; T = R_S^-1 [al ga; 0 de].
  const double T11 = al / a, T12 = ga / a - c * de / (a * d), T22 = de / d;
  std::vector<std::pair<double, double>> t;
  for (const auto& e : x) {
    const double y1 = e.first - s.m1, y2 = e.second - s.m2;
    t.emplace_back(y1 * T11 + s.m1, y1 * T12 + y2 * T22 + mu2);
  }
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  expect_first_draws(pairs_of(lines("SIM001.DAT")), t);
}

// A correlation structure analyses the correlations, so the transformation
// of the sample's correlations to the model's (V1 = E1, V2 = E2: the
// identity) applies to the standardised cases, which then get their
// standard deviations and means back. By hand, with r the sample
// correlation and c = sqrt(1 - r^2): z1 = y1, z2 = (y2 - r y1) / c of the
// standardised y; the six cases' correlation is then 0 (the raw deviations
// carried by the correlations' T keep a correlation of -0.134). With means
// (ANALYSIS=CM, mbb6_means.zav: V1 = *V999 + E1, V2 = E2) the cases go back
// to the model's means (m1, 0) instead.
TEST_F(Simulation, AModelBasedBootstrapOfACorrelationStructureCarriesTheStandardisedCases) {
  write("mbb6.dat", source("mbb6.dat"));
  const auto out = run_job(with(with(source("mbb6.zav"), "METHOD=ML;", "METHOD=ML;\n ANALYSIS=CORRELATION;"),
                                "REPLICATIONS=3;", "REPLICATIONS=1;"));
  const std::vector<std::pair<double, double>> x = {{1.5, 2},   {2, 3.5}, {3, 1},
                                                    {4.5, 3.5}, {5, 5.5}, {6.25, 4}};
  const PairMoments s = pair_moments(x);
  const double d1 = std::sqrt(s.s11), d2 = std::sqrt(s.s22), r = s.s12 / (d1 * d2), c = std::sqrt(1 - r * r);
  std::vector<std::pair<double, double>> t;
  for (const auto& e : x) {
    const double y1 = (e.first - s.m1) / d1, y2 = (e.second - s.m2) / d2;
    t.emplace_back(y1 * d1 + s.m1, (y2 - r * y1) / c * d2 + s.m2);
  }
  EXPECT_NEAR(pair_moments(t).s12, 0.0, 1e-12);
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  expect_first_draws(pairs_of(lines("SIM001.DAT")), t);

  const auto cm = run_job(with(with(source("mbb6_means.zav"), "ANALYSIS=MOMENT;", "ANALYSIS=CM;"),
                               "REPLICATIONS=3;", "REPLICATIONS=1;"));
  EXPECT_EQ(find_prefix(cm, " *** NOTE *** THE MODEL-BASED BOOTSTRAP OF A MEAN STRUCTURE"), -1);
  ASSERT_GT(find_line(cm, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  for (auto& e : t) e.second -= s.m2;
  expect_first_draws(pairs_of(lines("SIM001.DAT")), t);
}

// With POPULATION=MATRIX the sample is carried to the /MATRIX section's
// covariance matrix [[2, .5], [.5, 1]] before any estimation. By hand, with
// S = R'R, R = [a b; 0 c] and the target's factor [al be; 0 ga] (al =
// sqrt 2, be = .5 / al, ga = sqrt(1 - be^2)): T = R^-1 [al be; 0 ga], so
// z1 = y1 al / a, z2 = y1 (be / a - b ga / (a c)) + y2 ga / c, and the
// sample means go back on.
TEST_F(Simulation, AModelBasedBootstrapOfAMatrixPopulationCarriesTheSampleToIt) {
  write("mbb6.dat", source("mbb6.dat"));
  const auto out = run_job(source("mbb6_population.zav"));
  const std::vector<std::pair<double, double>> x = {{1.5, 2},   {2, 3.5}, {3, 1},
                                                    {4.5, 3.5}, {5, 5.5}, {6.25, 4}};
  const PairMoments s = pair_moments(x);
  const double a = std::sqrt(s.s11), b = s.s12 / a, c = std::sqrt(s.s22 - b * b);
  const double al = std::sqrt(2.0), be = 0.5 / al, ga = std::sqrt(1 - be * be);
  std::vector<std::pair<double, double>> t;
  for (const auto& e : x) {
    const double y1 = e.first - s.m1, y2 = e.second - s.m2;
    t.emplace_back(s.m1 + y1 * al / a, s.m2 + y1 * (be / a - b * ga / (a * c)) + y2 * ga / c);
  }
  // Those cases have the target's covariances and the sample's means.
  const PairMoments u = pair_moments(t);
  EXPECT_NEAR(u.s11, 2.0, 1e-12);
  EXPECT_NEAR(u.s12, 0.5, 1e-12);
  EXPECT_NEAR(u.s22, 1.0, 1e-12);
  EXPECT_NEAR(u.m1, s.m1, 1e-12);
  EXPECT_NEAR(u.m2, s.m2, 1e-12);

  const int at = find_line(out, " *** DATA FOR MODEL-BASED  ORDINARY   BOOTSTRAP HAS BEEN GENERATED BY THE");
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at + 1], "     ABOVE MATRIX AND THE MODEL SIGMA GIVEN IN THE /MATRIX SECTION.");
  EXPECT_GT(find_prefix(out, "  SIMULATION PROCEED IN REPLICATION     3", at), at);
  expect_first_draws(pairs_of(lines("SIM001.DAT")), t);
}

// The summary of several groups reads each group's estimates from that
// group's own block of every replication. (1) Two groups drawn from a
// model population, four replications: each group's printed means against
// the means of its blocks' estimates in ZAVOUT.DAT, computed here. (2) Two
// groups with a cluster variable (V3), one pass: V1 and V2 uncorrelated,
// E1's variance shared, so by ML E2's estimate is each group's sample
// variance (divisor n - 1) and E1's the pooled sum_g (n_g - 1) s_g / (N - 2).
TEST_F(Simulation, SeveralGroupsAreSummarisedFromTheirOwnBlocks) {
  const std::string two =
      "/TITLE\n two groups\n/SPECIFICATIONS\n GROUPS=2; CASES=150; VARIABLES=4; METHOD=ML;\n"
      "/EQUATIONS\n V1 = .9*F1 + E1;\n V2 = .5*F1 + E2;\n V3 = .65*F1 + E3;\n V4 = .5*F1 + E4;\n"
      "/VARIANCES\n F1 = 1;\n E1 TO E4 = .5*;\n/SIMULATION\n REPLICATIONS=4;\n/OUTPUT\n PARAMETERS;\n/END\n"
      "/TITLE\n group 2\n/SPECIFICATIONS\n CASES=150; VARIABLES=4; METHOD=ML;\n"
      "/EQUATIONS\n V1 = .9*F1 + E1;\n V2 = .5*F1 + E2;\n V3 = .65*F1 + E3;\n V4 = .5*F1 + E4;\n"
      "/VARIANCES\n F1 = 1;\n E1 TO E4 = .6*;\n/SIMULATION\n REPLICATIONS=4;\n"
      "/CONSTRAINTS\n (1,V1,F1) = (2,V1,F1);\n/END\n";
  auto group_means = [](const std::vector<std::string>& out, int from, int g) {
    const int at = find_line(out, " PARAMETER ESTIMATES FOR GROUP  " + std::to_string(g), from);
    EXPECT_GT(at, from) << g;
    return at > from ? numbers_of(out[at + 3].substr(17)) : std::vector<double>{};
  };
  {
    const auto out = run_job(two);
    const int sum = find_prefix(out, " SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML");
    ASSERT_GE(sum, 0);
    EXPECT_GT(find_line(out, "     4 REPLICATIONS OUT OF    4 (100.00 PERCENT)", sum), sum);
    // Each group's block: its heading, then its estimates 14 lines on.
    const auto records = lines("ZAVOUT.DAT");
    std::vector<std::vector<double>> pa[2];
    int block = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i].rfind("ANALYS", 0) == 0) pa[block++ % 2].push_back(numbers_of(records[i + 14]));
    for (int g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      ASSERT_EQ(pa[g].size(), 4u);
      const std::vector<double> mean = group_means(out, sum, g + 1);
      ASSERT_EQ(mean.size(), 5u);
      for (int j = 0; j < 5; ++j) {
        double m = 0;
        for (const auto& r : pa[g]) m += r[j] / 4;
        EXPECT_NEAR(mean[j], m, 5.1e-5) << j;
      }
    }
  }
  {
    const double x[2][6][2] = {{{1.5, 2}, {2, 3.5}, {3, 1}, {4.5, 3.5}, {5, 5.5}, {6.25, 4}},
                               {{.5, 1}, {1.5, -1}, {2, 2.5}, {3.5, 0}, {4, 3}, {5.5, 2.25}}};
    double var[2][2];
    for (int g = 0; g < 2; ++g) {
      std::ostringstream d;
      for (int i = 0; i < 6; ++i) d << x[g][i][0] << ' ' << x[g][i][1] << ' ' << 1 + i / 3 << '\n';
      write("c" + std::to_string(g + 1) + ".dat", d.str());
      for (int j = 0; j < 2; ++j) {
        double m = 0, ss = 0;
        for (int i = 0; i < 6; ++i) m += x[g][i][j] / 6;
        for (int i = 0; i < 6; ++i) ss += (x[g][i][j] - m) * (x[g][i][j] - m);
        var[g][j] = ss / 5;
      }
    }
    auto group = [](int g) {
      return "/TITLE\n group " + std::to_string(g) + "\n/SPECIFICATIONS\n DATA='c" + std::to_string(g) +
             ".dat'; MATRIX=RAW; CASES=6; VARIABLES=3;\n METHOD=ML; CLUSTER=V3;" +
             (g == 1 ? " GROUPS=2;" : "") +
             "\n/EQUATIONS\n V1 = E1;\n V2 = E2;\n/VARIANCES\n E1 = *; E2 = *;\n" +
             (g == 1 ? "/OUTPUT\n PARAMETERS;\n" : "/CONSTRAINTS\n (1,E1,E1) = (2,E1,E1);\n") + "/END\n";
    };
    const auto out = run_job(group(1) + group(2));
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE REPLICATION SUMMARY OF A"), -1);
    const int sum = find_prefix(out, " SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML");
    ASSERT_GE(sum, 0);
    EXPECT_GT(find_line(out, "     1 REPLICATIONS OUT OF    1 (100.00 PERCENT)", sum), sum);
    const double pooled = (var[0][0] + var[1][0]) / 2;
    for (int g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double> mean = group_means(out, sum, g + 1);
      ASSERT_EQ(mean.size(), 2u);
      EXPECT_NEAR(mean[0], pooled, 5.1e-5);
      EXPECT_NEAR(mean[1], var[g][1], 5.1e-5);
    }
  }
}

// A hierarchical run (MULTILEVEL=HLM, CLUSTER=V3) summarises the
// estimates of its clusters. Cluster values 3.9, 3.1, -2.5, -2.2, three
// cases each, give the levels -2 (the last six cases) and 3 (the first
// six); each level's estimates are the closed-form regression of V1 on V2
// over its cases (divisor n - 1), computed here.
TEST_F(Simulation, AHierarchicalRunSummarisesItsClustersEstimates) {
  auto v1 = [](int k) { return (k * 7 % 5) + 0.5 * (k % 3); };
  auto v2 = [](int k) { return (k * 3 % 4) + 0.25 * k; };
  const double cluster[] = {3.9, 3.1, -2.5, -2.2};
  std::ostringstream data;
  for (int k = 0; k < 12; ++k) data << v1(k) << ' ' << v2(k) << ' ' << cluster[k / 3] << '\n';
  write("h.dat", data.str());
  const auto out = run_job(
      "/TITLE\n hlm\n/SPECIFICATIONS\n DATA='h.dat'; VARIABLES=3; CASES=12; MATRIX=RAW; MULTILEVEL=HLM;"
      " CLUSTER=V3;\n/EQUATIONS\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = *;\n/OUTPUT\n PARAMETERS;"
      " DATA='h.out';\n/END\n");
  // Per level: var(V2), var(E1), b.
  std::vector<std::vector<double>> level;
  for (int first : {6, 0}) {
    double mx = 0, my = 0, sxx = 0, sxy = 0, syy = 0;
    for (int k = first; k < first + 6; ++k) mx += v2(k) / 6, my += v1(k) / 6;
    for (int k = first; k < first + 6; ++k) {
      sxx += (v2(k) - mx) * (v2(k) - mx);
      sxy += (v2(k) - mx) * (v1(k) - my);
      syy += (v1(k) - my) * (v1(k) - my);
    }
    const double b = sxy / sxx;
    level.push_back({sxx / 5, (syy - b * sxy) / 5, b});
  }
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE REPLICATION SUMMARY OF A"), -1);
  const int at = find_line(out, " SUMMARY STATISTICS OF    2 GROUPS IN HIERARCHICAL RUN");
  ASSERT_GT(at, 0);
  const int table = find_line(out, " PARAMETER ESTIMATES", at);
  ASSERT_GT(table, at);
  EXPECT_EQ(out[table + 2], "   PARAMETER         V2,V2      E1,E1      V1,V2  ");
  const std::vector<double> mean = numbers_of(out[table + 3]), sd = numbers_of(out[table + 4]);
  ASSERT_EQ(mean.size(), 3u);
  ASSERT_EQ(sd.size(), 3u);
  EXPECT_EQ(out[table + 3].substr(0, 17), "   MEAN          ");
  EXPECT_EQ(out[table + 4].substr(0, 17), "   STANDARD DEV. ");
  for (int j = 0; j < 3; ++j) {
    const double a = level[0][static_cast<std::size_t>(j)], b = level[1][static_cast<std::size_t>(j)];
    EXPECT_NEAR(mean[static_cast<std::size_t>(j)], (a + b) / 2, 5.1e-5) << j;
    EXPECT_NEAR(sd[static_cast<std::size_t>(j)], std::fabs(a - b) / std::sqrt(2.0), 5.1e-5) << j;
  }
}

// A random partition: every replication deals the ten pooled cases of
// part10.dat to the two groups by PARTIT's deviates. The groups (plain
// python, reference/uniform_reference.py, int(2 u) + 1 for each case):
// replication 1, seeded 123456789: 2 1 1 2 1 1 1 2 2 1; replication 2,
// from the checkpoint 2041423428 (group 2's call draws nothing): 2 2 1 2
// 1 2 1 1 2 1. Each group analyses the covariances of its cases, computed
// here (divisor n - 1).
TEST_F(Simulation, ARandomPartitionDealsThePooledCasesToTheGroups) {
  write("part10.dat", source("part10.dat"));
  const auto out = run_job(source("part2.zav"));
  const std::vector<std::pair<double, double>> x = {{1, 2},    {2, 3.5}, {3, 1},   {4.5, 3.5}, {5, 5.5},
                                                    {6.25, 4}, {7, 6},   {8, 5.5}, {9.5, 8},   {10, 7.25}};
  const int dealt[2][10] = {{2, 1, 1, 2, 1, 1, 1, 2, 2, 1}, {2, 2, 1, 2, 1, 2, 1, 1, 2, 1}};
  EXPECT_EQ(find_prefix(out, " *** NOTE ***"), -1);
  int at = 0;
  for (int r = 0; r < 2; ++r)
    for (int g = 1; g <= 2; ++g) {
      std::vector<std::pair<double, double>> cases;
      for (int i = 0; i < 10; ++i)
        if (dealt[r][i] == g) cases.push_back(x[static_cast<std::size_t>(i)]);
      const PairMoments m = pair_moments(cases);
      at = find_prefix(out, "  BASED ON ", at + 1);
      ASSERT_GT(at, 0) << r << " " << g;
      const std::string n = std::to_string(cases.size());
      EXPECT_EQ(out[at], "  BASED ON " + std::string(5 - n.size(), ' ') + n + " CASES.") << r << " " << g;
      const std::vector<double> v1 = numbers_of(out[at + 4]), v2 = numbers_of(out[at + 5]);
      ASSERT_EQ(v1.size(), 1u);
      ASSERT_EQ(v2.size(), 2u);
      EXPECT_NEAR(v1[0], m.s11, 5.1e-4) << r << " " << g;
      EXPECT_NEAR(v2[0], m.s12, 5.1e-4) << r << " " << g;
      EXPECT_NEAR(v2[1], m.s22, 5.1e-4) << r << " " << g;
    }
  EXPECT_EQ(find_prefix(out, "  BASED ON ", at + 1), -1);
}

// The chi-square of mbb2's model for two groups' cases, by hand: V1 and
// V2 uncorrelated, V1's variance shared, so ML gives the shared variance
// v = sum (n_g - 1) s11_g / sum (n_g - 1) and each group's s22; each
// group adds (n_g - 1)[ln(v / s11) + s11 / v - 1 - ln(1 - r^2)]. Returns
// the statistic and v.
std::pair<double, double> shared_variance_chi_square(
    const std::vector<std::vector<std::pair<double, double>>>& g) {
  double weight = 0.0, pooled = 0.0;
  for (const auto& x : g) {
    const double n = static_cast<double>(x.size());
    weight += n - 1;
    pooled += (n - 1) * pair_moments(x).s11;
  }
  const double v = pooled / weight;
  double t = 0.0;
  for (const auto& x : g) {
    const PairMoments p = pair_moments(x);
    const double r2 = p.s12 * p.s12 / (p.s11 * p.s22);
    t += (static_cast<double>(x.size()) - 1) * (std::log(v / p.s11) + p.s11 / v - 1 - std::log(1 - r2));
  }
  return {t, v};
}

// Each group's sample carried to its own model moments diag(v, s22): with
// S = R'R, R = [a b; 0 c], T = R^-1 diag(sqrt v, sqrt s22), so z1 = y1
// sqrt(v) / a, z2 = (y2 - y1 b / a) sqrt(s22) / c, the sample means back on.
std::vector<std::pair<double, double>> carried(const std::vector<std::pair<double, double>>& x, double v) {
  const PairMoments s = pair_moments(x);
  const double a = std::sqrt(s.s11), b = s.s12 / a, c = std::sqrt(s.s22 - b * b), d = std::sqrt(s.s22);
  std::vector<std::pair<double, double>> t;
  for (const auto& e : x) {
    const double y1 = e.first - s.m1, y2 = e.second - s.m2;
    t.emplace_back(s.m1 + y1 * std::sqrt(v) / a, s.m2 + (y2 - y1 * b / a) * d / c);
  }
  return t;
}

// The samples of mbb2's two groups (mbb6.dat, mbb2_g2.dat).
const std::vector<std::pair<double, double>> kMbb2Group1 = {{1.5, 2},   {2, 3.5}, {3, 1},
                                                            {4.5, 3.5}, {5, 5.5}, {6.25, 4}};
const std::vector<std::pair<double, double>> kMbb2Group2 = {{0.5, 1}, {1.5, -1}, {2, 2.5},
                                                            {3.5, 0}, {4, 3},    {5.5, 2.25}};

// Replication 1 of mbb2 draws group 1's cases 1, 2, 2, 3, 4, 6 (seed
// 123456789) and group 2's 1, 3, 4, 4, 5, 5 (checkpoint 2041423428), by
// plain python (reference/uniform_reference.py): SIM001.DAT holds those
// of the carried samples t1 and t2 in that order.
void expect_two_group_draws(const std::vector<std::pair<double, double>>& first,
                            const std::vector<std::pair<double, double>>& t1,
                            const std::vector<std::pair<double, double>>& t2) {
  ASSERT_EQ(first.size(), 12u);
  const int drawn1[] = {1, 2, 2, 3, 4, 6}, drawn2[] = {1, 3, 4, 4, 5, 5};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(first[i].first, t1[drawn1[i] - 1].first, 1e-7) << i;
    EXPECT_NEAR(first[i].second, t1[drawn1[i] - 1].second, 1e-7) << i;
    EXPECT_NEAR(first[6 + i].first, t2[drawn2[i] - 1].first, 1e-7) << i;
    EXPECT_NEAR(first[6 + i].second, t2[drawn2[i] - 1].second, 1e-7) << i;
  }
}

// Two groups: the replications draw from each group's sample carried to
// its own model moments (the draws above). The chi-squares (the sample's 3.487, then the
// replications' 1.423, 22.093, 0.338 in that python check) are computed
// here from the cases of each replication's file.
TEST_F(Simulation, AModelBasedBootstrapOfTwoGroupsCarriesEachGroupToItsModel) {
  const auto out = run_mbb2("mbb2.zav");
  const auto& x1 = kMbb2Group1;
  const auto [reference, v] = shared_variance_chi_square({x1, kMbb2Group2});
  const auto t1 = carried(x1, v), t2 = carried(kMbb2Group2, v);
  // Those cases fit the model: both V1 variances v, no covariance.
  for (const auto* t : {&t1, &t2}) {
    const PairMoments u = pair_moments(*t);
    EXPECT_NEAR(u.s11, v, 1e-12);
    EXPECT_NEAR(u.s12, 0.0, 1e-12);
  }
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED BOOTSTRAP"), -1);
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);

  expect_two_group_draws(pairs_of(lines("SIM001.DAT")), t1, t2);
  // Each replication's chi-square is that of its two groups' cases, and
  // those not above the sample's are counted.
  std::vector<double> printed;
  for (const std::string& l : out)
    if (l.rfind("  CHI-SQUARE =", 0) == 0) printed.push_back(std::stod(l.substr(14, 13)));
  ASSERT_EQ(printed.size(), 4u);
  EXPECT_NEAR(printed[0], reference, 5e-4);
  int below = 0;
  for (int r = 1; r <= 3; ++r) {
    const std::string f = "SIM00" + std::to_string(r) + ".DAT";
    const auto cases = pairs_of(lines(f));
    ASSERT_EQ(cases.size(), 12u) << f;
    const std::vector<std::pair<double, double>> a(cases.begin(), cases.begin() + 6),
        b(cases.begin() + 6, cases.end());
    for (const auto& e : a)
      EXPECT_TRUE(std::any_of(t1.begin(), t1.end(), [&](const auto& u) {
        return std::fabs(u.first - e.first) < 1e-6 && std::fabs(u.second - e.second) < 1e-6;
      })) << f;
    for (const auto& e : b)
      EXPECT_TRUE(std::any_of(t2.begin(), t2.end(), [&](const auto& u) {
        return std::fabs(u.first - e.first) < 1e-6 && std::fabs(u.second - e.second) < 1e-6;
      })) << f;
    const double chi = shared_variance_chi_square({a, b}).first;
    EXPECT_NEAR(printed[static_cast<std::size_t>(r)], chi, 5e-4) << f;
    if (chi <= reference) ++below;
  }
  expect_count_lines(out, below, reference);
}

// Two groups of a moment analysis, V1 = *V999 + E1 and V2 = E2 in each, E1
// shared: by hand the ML estimates are each group's mean m1, V1's pooled
// variance v = sum (n_g - 1) s11 / sum (n_g - 1), and each group's V2
// variance s22 + m2^2 (its mean held at 0). Each group's cases are carried
// to covariances diag(v, s22 + m2^2) and means (m1, 0): with S = R'R, R =
// [a b; 0 c], z1 = y1 sqrt(v) / a, z2 = (y2 - y1 b / a) d / c, d = sqrt(s22
// + m2^2); the sample's chi-square adds per group (n_g - 1)[ln(v / s11) +
// s11 / v - 1 + ln(1 + m2^2 / s22) - ln(1 - r^2)] (14.383 in plain python).
TEST_F(Simulation, AModelBasedBootstrapOfTwoGroupsWithMeansCarriesEachToItsModelsMeans) {
  const auto out = run_mbb2("mbb2_means.zav");
  double weight = 0.0, pooled = 0.0;
  for (const auto* x : {&kMbb2Group1, &kMbb2Group2}) {
    weight += 5;
    pooled += 5 * pair_moments(*x).s11;
  }
  const double v = pooled / weight;
  double reference = 0.0;
  std::vector<std::vector<std::pair<double, double>>> t;
  for (const auto* x : {&kMbb2Group1, &kMbb2Group2}) {
    const PairMoments s = pair_moments(*x);
    const double a = std::sqrt(s.s11), b = s.s12 / a, c = std::sqrt(s.s22 - b * b),
                 d = std::sqrt(s.s22 + s.m2 * s.m2);
    std::vector<std::pair<double, double>> g;
    for (const auto& e : *x) {
      const double y1 = e.first - s.m1, y2 = e.second - s.m2;
      g.emplace_back(s.m1 + y1 * std::sqrt(v) / a, (y2 - y1 * b / a) * d / c);
    }
    t.push_back(g);
    reference += 5 * (std::log(v / s.s11) + s.s11 / v - 1 + std::log(1 + s.m2 * s.m2 / s.s22) -
                      std::log(1 - s.s12 * s.s12 / (s.s11 * s.s22)));
  }
  ASSERT_GT(find_line(out, " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0);
  const int chi = find_prefix(out, "  CHI-SQUARE =");
  ASSERT_GT(chi, 0);
  EXPECT_NEAR(std::stod(out[chi].substr(14, 13)), reference, 5e-4);
  expect_two_group_draws(pairs_of(lines("SIM001.DAT")), t[0], t[1]);
}

// A sample carried to a packed 2 x 2 target (t11, t12, t22): with S =
// R'R, R = [a b; 0 c] and the target's factor [al be; 0 ga], T = R^-1 [al
// be; 0 ga], so z1 = y1 al / a, z2 = y1 (be / a - b ga / (a c)) + y2 ga /
// c, the sample means back on.
std::vector<std::pair<double, double>> carried_to(const std::vector<std::pair<double, double>>& x, double t11,
                                                  double t12, double t22) {
  const PairMoments s = pair_moments(x);
  const double a = std::sqrt(s.s11), b = s.s12 / a, c = std::sqrt(s.s22 - b * b);
  const double al = std::sqrt(t11), be = t12 / al, ga = std::sqrt(t22 - be * be);
  std::vector<std::pair<double, double>> t;
  for (const auto& e : x) {
    const double y1 = e.first - s.m1, y2 = e.second - s.m2;
    t.emplace_back(s.m1 + y1 * al / a, s.m2 + y1 * (be / a - b * ga / (a * c)) + y2 * ga / c);
  }
  return t;
}

// Two groups with POPULATION=MATRIX: each group's sample is carried to its
// own /MATRIX section ([[2, .5], [.5, 1]] and [[1, -.3], [-.3, 3]]), and
// replication 1 draws as mbb2's.
TEST_F(Simulation, AModelBasedBootstrapOfTwoGroupsCarriesEachToItsPopulationMatrix) {
  const auto out = run_mbb2("mbb2_population.zav");
  const auto& x1 = kMbb2Group1;
  const auto t1 = carried_to(x1, 2, 0.5, 1), t2 = carried_to(kMbb2Group2, 1, -0.3, 3);
  const PairMoments u = pair_moments(t2);
  EXPECT_NEAR(u.s11, 1.0, 1e-12);
  EXPECT_NEAR(u.s12, -0.3, 1e-12);
  EXPECT_NEAR(u.s22, 3.0, 1e-12);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE MODEL-BASED BOOTSTRAP"), -1);
  ASSERT_GT(find_line(out, " *** DATA FOR MODEL-BASED  ORDINARY   BOOTSTRAP HAS BEEN GENERATED BY THE"), 0);
  expect_two_group_draws(pairs_of(lines("SIM001.DAT")), t1, t2);
}

// crb20.dat's cases shrunk by their case-robust weights (derived below):
// (x - mean) w sqrt(19 / 18) + mean, w 0 for case 19 and 1 for the others,
// with the mean and covariances (divisor 18) of the other 19 cases in `m`.
std::vector<std::pair<double, double>> crb20_shrunk(const std::vector<std::pair<double, double>>& x,
                                                    PairMoments& m) {
  std::vector<std::pair<double, double>> others(x);
  others.erase(others.begin() + 18);
  m = pair_moments(others);
  const double scale = std::sqrt(19.0 / 18.0);
  std::vector<std::pair<double, double>> t;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w = i == 18 ? 0.0 : 1.0;
    t.emplace_back((x[i].first - m.m1) * w * scale + m.m1, (x[i].second - m.m2) * w * scale + m.m2);
  }
  return t;
}

// Replication 1 of crb20's bootstrap draws these cases (seed 123456789).
const int kCrb20Draws[] = {1, 2, 4, 5, 6, 6, 8, 9, 9, 9, 9, 10, 12, 13, 15, 16, 18, 18, 20, 20};

// The case-robust bootstrap (CR=2,1.25) of crb20.dat, whose case 19 (30,
// -10) lies far from the others. By hand (plain python): with the mean
// and covariances (divisor 18) of the other 19 cases, their Mahalanobis
// distances are at most 2.17, below d0 = sqrt 2 + 2 / sqrt 2, so their
// Campbell weights are 1, and case 19's distance 32.35 gives it the weight
// d0 / d exp(-(d - d0)^2 / (2 1.25^2)) = 7e-123: the robust means and
// covariances are the 19 cases', and the weight scale factor is
// sqrt((N - 1) / (sum w^2 - 1)) = sqrt(19 / 18). Every case is carried to
// (x - mean) w sqrt(19 / 18) + mean; replication 1 draws cases 1, 2, 4, 5,
// 6, 6, 8, 9, 9, 9, 9, 10, 12, 13, 15, 16, 18, 18, 20, 20 (python,
// reference/uniform_reference.py, seed 123456789).
TEST_F(Simulation, ACaseRobustBootstrapDrawsFromTheCasesShrunkByTheirWeights) {
  write("crb20.dat", source("crb20.dat"));
  const auto out = run_job(source("crb20.zav"));
  const std::vector<std::pair<double, double>> x = pairs_of(lines("crb20.dat"));
  ASSERT_EQ(x.size(), 20u);
  PairMoments m;
  const std::vector<std::pair<double, double>> t = crb20_shrunk(x, m);
  // Those cases have the robust moments: the 19 cases' covariances.
  const PairMoments u = pair_moments(t);
  EXPECT_NEAR(u.s11, m.s11, 1e-12);
  EXPECT_NEAR(u.s12, m.s12, 1e-12);
  EXPECT_NEAR(u.m1, m.m1, 1e-12);
  EXPECT_EQ(find_prefix(out, " *** NOTE ***"), -1);
  const int at = find_line(out, " *** DATA FOR CASE ROBUST  ORDINARY   BOOTSTRAP HAS BEEN GENERATED BY THE");
  ASSERT_GT(at, 0);
  EXPECT_GT(find_line(out, "  SIMULATION PROCEED IN REPLICATION     1, SEED IS   123456789.00", at), at);
  const auto drawn = pairs_of(lines("SIM001.DAT"));
  const int* cases = kCrb20Draws;
  ASSERT_EQ(drawn.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_NEAR(drawn[i].first, t[cases[i] - 1].first, 1e-7) << i;
    EXPECT_NEAR(drawn[i].second, t[cases[i] - 1].second, 1e-7) << i;
  }
}

// The case-robust model-based bootstrap of crb20.dat: the cases are
// shrunk by their case-robust weights (as in the case-robust bootstrap
// above: weight 1 for all but case 19, 7e-123 for it, scale sqrt(19/18),
// the robust moments those of the other 19 cases, divisor 18), then
// carried from those moments S to the model's diag(s11, s22) as in the
// model-based bootstrap of mbb6: z1 = y1, z2 = (y2 - y1 b / a) d / c with
// a = sqrt(s11), b = s12 / a, c = sqrt(s22 - b^2), d = sqrt(s22), by hand.
// CROBUST of the specifications weights the cases alike. Replication 1
// draws the cases of the case-robust bootstrap above (seed 123456789).
TEST_F(Simulation, ACaseRobustModelBasedBootstrapCarriesTheShrunkCasesToTheModel) {
  write("crb20.dat", source("crb20.dat"));
  const std::vector<std::pair<double, double>> x = pairs_of(lines("crb20.dat"));
  ASSERT_EQ(x.size(), 20u);
  PairMoments m;
  const std::vector<std::pair<double, double>> shrunk = crb20_shrunk(x, m);
  const double a = std::sqrt(m.s11), b = m.s12 / a, c = std::sqrt(m.s22 - b * b), d = std::sqrt(m.s22);
  std::vector<std::pair<double, double>> t;
  for (const auto& e : shrunk) {
    const double y1 = e.first - m.m1, y2 = e.second - m.m2;
    t.emplace_back(y1 + m.m1, (y2 - y1 * b / a) * d / c + m.m2);
  }
  // Those cases are uncorrelated, with the robust variances.
  const PairMoments u = pair_moments(t);
  EXPECT_NEAR(u.s12, 0.0, 1e-12);
  EXPECT_NEAR(u.s11, m.s11, 1e-12);
  EXPECT_NEAR(u.s22, m.s22, 1e-12);
  const int* cases = kCrb20Draws;
  const struct {
    std::string from, to, word;
  } routes[] = {
      {"", "", "CASE ROBUST"},
      {" CR=2,1.25;", "", " ORDINARY  "},
  };
  for (const auto& r : routes) {
    std::string job = source("crb20_mbb.zav");
    if (!r.from.empty()) {
      job = with(job, r.from, r.to);
      job = with(job, "METHOD=ML;", "METHOD=ML;\n CROBUST=2,1.25;");
    }
    std::filesystem::remove(dir_ / "SIM001.DAT");
    const auto out = run_job(job);
    EXPECT_EQ(find_prefix(out, " *** NOTE ***"), -1) << r.word;
    EXPECT_GE(find_line(out, " *** DATA FOR " + r.word + " MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"), 0)
        << r.word;
    const auto drawn = pairs_of(lines("SIM001.DAT"));
    ASSERT_EQ(drawn.size(), 20u) << r.word;
    for (int i = 0; i < 20; ++i) {
      EXPECT_NEAR(drawn[i].first, t[cases[i] - 1].first, 1e-7) << r.word << " " << i;
      EXPECT_NEAR(drawn[i].second, t[cases[i] - 1].second, 1e-7) << r.word << " " << i;
    }
  }
}

TEST_F(Simulation, AModelBasedBootstrapOutsideCompleteDataIsRefused) {
  struct Case {
    std::string file, from, to, line, from2 = "", to2 = "";
  } cases[] = {
      // The R letter scores 0-1 chain variables, which the carried cases
      // are not.
      {"rm12_boot.zav", "BOOTSTRAP=12;", "MBB=12;",
       " *** NOTE *** THE MODEL-BASED BOOTSTRAP OF A CV, RA OR RM STRUCTURE IS NOT AVAILABLE IN THIS "
       "VERSION."},
      {"rm12_boot.zav", "BOOTSTRAP=12;", "MBB=12;",
       " *** NOTE *** THE MODEL-BASED BOOTSTRAP OF A CV, RA OR RM STRUCTURE IS NOT AVAILABLE IN THIS "
       "VERSION.",
       "ANALYSIS=RM; METHOD=ML;\n/MODEL\n RM1R", "ANALYSIS=CV; METHOD=LS;\n/MODEL\n CV1R"},
      // Neither can the product variables, formed from their base variables.
      {"rm12_boot.zav", "BOOTSTRAP=12;", "MBB=12;",
       " *** NOTE *** THE MODEL-BASED BOOTSTRAP OF A CV, RA OR RM STRUCTURE IS NOT AVAILABLE IN THIS "
       "VERSION.",
       "ANALYSIS=RM; METHOD=ML;\n/MODEL\n RM1R", "ANALYSIS=CV,2; METHOD=LS;\n/MODEL\n CV1"},
  };
  write("mbb6.dat", source("mbb6.dat"));
  write("mbb6_missing.dat", source("mbb6_missing.dat"));
  write("rm12.dat", source("rm12.dat"));
  for (const Case& c : cases) {
    std::string job = with(source(c.file), c.from, c.to);
    if (!c.from2.empty()) job = with(job, c.from2, c.to2);
    // The refused route ends the job: status 1.
    const auto out = run_job(job, 1);
    EXPECT_GE(find_line(out, c.line), 0) << c.to;
    EXPECT_EQ(find_prefix(out, " *** DATA FOR "), -1) << c.to;
    EXPECT_EQ(find_prefix(out, "  SIMULATION PROCEED"), -1) << c.to;
  }
}

// An ordinary bootstrap of incomplete data by ML runs its replications on
// the drawn cases, missing marks and all. The draws are python's
// (reference/uniform_reference.py, int(6 u) + 1): seed 123456789 gives
// cases 1, 2, 2, 3, 4, 6 and the checkpoint 2041423428 gives 1, 3, 4, 4,
// 5, 5 (cases 3 and 6 lack V2). The saturated model's ML estimates are
// closed forms of monotone data (plain python): V1's variance over all six
// drawn cases with divisor 6, the coefficient and E2's variance from the
// regression of V2 on V1 over the cases with V2 (divisor their count):
// replication 1 2.8003472, 0.2727273, 0.3196023; replication 2 1.6180556,
// 0.8620690, 0.5068966.
TEST_F(Simulation, ABootstrapOfIncompleteDataByMLRunsItsReplications) {
  write("mbb6_missing.dat", source("mbb6_missing.dat"));
  const auto out = run_job(source("boot6_missing.zav"));
  EXPECT_EQ(find_prefix(out, " *** ERROR ***"), -1);
  EXPECT_GE(find_prefix(out, "     2 REPLICATIONS OUT OF    2 (100.00 PERCENT)"), 0);
  const std::string missing = "  0.10000E+31";
  const std::vector<std::string> first = {"    1.5000000    2.0000000", "    2.0000000    3.5000000",
                                          "    2.0000000    3.5000000", "    3.0000000" + missing,
                                          "    4.5000000    3.5000000", "    6.2500000" + missing};
  const std::vector<std::string> second = {"    1.5000000    2.0000000", "    3.0000000" + missing,
                                           "    4.5000000    3.5000000", "    4.5000000    3.5000000",
                                           "    5.0000000    5.5000000", "    5.0000000    5.5000000"};
  EXPECT_EQ(lines("SIM001.DAT"), first);
  EXPECT_EQ(lines("SIM002.DAT"), second);
  // Each replication's record of the output data file holds its estimates.
  std::ifstream in(dir_ / "boot6out.dat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string head = "IN REPLICATION";
  const double expected[2][3] = {{2.8003472, 0.2727273, 0.3196023}, {1.6180556, 0.8620690, 0.5068966}};
  std::size_t at = text.find(head);
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r + 1);
    ASSERT_NE(at, std::string::npos);
    const std::size_t next = text.find(head, at + 1);
    const auto numbers =
        numbers_of(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    for (double e : expected[r]) {
      bool found = false;
      for (double v : numbers) found = found || std::fabs(v - e) <= 1e-6;
      EXPECT_TRUE(found) << e;
    }
    at = next;
  }
}

// A replication drawn from a population matrix with generated missing
// values (MISSING=0.1 of the section) is estimated from its incomplete
// cases, as raw data would be: by ML, and by the two-stage method (the
// model fitted to the saturated EM covariance). The expected estimates and
// chi-squares are those of missing_ml_population_reference.py on the
// drawn cases, which the run writes to SIM001.DAT and
// cases/sim4_missing_ml.dat holds.
TEST_F(Simulation, AReplicationOfAPopulationMatrixWithMissingValuesIsEstimatedFromItsCases) {
  const struct {
    const char* mode;
    double chi;
    double estimates[8];  // the unique variances, then the loadings
  } cases[] = {
      {"MISSING=ML;",
       0.799284,
       {0.5308974, 0.2587715, 0.6570651, 0.7793784, 0.7536114, 0.7811025, 0.5151902, 0.2940987}},
      {"MISSING=TS;",
       1.235328,
       {0.5366007, 0.2510511, 0.6577410, 0.7818660, 0.7524621, 0.7856479, 0.5146267, 0.2951749}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto out = run_job(with(source("sim4_missing_ml.zav"), "MISSING=ML;", c.mode));
    EXPECT_EQ(find_prefix(out, " *** MISSING="), -1);
    EXPECT_EQ(read("SIM001.DAT"), source("sim4_missing_ml.dat"));
    const auto file = lines("simml.out");
    ASSERT_GE(file.size(), 15u);
    // The set: heading, 14 integers, 2 lines of probabilities, 9 of
    // statistics (the model chi-square second), the summary line, then
    // the 8 estimates on one line.
    EXPECT_NEAR(numbers_of(file[4])[1], c.chi, 1e-4);
    const auto estimates = numbers_of(file[14]);
    ASSERT_EQ(estimates.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(estimates[k], c.estimates[k], 2e-6) << k;
  }
}

// The estimates of the report's section headed `heading` (the first one
// after line `from`): the number before each "*I" up to the next heading
// of the solution.
std::vector<double> section_estimates(const std::vector<std::string>& out, const std::string& heading,
                                      int from) {
  std::vector<double> values;
  const int at = find_prefix(out, heading, from);
  if (at < 0) return values;
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < out.size(); ++i) {
    if (out[i].find("SOLUTION") != std::string::npos) break;
    const auto star = out[i].find("*I");
    if (star == std::string::npos) continue;
    const auto begin = out[i].find_last_of(' ', star);
    values.push_back(std::atof(out[i].substr(begin + 1, star - begin - 1).c_str()));
  }
  return values;
}

// The printed estimates against the means at the report's three decimals.
void expect_estimates(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << k;
}

// The replications of a CV/RM structure keep its equality constraints:
// each replication writes them along its own fitting order, so that a
// bootstrap of an RM1R chain (rm12_boot.zav) fits its replication's cases
// as the sample's run fits the sample.
// Expected values: the cases drawn by replication 1 are 1, 3, 3, 4, 5, 5,
// 6, 6, 8, 9, 11, 12 of rm12.dat (reference/uniform_reference.py's
// generator from the seed 123456789, case k = floor(12 u) + 1, sorted);
// the regression of those cases and the model means it implies come from
// tests/engine/factor/rm_regressions_reference.py run on them: b 0.148867,
// 0.161003, 0.268608, SE 0.090417, 0.070343, 0.088006, HSE 0.154370,
// 0.105766, 0.147818, standardized 0.272128, 0.270343, 0.520799, t 0.964353,
// 1.522255, 1.817153, p 0.360064, 0.162274, 0.102565; means 0.421521,
// 0.570388, 0.731392. Under RM1 the constraints give V999's
// coefficient of Vk = Phi(Fk,Fk) and Phi(Fi,Fj) = Phi(Fi,Fi) for i < j
// (the chain), so the estimates are those means in that pattern.
TEST_F(Simulation, ABootstrapOfAnRmChainKeepsItsConstraints) {
  write("rm12.dat", source("rm12.dat"));
  const auto out = run_job(source("rm12_boot.zav"));
  const std::vector<std::string> drawn = {"000", "110", "110", "111", "010", "010",
                                          "101", "101", "110", "111", "011", "111"};
  const auto cases = lines("SIM001.DAT");
  ASSERT_EQ(cases.size(), drawn.size());
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    std::istringstream in(cases[k]);
    std::string got;
    for (double v; in >> v;) got += v > 0.5 ? '1' : '0';
    EXPECT_EQ(got, drawn[k]) << k;
  }
  const int replication = find_line(out, "  SIMULATION PROCEED IN REPLICATION     1, SEED IS   123456789.00");
  ASSERT_GT(replication, 0);
  // The replication's regression; its standardized coefficients take the
  // standard deviations of the drawn cases (divisor 12), which its group
  // file does not store.
  const int table = find_line(out, " *** REGRESSION COEFFICIENTS ***", replication);
  ASSERT_GT(table, 0);
  const std::vector<std::string> rows = {
      "    V1     V1        0.1489      0.0904      0.1544      0.2721      0.964 0.360",
      "    V2     V2        0.1610      0.0703      0.1058      0.2703      1.522 0.162",
      "    V3     V3        0.2686      0.0880      0.1478      0.5208      1.817 0.103"};
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(out[table + 5 + k], rows[k]) << k;
  const int means = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:", replication);
  ASSERT_GT(means, 0);
  EXPECT_EQ(out[means + 3], "       MEAN         0.4215     0.5704     0.7314");
  // The variances of F1 to F3 are the means; each covariance is its
  // earlier factor's variance.
  const std::vector<double> variances = {0.422, 0.570, 0.731}, covariances = {0.422, 0.422, 0.570};
  expect_estimates(section_estimates(out, "  VARIANCES OF INDEPENDENT VARIABLES", replication), variances);
  expect_estimates(section_estimates(out, "  COVARIANCES AMONG INDEPENDENT VARIABLES", replication),
                   covariances);
  // The measurement equations' V999 coefficients are the means too.
  for (const char* line : {"    V1   =V1  =   .422*V999  +1.000 F1", "    V2   =V2  =   .570*V999  +1.000 F2",
                           "    V3   =V3  =   .731*V999  +1.000 F3"})
    EXPECT_GT(find_prefix(out, line, replication), 0) << line;
}

// The same bootstrap under RM2 (Vk = V999 + F1 + ... + Fk): each factor's
// variance takes the increment of the replication's model means 0.421521,
// 0.570388, 0.731392 (rm_regressions_reference.py on the drawn cases),
// 0.421521, 0.148867 and 0.161004 in ZAVOUT.DAT's estimates, and V999's
// coefficients the means themselves through the constraints.
TEST_F(Simulation, ABootstrapOfAnRm2ChainTakesTheIncrementsOfItsMeans) {
  write("rm12.dat", source("rm12.dat"));
  run_job(with(with(source("rm12_boot.zav"), "RM1R", "RM2R"), "/END", "/OUTPUT\n PARAMETERS;\n/END"));
  const auto records = lines("ZAVOUT.DAT");
  ASSERT_GE(records.size(), 15u);
  ASSERT_EQ(records[0].rfind("ANALYS", 0), 0u);
  const std::vector<double> e = numbers_of(records[14]);
  const std::vector<double> expected = {
      0.421521, 0.570388 - 0.421521, 0.731392 - 0.570388, 0.421521, 0.570388, 0.731392};
  ASSERT_EQ(e.size(), expected.size());
  for (std::size_t j = 0; j < e.size(); ++j) EXPECT_NEAR(e[j], expected[j], 2e-6) << j;
}

// A replication walks the chain in the user's order of the CV/RM statement
// (RM3R V3,V2,V1 under ANALYSIS=RA), which phase 1 keeps for it: the chain
// V3 -> V2 -> V1 over the cases replication 1 draws (those of the test
// above). Expected values: tests/engine/factor/rm_regressions_reference.py
// --chain on those cases with the columns in the order V3, V2, V1:
// variances .421521 (V3), .268608 (E2), .161003 (E1), chi-square
// 19.371888; in the variable order the replication gave 35.613.
TEST_F(Simulation, ABootstrapOfAnRmChainKeepsTheUsersOrder) {
  write("rm12.dat", source("rm12.dat"));
  const auto out = run_job(with(with(source("rm12_boot.zav"), "RM1R V1 TO V3;", "RM3R V3,V2,V1;"),
                                "ANALYSIS=RM;", "ANALYSIS=RA;"));
  const int order = find_line(out, " THE USER-SPECIFIED ORDER BELOW IS USED IN FITTING THE MODEL:");
  ASSERT_GT(order, 0);
  EXPECT_EQ(out[order + 1].rfind("                      V3         V2         V1", 0), 0u) << out[order + 1];
  for (const char* line : {"  CHI-SQUARE =       19.372 BASED ON       3 DEGREES OF FREEDOM",
                           "    V1   =V1  =  1.000 V2    +1.000 E1", "    V2   =V2  =  1.000 V3    +1.000 E2",
                           " V3  -   V3                .422*I", " E1  -   V1                .161*I",
                           " E2  -   V2                .269*I"})
    EXPECT_GT(find_prefix(out, line, order), order) << line;
}

// The estimates of the variances of E1 and E2 and their standard errors,
// the first `count` of them printed from line `from` on.
void error_variances(const std::vector<std::string>& out, int from, std::size_t count,
                     std::vector<double>& estimates, std::vector<double>& errors) {
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0));
       i + 1 < out.size() && estimates.size() < count; ++i) {
    if (out[i].rfind(" E1  -   V1", 0) != 0 && out[i].rfind(" E2  -   V2", 0) != 0) continue;
    estimates.push_back(std::atof(out[i].substr(11, out[i].find('*') - 11).c_str()));
    errors.push_back(std::atof(out[i + 1].substr(0, out[i + 1].find('I')).c_str()));
  }
}

// A two-group bootstrap whose estimation has a distribution-free or an
// elliptical pass (boot2_agls.zav, ten cases a group, V1 and V2
// uncorrelated): each group's weight matrix and kappa are those of the
// cases it drew in the replication. Expected values:
// reference/boot_groups_reference.py (plain python): group 1 draws cases
// 1 2 3 4 5 5 7 8 9 10, group 2 1 1 3 4 5 6 6 8 9 10 (from the seeds
// 123456789 and 2041423428); AGLS variances 6.278832, 1.118127 (SE
// 1.095207, 0.903223) and 11.064761, 1.667599 (SE 2.785232, 0.598732), T
// 4.906698; ERLS with kappa -0.295949 and -0.268248: the variances of the
// drawn cases 6.571111, 3.640111 and 11.439556, 2.085444, T 4.189539; LS
// and ELS the same variances, their chi-squares the ML function at them,
// (n - 1)(-ln(1 - r^2)) a group, LS T 3.374776, ELS each group's term over
// kappa + 1, T 4.759993 (the several-group ELS run on the same cases, and
// the sum of the groups' one-group ELS runs, agree).
TEST_F(Simulation, ATwoGroupBootstrapWeighsEachGroupByItsDrawnCases) {
  struct Case {
    const char* method;
    const char* pass;  // the heading of the method's own pass
    std::vector<double> estimates, errors;
    const char* chi;
  };
  const Case cases[] = {{"AGLS",
                         "  GENERALIZED LEAST SQUARES SOLUTION (ARBITRARY DISTRIBUTION THEORY)",
                         {6.279, 1.118, 11.065, 1.668},
                         {1.095, 0.903, 2.785, 0.599},
                         "  CHI-SQUARE =        4.907 BASED ON       2 DEGREES OF FREEDOM"},
                        {"ERLS",
                         "  ITERATIVELY REWEIGHTED LEAST SQUARES SOLUTION (ELLIPTICAL DISTRIBUTION THEORY)",
                         {6.571, 3.640, 11.440, 2.085},
                         {},
                         "  CHI-SQUARE =        4.190 BASED ON       2 DEGREES OF FREEDOM"},
                        {"LS",
                         "  LEAST SQUARES SOLUTION (NORMAL DISTRIBUTION THEORY)",
                         {6.571, 3.640, 11.440, 2.085},
                         {},
                         "  CHI-SQUARE =        3.375 BASED ON       2 DEGREES OF FREEDOM"},
                        {"ELS",
                         "  LEAST SQUARES SOLUTION (ELLIPTICAL DISTRIBUTION THEORY)",
                         {6.571, 3.640, 11.440, 2.085},
                         {},
                         "  CHI-SQUARE =        4.760 BASED ON       2 DEGREES OF FREEDOM"}};
  write("bootg1.dat", source("bootg1.dat"));
  write("bootg2.dat", source("bootg2.dat"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    std::string text = source("boot2_agls.zav");
    // Both groups' method statements.
    for (int g = 0; g < 2; ++g) text = with(text, "METHOD=AGLS;", std::string("METHOD=") + c.method + ";");
    const auto out = run_job(text);
    const std::vector<std::string> drawn = {"3.2 1.9", "6.5 2.4", "5.4 3.8", "0.6 3.2", "0.4 2.7",
                                            "0.4 2.7", "4.2 6.2", "1.2 1.7", "6.3 7.6", "5.8 4.1",
                                            "9.8 3.2", "9.8 3.2", "1.4 1.1", "3.1 5.8", "1.8 4.0",
                                            "6.4 4.2", "6.4 4.2", "0.6 1.4", "6.8 4.6", "3.1 4.4"};
    const auto saved = lines("SIM001.DAT");
    ASSERT_EQ(saved.size(), drawn.size());
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      std::istringstream in(saved[k]), want(drawn[k]);
      double a = 0, b = 0, wa = 0, wb = 0;
      in >> a >> b;
      want >> wa >> wb;
      EXPECT_NEAR(a, wa, 1e-7) << k;
      EXPECT_NEAR(b, wb, 1e-7) << k;
    }
    const int pass = find_prefix(out, c.pass);
    ASSERT_GT(pass, 0);
    std::vector<double> estimates, errors;
    error_variances(out, pass, 4, estimates, errors);
    ASSERT_EQ(estimates.size(), c.estimates.size());
    for (std::size_t k = 0; k < c.estimates.size(); ++k) EXPECT_NEAR(estimates[k], c.estimates[k], 1e-9) << k;
    for (std::size_t k = 0; k < c.errors.size(); ++k) EXPECT_NEAR(errors[k], c.errors[k], 1e-9) << k;
    EXPECT_GT(find_prefix(out, c.chi, pass), pass);
  }
}

// Random partitions after a distribution-free or an elliptical pass
// (part2.zav with V1 and V2 uncorrelated): each replication's groups are
// weighed by their own cases. The groups are those of
// ARandomPartitionDealsThePooledCasesToTheGroups; the expected values are
// reference/boot_groups_reference.py partition's (plain python), the
// variances at the report's three decimals. AGLS holds a variance whose
// GLS value falls below 0 at its bound: replication 1 1.802834, 0.783927,
// 1.134362, 0 (T 15.026478), replication 2 2.431273, 0, 2.811772, 0 (T
// 8.438149); ERLS gives the groups' sample variances and T 9.578057, then
// 9.576021.
TEST_F(Simulation, RandomPartitionsWeighEachGroupByItsDealtCases) {
  struct Case {
    const char* method;
    const char* pass;
    std::vector<double> estimates[2];
    const char* chi[2];
  };
  const Case cases[] = {{"AGLS",
                         "  GENERALIZED LEAST SQUARES SOLUTION (ARBITRARY DISTRIBUTION THEORY)",
                         {{1.802834, 0.783927, 1.134362, 0.0}, {2.431273, 0.0, 2.811772, 0.0}},
                         {"  CHI-SQUARE =       15.026 BASED ON       2 DEGREES OF FREEDOM",
                          "  CHI-SQUARE =        8.438 BASED ON       2 DEGREES OF FREEDOM"}},
                        {"ERLS",
                         "  ITERATIVELY REWEIGHTED LEAST SQUARES SOLUTION (ELLIPTICAL DISTRIBUTION THEORY)",
                         {{8.360417, 4.860417, 14.416667, 6.75}, {7.3, 5.6375, 11.6125, 5.075}},
                         {"  CHI-SQUARE =        9.578 BASED ON       2 DEGREES OF FREEDOM",
                          "  CHI-SQUARE =        9.576 BASED ON       2 DEGREES OF FREEDOM"}}};
  write("part10.dat", source("part10.dat"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    std::string text = source("part2.zav");
    for (int g = 0; g < 2; ++g) {
      text = with(text, "METHOD=ML;", std::string("METHOD=") + c.method + ";");
      text = with(text, " V1 = *V2 + E1;", " V1 = E1; V2 = E2;");
      text = with(text, " V2 = *; E1 = *;", " E1 = *; E2 = *;");
    }
    const auto out = run_job(text);
    for (int r = 0; r < 2; ++r) {
      SCOPED_TRACE(r + 1);
      const int start = find_prefix(out, "  SIMULATION PROCEED IN REPLICATION     " + std::to_string(r + 1));
      ASSERT_GT(start, 0);
      const int pass = find_prefix(out, c.pass, start);
      ASSERT_GT(pass, start);
      std::vector<double> estimates, errors;
      error_variances(out, pass, 4, estimates, errors);
      ASSERT_EQ(estimates.size(), 4u);
      for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(estimates[k], c.estimates[r][k], 5.1e-4) << k;
      const int chi = find_prefix(out, c.chi[r], pass);
      EXPECT_GT(chi, pass);
      const int next = find_prefix(out, "  SIMULATION PROCEED IN REPLICATION     2");
      if (r == 0) {
        EXPECT_LT(chi, next);
      }
    }
  }
}

// A bootstrap of a CV1 analysis (D10, 10 cases drawn 5 times, LS) forms
// every replication's matrix of coefficients of variation from the cases
// it drew and keeps the chain of CV1: each record's estimates are the
// closed-form LS solution of Phi = [[a, a, a], [a, b, b], [a, b, c]] on the
// CV matrix c_ij = s_ij / (m_i m_j) (divisor N) of SIM00k.DAT, computed
// here: a = (c11 + 2 c21 + 2 c31) / 5, b = (c22 + 2 c32) / 3, c = c33.
TEST_F(Simulation, ABootstrapOfACvChainAnalysesEachReplicationsCases) {
  write("d10.dat", kD10Cases);
  run_job(
      "/TITLE\n d10 cv\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW; DATA='d10.dat';"
      " ANALYSIS=CV; METHOD=LS;\n/MODEL\n CV1 V1 TO V3;\n/SIMULATION\n BOOTSTRAP=10; REPLICATIONS=5;"
      " SAVE=SEPARATED;\n/OUTPUT\n PARAMETERS;\n/END\n");
  const auto records = lines("ZAVOUT.DAT");
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].rfind("ANALYS", 0) == 0) heads.push_back(i);
  ASSERT_EQ(heads.size(), 5u);
  for (int k = 1; k <= 5; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "SIM%03d.DAT", k);
    std::vector<std::vector<double>> x;
    for (const std::string& l : lines(name))
      if (numbers_of(l).size() == 3) x.push_back(numbers_of(l));
    ASSERT_EQ(x.size(), 10u) << name;
    double m[3] = {0, 0, 0}, c[3][3] = {};
    for (const auto& r : x)
      for (int j = 0; j < 3; ++j) m[j] += r[j] / 10;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j <= i; ++j) {
        for (const auto& r : x) c[i][j] += (r[i] - m[i]) * (r[j] - m[j]) / 10;
        c[i][j] /= m[i] * m[j];
      }
    const double a = (c[0][0] + 2 * c[1][0] + 2 * c[2][0]) / 5, b = (c[1][1] + 2 * c[2][1]) / 3, cc = c[2][2];
    const std::size_t h = heads[static_cast<std::size_t>(k - 1)];
    ASSERT_LT(h + 14, records.size());
    const std::vector<double> status = numbers_of(records[h + 1]);
    ASSERT_GE(status.size(), 3u);
    EXPECT_EQ(status[1], 0) << name;  // condition code
    EXPECT_EQ(status[2], 0) << name;  // converged
    const std::vector<double> e = numbers_of(records[h + 14]);
    ASSERT_EQ(e.size(), 6u) << name;
    const double expected[6] = {a, a, b, a, b, cc};
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(e[static_cast<std::size_t>(j)], expected[j], 1e-6) << name << " " << j;
  }
}

// A model-based bootstrap of hs9's three-factor model: 50 replications of
// 50 cases drawn from the sample carried to the fitted covariances. The
// reference chi-square is the sample's, 85.02211472 on 24 df
// (tests/data/reference/hs9_cfa_ml.fit.csv); the count line counts the
// replications of ZAVOUT.DAT whose chi-square is not above it, and the
// summary's mean chi-square (statistic 3) is their mean, near the 24 df of
// data that fit the model.
TEST_F(Simulation, AModelBasedBootstrapOfHs9CountsTheChiSquaresNotAboveTheSamples) {
  copy_hs9();
  std::string job = folded_reference("hs9_cfa.zav");
  job = with(job, "/END", "/SIMULATION\n MBB=50; REPLICATIONS=50;\n/OUTPUT\n PARAMETERS;\n/END");
  const auto out = run_job(job);
  const std::string in20(20, ' ');
  EXPECT_GE(find_line(out, in20 + "MODEL-BASED ORDINARY BOOTSTRAP SIMULATION IS ELECTED"), 0);
  EXPECT_GE(find_line(out, in20 + "NUMBER OF REPLICATIONS    :  50"), 0);
  const auto records = lines("ZAVOUT.DAT");
  std::vector<double> chi;
  for (std::size_t i = 0; i + 4 < records.size(); ++i)
    if (records[i].rfind("ANALYS", 0) == 0) chi.push_back(numbers_of(records[i + 4]).at(1));
  ASSERT_EQ(chi.size(), 50u);
  const double reference = 85.02211472;
  int below = 0;
  double mean = 0;
  for (const double x : chi) {
    below += x <= reference ? 1 : 0;
    mean += x / 50;
  }
  ASSERT_GE(find_line(out, "  IN" + std::string(6 - std::to_string(below).size(), ' ') +
                               std::to_string(below) + " MODEL-BASED BOOTSTRAP REPLICATIONS OUT OF    50"),
            0);
  EXPECT_GE(find_line(out, "  MODEL CHI-SQUARE WAS LESS THAN THAT OF ORIGINAL MODEL:       85.022"), 0);
  const int sum = find_prefix(out, " SUMMARY STATISTICS FOR ALL REPLICATIONS");
  ASSERT_GE(sum, 0);
  const int means = find_prefix(out, "   MEAN          ", sum);
  ASSERT_GT(means, sum);
  const std::vector<double> row = numbers_of(out[static_cast<std::size_t>(means)].substr(17));
  ASSERT_GE(row.size(), 3u);
  EXPECT_NEAR(row[2], mean, 5e-4);
  EXPECT_LT(row[2], 40.0);
}

// The Wald comparison (COMPARE=YES) of a simulation: every replication is
// drawn again alike for the model without (V3,V2), and its fit summary
// compares with the same replication's first one. Both chi-squares have
// closed forms in the correlations of the replication's saved cases
// (divisor n - 1): the chain's -(n - 1) ln(|R| / ((1 - r12^2)(1 - r23^2))),
// the reduced model's (V3 apart) -(n - 1) ln(|R| / (1 - r12^2)). From a
// population matrix and from the model's population: the second round
// draws from the first round's population, not from the reduced model's
// (whose V3 would be uncorrelated with V2).
TEST_F(Simulation, AWaldComparisonDrawsEachReplicationAgainForTheReducedModel) {
  std::string model = source("wald_chain.zav");
  model = with(model, "POPULATION=MATRIX;", "POPULATION=MODEL;");
  model = with(model, "/VARIANCES\n V1 = *; E2 = *; E3 = *;", "/VARIANCES\n V1 = 1*; E2 = .8*; E3 = .9*;");
  model = with(model, " V2 = *V1 + E2;\n V3 = *V2 + E3;", " V2 = .4*V1 + E2;\n V3 = .3*V2 + E3;");
  for (const std::string& job : {source("wald_chain.zav"), model}) {
    SCOPED_TRACE(job.find("POPULATION=MODEL") == std::string::npos ? "population matrix"
                                                                   : "model population");
    const auto out = run_job(job);
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE WALD COMPARISON"), -1);
    // The closed forms of each replication's saved cases.
    std::vector<double> chain, reduced;
    for (const char* name : {"CH001.DAT", "CH002.DAT", "CH003.DAT"}) {
      std::vector<std::array<double, 3>> x;
      for (const std::string& l : lines(name)) {
        std::istringstream in(l);
        std::array<double, 3> c{};
        if (in >> c[0] >> c[1] >> c[2]) x.push_back(c);
      }
      ASSERT_EQ(x.size(), 80u) << name;
      const double n = static_cast<double>(x.size());
      double m[3] = {}, S[3][3] = {}, R[3][3];
      for (const auto& c : x)
        for (int i = 0; i < 3; ++i) m[i] += c[i] / n;
      for (const auto& c : x)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) S[i][j] += (c[i] - m[i]) * (c[j] - m[j]) / (n - 1);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i][j] = S[i][j] / std::sqrt(S[i][i] * S[j][j]);
      const double det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                         R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                         R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
      chain.push_back(-(n - 1) * std::log(det / ((1 - R[0][1] * R[0][1]) * (1 - R[1][2] * R[1][2]))));
      reduced.push_back(-(n - 1) * std::log(det / (1 - R[0][1] * R[0][1])));
    }
    // Two rounds of the three replications, each from the seeds of the
    // first: the chain's chi-square on one degree of freedom, then the
    // reduced model's on two with the comparison on one.
    const char* seeds[] = {"   123456789.00", "   443853826.00", "   590642185.00"};
    int at = 0;
    for (int round = 1; round <= 2; ++round)
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(std::to_string(round) + ", replication " + std::to_string(k + 1));
        at = find_line(
            out, "  SIMULATION PROCEED IN REPLICATION     " + std::to_string(k + 1) + ", SEED IS" + seeds[k],
            at);
        ASSERT_GE(at, 0);
        const int fit = find_prefix(out, "  CHI-SQUARE =", at);
        ASSERT_GT(fit, at);
        const auto chi = numbers_of(out[static_cast<std::size_t>(fit)]);
        ASSERT_EQ(chi.size(), 2u);
        const double expected = round == 1 ? chain[k] : reduced[k];
        EXPECT_NEAR(chi[0], expected, 0.5e-3 + 1e-5 * expected);
        EXPECT_EQ(chi[1], round);
        const int wald = find_prefix(out, "  CHI-SQUARE FOR WALD COMPARISON =", at);
        const int next = find_prefix(out, "  SIMULATION PROCEED IN REPLICATION", at + 1);
        if (round == 1) {
          EXPECT_TRUE(wald < 0 || (next >= 0 && wald > next));
        } else {
          ASSERT_GT(wald, fit);
          EXPECT_TRUE(next < 0 || wald < next);
          const auto d = numbers_of(out[static_cast<std::size_t>(wald)]);
          ASSERT_EQ(d.size(), 2u);
          EXPECT_NEAR(d[0], reduced[k] - chain[k], 1e-3);
          EXPECT_EQ(d[1], 1.0);
        }
        at += 1;
      }
    EXPECT_EQ(find_prefix(out, "  SIMULATION PROCEED IN REPLICATION", at), -1);
  }
}

}  // namespace
}  // namespace zav::testing
