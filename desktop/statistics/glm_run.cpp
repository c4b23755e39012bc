// The general linear model's run after the dialog's OK: the opening lines,
// the design phases, the estimation (an unstructured fit first under
// compound symmetry, for the diagnostic test), the report and the
// completion box. A refused sheet, a failed allocation or a cancelled
// estimation write nothing.
#include <QString>
#include <new>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/glm_model.h"
#include "statistics/statistics.h"

namespace {

void tell_no_memory() { message_box(QStringLiteral(" Do not have enough memory space")); }

// Allocates the work arrays of `structure` and estimates; false when the
// arrays cannot be had (after the message) or the user cancelled.
bool estimate_structure(GlmAnalysisRecord& record, std::int32_t structure, const GlmProgress& progress,
                        int* result) {
  record.covariance_structure = structure;
  if (!allocate_glm_work(record)) {
    tell_no_memory();
    return false;
  }
  *result = estimate_glm(record, progress);
  return *result >= 0;
}

bool run_phases(DataSheetAccess& sheet, GlmAnalysisRecord& record, const GlmProgress& progress) {
  CZAVGridDoc& doc = sheet.sheet_document();
  record.dependents = static_cast<std::int64_t>(record.dependent_numbers.size());
  record.grouping_variables = static_cast<std::int64_t>(record.grouping_numbers.size());
  record.fixed_covariates = static_cast<std::int64_t>(record.covariate_numbers.size());
  const int analysed =
      static_cast<int>(record.dependents + record.grouping_variables + record.fixed_covariates);
  std::string text = report_page_header() + "GENERAL LINEAR MODEL\r\n" +
                     report_selection_block(doc.GetTitle(), analysed, -1, -1, -1) + "\r\n";
  const std::int32_t structure = record.covariance_structure;
  record.covariance_parameters = glm_covariance_parameters(structure, record.dependents);
  if (prepare_glm_data(sheet, record) != 0 || count_glm_terms(record) != 0) return false;
  text +=
      c_format(" VARIABLE %-s\r\n", record.dependent_name.c_str()) +
      c_format(" Number of cases in data file are ...........%7d\r\n", sheet.row_count()) +
      c_format(" Number of cases used in this analysis are ..%7d\r\n", static_cast<int>(record.used_cases));
  if (build_glm_terms(sheet, record) != 0) {
    tell_no_memory();
    return false;
  }
  if (build_glm_design(sheet, record) != 0) return false;
  number_occupied_cells(record);
  int result = 0;
  if (structure == kCompoundSymmetry && record.dependents >= 2) {
    if (!estimate_structure(record, kUnstructured, progress, &result)) return false;
    record.unstructured_log_likelihood = result == 0 ? record.log_likelihood : 1.0e35;
  }
  if (!estimate_structure(record, structure, progress, &result)) return false;
  text += print_glm_report(doc, record, minimum_covariance_tolerance(record));
  if (!write_report(doc, text)) return false;
  message_box(QStringLiteral("ANOVA IS DONE !"));
  return true;
}

}  // namespace

bool run_glm_analysis(DataSheetAccess& sheet, GlmAnalysisRecord& record, const GlmProgress& progress) {
  try {
    return run_phases(sheet, record, progress);
  } catch (const std::bad_alloc&) {
    tell_no_memory();
    return false;
  }
}
