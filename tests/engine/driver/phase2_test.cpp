// Phase 2 (SAVE2) in-process: the services it calls in each kind of run,
// the population set-up and its failure, the simulated data file at the
// end of a call, the bootstrap size, the mixture's two passes, and the
// small routines FIXGAM, GETSTD and NUFILE2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../reader/prepass_fixture.h"
#include "base/base.h"
#include "driver/job_passes.h"
#include "driver/passes.h"
#include "driver/services.h"
#include "job_fixture.h"
#include "service_doubles.h"

namespace zav {
namespace {

using testing::CallLog;
using testing::log_calls;
using testing::PrepassRun;
using testing::replace;

std::string job(const std::string& specifications, const std::string& extra = "") {
  return "/TITLE\n phase 2\n/SPECIFICATIONS\n " + specifications +
         "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
         "/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n" +
         extra + "/END\n";
}

const char* kMatrix = "/MATRIX\n 1.0\n 0.5 1.0\n 0.4 0.3 1.0\n";

std::string simulated_job(int cases, const std::string& statement) {
  return job("VARIABLES=3; CASES=" + std::to_string(cases) + "; MATRIX=COVARIANCE;",
             "/SIMULATION\n " + statement + "\n" + std::string(kMatrix));
}

// A run after the pre-pass and phase 0, with phase 1's regions as plain
// vectors and phase 2's work region in WORK. Every service phase 2 calls
// is a double that logs its calls.
struct Phase2Fixture {
  explicit Phase2Fixture(const std::string& text) : t(text) {
    ok = t.both();
    zav::Run& r = run();
    const std::size_t big = 4096;
    codes.assign(big, 0);
    values.assign(big, 9999.0);
    moments.assign(big, 0.0);
    weights.assign(big, 0.0);
    stats.assign(big, 0.0);
    pmin.assign(big, 0.0f);
    pmax.assign(big, 0.0f);
    conmat.assign(big, 0.0f);
    conrhs.assign(big, 0.0f);
    for (auto* v : {&lower, &nprh, &ngc, &ngr, &nbr, &ipp, &lpgr, &lpgc, &lpbr}) v->assign(big, 0);
    p1.lists = words_at(r, 1);
    p1.codes = codes.data();
    p1.values = values.data();
    p1.PMIN = pmin.data();
    p1.PMAX = pmax.data();
    p1.conmat = conmat.data();
    p1.conrhs = conrhs.data();
    p1.moments = moments.data();
    p1.weights = weights.data();
    p1.statistics[0] = stats.data();
    a.phase1 = &p1;
    a.LOWER = lower.data();
    a.NPRH = nprh.data();
    a.NGC = ngc.data();
    a.NGR = ngr.data();
    a.NBR = nbr.data();
    a.IPP = ipp.data();
    a.LPGR = lpgr.data();
    a.LPGC = lpgc.data();
    a.LPBR = lpbr.data();
    a.work_word = 100001;
    a.room = 50000;
    ServiceTable& s = services(r);
    log_calls(s.ADJBND, "ADJBND", log);
    log_calls(s.CINDEX, "CINDEX", log);
    log_calls(s.NU, "NU", log);
    log_calls(s.BENWEE, "BENWEE", log);
    log_calls(s.FILLEQ, "FILLEQ", log);
    log_calls(s.BINCON2, "BINCON2", log);
    log_calls(s.MMANDS, "MMANDS", log);
    log_calls(s.RAWDAT, "RAWDAT", log);
    log_calls(s.WTCOV, "WTCOV", log);
    log_calls(s.RDWEIG, "RDWEIG", log);
    log_calls(s.DEFLCE, "DEFLCE", log);
    log_calls(s.INTCNT, "INTCNT", log);
    log_calls(s.MDRCON2, "MDRCON2", log);
    log_calls(s.POLY, "POLY", log);
    log_calls(s.TRINBIN, "TRINBIN", log);
    log_calls(s.KBUILD, "KBUILD", log);
    log_calls(s.FACSUB, "FACSUB", log);
    log_calls(s.FACFINL, "FACFINL", log);
    log_calls(s.CHKINIT, "CHKINIT", log);
    log_calls(s.SIMDEF, "SIMDEF", log);
    log_calls(s.SIMUL, "SIMUL", log);
  }
  zav::Run& run() { return t.run(); }
  ServiceTable& svc() { return services(run()); }
  // A simulation with these settings, in its first replication: the
  // per-group packed word as phase 1 leaves it (RECVAR unpacks it), `cases`
  // cases in every group.
  void simulation(int population, int bootstrap, int cases) {
    zav::Run& r = run();
    for (int g = 1; g <= r.NGRDEF; ++g) {
      r.GroupSimulationWords[g - 1][0] = 2 + 4 * population + 128 * bootstrap;
      r.GroupSimulationWords[g - 1][2] = 2 * 3;
      r.count(g, GC_NCASES) = cases;
    }
    r.SIMINF.CURREP = 1;
  }
  void save2() { SAVE2(run(), a); }

  PrepassRun t;
  bool ok = false;
  std::vector<std::int32_t> codes, lower, nprh, ngc, ngr, nbr, ipp, lpgr, lpgc, lpbr;
  std::vector<double> values, moments, weights, stats;
  std::vector<float> pmin, pmax, conmat, conrhs;
  Phase1Arguments p1;
  Phase2Arguments a;
  CallLog log;
};

TEST(Phase2, WithoutSimulationTheDataOfPhase1AreKept) {
  Phase2Fixture f(job("VARIABLES=3; CASES=50; MATRIX=COVARIANCE;", kMatrix));
  ASSERT_TRUE(f.ok);
  replace(f.svc().ADJBND, "ADJBND", f.log,
          testing::Behaviour<void, zav::Run&, float*, float*, const double*, const std::int32_t*, int, float,
                             std::int32_t&>{0, false,
                                            [](zav::Run&, float*, float*, const double*, const std::int32_t*,
                                               int, float big, std::int32_t& held) {
                                              EXPECT_EQ(big, 1.0e30f);
                                              held = 1;
                                            }});
  f.save2();
  EXPECT_EQ(f.run().NERR, 0);
  EXPECT_TRUE(f.log.in_order({"ADJBND", "CINDEX", "DEFLCE"}));
  for (const char* absent : {"RAWDAT", "POLY", "FACSUB", "BENWEE", "SIMUL", "SIMDEF", "FILLEQ", "MMANDS"})
    EXPECT_EQ(f.log.count(absent), 0) << absent;
  // The group's HELD word is the run's.
  EXPECT_EQ(f.run().BoundsHeld[0], 1);
  EXPECT_EQ(f.a.room, 50000);
}

// Two groups: group 2's slices start where group 1's end, and only group 2
// takes start values from earlier groups.
TEST(Phase2, SecondGroupSlicesFollowTheFirst) {
  const std::string group =
      "/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
      "/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n";
  const std::string text =
      "/TITLE\n two\n/SPECIFICATIONS\n GROUPS=2; VARIABLES=3; CASES=50; MATRIX=COVARIANCE;\n" + group +
      kMatrix + "/END\n/TITLE\n two\n/SPECIFICATIONS\n VARIABLES=3; CASES=60;\n" + group + kMatrix + "/END\n";
  Phase2Fixture f(text);
  ASSERT_TRUE(f.ok);
  ASSERT_EQ(f.run().NGRDEF, 2);
  struct Seen {
    const std::int32_t *lower = nullptr, *ngr = nullptr, *ipp = nullptr, *lpgr = nullptr, *lpbr = nullptr;
    const float* pmin = nullptr;
    const double* S = nullptr;
  };
  std::vector<Seen> seen(2);
  int call = 0;
  f.svc().CINDEX = [&](zav::Run& r, const std::int32_t*, const std::int32_t*, const std::int32_t*,
                       const IndexLists& lists, int) {
    Seen& at = seen[static_cast<std::size_t>(call)];
    at.lower = lists.LOWER;
    at.ngr = lists.NGR;
    at.ipp = lists.IPP;
    at.lpgr = lists.LPGR;
    at.lpbr = lists.LPBR;
    // What CINDEX leaves for the advance of the positions.
    r.BWVARS.MPHAI = 7;
    r.BWVARS.LGAM = 5;
    r.BWVARS.LBET = 2;
  };
  f.svc().ADJBND = [&](zav::Run&, float* pmin, float*, const double*, const std::int32_t*, int, float,
                       std::int32_t&) { seen[static_cast<std::size_t>(call)].pmin = pmin; };
  int filleq_koff = -1;
  f.svc().FILLEQ = [&](zav::Run&, double*, int koff, int) { filleq_koff = koff; };
  f.svc().DEFLCE = [&](zav::Run&, const GroupModel&, const double* S) {
    seen[static_cast<std::size_t>(call)].S = S;
    ++call;
  };
  f.save2();
  EXPECT_EQ(f.run().NERR, 0);
  ASSERT_EQ(call, 2);
  const std::int32_t nfree1 = f.run().count(1, GC_NFREE);
  const int n1 =
      f.run().count(1, GC_NIV) + f.run().count(1, GC_NIF) + f.run().count(1, GC_NE) + f.run().count(1, GC_ND);
  const int m1 = f.run().count(1, GC_NDV) + f.run().count(1, GC_NDF);
  const int p1 = f.run().count(1, GC_NDV) + f.run().count(1, GC_NIV);
  EXPECT_EQ(n1, 4);  // F1, E1, E2, E3
  EXPECT_EQ(m1, 3);
  EXPECT_EQ(seen[0].lower, f.a.LOWER);
  EXPECT_EQ(seen[1].lower, f.a.LOWER + n1);
  EXPECT_EQ(seen[1].ngr, f.a.NGR + m1);
  EXPECT_EQ(seen[1].ipp, f.a.IPP + 7);
  EXPECT_EQ(seen[1].lpgr, f.a.LPGR + 5);
  EXPECT_EQ(seen[1].lpbr, f.a.LPBR + 2);
  EXPECT_EQ(seen[1].pmin, f.p1.PMIN + nfree1);
  EXPECT_EQ(seen[1].S, f.p1.moments + p1 * (p1 + 1) / 2);
  EXPECT_EQ(filleq_koff, nfree1);
}

// Replications: the first call sets the population up; every call makes
// and reads the data; the case count is stored in the last one only.
TEST(Phase2, ReplicationsReuseTheFirstSetUp) {
  Phase2Fixture f(simulated_job(50, "REPLICATIONS=3;"));
  ASSERT_TRUE(f.ok);
  ASSERT_TRUE(f.run().SimPresent || GOTSEC(f.run(), 9, 0));
  f.simulation(kPopulationModel, 0, 50);
  zav::Run& r = f.run();
  r.SIMINF.REPLICATION = 3;
  int draw = 0;
  f.svc().RAWDAT = [&](zav::Run& rr, CaseLoopData&) {
    f.log.calls.push_back("RAWDAT");
    rr.SPECIFICATIONS.KNNN = 40 + (++draw);
  };
  std::vector<int> stored;
  for (int rep = 1; rep <= 3; ++rep) {
    r.SIMINF.CURREP = rep;
    r.count(1, GC_NCASES) = 50;
    f.save2();
    ASSERT_EQ(r.NERR, 0) << rep;
    stored.push_back(r.count(1, GC_NCASES));
  }
  EXPECT_EQ(f.log.count("SIMDEF"), 1);
  EXPECT_EQ(f.log.count("CHKINIT"), 1);
  EXPECT_EQ(f.log.count("NU"), 1);
  EXPECT_EQ(f.log.count("CINDEX"), 1);
  EXPECT_EQ(f.log.count("SIMUL"), 3);
  EXPECT_EQ(f.log.count("RAWDAT"), 3);
  EXPECT_EQ(f.log.count("BENWEE"), 3);
  EXPECT_TRUE(
      f.log.in_order({"CHKINIT", "NU", "SIMDEF", "SIMUL", "RAWDAT", "BENWEE", "SIMUL", "RAWDAT", "BENWEE"}));
  EXPECT_EQ(stored, (std::vector<int>{50, 50, 43}));
}

TEST(Phase2, FailedStartValueCheckTerminates) {
  Phase2Fixture f(simulated_job(50, "REPLICATIONS=2;"));
  ASSERT_TRUE(f.ok);
  f.simulation(kPopulationModel, 0, 50);
  testing::Behaviour<void, zav::Run&, const double*, int, const double*, int, const double*, int, int> fail;
  fail.fail_in_call = 1;
  replace(f.svc().CHKINIT, "CHKINIT", f.log, fail);
  f.save2();
  EXPECT_EQ(f.run().NERR, 1);
  EXPECT_TRUE(f.t.has_line(" *** PROGRAM TERMINATED.  SEE ERROR MESSAGE(S) ABOVE."));
  for (const char* absent : {"NU", "SIMDEF", "SIMUL", "RAWDAT", "DEFLCE"})
    EXPECT_EQ(f.log.count(absent), 0) << absent;
}

// A shortage before the simulation set-up is silent: the room becomes -1.
TEST(Phase2, PopulationShortageIsSilent) {
  Phase2Fixture f(simulated_job(50, "REPLICATIONS=2;"));
  ASSERT_TRUE(f.ok);
  f.simulation(kPopulationModel, 0, 50);
  f.a.room = 4;
  const std::size_t before = f.t.report_lines().size();
  f.save2();
  EXPECT_EQ(f.a.room, -1);
  EXPECT_EQ(f.run().NERR, 0);
  EXPECT_EQ(f.log.count("CHKINIT"), 0);
  EXPECT_EQ(f.t.report_lines().size(), before);
}

// A data step that does not fit: the message names the need, which moves
// word for word with the room, and the LEN given.
TEST(Phase2, DataStepShortageNamesTheNeed) {
  std::vector<long> needs;
  for (int room : {100, 95}) {
    Phase2Fixture f(simulated_job(50, "REPLICATIONS=3;"));
    ASSERT_TRUE(f.ok);
    f.simulation(kPopulationModel, 0, 50);
    f.run().SIMINF.CURREP = 2;
    f.a.room = room;
    f.save2();
    EXPECT_EQ(f.run().NERR, 1);
    EXPECT_EQ(f.log.count("SIMUL"), 1);
    EXPECT_EQ(f.log.count("RAWDAT"), 0);
    const std::vector<std::string> lines = f.t.report_lines();
    const int at = f.t.find_line(" ONLY    200000 WORDS WERE ALLOCATED.");
    ASSERT_GE(at, 3);
    const std::string& need = lines[static_cast<std::size_t>(at - 1)];
    ASSERT_EQ(need.substr(0, 21), " MODEL NEEDS AT LEAST");
    ASSERT_EQ(need.substr(30), " WORDS OF WORKING ARRAY.");
    EXPECT_EQ(lines[static_cast<std::size_t>(at - 2)], "");
    EXPECT_EQ(lines[static_cast<std::size_t>(at - 3)], "");
    needs.push_back(std::stol(need.substr(21, 9)));
  }
  ASSERT_EQ(needs.size(), 2u);
  EXPECT_EQ(needs[1] - needs[0], 5);
  EXPECT_GT(needs[0], 200000);
}

TEST(Phase2, SimulatedDataFileAtTheEndOfACall) {
  struct Case {
    int savedata, separate;
    bool open, exists;
  } cases[] = {{0, 0, false, false}, {1, 1, false, true}, {1, 0, true, true}};
  for (const Case& c : cases) {
    Phase2Fixture f(simulated_job(50, "REPLICATIONS=2;"));
    ASSERT_TRUE(f.ok);
    f.simulation(kPopulationMatrix, 0, 50);
    zav::Run& r = f.run();
    r.SIMINF.SAVEDATA = c.savedata;
    r.SIMINF.SEPARATE = c.separate;
    const std::string path = f.t.dir() + "/SIM1.DAT";
    f.svc().SIMUL = [&](zav::Run& rr, const zav::SimulationInputs&, double*, int&) {
      rr.units.open(rr.IOUNIT.simulation, path, UnitStatus::Unknown);
      rr.units.write_line(rr.IOUNIT.simulation, " 1.0 2.0 3.0");
    };
    f.save2();
    ASSERT_EQ(r.NERR, 0);
    EXPECT_EQ(r.units.is_open(r.IOUNIT.simulation), c.open) << c.savedata << c.separate;
    // A result file still open is written to its temporary beside the
    // target until it is closed.
    const std::string written = c.open ? r.units.current_path(r.IOUNIT.simulation) : path;
    EXPECT_EQ(std::filesystem::exists(written), c.exists) << c.savedata << c.separate;
  }
}

TEST(Phase2, BootstrapSizeIsAtMostTheCases) {
  Phase2Fixture f(simulated_job(200, "BOOTSTRAP=5000;"));
  ASSERT_TRUE(f.ok);
  f.simulation(kPopulationMatrix, 5000, 200);
  zav::Run& r = f.run();
  f.save2();
  EXPECT_EQ(r.NERR, 0);
  EXPECT_EQ(r.SIMINF.BOOTSTRAP, 200);
  EXPECT_EQ(r.SIMINF.POPULATION, kPopulationResampling);
  EXPECT_EQ(r.GroupSimulationWords[0][0] / 128, 200);
  EXPECT_EQ(r.GroupSimulationWords[0][0] % 128, 2 + 4 * kPopulationMatrix);
}

// The first call of a mixture run: stage 0 writes the cases to the scratch
// file, stage 1 starts from the k-means partition and reads them back.
TEST(Phase2, MixtureFirstCallMakesTwoPasses) {
  Phase2Fixture f(simulated_job(5, "REPLICATIONS=1;"));
  ASSERT_TRUE(f.ok);
  f.simulation(kPopulationModel, 0, 5);
  zav::Run& r = f.run();
  r.SPECIFICATIONS.MixtureCount = 2;
  r.MixtureStage = 0;
  f.svc().RAWDAT = [&](zav::Run& rr, CaseLoopData& d) {
    f.log.calls.push_back("RAWDAT");
    rr.SPECIFICATIONS.KNNN = 5;
    for (int v = 0; v < rr.BWVARS.NCASEV; ++v)
      for (int j = 0; j < 5; ++j) d.CaseMatrix[v * d.LD + j] = 10.0 * (j + 1) + v;
  };
  f.save2();
  ASSERT_EQ(r.NERR, 0);
  EXPECT_EQ(r.MixtureStage, 1);
  // Stage 1 reads every case of the case file, weighted by the first
  // partition's 0 or 1 for the group.
  EXPECT_TRUE(f.log.in_order({"SIMUL", "RAWDAT", "KBUILD", "WTCOV", "BENWEE"}));
  EXPECT_EQ(f.log.count("RAWDAT"), 1);
  EXPECT_EQ(f.log.count("SIMUL"), 1);
  EXPECT_EQ(f.log.count("BENWEE"), 1);
  EXPECT_EQ(r.SPECIFICATIONS.IUNIT, 9);
  EXPECT_EQ(r.SPECIFICATIONS.IFMT, 3);
  r.units.rewind(9);
  std::vector<double> row(3);
  int records = 0;
  while (r.units.read_unformatted(9, row.data(), row.size() * sizeof(double)) >= 0) {
    ++records;
    EXPECT_EQ(row[0], 10.0 * records);
    EXPECT_EQ(row[2], 10.0 * records + 2);
  }
  EXPECT_EQ(records, 5);
}

TEST(Phase2, ScratchCaseFileThatCannotBeOpened) {
  PrepassRun t(job("VARIABLES=3; CASES=2; MATRIX=COVARIANCE;", kMatrix));
  ASSERT_TRUE(t.both());
  zav::Run& r = t.run();
  std::filesystem::create_directories(r.units.private_path("JUNK&&&.DAT"));
  r.IGROUP = 1;
  r.SPECIFICATIONS.KNNN = 2;
  const double cases[6] = {1, 2, 3, 4, 5, 6};
  NUFILE2(r, 3, 9, r.IOUNIT.report, cases, 2);
  EXPECT_EQ(r.NERR, 1);
  EXPECT_TRUE(t.has_line(" *** ERROR *** TRYING TO OPEN A SCRATCH FILE."));
  EXPECT_FALSE(r.units.is_open(9));
}

// One group with the real services of steps 5, 7 and 10 on phase 0's codes
// and values: what the estimation passes read.
TEST(Phase2, OneGroupLeavesListsStartValuesAndMoments) {
  const std::string text =
      "/TITLE\n moments\n/SPECIFICATIONS\n VARIABLES=3; CASES=50; MATRIX=COVARIANCE; ANALYSIS=MOMENT;\n"
      "/EQUATIONS\n V1 = *V999 + *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n"
      "/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n" +
      std::string(kMatrix) + "/END\n";
  Phase2Fixture f(text);
  ASSERT_TRUE(f.ok);
  zav::Run& r = f.run();
  ASSERT_EQ(r.count(1, GC_IANALY), 1);
  // Phase 0's codes and run vectors, where the driver's stage 1 left them.
  JobLayout job;
  r.NERR = 0;
  ASSERT_TRUE(model_phases(r, job));
  const std::int32_t* codes = words_at(r, job.r0.codes);
  std::copy(codes, codes + 200, f.codes.begin());
  const int nvalues = r.RunTotals.JLPGB + r.count(1, GC_NFIXED);
  const double* values = reals_at(r, job.r0.values);
  std::copy(values, values + nvalues, f.values.begin());
  RECVAR(r, 1, f.p1.lists, 1);
  const BWVarsRecord& b = r.BWVARS;
  ASSERT_EQ(b.N, 5);  // V999, F1, E1, E2, E3
  ASSERT_EQ(b.M, 3);
  std::vector<std::int32_t> plist(64);
  GPLIST(r, f.codes.data(), f.codes.data() + b.N2, f.codes.data() + b.N2 + b.M * b.N, plist.data(),
         f.pmin.data(), f.pmax.data(), 1, 1.0e30f);
  // Covariances of V1-V3, then the row of V999: the means and 1.
  const double S[10] = {1.0, 0.5, 1.0, 0.4, 0.3, 1.0, 2.0, 3.0, 4.0, 1.0};
  std::copy(S, S + 10, f.moments.begin());
  ServiceTable& s = f.svc();
  s.ADJBND = zav::ADJBND;
  s.CINDEX = zav::CINDEX;
  s.DEFLCE = zav::DEFLCE;
  s.MMANDS = zav::MMANDS;
  f.save2();
  ASSERT_EQ(r.NERR, 0);
  EXPECT_EQ(r.BoundsHeld[0], 1);
  // Gamma's non-zero elements: three intercepts, three loadings, three E's.
  EXPECT_EQ(r.count(1, GC_LGAM), 9);
  EXPECT_EQ(std::vector<std::int32_t>(f.ngc.begin(), f.ngc.begin() + 5),
            (std::vector<std::int32_t>{3, 3, 1, 1, 1}));
  // Every free parameter has a start value.
  for (int k = 0; k < r.count(1, GC_NFREE); ++k)
    EXPECT_NE(std::fabs(f.values[static_cast<std::size_t>(k)]), 9999.0) << k;
  // Mode 1 of MMANDS by hand: S(i,j) + m_i m_j below the V999 row.
  const double expected[10] = {5.0, 6.5, 10.0, 8.4, 12.3, 17.0, 2.0, 3.0, 4.0, 1.0};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(f.moments[static_cast<std::size_t>(k)], expected[k], 1e-12) << k;
}

// The first real run: with the real services, the slices phase 2 leaves
// (bounds, index lists, default start values) carry the estimation of the
// nine-test factor model to the reference chi-square.
TEST(Phase2, ReferenceModelEstimatesFromWhatPhase2Leaves) {
  const std::string reference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";
  auto text_of = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  std::string model = text_of(reference + "hs9_cfa.zav");
  testing::JobRun j("");
  j.write("hs9.dat", text_of(reference + "hs9.dat"));
  const std::string data = "DATA='" + j.path("hs9.dat") + "';";
  const std::size_t at = model.find("DATA='hs9.dat';");
  ASSERT_NE(at, std::string::npos);
  // The data file by its full name, and the record kept within 80 columns.
  model.replace(at, 15, data + "\n");
  const std::size_t method = model.find(" METHOD=ML;");
  ASSERT_NE(method, std::string::npos);
  model.replace(method, 1, "\n");
  j.write("m.zav", model);
  j.go();
  double chisq = -1.0, expected = -2.0;
  const int line = j.find_prefix("  CHI-SQUARE =");
  ASSERT_GE(line, 0);
  chisq = std::stod(j.lines[static_cast<std::size_t>(line)].substr(14, 13));
  std::ifstream fit(reference + "hs9_cfa_ml.fit.csv");
  for (std::string row; std::getline(fit, row);)
    if (row.rfind("chisq,", 0) == 0) expected = std::stod(row.substr(6));
  // The report prints three decimals.
  EXPECT_NEAR(chisq, expected, 0.0006);
}

TEST(Phase2Routines, FixgamTurnsInterceptMarksIntoOnes) {
  // Two dependent V's; independent V1 and the constant V999, then F1.
  // Gamma (2 x 3, column-major) codes: column V999 holds free 2 and 3.
  zav::Run run;
  run.BWVARS.NIV = 2;
  run.BWVARS.NIF = 1;
  run.BWVARS.NFGAM = 4;
  const std::int32_t isg[6] = {1, 0, 2, 3, 4, 0};
  const double start[4] = {9999.0, -9999.0, 9999.0, 0.5};
  struct Case {
    int ianaly;
    std::vector<double> copy;
  } cases[] = {{1, {9999.0, -1.0, 1.0, 0.5}},
               {3, {9999.0, -1.0, 1.0, 0.5}},
               {12, {9999.0, -1.0, 1.0, 0.5}},
               {0, {9999.0, -9999.0, 9999.0, 0.5}},
               {2, {9999.0, -9999.0, 9999.0, 0.5}}};
  for (const Case& c : cases) {
    run.SPECIFICATIONS.IANALY = c.ianaly;
    std::vector<double> copy(4, 0.0);
    FIXGAM(run, 2, isg, start, copy.data());
    EXPECT_EQ(copy, c.copy) << c.ianaly;
  }
}

TEST(Phase2Routines, GetstdTakesTheDiagonal) {
  struct Case {
    std::vector<double> packed;
    std::vector<double> sd;
  } cases[] = {{{4, 3, 9}, {2, 3}}, {{-4, 3, 9}, {2, 3}}, {{1, 0, 0.25, 0, 0, 16}, {1, 0.5, 4}}, {{0}, {0}}};
  for (const Case& c : cases) {
    std::vector<double> sd(c.sd.size(), -1.0);
    GETSTD(static_cast<int>(c.sd.size()), c.packed.data(), sd.data());
    EXPECT_EQ(sd, c.sd);
  }
}

}  // namespace
}  // namespace zav
