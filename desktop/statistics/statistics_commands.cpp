// The Analysis commands of the data sheet that run these analyses: each
// opens its dialog (or runs the diagnosis) on the sheet of the command's
// window. The window refuses a matrix sheet before it gets here, but for
// the regressions, which also run on a matrix.
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/factor_dialogs.h"
#include "statistics/icc_dialogs.h"
#include "statistics/imputation_dialogs.h"
#include "statistics/statistics.h"

namespace {

// The dialog is a local of this function, so it lives until run_modal returns. The t-test dialogs
// depend on that: their OnOK calls accept() and then still reads its own members to start the
// test. A type used here needs a constructor that takes the sheet and the parent widget.
template <typename Dialog>
void run_dialog(DataSheetAccess& sheet, QWidget* parent) {
  Dialog dialog(sheet, parent);
  run_modal(dialog);
}

}  // namespace

// Answers true for the same ids that run_statistics_command handles, though the two lists are in a
// different order. A new command has to be added to both: an id known only here would be claimed
// and then end in the empty default there, and an id known only there would be answered false
// here.
bool is_statistics_command(int id) {
  switch (id) {
    case cmd::kStatDescriptive:
    case cmd::kStatFrequency:
    case cmd::kStatTTestOneSample:
    case cmd::kStatTTestPaired:
    case cmd::kStatTTestIndependent:
    case cmd::kStatTTestMatched:
    case cmd::kStatCrosstabTwoWay:
    case cmd::kStatRegressionStandard:
    case cmd::kStatRegressionStepwise:
    case cmd::kStatRegressionHierarchical:
    case cmd::kStatCorrelations:
    case cmd::kStatMissingDiagnosis:
    case cmd::kStatAnovaOneWay:
    case cmd::kStatAnovaTwoWay:
    case cmd::kStatGeneralLinearModel:
    case cmd::kStatCrosstabThreeWay:
    case cmd::kStatNonparametric:
    case cmd::kStatMissingMeanImputation:
    case cmd::kStatMissingRegressionImputation:
    case cmd::kStatMissingEmImputation:
    case cmd::kStatIntraclassCorrelation:
    case cmd::kStatFactorAnalysis:
      return true;
    default:
      return false;
  }
}

// Each case instantiates run_dialog for its own dialog class, so the mapping from id to class is
// fixed at compile time. Nothing is returned, so the caller can't tell a cancelled dialog from a
// finished analysis.
void run_statistics_command(int id, DataSheetAccess& sheet, QWidget* parent) {
  switch (id) {
    case cmd::kStatDescriptive:
      run_dialog<CdlgGridStatDescStatistics>(sheet, parent);
      break;
    case cmd::kStatFrequency:
      run_dialog<dlgGridStatFrequency>(sheet, parent);
      break;
    case cmd::kStatCrosstabTwoWay:
      run_dialog<dlgGridStatCrosstabTwo>(sheet, parent);
      break;
    case cmd::kStatTTestOneSample:
      run_dialog<dlgGridStatTTestOneSample>(sheet, parent);
      break;
    case cmd::kStatTTestPaired:
      run_dialog<dlgGridStatTTestPaired>(sheet, parent);
      break;
    case cmd::kStatTTestIndependent:
      run_dialog<dlgGridStatTTestIndependent>(sheet, parent);
      break;
    case cmd::kStatTTestMatched:
      run_dialog<dlgGridStatTTestMatched>(sheet, parent);
      break;
    case cmd::kStatRegressionStandard:
      run_dialog<dlgGridStatRegStandard>(sheet, parent);
      break;
    case cmd::kStatRegressionStepwise:
      run_dialog<dlgGridStatRegStepwise>(sheet, parent);
      break;
    case cmd::kStatRegressionHierarchical:
      run_dialog<dlgGridStatRegHierarchical>(sheet, parent);
      break;
    case cmd::kStatCorrelations:
      run_dialog<dlgGridStatCorrelations>(sheet, parent);
      break;
    case cmd::kStatMissingDiagnosis:
      // The diagnosis takes only the sheet: it starts without a dialog of this switch, and the
      // parent widget goes unused.
      do_missing_diagnosis(sheet);
      break;
    case cmd::kStatAnovaOneWay:
      run_dialog<dlgGridStatAnovaOneWay>(sheet, parent);
      break;
    case cmd::kStatAnovaTwoWay:
      run_dialog<dlgGridStatAnovaTwoWay>(sheet, parent);
      break;
    case cmd::kStatGeneralLinearModel:
      run_dialog<dlgGridStatAnovaGLM>(sheet, parent);
      break;
    case cmd::kStatCrosstabThreeWay:
      run_dialog<dlgGridStatCrosstabThree>(sheet, parent);
      break;
    case cmd::kStatNonparametric:
      run_dialog<dlgGridStatNonparametric>(sheet, parent);
      break;
    case cmd::kStatMissingMeanImputation:
      // The three imputations test the selection before their dialog is built, so a refused
      // selection opens no dialog at all. The other commands have no such gate here.
      if (!imputation_refuses_selection(sheet)) run_dialog<dlgGridStatMissMean>(sheet, parent);
      break;
    case cmd::kStatMissingRegressionImputation:
      if (!imputation_refuses_selection(sheet)) run_dialog<dlgGridStatMissRegression>(sheet, parent);
      break;
    case cmd::kStatMissingEmImputation:
      if (!imputation_refuses_selection(sheet)) run_dialog<dlgGridStatMissEM>(sheet, parent);
      break;
    case cmd::kStatIntraclassCorrelation:
      run_dialog<dlgGridStatIntraClass>(sheet, parent);
      break;
    case cmd::kStatFactorAnalysis:
      run_dialog<dlgGridStatFactorAnalysis>(sheet, parent);
      break;
    // An id outside the list is ignored without a message; is_statistics_command is the way to ask
    // beforehand.
    default:
      break;
  }
}
