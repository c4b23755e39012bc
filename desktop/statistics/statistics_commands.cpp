// The Analysis commands of the data sheet that run these analyses: each
// opens its dialog (or runs the diagnosis) on the sheet of the command's
// window. The window refuses a matrix sheet before it gets here.
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/statistics.h"

std::int16_t ScreePlotMode = 0;

bool is_statistics_command(int id) {
  switch (id) {
    case cmd::kStatDescriptive:
    case cmd::kStatFrequency:
    case cmd::kStatCrosstabTwoWay:
    case cmd::kStatCorrelations:
    case cmd::kStatMissingDiagnosis:
    case cmd::kStatAnovaOneWay:
    case cmd::kStatAnovaTwoWay:
    case cmd::kStatCrosstabThreeWay:
      return true;
    default:
      return false;
  }
}

void run_statistics_command(int id, DataSheetAccess& sheet, QWidget* parent) {
  switch (id) {
    case cmd::kStatDescriptive: {
      CdlgGridStatDescStatistics dialog(sheet, parent);
      run_modal(dialog);
      break;
    }
    case cmd::kStatFrequency: {
      dlgGridStatFrequency dialog(sheet, parent);
      run_modal(dialog);
      break;
    }
    case cmd::kStatCrosstabTwoWay: {
      dlgGridStatCrosstabTwo dialog(sheet, parent);
      run_modal(dialog);
      break;
    }
    case cmd::kStatCorrelations: {
      dlgGridStatCorrelations dialog(sheet);
      run_modal(dialog);
      break;
    }
    case cmd::kStatMissingDiagnosis:
      do_missing_diagnosis(sheet);
      break;
    case cmd::kStatAnovaOneWay: {
      dlgGridStatAnovaOneWay dialog(sheet, parent);
      run_modal(dialog);
      break;
    }
    case cmd::kStatAnovaTwoWay: {
      dlgGridStatAnovaTwoWay dialog(sheet, parent);
      run_modal(dialog);
      break;
    }
    case cmd::kStatCrosstabThreeWay: {
      dlgGridStatCrosstabThree dialog(sheet);
      run_modal(dialog);
      break;
    }
    default:
      break;
  }
}
