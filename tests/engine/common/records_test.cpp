// The shared job records start with the values a job relies on before any
// section has been read, every loose word is reached through the run
// without ambiguity, and every face header of the later subsystems compiles
// on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "categorical/categorical.h"
#include "common/job_records.h"
#include "common/run.h"
#include "common/statement_store.h"
#include "datain/datain.h"
#include "estimation/estimation.h"
#include "factor/factor.h"
#include "missing/missing.h"
#include "model/model.h"
#include "report/report.h"
#include "robust/robust.h"
#include "simulation/simulation.h"
#include "tests/tests.h"

namespace zav {
namespace {

// Every loose word of the shared records must be one unambiguous member of
// Run: a second declaration in another record makes these lookups fail to
// compile.
#define ZAV_RUN_HAS(word) static_assert(sizeof(std::declval<Run&>().word) > 0, #word)
ZAV_RUN_HAS(NGRDEF);
ZAV_RUN_HAS(REPGRP);
ZAV_RUN_HAS(SPECIFICATIONS.IANALY);
ZAV_RUN_HAS(SPECIFICATIONS.KNNN);
ZAV_RUN_HAS(SPECIFICATIONS.IVB);
ZAV_RUN_HAS(SPECIFICATIONS.INDATA);
ZAV_RUN_HAS(SPECIFICATIONS.JROBST);
ZAV_RUN_HAS(SPECIFICATIONS.KanoCorrection);
ZAV_RUN_HAS(SPECIFICATIONS.KKELS);
ZAV_RUN_HAS(SPECIFICATIONS.KKEGL);
ZAV_RUN_HAS(SPECIFICATIONS.KKEML);
ZAV_RUN_HAS(SPECIFICATIONS.ITF);
ZAV_RUN_HAS(SPECIFICATIONS.IADF);
ZAV_RUN_HAS(SPECIFICATIONS.MissingMode);
ZAV_RUN_HAS(SPECIFICATIONS.MultilevelMode);
ZAV_RUN_HAS(SPECIFICATIONS.ClusterVariable);
ZAV_RUN_HAS(SPECIFICATIONS.MixtureCount);
ZAV_RUN_HAS(SPECIFICATIONS.SecondDataVariables);
ZAV_RUN_HAS(SPECIFICATIONS.LoopCount);
ZAV_RUN_HAS(SPECIFICATIONS.ConstraintOptimizerSwitch);
ZAV_RUN_HAS(SPECIFICATIONS.MissingChar);
ZAV_RUN_HAS(SPECIFICATIONS.CaseWeighting);
ZAV_RUN_HAS(SPECIFICATIONS.WeightFileGiven);
ZAV_RUN_HAS(RELSTG);
ZAV_RUN_HAS(CorrelationStructureCount);
ZAV_RUN_HAS(DFTINF.DTSTAGE);
ZAV_RUN_HAS(DFTINF.DTSECOND);
ZAV_RUN_HAS(DFTINF.DTFILE);
ZAV_RUN_HAS(SIMINF);
ZAV_RUN_HAS(SAVOPT);
ZAV_RUN_HAS(SVMISS);
ZAV_RUN_HAS(SaveFileName);
ZAV_RUN_HAS(CvRmSettings);
ZAV_RUN_HAS(LMTINF);
ZAV_RUN_HAS(WLDINF);
ZAV_RUN_HAS(FACINF);
ZAV_RUN_HAS(FactorFileName);
ZAV_RUN_HAS(GUTOPT);
ZAV_RUN_HAS(REGMOD);
ZAV_RUN_HAS(NOYESV);
ZAV_RUN_HAS(LAG);
ZAV_RUN_HAS(LIST);
ZAV_RUN_HAS(CMAX);
ZAV_RUN_HAS(MixtureStage);
ZAV_RUN_HAS(GroupWeightSizes);
ZAV_RUN_HAS(LongestVLabel);
ZAV_RUN_HAS(INTCOM.InteractionProductTotal);
ZAV_RUN_HAS(Phase1);
ZAV_RUN_HAS(SPECIFICATIONS.OrderCounter);
#undef ZAV_RUN_HAS

std::unique_ptr<JobRecords> fresh() { return std::make_unique<JobRecords>(); }

bool all_blank(const std::string& text, std::size_t length) {
  return text.size() == length && text.find_first_not_of(' ') == std::string::npos;
}

// The job start values (the job driver's reset) and the values SUBSPE and
// the driver assume before the first statement.
TEST(JobRecords, StartValuesOfTheSpecificationWords) {
  auto r = fresh();
  struct Case {
    const char* word;
    long actual;
    long expected;
  } cases[] = {
      {"NGRDEF", r->NGRDEF, 1},
      {"REPGRP", r->REPGRP, 0},
      {"IANALY", r->SPECIFICATIONS.IANALY, 0},
      {"ClusterVariable", r->SPECIFICATIONS.ClusterVariable, -1},
      {"LoopCount", r->SPECIFICATIONS.LoopCount, 1},
      {"MultilevelMode", r->SPECIFICATIONS.MultilevelMode, 0},
      {"MissingMode", r->SPECIFICATIONS.MissingMode, 1},
      {"CaseCodeVariable", r->SPECIFICATIONS.CaseCodeVariable, 0},
      {"SecondDataVariables", r->SPECIFICATIONS.SecondDataVariables, 0},
      {"CorrelationStructureCount", r->CorrelationStructureCount, 0},
      {"KNNN", r->SPECIFICATIONS.KNNN, -100},
      {"IVB", r->SPECIFICATIONS.IVB, 0},
      {"IUNIT", r->SPECIFICATIONS.IUNIT, 8},
      {"IFMT", r->SPECIFICATIONS.IFMT, 1},
      {"INDATA", r->SPECIFICATIONS.INDATA, 1},
      {"ITI", r->SPECIFICATIONS.ITI, 3},
      {"ITF", r->SPECIFICATIONS.ITF, 3},
      {"ITM", r->SPECIFICATIONS.ITM, 1},
      {"IADF", r->SPECIFICATIONS.IADF, 1},
      {"ISEOPT", r->SPECIFICATIONS.ISEOPT, 1},
      {"MinPatternCases", r->SPECIFICATIONS.MinPatternCases, 2},
      {"MissingChar", r->SPECIFICATIONS.MissingChar, 42},  // the code of "*"
      {"RobustVariant", r->SPECIFICATIONS.RobustVariant, -1},
      {"CaseWeighting", r->SPECIFICATIONS.CaseWeighting, 0},
      {"TestMoment", r->SPECIFICATIONS.TestMoment, 1},
      {"TestWeight", r->SPECIFICATIONS.TestWeight, -1},
      {"SmoothingMode", r->SPECIFICATIONS.SmoothingMode, -1},
      {"CellAddMode", r->SPECIFICATIONS.CellAddMode, 1},
      {"CvRmVariant", r->SPECIFICATIONS.CvRmVariant, 1},
      {"ConstraintOptimizerSwitch", r->SPECIFICATIONS.ConstraintOptimizerSwitch, 0},
      {"RELSTG", r->RELSTG, 0},
      {"DTSTAGE", r->DFTINF.DTSTAGE, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.word;
  EXPECT_DOUBLE_EQ(r->SPECIFICATIONS.CellAddValue, 0.5);
  EXPECT_FLOAT_EQ(r->SPECIFICATIONS.SymmetryLimit, 0.01f);
  EXPECT_EQ(r->SPECIFICATIONS.MixtureVariableList[kMaxListVariables], 0);  // count word, element 201
}

TEST(JobRecords, StartValuesOfTheSimulationSettings) {
  auto r = fresh();
  const SimulationSettings& s = r->SIMINF;
  EXPECT_EQ(s.REPLICATION, 1);
  EXPECT_EQ(s.CURREP, 0);
  EXPECT_EQ(s.POPULATION, 1);  // MODEL
  EXPECT_EQ(s.NORM, 1);
  EXPECT_EQ(s.SAVEDATA, 0);
  EXPECT_EQ(s.CONTAMINATE, 0);
  EXPECT_EQ(s.BOOTSTRAP, 0);
  EXPECT_EQ(s.JACKKNIFE, 0);
  EXPECT_EQ(s.BURN, 100);
  EXPECT_EQ(s.PRIOR, 1);
  EXPECT_EQ(s.METHOD, 1);
  EXPECT_DOUBLE_EQ(s.SEED, 123456789.0);
  EXPECT_DOUBLE_EQ(s.TUNE, 0.7);
  EXPECT_DOUBLE_EQ(s.RATIO, 1.0);
  EXPECT_EQ(s.DATA_PREFIX, "SIM     ");
  EXPECT_TRUE(all_blank(s.SIMFORMAT, 240));
  for (int g = 0; g < kMaxGroups; ++g) {
    EXPECT_DOUBLE_EQ(s.ContaminationProportion[g], 0.0);
    EXPECT_DOUBLE_EQ(s.ContaminationFactor[g], 1.0);
    EXPECT_DOUBLE_EQ(s.CaseRobustPair[g][0], 0.0);
  }
}

// A job without /SAVE saves nothing; the other options hold the values a
// first /SAVE section starts from.
TEST(JobRecords, StartValuesOfTheSaveOptions) {
  auto r = fresh();
  const SaveOptions& o = r->SAVOPT;
  EXPECT_EQ(o.SVCONT, 0);
  EXPECT_EQ(o.SVFSCO, 0);
  EXPECT_EQ(o.SVTYPE, 2);
  EXPECT_EQ(o.SVDECI, 5);
  EXPECT_EQ(o.SVPERL, 6);
  EXPECT_EQ(o.SVLABL, 1);
  EXPECT_EQ(o.SVIMPT, -1);
  EXPECT_EQ(o.SVEXTV, 0);
  EXPECT_EQ(o.SVKURT, 0);
  EXPECT_EQ(r->SVMISS, '*');
  for (const std::string& name : r->SaveFileName) EXPECT_TRUE(all_blank(name, 256));
}

// At program start the LM test examines PVV PFV PFF PDD GVV GVF GFV GFF BVF
// BFF in stage 2 (2000 + position) and nothing else.
TEST(JobRecords, LmSubmatricesTestedAtProgramStart) {
  auto r = fresh();
  const int tested[] = {LM_PVV, LM_PFV, LM_PFF, LM_PDD, LM_GVV, LM_GVF, LM_GFV, LM_GFF, LM_BVF, LM_BFF};
  for (int k = 1; k <= kLmSubmatrices; ++k) {
    bool is_tested = std::find(std::begin(tested), std::end(tested), k) != std::end(tested);
    EXPECT_EQ(r->LMTINF.LMIDX[k - 1], is_tested ? 2000 + k : 0) << "position " << k;
  }
  EXPECT_FLOAT_EQ(r->LMTINF.PLMVAL, 0.05f);
  EXPECT_EQ(r->LMTINF.IPROC, 1);
}

TEST(JobRecords, StartValuesOfTheOtherSectionRecords) {
  auto r = fresh();
  EXPECT_FLOAT_EQ(r->WLDINF.WPVAL, 0.05f);
  EXPECT_EQ(r->WLDINF.JWAPR, 0);
  EXPECT_FLOAT_EQ(r->FACINF.FAEIGV, -1.0f);
  EXPECT_FLOAT_EQ(r->FACINF.FALOAD, 0.5f);
  EXPECT_EQ(r->FACINF.FAROTA, 1);
  EXPECT_EQ(r->FACINF.FACORR, -1);
  EXPECT_EQ(r->FACINF.FADIST, 2);
  EXPECT_EQ(r->FACINF.FACYCL, 1000);
  EXPECT_FLOAT_EQ(r->FACINF.FAPERC, 95.0f);
  EXPECT_EQ(r->GUTOPT.GUSCAL, 1);
  EXPECT_EQ(r->REGMOD, 0);
  EXPECT_EQ(r->CvRmSettings.CvForm, 0);
  EXPECT_EQ(r->CvRmSettings.RmForm, 0);
  EXPECT_EQ(r->LongestVLabel, 8);
  EXPECT_EQ(r->LongestFLabel, 8);
  EXPECT_FALSE(r->LabelsDiffer);
  EXPECT_EQ(r->CMAX, 1);
  EXPECT_DOUBLE_EQ(r->ReferenceChiSquare, -9999.0);
}

// Names count as missing when they begin with a blank, so every name and
// format starts as blanks of its full length.
TEST(JobRecords, TextsStartBlankAtTheirLengths) {
  auto r = fresh();
  EXPECT_TRUE(all_blank(r->DFTINF.DTFILE, 256));
  EXPECT_TRUE(all_blank(r->FactorFileName, 256));
  EXPECT_TRUE(all_blank(r->SPECIFICATIONS.WeightFileName, 256));
  EXPECT_TRUE(all_blank(r->SPECIFICATIONS.SecondDataFile, 256));
  EXPECT_TRUE(all_blank(r->SPECIFICATIONS.DataFormat, 240));
  EXPECT_TRUE(all_blank(r->SPECIFICATIONS.WeightFormat, 128));
  for (const std::string& name : r->SPECIFICATIONS.DataFileName) EXPECT_TRUE(all_blank(name, 256));
}

// The statement store is not filled at the start: a position never written
// reads as a blank, at the front, in the middle and at the last character
// of its 500,000, and what is written reads back among blanks.
TEST(StatementStore, NeverWrittenPositionsReadAsBlanks) {
  StatementStore s;
  ASSERT_EQ(s.size(), 500000u);
  const StatementStore& read = s;
  for (std::size_t pos : {0u, 1u, 249999u, 499999u}) {
    SCOPED_TRACE(pos);
    EXPECT_EQ(read[pos], ' ');
    EXPECT_EQ(s.substr(pos, 1), " ");
  }
  EXPECT_EQ(s.substr(499990), std::string(10, ' '));  // to the end
  EXPECT_EQ(s.substr(500000), "");
  s.replace(100, 9, "V1=F1+E1;");
  // 5 blanks before the statement, 6 after it in a read of 20.
  EXPECT_EQ(s.substr(95, 20), "     V1=F1+E1;      ");
  EXPECT_EQ(s.find(';', 0), 108u);
  EXPECT_EQ(s.find(';', 109), StatementStore::npos);  // only blanks after it
  s[499999] = ';';
  EXPECT_EQ(s.find(';', 109), 499999u);
  const StatementStore copy = s;
  EXPECT_EQ(copy.substr(100, 9), "V1=F1+E1;");
  EXPECT_EQ(copy.substr(109, 3), "   ");
}

}  // namespace
}  // namespace zav
