// The settings records of a job that the command reader fills and the later
// phases read. A named record is a member (run.SPECIFICATIONS, run.SIMINF,
// run.SAVOPT, run.LMTINF, run.WLDINF, run.FACINF, run.GUTOPT,
// run.CvRmSettings, run.DFTINF, run.INTCOM); the loose words of a block are
// members of the run itself (run.NGRDEF, run.CorrelationStructureCount,
// run.REGMOD).
#pragma once

#include "common/category_counts.h"
#include "common/cvrm_settings.h"
#include "common/difference_test.h"
#include "common/factor_settings.h"
#include "common/guttman_regression.h"
#include "common/interactions.h"
#include "common/labels.h"
#include "common/lmtest_settings.h"
#include "common/model_tests.h"
#include "common/moderation.h"
#include "common/phase_words.h"
#include "common/prepass_words.h"
#include "common/save_settings.h"
#include "common/simulation_settings.h"
#include "common/specification_words.h"
#include "common/wald_settings.h"

namespace zav {

struct JobRecords : SpecificationRecords,
                    PrepassWords,
                    DifferenceTestState,
                    SaveRecords,
                    FactorRecords,
                    GuttmanRegressionRecords,
                    LabelSummary,
                    InteractionWords,
                    ModerationWords,
                    LmBlockLists,
                    CategoryCounts,
                    PhaseWords,
                    ModelTestRecords {
  SimulationSettings SIMINF;
  CvRmSettingsRecord CvRmSettings;
  LmTestSettings LMTINF;
  WaldTestSettings WLDINF;
};

}  // namespace zav
