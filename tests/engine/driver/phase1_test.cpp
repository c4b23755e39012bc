// Phase 1 (SAVE1) in-process: a fresh run over a small command file runs
// the pre-pass and phase 0, then the driver's data pass with SAVE1; the
// services of the data, model and phase-2 subsystems are doubles that log
// their calls, so the order and the texts of the phase can be checked.
// NUFILE1 on its own: the case file it writes and its open failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../reader/prepass_fixture.h"
#include "common/run.h"
#include "driver/job_passes.h"
#include "driver/passes.h"
#include "driver/services.h"

namespace zav {
namespace {

using testing::PrepassRun;

// A one-factor model of `nv` measured variables on raw data.
std::string one_factor(int nv, const std::string& spec_extra = "", const std::string& sections = "") {
  std::string t = "/TITLE\n phase one\n/SPECIFICATIONS\n DATA='d.dat'; VARIABLES=" + std::to_string(nv) +
                  "; METHOD=ML; MATRIX=RAW;\n" + spec_extra + "\n/EQUATIONS\n";
  for (int i = 1; i <= nv; ++i) t += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
  t += "/VARIANCES\n F1 = 1; E1 TO E" + std::to_string(nv) + " = *;\n" + sections + "/END\n";
  return t;
}

// Two first-order factors under one second-order factor.
std::string second_order(const std::string& sections) {
  return "/TITLE\n second order\n/SPECIFICATIONS\n DATA='d.dat'; VARIABLES=4; CASES=30; METHOD=ML; "
         "MATRIX=RAW;\n"
         "/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F2 + E3;\n V4 = *F2 + E4;\n"
         " F1 = *F3 + D1;\n F2 = *F3 + D2;\n/VARIANCES\n F3 = 1; E1 TO E4 = *; D1 TO D2 = *;\n" +
         sections + "/END\n";
}

// The job up to the end of the first data pass: the pre-pass, phase 0 and
// the driver's data pass with SAVE1. Every service that would read data
// or go on to phase 2 is a double that logs its name; SAVE2 stops the job.
class Phase1Job {
 public:
  explicit Phase1Job(const std::string& text, int len = 400000) : t_(text, len) {
    ServiceTable& svc = services(t_.run());
    svc.SAVE1 = [this](Run& r, Phase1Arguments& a) {
      log.push_back("SAVE1");
      if (before_save1) before_save1(a);
      SAVE1(r, a);
      room_after = a.room;
      args = a;
    };
    svc.SAVE2 = [this](Run& r, Phase2Arguments&) {
      log.push_back("SAVE2");
      r.NERR += 1;
    };
    svc.OPENDA = [this](Run&, int& kind, RealPtr, int&, bool, int&, char*) {
      log.push_back("OPENDA");
      kind = 2;
    };
    svc.RAWDAT = [this](Run&, CaseLoopData&) { log.push_back("RAWDAT"); };
    svc.BENWEE = [this](Run&, BenweeArguments&) { log.push_back("BENWEE"); };
    svc.REGSUB = [this](Run&, const RegressionInputs&) { log.push_back("REGSUB"); };
    svc.JAKBOO = [this](Run& r, double*, const std::int32_t*, std::string&) {
      log.push_back("JAKBOO");
      r.SPECIFICATIONS.KNNN = jakboo_cases;
    };
    svc.SELMAT = [this](Run&, const MatrixInputArrays&, bool, int&, std::string&, int, bool,
                        const std::int32_t*) { log.push_back("SELMAT"); };
  }
  Run& run() { return t_.run(); }
  PrepassRun& fixture() { return t_; }

  // False when the job ended before the data pass.
  bool run_job() {
    if (t_.prepass() < 0 || run().NERR > 0) return false;
    if (!model_phases(run(), job_)) return false;
    data_passes(run(), job_);
    return true;
  }
  bool called(const std::string& name) const { return std::find(log.begin(), log.end(), name) != log.end(); }

  std::vector<std::string> log;
  std::function<void(Phase1Arguments&)> before_save1;
  int jakboo_cases = 0;
  std::int64_t room_after = 0;
  Phase1Arguments args;

 private:
  PrepassRun t_;
  JobLayout job_;
};

// Without an error the phase reads the data, makes the matrix to be
// analysed and the driver enters phase 2.
TEST(Phase1, OneGroupRawDataReachesPhase2) {
  Phase1Job j(one_factor(4, " CASES=30;"));
  ASSERT_TRUE(j.run_job());
  const std::vector<std::string> order = {"SAVE1", "OPENDA", "RAWDAT", "BENWEE", "SAVE2"};
  std::vector<std::string> seen;
  for (const std::string& s : j.log)
    if (std::find(order.begin(), order.end(), s) != order.end()) seen.push_back(s);
  EXPECT_EQ(seen, order);
  // Items 16 and 17 of the group, and the phase's sums.
  EXPECT_EQ(j.run().count(1, GC_NCASES), 30);
  EXPECT_EQ(j.args.summ, 4 + 0);  // M: 4 dependent V's
  EXPECT_EQ(j.args.sumn, 1 + 4);  // N: F1 and E1..E4
  EXPECT_EQ(j.args.maxcasev, 4);
  EXPECT_EQ(j.args.maxmom, 10);  // 4 x 5 / 2
}

// The real data input: the moments the case loop leaves for the matrix to
// be analysed are the sample covariances (divisor N - 1) of the data file.
TEST(Phase1, RawDataMomentsFromTheCaseLoop) {
  char templ[] = "/tmp/zav_phase1_data.XXXXXX";
  const std::string dir = ::mkdtemp(templ);
  const std::string data = dir + "/d.dat";
  std::ofstream(data) << "1 2 1\n2 4 0\n3 6 1\n4 9 2\n";
  std::string text = one_factor(3, " CASES=4;");
  text.replace(text.find("'d.dat'"), 7, "'" + data + "'");
  Phase1Job j(text);
  ServiceTable& svc = services(j.run());
  svc.OPENDA = zav::OPENDA;
  svc.RAWDAT = zav::RAWDAT;
  std::vector<double> seen;
  svc.BENWEE = [&](zav::Run&, BenweeArguments& w) { seen.assign(w.S, w.S + 6); };
  ASSERT_TRUE(j.run_job()) << j.fixture().report_text();
  // Means 2.5, 5.25, 1; cross products of the deviations over 3.
  const std::vector<double> expected = {5.0 / 3, 11.5 / 3, 26.75 / 3, 2.0 / 3, 5.0 / 3, 2.0 / 3};
  ASSERT_EQ(seen.size(), expected.size()) << j.fixture().report_text();
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-12) << i;
  EXPECT_EQ(j.run().count(1, GC_NCASES), 4);
  EXPECT_TRUE(j.called("SAVE2"));
  std::filesystem::remove_all(dir);
}

// The second-order factor refuses GLS factor scores before any data are
// read; regression scores are allowed.
TEST(Phase1, SecondOrderFactorAndFactorScores) {
  struct Case {
    const char* save;
    bool error;
  } cases[] = {{"/SAVE\n FILE='s.out'; FSCORE=GLS;\n", true}, {"/SAVE\n FILE='s.out'; FSCORE=REG;\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save);
    Phase1Job j(second_order(c.save));
    ASSERT_TRUE(j.run_job());
    EXPECT_EQ(j.fixture().has_line(" *** ERROR *** GLS FACTOR SCORES CANNOT BE SAVED WHEN THERE IS A"),
              c.error);
    if (c.error) {
      EXPECT_TRUE(
          j.fixture().has_line("               SECOND-ORDER FACTOR.  TRY FSCORE=REG IN THE /SAVE SECTION."));
      EXPECT_EQ(j.run().NERR, 1);
    }
    EXPECT_EQ(j.called("OPENDA"), !c.error);
    EXPECT_EQ(j.called("SAVE2"), !c.error);
  }
}

// /WTEST needs 4000 words after the used ones; with less the phase stops
// silently and the driver reports its memory error.
TEST(Phase1, WtestRoomShortage) {
  const std::string text = one_factor(4, " CASES=30;", "/WTEST\n PVAL=0.05;\n");
  struct Case {
    std::int64_t room;
    bool shortage;
  } cases[] = {{3999, true}, {4000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    Phase1Job j(text);
    j.before_save1 = [&](Phase1Arguments& a) { a.room = c.room; };
    ASSERT_TRUE(j.run_job());
    EXPECT_EQ(j.room_after < 0, c.shortage);
    EXPECT_EQ(j.fixture().has_line("               MUCH MORE MEMORY WILL BE NEEDED TO RUN THE MODEL."),
              c.shortage);
    EXPECT_EQ(j.called("OPENDA"), !c.shortage);
    EXPECT_EQ(j.called("SAVE2"), !c.shortage);
  }
}

// A cluster run without /OUTPUT writes the output data file as if /OUTPUT
// had been given, without the regular report and with a codebook.
TEST(Phase1, ClusterRunOutputDefault) {
  Phase1Job j(one_factor(4, " CASES=30; CLUSTER=V4;"));
  ASSERT_TRUE(j.run_job());
  const zav::Run& r = j.run();
  EXPECT_EQ(r.item(OUT_PRESENT), 1);
  EXPECT_EQ(r.item(OUT_LISTING), 0);
  EXPECT_EQ(r.item(OUT_CODEBOOK), 1);
  EXPECT_EQ(PrepassRun::rstrip(r.OutputDataFile), "ZAVOUT.DAT");
}

// Without the cluster variable the defaults stay.
TEST(Phase1, NoClusterKeepsOutputSwitches) {
  Phase1Job j(one_factor(4, " CASES=30;"));
  ASSERT_TRUE(j.run_job());
  EXPECT_EQ(j.run().item(OUT_PRESENT), 0);
  EXPECT_EQ(j.run().item(OUT_LISTING), 1);
  EXPECT_EQ(j.run().OutputDataFile[0], ' ');
}

// The data file that cannot be opened, and a cluster variable beyond the
// variables read, end the phase before the data are read.
TEST(Phase1, DataOpeningErrors) {
  struct Case {
    const char* spec;
    bool open_fails;
    const char* line;
  } cases[] = {
      {" CASES=30;", true, "  INPUT FILE OPEN ERROR, PLEASE CHECK YOUR INPUT FILE NAME"},
      {" CASES=30; CLUSTER=V12;", false,
       " *** ERROR *** THE CLUSTER VARIABLE EXCEEDS THE NUMBER OF VARIABLES READ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Phase1Job j(one_factor(4, c.spec));
    if (c.open_fails) {
      services(j.run()).OPENDA = [&](zav::Run&, int& kind, RealPtr, int&, bool, int&, char*) {
        j.log.push_back("OPENDA");
        kind = -2;
      };
    }
    ASSERT_TRUE(j.run_job());
    EXPECT_TRUE(j.fixture().has_line(c.line));
    EXPECT_TRUE(j.called("OPENDA"));
    EXPECT_FALSE(j.called("RAWDAT"));
    EXPECT_FALSE(j.called("SAVE2"));
    EXPECT_GE(j.run().NERR, 1);
  }
}

// A weight matrix with more than 79 variables drops the codebook.
TEST(Phase1, CodebookDroppedAbove79Variables) {
  struct Case {
    int nv;
    bool note;
  } cases[] = {{80, true}, {79, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nv);
    Phase1Job j(one_factor(c.nv, " CASES=30;", "/OUTPUT\n WEIGHT; DATA='w.out';\n"));
    // The codebook is asked for by a cluster run; here it is set directly.
    j.before_save1 = [&](Phase1Arguments&) { j.run().item(OUT_CODEBOOK) = 1; };
    ASSERT_TRUE(j.run_job());
    ASSERT_EQ(j.run().item(OUT_WEIGHT), 1);
    EXPECT_EQ(j.fixture().has_line(" *** NOTE: BECAUSE LMTEST OR WTEST RESULTS, OR A WEIGHT MATRIX OF MORE"),
              c.note);
    EXPECT_EQ(j.run().item(OUT_CODEBOOK), c.note ? 0 : 1);
    if (c.note) {
      const int at =
          j.fixture().find_line(" *** NOTE: BECAUSE LMTEST OR WTEST RESULTS, OR A WEIGHT MATRIX OF MORE");
      EXPECT_EQ(j.fixture().find_line("          THAN 9999999 ELEMENTS IS WRITTEN ON", at), at + 1);
      EXPECT_EQ(j.fixture().find_line("          w.out", at), at + 2);
      EXPECT_EQ(j.fixture().find_line("          CODEBOOK IS NOT PRODUCED.", at), at + 3);
    }
  }
}

// Guttman variables can be saved in one group only.
TEST(Phase1, GuttmanSaveInTwoGroups) {
  const std::string group =
      "/SPECIFICATIONS\n DATA='d.dat'; VARIABLES=3; CASES=30; METHOD=ML; MATRIX=RAW;@\n"
      "/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = 1; E1 TO E3 = *;\n"
      "/SAVE\n FILE='g@.out'; GU=YES;\n/END\n";
  auto text = [&](int groups) {
    std::string t;
    for (int g = 1; g <= groups; ++g) {
      std::string s = "/TITLE\n group\n" + group;
      s.replace(s.find('@'), 1, g == 1 && groups > 1 ? " GROUPS=2;" : "");
      s.replace(s.find('@'), 1, std::to_string(g));
      t += s;
    }
    return t;
  };
  struct Case {
    int groups;
    bool error;
  } cases[] = {{2, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    Phase1Job j(text(c.groups));
    ASSERT_TRUE(j.run_job());
    ASSERT_EQ(j.run().NGRDEF, c.groups);
    EXPECT_EQ(j.fixture().has_line(" *** ERROR *** GUTTMAN VARIABLES CANNOT BE SAVED IN A"), c.error);
    EXPECT_EQ(j.fixture().has_line("               MULTISAMPLE ANALYSIS."), c.error);
    EXPECT_EQ(j.called("SAVE2"), !c.error);
  }
}

// Under the grouped continuous model every group's /TCONSTRAINTS rows are
// kept for the estimation, each group's own (two items of three
// categories: one correlation, then the thresholds T1,1 T1,2 T2,1 T2,2).
// The category counts stand in for the data reader's.
TEST(Phase1, EveryGroupKeepsItsThresholdConstraints) {
  auto group = [](int g, const std::string& tcon) {
    return "/TITLE\n group\n/SPECIFICATIONS\n DATA='d.dat'; VARIABLES=2; CASES=30; METHOD=LS; MATRIX=RAW;" +
           std::string(g == 1 ? " GROUPS=3;" : "") +
           "\n CATEGORY=V1,V2; GCM;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n/VARIANCES\n F1 = 1; E1 "
           "TO E2 "
           "= *;\n" +
           tcon + "/END\n";
  };
  Phase1Job j(group(1, "/TCONSTRAINTS\n (T1,1) - (T2,1) = 0;\n") + group(2, "") +
              group(3, "/TCONSTRAINTS\n (T1,2) - (T2,2) = 0.5;\n (T2,1) = -0.25;\n"));
  int polys = 0;
  services(j.run()).POLY = [&polys](zav::Run&, PolyArguments&) { ++polys; };
  j.before_save1 = [&j](Phase1Arguments&) {
    zav::Run& r = j.run();
    r.Categories[0] = r.Categories[1] = 3;
    r.CMAX = 3;
    r.ThresholdTotal = 4;
    r.CategoricalParameterCount = 5;
  };
  ASSERT_TRUE(j.run_job());
  ASSERT_EQ(j.run().NGRDEF, 3);
  ASSERT_EQ(polys, 3);
  const zav::Run& r = j.run();
  EXPECT_EQ(r.ThresholdConstraintCount, (std::vector<std::int32_t>{1, 0, 2}));
  ASSERT_EQ(r.ThresholdConstraintRows.size(), 3u);
  EXPECT_EQ(r.ThresholdConstraintRows[0], (std::vector<float>{0, 1, 0, -1, 0}));
  EXPECT_TRUE(r.ThresholdConstraintRows[1].empty());
  EXPECT_EQ(r.ThresholdConstraintRows[2], (std::vector<float>{0, 0, 1, 0, -1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(r.ThresholdConstraintValues[0], (std::vector<float>{0.0f}));
  EXPECT_EQ(r.ThresholdConstraintValues[2], (std::vector<float>{0.5f, -0.25f}));
}

// A /REGRESSION section without MO=YES ends the job after phase 1 with
// its termination line and no error message.
TEST(Phase1, RegressionWithoutModel) {
  Phase1Job j(one_factor(4, " CASES=30;", "/REGRESSION\n MO=NO;\n"));
  ASSERT_TRUE(j.run_job());
  EXPECT_TRUE(j.called("REGSUB"));
  EXPECT_TRUE(j.fixture().has_line(" *** PROGRAM TERMINATED BECAUSE REGRESSION MODEL WAS NOT CHOSEN"));
  EXPECT_FALSE(j.fixture().has_prefix(" *** ERROR"));
  EXPECT_EQ(j.run().NERR, 1);
  EXPECT_FALSE(j.called("SAVE2"));
  EXPECT_FALSE(j.called("BENWEE"));
}

// A jackknife runs at most one replication per case: the cases are those
// the resampling read, also when CASES= is not given.
TEST(Phase1, JackknifeReplicationsCapped) {
  struct Case {
    int cases;
    bool note;
  } cases[] = {{50, true}, {100, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cases);
    Phase1Job j(one_factor(4, "", "/SIMULATION\n JACKKNIFE; REPLICATIONS=100;\n"));
    j.jakboo_cases = c.cases;
    ASSERT_TRUE(j.run_job());
    ASSERT_TRUE(j.called("JAKBOO"));
    EXPECT_EQ(j.fixture().has_line(" *** NOTE *** NUMBER OF REPLICATIONS EXCEEDS THE NUMBER OF"), c.note);
    if (c.note) {
      EXPECT_TRUE(
          j.fixture().has_line("              CASES IN A JACKKNIFE SIMULATION.  IT IS RESET TO     50."));
      EXPECT_EQ(j.run().SIMINF.REPLICATION, 50);
    } else {
      EXPECT_EQ(j.run().SIMINF.REPLICATION, 100);
    }
  }
}

// The resampling words of one group survive RECVAR; in two groups a
// bootstrap of any size becomes 9999999 in the groups that follow.
TEST(Phase1, SimulationWordsAcrossGroups) {
  Phase1Job one(one_factor(4, "", "/SIMULATION\n BOOTSTRAP=40; REPLICATIONS=5;\n"));
  one.jakboo_cases = 40;
  ASSERT_TRUE(one.run_job());
  EXPECT_EQ(one.run().SIMINF.BOOTSTRAP, 40);
  EXPECT_EQ(one.run().GroupSimulationWords[0][0] / 128, 40);

  std::string two;
  for (int g = 1; g <= 2; ++g) {
    two += "/TITLE\n group\n/SPECIFICATIONS\n DATA='d.dat'; VARIABLES=3; METHOD=ML; MATRIX=RAW;" +
           std::string(g == 1 ? " GROUPS=2;" : "") +
           "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = 1; E1 TO E3 = "
           "*;\n" +
           (g == 1 ? "/SIMULATION\n BOOTSTRAP=40; REPLICATIONS=5;\n" : "") + "/END\n";
  }
  Phase1Job j(two);
  j.jakboo_cases = 40;
  ASSERT_TRUE(j.run_job());
  ASSERT_EQ(j.run().NGRDEF, 2);
  EXPECT_EQ(j.run().GroupSimulationWords[0][0] / 128, 40);
  EXPECT_EQ(j.run().GroupSimulationWords[1][0] / 128, 9999999);
}

// Raw data without CASES= reserve 100000 cases, and a layout that does not
// fit names the words needed in all.
TEST(Phase1, RawDataRegionsAndMemoryMessage) {
  Phase1Job j(one_factor(4));
  ASSERT_TRUE(j.run_job());
  EXPECT_TRUE(j.fixture().has_line(
      " *** NOTE *** THE NUMBER OF CASES WAS NOT SPECIFIED, SO 100000 CASES WILL BE READ."));
  // Region 20 alone takes 2 x 100000 x 5 words (VARIABLES + 1 per case).
  EXPECT_TRUE(j.fixture().has_prefix(" MODEL NEEDS AT LEAST"));
  EXPECT_TRUE(j.fixture().has_prefix(" ONLY    400000 WORDS WERE ALLOCATED."));
  EXPECT_FALSE(j.called("RAWDAT"));
  EXPECT_FALSE(j.called("SAVE2"));
}

// The words needed in all are LEN plus the shortfall.
TEST(Phase1, MemoryMessageShortfall) {
  // p = 4, P2 = 10, K = 30, W = 4, IVB = 4, M = 4, NCASEV = 4: regions 1-19
  // take 4+4+4+30+8+3x8+32+4x8+2x16+2x4+2x10+0+20+20 = 238 words, region 20
  // 2 x 30 x 5 = 300 words, the rest nothing (complete data).
  const std::int64_t need = 238 + 300;
  struct Case {
    std::int64_t short_by;
  } cases[] = {{5}, {1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.short_by);
    Phase1Job j(one_factor(4, " CASES=30;"));
    j.before_save1 = [&](Phase1Arguments& a) { a.room = need - c.short_by; };
    ASSERT_TRUE(j.run_job());
    // The count in 9 columns.
    const std::string needed = std::to_string(400000 + c.short_by);
    EXPECT_TRUE(j.fixture().has_line(" MODEL NEEDS AT LEAST" + std::string(9 - needed.size(), ' ') + needed +
                                     " WORDS OF WORKING ARRAY."));
    EXPECT_TRUE(j.fixture().has_line(" ONLY    400000 WORDS WERE ALLOCATED."));
    EXPECT_FALSE(j.called("RAWDAT"));
  }
  // With room for the regions (and the real boundaries and the model
  // tables after them) the data are read.
  Phase1Job j(one_factor(4, " CASES=30;"));
  j.before_save1 = [&](Phase1Arguments& a) { a.room = need + 400; };
  ASSERT_TRUE(j.run_job());
  EXPECT_TRUE(j.called("RAWDAT"));
  EXPECT_FALSE(j.fixture().has_prefix(" MODEL NEEDS AT LEAST"));
}

// NUFILE1 writes one unformatted record per case, DATA read by rows.
TEST(Nufile1, CaseRecords) {
  PrepassRun t("");
  zav::Run& run = t.run();
  run.SPECIFICATIONS.IUNIT = 9;
  struct Case {
    int cases;
  } cases[] = {{3}, {0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cases);
    run.SPECIFICATIONS.KNNN = c.cases;
    // Two values per case, column-major: case i has (i, 10 i).
    std::vector<double> data = {1, 2, 3, 10, 20, 30};
    NUFILE1(run, 2, run.IOUNIT.report, data.data());
    EXPECT_EQ(run.NERR, 0);
    ASSERT_TRUE(run.units.is_open(run.SPECIFICATIONS.IUNIT));
    run.units.rewind(run.SPECIFICATIONS.IUNIT);
    for (int i = 1; i <= c.cases; ++i) {
      double v[2] = {};
      ASSERT_EQ(run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, v, sizeof v), 16);
      EXPECT_EQ(v[0], i);
      EXPECT_EQ(v[1], 10.0 * i);
    }
    double extra[2];
    EXPECT_EQ(run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, extra, sizeof extra), -1);
    EXPECT_EQ(run.units.name(run.SPECIFICATIONS.IUNIT), run.units.private_path("JUNK&&&.DAT"));
  }
}

// A case file that cannot be opened is an error that ends the job.
TEST(Nufile1, OpenFailureRaisesNerr) {
  PrepassRun t("");
  zav::Run& run = t.run();
  run.SPECIFICATIONS.IUNIT = 9;
  run.SPECIFICATIONS.KNNN = 2;
  std::filesystem::create_directory(run.units.private_path("JUNK&&&.DAT"));
  std::vector<double> data = {1, 2};
  NUFILE1(run, 1, run.IOUNIT.report, data.data());
  EXPECT_EQ(run.NERR, 1);
  EXPECT_TRUE(t.has_line(" *** ERROR *** TRYING TO OPEN A SCRATCH FILE."));
}

}  // namespace
}  // namespace zav
