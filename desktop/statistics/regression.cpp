// The multiple-regression engine: standard, stepwise (forward or backward)
// and hierarchical, from raw cases or a correlation matrix with its
// standard-deviation and mean rows, built step by step with the sweep
// operator (Beaton 1964; Goodnight 1979).
//
// Every run starts with the intercept swept: S[0][0] = -1/n, S[j][0] the
// mean of slot j and S[j][i] the centred cross-products, which is the
// uncentred cross-product matrix after a sweep on the constant. The
// tolerance reference of each predictor is its centred sum of squares, so a
// predictor's tolerance is 1 - R^2 on the other entered predictors and a
// large mean beside a small spread (a year) loses neither digits nor its
// place. The dependent's slot is the criterion of every sweep.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

namespace {

// At this limit a predictor whose R^2 on the entered ones is above 0.99999 counts as redundant.
constexpr double kTolerance = 1.0e-5;

}  // namespace

// Each candidate is swept in on trial, the criterion's residual sum of squares is read, and the
// candidate is swept out again, so S ends as it began apart from rounding. In pivot, 1 asks for a
// slot to enter and -1 for it to leave. The caller must have marked the criterion in the last
// slot, and work2 must hold the tolerance references.
void compute_f_to_enter(std::int32_t* pivot, double* work1, double* work2, const std::int32_t* entered,
                        double* S, int n_slots, double* F, int n_used, int n_params, double tolerance,
                        SweepResult* sweep_result) {
  const int n_sel = n_slots - 1;
  const double rss_now = S[packed_index(n_sel, n_sel)];
  for (int j = 0; j < n_sel; ++j) pivot[j] = 0;
  // These are the residual degrees of freedom once the candidate is in; n_params counts the
  // intercept and the predictors already entered. With 20 cases and only the intercept, df is 18.
  const int df = n_used - n_params - 1;
  for (int j = 0; j < n_sel; ++j) {
    // -1 stands for no F value: the slot is already entered, was refused by the sweep, or no
    // degrees of freedom are left. Callers must test for it before comparing.
    F[j] = -1.0;
    if (df <= 0 || entered[j]) continue;
    pivot[j] = 1;
    sweep_packed(n_slots, S, pivot, work1, work2, tolerance, 0, sweep_result);
    // A request still standing after the sweep was refused. It is withdrawn so that the next
    // candidate's sweep doesn't try it again, and there is nothing to undo in S.
    if (pivot[j] != 0) {
      pivot[j] = 0;
      continue;
    }
    const double rss_j = S[packed_index(n_sel, n_sel)];
    // The floor on the divisor and the cap keep F finite when the candidate fits perfectly. A drop
    // from 50 to 40 with df = 18 gives F = 4.5.
    F[j] = std::min((rss_now - rss_j) * df / std::max(rss_j, 1.0e-6), 999999.999);
    // Without this reverse sweep the next candidate would be judged with this one still in the
    // model.
    pivot[j] = -1;
    sweep_packed(n_slots, S, pivot, work1, work2, tolerance, 0, sweep_result);
  }
}

namespace {

// mean, sd and S go by slot: 0 is the intercept, then come the predictors, and the last slot is
// the dependent. The caller sizes all three before a reader runs, because the readers write by
// index. flags has one entry per sheet row, 0 for a used case, and stays empty for matrix input.
struct RegressionData {
  int n_used = 0;
  int case_count = 0;
  std::vector<double> mean, sd, S, saved;
  std::vector<std::int32_t> flags;
};

// Raw data: the used cases' centred cross-products by the running update.
bool read_raw_data(DataSheetAccess& sheet, int n_slots, const std::int32_t* vars, RegressionData& data) {
  const int n_sel = n_slots - 1;
  const int n = sheet.row_count();
  std::vector<double> block;
  try {
    data.flags.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    message_box(str::kRegressionNoMemoryFlags);
    return false;
  }
  // Both calls work on the same flags, so the zeros may be counted only after the second. vars is
  // indexed by slot, hence vars + 1 to pass over the intercept.
  get_case_selection(sheet, data.flags.data());
  mark_missing_cases(sheet, data.flags.data(), vars + 1, n, n_sel, 1);
  data.n_used = static_cast<int>(std::count(data.flags.begin(), data.flags.end(), 0));
  const int m = data.n_used;
  // Two cases are the least for which the divisor m - 1 of the standard deviation is not 0.
  if (m < 2) {
    message_box(str::kRegressionOneCase);
    return false;
  }
  try {
    // The block holds one run of m values per variable, used cases only, so c in the accessor
    // below counts used cases and not sheet rows.
    block.resize(static_cast<std::size_t>(m) * n_sel);
  } catch (const std::bad_alloc&) {
    message_box(str::kRegressionNoMemoryData);
    return false;
  }
  for (int j = 1; j <= n_sel; ++j)
    get_all_values(sheet, block.data() + static_cast<std::size_t>(j - 1) * m, vars[j], data.flags.data());
  const auto x = [&](int c, int j) {
    return block[static_cast<std::size_t>(j - 1) * m + static_cast<std::size_t>(c)];
  };
  for (int j = 1; j <= n_sel; ++j) {
    double sums[4] = {};
    for (int c = 0; c < m; ++c) update_moments(x(c, j), 2, c, sums);
    // A standard deviation of exactly 0 marks a constant column; do_regression tests for it before
    // entering predictors and before accepting the dependent.
    data.sd[static_cast<std::size_t>(j)] = sums[1] > 0.0 ? std::sqrt(sums[1] / (m - 1)) : 0.0;
  }
  std::vector<double> running(static_cast<std::size_t>(n_slots), 0.0);
  for (int c = 0; c < m; ++c)
    for (int j = 1; j <= n_sel; ++j) {
      // d is taken from the mean before this case, while the other factor uses the mean after it.
      // Since i never exceeds j, running[i] is already updated when it is read. For the values 2
      // and 4, the second case has d = 2 and a new mean of 3, adding (4 - 3) * 2 = 2, the centred
      // sum of squares.
      const double d = x(c, j) - running[static_cast<std::size_t>(j)];
      running[static_cast<std::size_t>(j)] += d / (c + 1);
      for (int i = 1; i <= j; ++i)
        data.S[static_cast<std::size_t>(packed_index(j, i))] +=
            (x(c, i) - running[static_cast<std::size_t>(i)]) * d;
    }
  for (int j = 1; j <= n_sel; ++j)
    data.mean[static_cast<std::size_t>(j)] = running[static_cast<std::size_t>(j)];
  data.S[0] = -1.0 / m;
  return true;
}

// A matrix sheet: correlations, the standard-deviation and the mean rows.
bool read_matrix_data(DataSheetAccess& sheet, int n_slots, const std::int32_t* vars, RegressionData& data) {
  const int n_sel = n_slots - 1;
  CZAVGridDoc& doc = sheet.sheet_document();
  const int rows = sheet.row_count();
  // There are no case rows to count here, so the sample size stored with the sheet takes the place
  // of the number of used cases.
  const int N = doc.header().sampleSize;
  data.n_used = N;
  if (N < 2) {
    message_box(str::kRegressionOneCase);
    return false;
  }
  std::vector<std::vector<double>> columns(static_cast<std::size_t>(n_slots));
  try {
    for (int j = 1; j <= n_sel; ++j) {
      columns[static_cast<std::size_t>(j)].resize(static_cast<std::size_t>(rows));
      if (!sheet.read_column(vars[j], columns[static_cast<std::size_t>(j)].data()) || rows < 2) return false;
    }
  } catch (const std::bad_alloc&) {
    message_box(str::kRegressionNoMemoryData);
    return false;
  }
  for (int j = 1; j <= n_sel; ++j) {
    // The last two rows of the sheet are the standard deviations and then the means; the row check
    // above keeps both indexes from going negative.
    data.sd[static_cast<std::size_t>(j)] =
        columns[static_cast<std::size_t>(j)][static_cast<std::size_t>(rows - 2)];
    data.mean[static_cast<std::size_t>(j)] =
        columns[static_cast<std::size_t>(j)][static_cast<std::size_t>(rows - 1)];
  }
  for (int j = 1; j <= n_sel; ++j)
    for (int i = 1; i <= j; ++i) {
      // A variable's number in the sheet is also its row in the correlation matrix, so the matrix
      // must list its rows in column order. A number beyond the correlation rows counts as
      // correlation 0. Only the row of slot i in the column of slot j is read, never its mirror
      // image.
      const int row = vars[i] - 1;
      const double r = row >= 0 && row < rows - 2
                           ? columns[static_cast<std::size_t>(j)][static_cast<std::size_t>(row)]
                           : 0.0;
      // This turns a correlation back into a centred cross-product: N = 101, r = 0.5 and
      // deviations 2 and 3 give 100 * 0.5 * 6 = 300.
      data.S[static_cast<std::size_t>(packed_index(j, i))] =
          (N - 1) * r * data.sd[static_cast<std::size_t>(j)] * data.sd[static_cast<std::size_t>(i)];
    }
  data.S[0] = -1.0 / N;
  return true;
}

}  // namespace

// Reads the data into S, then for each step picks the pivots, sweeps, and appends the statistics
// to the report. An early return hands back whatever text was collected so far. vars holds the
// predictors from index 1 and the dependent at index n_slots - 1.
RegressionResult do_regression(DataSheetAccess& sheet, int n_slots, const std::int32_t* vars,
                               const RegressionOptions& options) {
  RegressionResult result;
  std::string& text = result.text;
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n_sel = n_slots - 1;
  if (n_sel < 1) return result;
  RegressionData data;
  // The packed triangle includes the diagonal: 4 slots need 10 elements.
  const std::size_t E = static_cast<std::size_t>(n_slots) * (n_slots + 1) / 2;
  try {
    data.mean.assign(static_cast<std::size_t>(n_slots), 0.0);
    data.sd.assign(static_cast<std::size_t>(n_slots), 0.0);
    data.S.assign(E, 0.0);
  } catch (const std::bad_alloc&) {
    message_box(str::kRegressionNoMemoryFlags);
    return result;
  }
  data.mean[0] = 1.0;
  const bool raw = options.matrix_input == 0;
  if (!(raw ? read_raw_data(sheet, n_slots, vars, data) : read_matrix_data(sheet, n_slots, vars, data)))
    return result;
  const int n_used = data.n_used;
  // Neither reader fills the intercept's column, so it is set here from the means, before the
  // first sweep.
  for (int j = 1; j <= n_sel; ++j)
    data.S[static_cast<std::size_t>(packed_index(j, 0))] = data.mean[static_cast<std::size_t>(j)];
  text += report_selection_block(doc.GetTitle(), n_sel, raw ? sheet.row_count() : n_used, n_used, -1);
  // Written as a negated comparison so that a NaN deviation stops the run as well.
  if (!(data.sd[static_cast<std::size_t>(n_sel)] > 0.0)) {
    text += "Dependent variable is constant, so no regression is done.\r\n";
    return result;
  }
  std::vector<std::int32_t> entered, pivot;
  std::vector<double> c, d, F, work, saved, predicted, residual;
  try {
    entered.assign(static_cast<std::size_t>(n_slots), 0);
    pivot.assign(static_cast<std::size_t>(n_slots), 0);
    c.assign(static_cast<std::size_t>(n_slots), 0.0);
    d.assign(static_cast<std::size_t>(n_slots), 0.0);
    F.assign(static_cast<std::size_t>(n_slots), -1.0);
    work.assign(static_cast<std::size_t>(n_slots), 0.0);
    saved.assign(static_cast<std::size_t>(n_slots), 0.0);
    // With matrix input the sample size can exceed the number of sheet rows, so the larger of the
    // two sets the length.
    predicted.assign(static_cast<std::size_t>(std::max(n_used, sheet.row_count())), 0.0);
    residual.assign(predicted.size(), 0.0);
  } catch (const std::bad_alloc&) {
    message_box(str::kRegressionNoMemory);
    return result;
  }
  // The reference of the tolerance test: each predictor's centred sum of
  // squares; 0 for the intercept (swept from the start) and the criterion.
  for (int j = 1; j < n_sel; ++j)
    saved[static_cast<std::size_t>(j)] = data.S[static_cast<std::size_t>(packed_index(j, j))];
  // The intercept counts as entered throughout, which keeps compute_f_to_enter from trying it as a
  // candidate.
  entered[0] = 1;
  // The value 2 marks the criterion. The loops that clear pivot stop before this slot, so the mark
  // need not be renewed at each step.
  pivot[static_cast<std::size_t>(n_sel)] = 2;
  const bool stepwise = options.method == 1, hierarchical = options.method == 2;
  const bool forward = stepwise && options.forward != 0, backward = stepwise && options.forward == 0;
  // One more step than there are predictors: forward and hierarchical runs begin with the
  // intercept alone, and backward runs begin with the full model. Three predictors give 4 steps.
  const int n_steps = options.method == 0 ? 1 : n_sel;
  int enter_index = 0, remove_index = 0, status = 0;
  for (int step = 0; step < n_steps && status == 0; ++step) {
    for (int j = 0; j < n_sel; ++j) pivot[static_cast<std::size_t>(j)] = 0;
    const auto enter = [&](int j) {
      // An index of 0 means that nothing enters, as in the first forward step. The slot is marked
      // as entered before the sweep has accepted it; the loop after the sweep takes that back on
      // refusal.
      if (j <= 0 || entered[static_cast<std::size_t>(j)]) return;
      entered[static_cast<std::size_t>(j)] = 1;
      pivot[static_cast<std::size_t>(j)] = 1;
    };
    if (options.method == 0 || (backward && step == 0)) {
      int constant = 0;
      for (int j = 1; j < n_sel; ++j) {
        if (data.sd[static_cast<std::size_t>(j)] > 0.0)
          enter(j);
        else
          ++constant;
      }
      if (constant > 0) text += c_format("%d variables are constant, and are not entered\r\n", constant);
    } else if (hierarchical) {
      // Predictors enter in the order of vars, one per step, and step 0 enters none.
      enter_index = step;
      enter(step);
    } else if (forward) {
      // This slot was chosen from the F values at the end of the previous step.
      enter(enter_index);
    } else if (remove_index >= 1) {
      // The flag is cleared together with the request for a reverse sweep, so that entered and S
      // keep describing the same model.
      entered[static_cast<std::size_t>(remove_index)] = 0;
      pivot[static_cast<std::size_t>(remove_index)] = -1;
    }
    if (step >= 1) text += report_page_header();
    if (options.impute) text += "\r\nMISSING DATA IMPUTATION\r\n";
    if (stepwise || hierarchical) text += c_format("\r\nSTEP %2d\r\n-------\r\n", step + 1);
    if (enter_index >= 1)
      text += c_format("VARIABLE ENTERED: %s\r\n", doc.GetVariableName(vars[enter_index] - 1).c_str());
    else if (remove_index >= 1)
      text += c_format("VARIABLE REMOVED: %s\r\n", doc.GetVariableName(vars[remove_index] - 1).c_str());
    SweepResult sweep;
    sweep_packed(n_slots, data.S.data(), pivot.data(), work.data(), saved.data(), kTolerance, 0, &sweep);
    const int n_failed = std::max(sweep.pivots_left, 0);
    // A positive request left after the sweep means the slot was refused, so it must not be
    // reported as part of the model.
    for (int j = 1; j < n_sel; ++j)
      if (pivot[static_cast<std::size_t>(j)] > 0) entered[static_cast<std::size_t>(j)] = 0;
    // The candidates are judged after this step's sweep, for the step that follows; the last step
    // has none. At most one predictor enters per step, so step + 1 covers the intercept and those
    // entered.
    if (forward && step < n_steps - 1) {
      compute_f_to_enter(pivot.data(), work.data(), saved.data(), entered.data(), data.S.data(), n_slots,
                         F.data(), n_used, step + 1, kTolerance, &sweep);
      enter_index = -1;
      double best = 0.0;
      for (int j = 0; j < n_sel; ++j) {
        const double f = F[static_cast<std::size_t>(j)];
        // A slot the sweep refused (F = -1) never qualifies.
        if (f == -1.0 || f < options.f_to_enter) continue;
        // On equal F values the later slot wins, because of the >=. The test on enter_index lets
        // the first qualifying slot in whatever its F.
        if (enter_index < 0 || f >= best) {
          best = f;
          enter_index = j;
        }
      }
    }
    // After the sweep the criterion's row holds the coefficients of the entered slots, and its
    // diagonal element the residual sum of squares. They are copied only after the trial sweeps
    // have been undone.
    for (int j = 0; j < n_sel; ++j)
      c[static_cast<std::size_t>(j)] = data.S[static_cast<std::size_t>(packed_index(n_sel, j))];
    c[static_cast<std::size_t>(n_sel)] = data.S[static_cast<std::size_t>(packed_index(n_sel, n_sel))];
    for (int j = 0; j < n_slots; ++j)
      d[static_cast<std::size_t>(j)] = data.S[static_cast<std::size_t>(packed_index(j, j))];
    text +=
        do_regression_stats(sheet, &status, c.data(), d.data(), data.mean.data(), data.sd.data(),
                            data.S.data(), vars, entered.data(), F.data(), predicted.data(), residual.data(),
                            n_slots, n_used, raw ? data.flags.data() : nullptr, n_failed, options);
    // Backward runs never call compute_f_to_enter, so the F values scanned here are those left by
    // do_regression_stats, which must run first. The smallest F not above the removal limit is
    // chosen.
    if (backward) {
      remove_index = -1;
      double best = 0.0;
      for (int j = 1; j < n_sel; ++j) {
        const double f = F[static_cast<std::size_t>(j)];
        if (!entered[static_cast<std::size_t>(j)] || f == -1.0 || f > options.f_to_remove) continue;
        if (remove_index < 0 || f <= best) {
          best = f;
          remove_index = j;
        }
      }
    }
    // An index of -1 means that the search found no slot; the index of the other direction stays
    // at 0 and doesn't trigger the stop. Status 1 only ends the stepping, and imputation and saved
    // estimates still follow.
    if (status == 1) {
      text += "Stepping stops because of zero degrees of freedom.\r\n";
    } else if (status == 0 && stepwise && step < n_steps - 1 && (enter_index < 0 || remove_index < 0)) {
      text += "F-levels or tolerance do not allow additional steps.\r\n";
      status = 1;
    }
  }
  // After a memory failure nothing more is done.
  if (status == 2) return result;
  std::vector<std::int32_t>* flags = &data.flags;
  // Coefficients and entered flags are those of the last step carried out, so a stepwise run
  // imputes from its final model.
  if (options.impute && raw) {
    const int cases = sheet.row_count();
    text += do_regression_impute(sheet, c.data(), data.mean.data(), vars, entered.data(), flags->data(),
                                 n_slots, predicted.data(), residual.data(), cases, options);
    result.imputed = true;
  }
  // Matrix input has no cases to give estimates to.
  if (options.save_estimates && raw)
    add_regression_estimates(sheet, predicted.data(), residual.data(), entered.data(), flags->data(), n_slots,
                             sheet.row_count());
  if (!options.impute) message_box(str::kRegressionDone);
  return result;
}
