// The driver's passes after phase 0, in-process with doubles: the order of
// phases 1 and 2 and of the independence and user's estimation passes, the
// banners around them, the memory paths and the LM phase.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "driver/passes.h"
#include "job_fixture.h"

namespace zav {
namespace {

using testing::Behaviour;
using testing::JobRun;
using testing::log_calls;
using testing::replace;

const char* kGroupBody =
    "/SPECIFICATIONS\n"
    " CASES=100; VARIABLES=3; METHOD=ML; MATRIX=COVARIANCE;\n"
    "/EQUATIONS\n"
    " V1 = *F1 + E1;\n"
    " V2 = *F1 + E2;\n"
    " V3 = *F1 + E3;\n"
    "/VARIANCES\n"
    " F1 = 1; E1 TO E3 = *;\n";
const char* kMatrix = "/MATRIX\n 1\n .5 1\n .4 .3 1\n";

std::string one_group(const std::string& extra = "") {
  return std::string("/TITLE\n one factor\n") + kGroupBody + extra + kMatrix + "/END\n";
}

// Doubles for the phases and the estimation: phases 1 and 2 succeed
// without work; INDMDL writes other parameter counts into group 1; SAVE3S
// records the counts it sees.
struct Doubles {
  std::vector<std::array<int, 4>> seen;
  void install(JobRun& t) {
    ServiceTable& s = t.svc();
    log_calls(s.SAVE1, "SAVE1", t.log);
    log_calls(s.SAVE2, "SAVE2", t.log);
    Behaviour<void, zav::Run&, IndependenceModelData&> ind;
    ind.action = [](zav::Run& run, IndependenceModelData&) {
      for (int item : {GC_NFPHI, GC_NFGAM, GC_NXPHI, GC_NXGAM}) run.GroupCounts[0][item - 1] = 77;
    };
    replace(s.INDMDL, "INDMDL", t.log, ind);
    Behaviour<void, zav::Run&, EstimationArrays&> est;
    est.action = [this](zav::Run& run, EstimationArrays&) {
      const std::int32_t* c = run.GroupCounts[0];
      seen.push_back({c[GC_NFPHI - 1], c[GC_NFGAM - 1], c[GC_NXPHI - 1], c[GC_NXGAM - 1]});
    };
    replace(s.SAVE3S, "SAVE3S", t.log, est);
    log_calls(s.SAVE3G, "SAVE3G", t.log);
  }
};

// Phase 1 of a simulation of `replications` replications with an
// /OUTPUT data file (a double: nothing is read).
void simulated(JobRun& t, int replications) {
  Behaviour<void, zav::Run&, Phase1Arguments&> sim;
  sim.action = [replications](zav::Run& run, Phase1Arguments&) {
    run.SimPresent = true;
    run.SIMINF.REPLICATION = replications;
    run.item(OUT_PRESENT) = 1;
  };
  replace(t.svc().SAVE1, "SAVE1", t.log, sim);
}

const std::string kBeforeIndependence = " *** WARNING MESSAGES ABOVE, IF ANY, REFER TO THE MODEL PROVIDED.";
const std::string kIndependenceBegins = "     CALCULATIONS FOR INDEPENDENCE MODEL NOW BEGIN.";
const std::string kAfterIndependence = " *** WARNING MESSAGES ABOVE, IF ANY, REFER TO INDEPENDENCE MODEL.";
const std::string kUserBegins = "     CALCULATIONS FOR USER'S MODEL NOW BEGIN.";

TEST(EstimationPasses, IndependenceModelBeforeTheUsersModel) {
  JobRun t(one_group());
  Doubles d;
  d.install(t);
  t.go();
  EXPECT_TRUE(t.log.in_order({"SAVE1", "SAVE2", "INDMDL", "SAVE3S", "SAVE3S"}))
      << ::testing::PrintToString(t.log.calls);
  EXPECT_EQ(t.log.count("SAVE3S"), 2);
  EXPECT_EQ(t.log.count("SAVE3G"), 0);
  ASSERT_EQ(d.seen.size(), 2u);
  // The user's pass sees the user's counts again, not the independence
  // model's.
  EXPECT_EQ(d.seen[0], (std::array<int, 4>{77, 77, 77, 77}));
  EXPECT_NE(d.seen[1][0], 77);
  EXPECT_EQ(d.seen[1][1], 3);
  const int b1 = t.find(kBeforeIndependence);
  ASSERT_GE(b1, 0);
  EXPECT_EQ(t.lines[b1 + 1], kIndependenceBegins);
  const int b2 = t.find(kAfterIndependence, b1);
  ASSERT_GT(b2, b1);
  EXPECT_EQ(t.lines[b2 + 1], kUserBegins);
  EXPECT_GT(t.find("1", b2), b2);
}

TEST(EstimationPasses, ModerationAndSeveralGroupsAndFailures) {
  {  // No independence model under moderation.
    JobRun t(
        "/TITLE\n regression\n/SPECIFICATIONS\n CASES=100; VARIABLES=3; METHOD=ML; MATRIX=COVARIANCE;"
        " ANALYSIS=MOMENT;\n/EQUATIONS\n V1 = *V999 + *V2 + E1;\n (V1,V999) = *V999 + *V3 + D1;\n"
        " (V1,V2) = *V999 + *V3 + D2;\n/VARIANCES\n V2 TO V3 = *; E1 = *; D1 = *; D2 = *;\n"
        "/TECHNICAL\n MO=YES;\n" +
        std::string(kMatrix) + "/MEANS\n 1 2 3\n/END\n");
    Doubles d;
    d.install(t);
    t.go();
    EXPECT_EQ(t.log.count("INDMDL"), 0);
    EXPECT_EQ(t.log.count("SAVE3S"), 1) << ::testing::PrintToString(t.lines);
    EXPECT_EQ(t.find(kBeforeIndependence), -1);
  }
  {  // Two groups: every pass is a several-group pass.
    std::string body = kGroupBody;
    const std::string g1 = body.replace(body.find("METHOD"), 0, "GROUPS=2; ");
    const std::string two =
        "/TITLE\n g1\n" + g1 + kMatrix + "/END\n" + "/TITLE\n g2\n" + kGroupBody + kMatrix + "/END\n";
    JobRun t(two);
    Doubles d;
    d.install(t);
    t.go();
    EXPECT_EQ(t.log.count("SAVE3G"), 2) << ::testing::PrintToString(t.log.calls);
    EXPECT_EQ(t.log.count("SAVE3S"), 0);
  }
  {  // A failed independence pass ends the job before the user's model.
    JobRun t(one_group());
    Doubles d;
    d.install(t);
    Behaviour<void, zav::Run&, EstimationArrays&> fail;
    fail.fail_in_call = 1;
    replace(t.svc().SAVE3S, "SAVE3S", t.log, fail);
    t.go();
    EXPECT_EQ(t.log.count("SAVE3S"), 1);
    EXPECT_EQ(t.find(kAfterIndependence), -1);
  }
}

TEST(EstimationPasses, MemoryShortagesOfThePhases) {
  const std::string first_line = " *** ERROR ***  2000000 INTEGER WORDS OF MEMORY WERE ALLOCATED.";
  const std::string second_line = std::string(15, ' ') + "MUCH MORE MEMORY WILL BE NEEDED TO RUN THE MODEL.";
  // Phase 1, then phase 2, reports a shortage by a negative room; nothing
  // after the phase runs.
  for (const char* phase : {"SAVE1", "SAVE2"}) {
    JobRun t(one_group());
    Doubles d;
    d.install(t);
    const bool first = std::string(phase) == "SAVE1";
    if (first) {
      Behaviour<void, zav::Run&, Phase1Arguments&> how;
      how.action = [](zav::Run&, Phase1Arguments& a) { a.room = -1; };
      replace(t.svc().SAVE1, "SAVE1", t.log, how);
    } else {
      Behaviour<void, zav::Run&, Phase2Arguments&> how;
      how.action = [](zav::Run&, Phase2Arguments& a) { a.room = -1; };
      replace(t.svc().SAVE2, "SAVE2", t.log, how);
    }
    t.go();
    const int at = t.find(first_line);
    ASSERT_GE(at, 0) << phase;
    EXPECT_EQ(t.lines[at + 1], second_line);
    EXPECT_EQ(t.log.count("SAVE2"), first ? 0 : 1);
    EXPECT_EQ(t.log.count("SAVE3S"), 0);
  }
}

TEST(EstimationPasses, LagrangeMultiplierPhaseOfSeveralGroups) {
  std::string body = kGroupBody;
  const std::string g1 = body.replace(body.find("METHOD"), 0, "GROUPS=2; ");
  JobRun t("/TITLE\n g1\n" + g1 + kMatrix + "/END\n" + "/TITLE\n g2\n" + kGroupBody + "/LMTEST\n SET=PEE;\n" +
           kMatrix + "/END\n");
  Doubles d;
  d.install(t);
  log_calls(t.svc().SAVE4, "SAVE4", t.log);
  log_calls(t.svc().SAVE4G, "SAVE4G", t.log);
  t.go();
  EXPECT_EQ(t.log.count("SAVE4G"), 1) << ::testing::PrintToString(t.log.calls);
  EXPECT_EQ(t.log.count("SAVE4"), 0);
}

TEST(EstimationPasses, LagrangeMultiplierPhase) {
  JobRun t(one_group("/LMTEST\n SET=PEE;\n"));
  Doubles d;
  d.install(t);
  Behaviour<void, zav::Run&, const zav::LmPhaseArguments&, int&> lm;
  int left = 0;
  lm.action = [&left](zav::Run&, const zav::LmPhaseArguments&, int& room) {
    room -= 5000;
    left = room;
  };
  replace(t.svc().SAVE4, "SAVE4", t.log, lm);
  t.go();
  ASSERT_EQ(t.log.count("SAVE4"), 1);
  const std::string need = "  LAGRANGIAN MULTIPLIER TEST REQUIRED " + std::to_string(2000000 - left);
  const int at = t.find_prefix(need.substr(0, 38));
  ASSERT_GE(at, 0);
  EXPECT_EQ(t.lines[at], "  LAGRANGIAN MULTIPLIER TEST REQUIRED " +
                             std::string(8 - std::to_string(2000000 - left).size(), ' ') +
                             std::to_string(2000000 - left) + " WORDS OF MEMORY.");
  EXPECT_EQ(t.lines[at + 1], "  PROGRAM ALLOCATES  2000000 WORDS.");
}

// An error raised by the LM phase or by a closing step (here the
// replication summary) marks the run as stopped on an error, as one of the
// estimation passes does, so that zavcalc exits with status 1; the same
// job with neither failing keeps the mark off.
TEST(EstimationPasses, ErrorsAfterTheEstimationStopTheRun) {
  const struct Case {
    const char* name;
    int lm_fails, summary_fails;
    bool stopped;
  } cases[] = {{"nothing fails", 0, 0, false}, {"LM phase", 1, 0, true}, {"replication summary", 0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRun t(one_group("/LMTEST\n SET=PEE;\n"));
    Doubles d;
    d.install(t);
    simulated(t, 1);
    Behaviour<void, zav::Run&, const zav::LmPhaseArguments&, int&> lm;
    lm.fail_in_call = c.lm_fails;
    replace(t.svc().SAVE4, "SAVE4", t.log, lm);
    Behaviour<void, zav::Run&, const ReplicationSummaryInputs&> summary;
    summary.fail_in_call = c.summary_fails;
    replace(t.svc().REPSUM, "REPSUM", t.log, summary);
    t.go();
    EXPECT_EQ(t.log.count("SAVE4"), 1);
    EXPECT_EQ(t.log.count("REPSUM"), 1);
    EXPECT_EQ(t.run.EstimationStopped, c.stopped);
  }
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// Replications and LOOP data sets: a failed one after the first is
// skipped and the next one runs.
TEST(EstimationPasses, ReplicationsSkipAFailedOne) {
  JobRun t(one_group());
  Doubles d;
  d.install(t);
  simulated(t, 3);
  Behaviour<void, zav::Run&, Phase2Arguments&> fails;
  fails.fail_in_call = 2;
  replace(t.svc().SAVE2, "SAVE2", t.log, fails);
  log_calls(t.svc().REPSUM, "REPSUM", t.log);
  t.go();
  EXPECT_EQ(t.log.count("SAVE2"), 3);
  // One replication summary after the last replication.
  EXPECT_EQ(t.log.count("REPSUM"), 1);
  EXPECT_GT(t.log.position("REPSUM"), t.log.position("SAVE3S", 4));
  // Replications 1 and 3 each estimate the independence and the user's
  // model; replication 2 estimates nothing.
  EXPECT_EQ(t.log.count("INDMDL"), 2);
  EXPECT_EQ(t.log.count("SAVE3S"), 4);
  const int second = t.log.position("SAVE2", 2), third = t.log.position("SAVE2", 3);
  for (int i = second + 1; i < third; ++i) EXPECT_NE(t.log.calls[static_cast<std::size_t>(i)], "SAVE3S");
  EXPECT_EQ(t.run.NERR, 0);
}

TEST(EstimationPasses, LoopDataSets) {
  // No data set fails, the second fails, the last fails.
  for (int failing : {0, 2, 3}) {
    JobRun t(one_group());
    Doubles d;
    d.install(t);
    Behaviour<void, zav::Run&, Phase1Arguments&> loop;
    loop.fail_in_call = failing;
    loop.action = [](zav::Run& run, Phase1Arguments&) {
      run.SPECIFICATIONS.ClusterVariable = 0;
      run.SPECIFICATIONS.LoopCount = 3;
    };
    replace(t.svc().SAVE1, "SAVE1", t.log, loop);
    t.go();
    EXPECT_EQ(t.log.count("SAVE1"), 3) << failing;
    EXPECT_EQ(t.log.count("SAVE3S"), failing == 0 ? 6 : 4) << failing;
    // The job repeats itself while it ends without error; the command file
    // is closed by then, so the run ends with the note of an empty input.
    const int note = t.find(" *** NOTE *** NO MORE PROGRAM INPUT WAS FOUND, SO THE PROGRAM STOPS.");
    ASSERT_GE(note, 0) << ::testing::PrintToString(t.lines);
    EXPECT_GT(t.find("1", note), note);
    EXPECT_GE(t.find_prefix("  Execution ends   at ", note), note);
  }
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// The first stage of a two-stage reliability model, with an estimation
// that writes over every word it may use: the second stage decodes the
// same model from the statement directory.
TEST(EstimationPasses, DirectorySurvivesTheFirstReliabilityStage) {
  struct Seen {
    std::vector<std::int32_t> counts, codes;
  };
  // The second stage's phase 0, after an estimation that wrote nothing and
  // after one that wrote over every word it may use.
  std::vector<Seen> second;
  for (bool scribbles : {false, true}) {
    JobRun t(one_group());
    Doubles d;
    d.install(t);
    std::vector<Seen> seen;
    Behaviour<void, zav::Run&, Phase1Arguments&> phase1;
    phase1.action = [&seen](zav::Run& run, Phase1Arguments& a) {
      const BWVarsRecord& b = run.BWVARS;
      const int ncodes = b.N * (b.N + 1) / 2 + b.M * b.N + b.M * b.M;
      seen.push_back({std::vector<std::int32_t>(run.GroupCounts[0], run.GroupCounts[0] + kGroupCountItems),
                      std::vector<std::int32_t>(a.codes, a.codes + ncodes)});
      if (seen.size() == 1) run.RELSTG = 1;
    };
    replace(t.svc().SAVE1, "SAVE1", t.log, phase1);
    Behaviour<void, zav::Run&, EstimationArrays&> estimation;
    if (scribbles)
      estimation.action = [](zav::Run& run, EstimationArrays& a) {
        const std::int64_t first = reinterpret_cast<std::int32_t*>(a.Work) - run.WORK.IP(1) + 1;
        for (std::int64_t w = first; w < run.WTOP; ++w) run.WORK.I(w) = 0x5a5a5a5a;
      };
    replace(t.svc().SAVE3S, "SAVE3S", t.log, estimation);
    t.go();
    const int at = t.find(" FIRST STAGE RELIABILITY MODEL HAS FINISHED.  IN THE SECOND");
    ASSERT_GE(at, 0);
    EXPECT_EQ(t.lines[at + 1], " STAGE, FACTOR LOADINGS AND E-VARIANCES WILL BE FIXED AT THEIR");
    EXPECT_EQ(t.lines[at + 2], " FIRST STAGE VALUES.");
    EXPECT_EQ(t.log.count("SAVE3S"), 4);
    ASSERT_EQ(seen.size(), 2u);
    second.push_back(seen[1]);
  }
  EXPECT_EQ(second[1].counts, second[0].counts);
  EXPECT_EQ(second[1].codes, second[0].codes);
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

std::string reference_file(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// hs9's CFA on its raw data, the data file beside the command file.
std::string hs9_raw(JobRun& t, const std::string& extra = "") {
  t.write("hs9.dat", reference_file("hs9.dat"));
  return "/TITLE\n hs9\n/SPECIFICATIONS\n DATA='" + t.path("hs9.dat") +
         "';\n VARIABLES=9; CASES=301; METHOD=ML; MATRIX=RAW;\n/EQUATIONS\n"
         " V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F2 + E4;\n V5 = *F2 + E5;\n"
         " V6 = *F2 + E6;\n V7 = *F3 + E7;\n V8 = *F3 + E8;\n V9 = *F3 + E9;\n"
         "/VARIANCES\n F1 TO F3 = 1;\n E1 TO E9 = *;\n/COVARIANCES\n F1 TO F3 = *;\n" +
         extra + "/END\n";
}

// The real phases with every service logged on its way to the real routine.
void spy_on_services(JobRun& t) {
  ServiceTable& s = t.svc();
  log_calls(s.OPENDA, "OPENDA", t.log, true);
  log_calls(s.RAWDAT, "RAWDAT", t.log, true);
  log_calls(s.BENWEE, "BENWEE", t.log, true);
  log_calls(s.ADJBND, "ADJBND", t.log, true);
  log_calls(s.CINDEX, "CINDEX", t.log, true);
  log_calls(s.DEFLCE, "DEFLCE", t.log, true);
  log_calls(s.INDMDL, "INDMDL", t.log, true);
  log_calls(s.SAVE3S, "SAVE3S", t.log, true);
}

TEST(PhaseOrder, RawDataThroughTheRealPhases) {
  JobRun t("");
  t.write("m.zav", hs9_raw(t));
  spy_on_services(t);
  t.go();
  EXPECT_TRUE(t.log.in_order(
      {"OPENDA", "RAWDAT", "BENWEE", "ADJBND", "CINDEX", "DEFLCE", "INDMDL", "SAVE3S", "SAVE3S"}))
      << ::testing::PrintToString(t.log.calls);
  const int before = t.find(kBeforeIndependence);
  ASSERT_GE(before, 0);
  EXPECT_GT(t.find(kAfterIndependence, before), before);
  EXPECT_EQ(t.run.NERR, 0);
}

TEST(PhaseOrder, AFailedDataReadEndsTheJobBeforeEstimation) {
  JobRun t("");
  t.write("m.zav", hs9_raw(t));
  spy_on_services(t);
  Behaviour<void, zav::Run&, CaseLoopData&> fails;
  fails.fail_in_call = 1;
  replace(t.svc().RAWDAT, "RAWDAT", t.log, fails);
  t.go();
  EXPECT_EQ(t.log.count("RAWDAT"), 1);
  EXPECT_EQ(t.log.count("ADJBND"), 0);
  EXPECT_EQ(t.log.count("SAVE3S"), 0);
  EXPECT_EQ(t.find(kBeforeIndependence), -1);
}

// The difference test: the second model's file is announced once, the
// third stage repeats the estimation, and the fourth announces the test
// and makes one more data pass.
TEST(EstimationPasses, DifferenceTestStages) {
  JobRun t(one_group("/DTEST\n (E1,E1)=(E2,E2);\n"));
  t.write("m.dft", one_group());
  Doubles d;
  d.install(t);
  // Phase 1 of the first model reads the /DTEST section.
  Behaviour<void, zav::Run&, Phase1Arguments&> dtest;
  int phase1_calls = 0;
  dtest.action = [&t, &phase1_calls](zav::Run& run, Phase1Arguments&) {
    if (++phase1_calls > 1) return;
    run.DFTINF.DTSECOND = 1;
    run.DFTINF.DTSTAGE = 1;
    run.DFTINF.DTFILE = t.path("m.dft");
    run.DFTINF.DTFILE.resize(kDtFileLength, ' ');
  };
  replace(t.svc().SAVE1, "SAVE1", t.log, dtest);
  // Mode 1 makes the second model's file the command file.
  Behaviour<void, zav::Run&, int, int, int, const zav::DifferenceTestArrays&> second;
  second.action = [](zav::Run& run, int mode, int, int, const zav::DifferenceTestArrays&) {
    if (mode != 1) return;
    std::swap(run.ModelFileName, run.DFTINF.DTFILE);
    std::string name = run.ModelFileName;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    run.units.close(run.IOUNIT.command, CloseStatus::Keep);
    run.units.open(run.IOUNIT.command, name, UnitStatus::Old);
  };
  replace(t.svc().DFTMDL, "DFTMDL", t.log, second);
  t.go();
  const std::string announce = " *** THE SECOND MODEL FOR THE DIFFERENCE TEST IS READ FROM FILE";
  const int at = t.find(announce);
  ASSERT_GE(at, 0) << ::testing::PrintToString(t.lines);
  EXPECT_EQ(t.find(announce, at + 1), -1);
  EXPECT_NE(t.lines[at + 1].find("m.dft"), std::string::npos) << t.lines[at + 1];
  const int nesting = t.find(" *** NESTING AND EQUIVALENCE TEST STARTS HERE", at);
  ASSERT_GT(nesting, at);
  // Model 1: independence + user; model 2: independence + user, then the
  // third stage's one more pass; the fourth stage's data pass runs both
  // passes again.
  EXPECT_EQ(t.log.count("DFTMDL"), 3) << ::testing::PrintToString(t.log.calls);
  EXPECT_EQ(t.log.count("SAVE3S"), 7) << ::testing::PrintToString(t.log.calls);
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// LOOP=3 through the real phases: three data sets of 100 cases each from
// one file, each estimated with its independence model; a data set that
// cannot be read is skipped.
TEST(PhaseOrder, LoopDataSetsThroughTheRealPhases) {
  for (int failing : {0, 2}) {
    JobRun t("");
    std::string model = hs9_raw(t);
    model.replace(model.find("CASES=301;"), 10, "CASES=100; LOOP=3;");
    t.write("m.zav", model);
    spy_on_services(t);
    // The spy logs each read; this wraps it to fail the chosen one.
    Behaviour<void, zav::Run&, CaseLoopData&> reads;
    reads.call_real = true;
    reads.fail_in_call = failing;
    replace(t.svc().RAWDAT, "RAWDAT-call", t.log, reads);
    t.go();
    EXPECT_EQ(t.log.count("RAWDAT"), 3) << failing << ::testing::PrintToString(t.lines);
    EXPECT_EQ(t.log.count("SAVE3S"), failing == 0 ? 6 : 4) << failing;
  }
}

// A LOOP= count beyond the data: hs9's 301 cases make three data sets of
// 100, a fourth of one case (too few, skipped) and a fifth that meets the
// end of the file at once, where the job ends instead of trying the rest
// of the 2147483647 passes.
TEST(PhaseOrder, LoopEndsWhereTheDataFileEnds) {
  JobRun t("");
  std::string model = hs9_raw(t);
  model.replace(model.find("CASES=301;"), 10, "CASES=100; LOOP=2147483647;");
  t.write("m.zav", model);
  spy_on_services(t);
  t.go();
  EXPECT_EQ(t.log.count("RAWDAT"), 5) << ::testing::PrintToString(t.lines);
  EXPECT_EQ(t.log.count("SAVE3S"), 6);
}

// REPLICATIONS=3 with the simulation failing in the second replication:
// phase 2 runs three times, replications 1 and 3 are estimated.
TEST(PhaseOrder, ReplicationWithAFailedSimulation) {
  JobRun t(one_group("/SIMULATION\n REPLICATIONS=3;\n"));
  Doubles d;
  d.install(t);
  ServiceTable& s = t.svc();
  s.SAVE1 = zav::SAVE1;
  s.SAVE2 = zav::SAVE2;
  log_calls(s.SAVE2, "SAVE2", t.log, true);
  log_calls(s.SIMDEF, "SIMDEF", t.log);
  log_calls(s.CHKINIT, "CHKINIT", t.log);
  Behaviour<void, zav::Run&, const zav::SimulationInputs&, double*, int&> sim;
  sim.fail_in_call = 2;
  replace(s.SIMUL, "SIMUL", t.log, sim);
  log_calls(s.RAWDAT, "RAWDAT", t.log);
  log_calls(s.BENWEE, "BENWEE", t.log);
  t.go();
  EXPECT_EQ(t.log.count("SAVE2"), 3) << ::testing::PrintToString(t.log.calls)
                                     << ::testing::PrintToString(t.lines);
  EXPECT_EQ(t.log.count("SIMUL"), 3);
  EXPECT_EQ(t.log.count("INDMDL"), 2);
  EXPECT_EQ(t.log.count("SAVE3S"), 4);
  const int second = t.log.position("SAVE2", 2), third = t.log.position("SAVE2", 3);
  for (int i = second + 1; i < third; ++i) EXPECT_NE(t.log.calls[static_cast<std::size_t>(i)], "SAVE3S");
}

}  // namespace
}  // namespace zav
