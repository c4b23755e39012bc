// The technical data file of /OUTPUT and its structure file.
//
// Sign of Beta. The parameter store holds the I - B values, so the
// estimates of a Beta parameter change sign to show the coefficients B.
// The estimation differentiates with respect to the coefficients (DERIV
// with its Beta negation), so its gradient, derivatives and covariance
// matrix of the estimates already carry the sign of B and are written as
// they are: every item of a block then shares the sign of the printed
// report, whose correlations of the estimates come from the same matrix.
#include "report/technical_data_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/condition_codes.h"
#include "report/headings.h"
#include "report/labels.h"
#include "report/model_statistics_records.h"
#include "report/report_driver.h"
#include "report/result_files.h"

namespace zav {

namespace {

constexpr const char* kMethodNames[9] = {"LS   ", "GLS  ", "ML   ", "ELS  ", "EGLS ",
                                         "ERLS ", "AGLS ", "HKGLS", "HKRLS"};
constexpr const char* kSuffixes[3] = {"          ", "+ROBUST   ", "+CORRECTED"};

std::string trimmed(const std::string& s) { return s.substr(0, static_cast<std::size_t>(LENSTR(s))); }

long long packed_at(int i, int j) {
  const int a = std::max(i, j), b = std::min(i, j);
  return static_cast<long long>(a) * (a - 1) / 2 + b - 1;
}

// D16.8 fields of a q-vector with the Beta entries (positions from
// first_beta) negated, 8 a line.
void parameter_record(Run& run, const double* v, int q, int first_beta) {
  std::vector<double> out(v, v + q);
  for (int k = first_beta; k <= q; ++k) out[k - 1] = 0.0 - out[k - 1];
  technical_record(run, out);
}

void minus_nine_rows(Run& run, int rows, int q) {
  const std::vector<double> row(static_cast<std::size_t>(q), -9.0);
  for (int i = 0; i < rows; ++i) technical_record(run, row);
}

// The standard errors worked out for the record, with the lines of the
// parameters whose variance was set to 0.
const std::vector<double>& standard_errors(Run& run, const InforArguments& a, const StandardErrors& se) {
  zero_variance_lines(run, run.IOUNIT.report, a.names, se.zeroed);
  return se.values;
}

// The matrix analysed or the model matrix as covariances for DBLMAT.
std::vector<double> covariance_form(const double* m, int p, bool moments) {
  std::vector<double> out(m, m + static_cast<long long>(p) * (p + 1) / 2);
  if (moments && p > 1) {
    std::vector<double> v(static_cast<std::size_t>(p));
    MMANDS(nullptr, out.data(), v.data(), p, 3);
  }
  return out;
}

void label_lines(Run& run, int count, int mode) {
  std::string line;
  for (int k = 1; k <= count; ++k) {
    line += " " + SNGLAB(run, k, mode, 1);
    if (k % 32 == 0 || k == count) {
      run.units.write_line(kStructureUnit, line);
      line.clear();
    }
  }
}

// Rows of an integer matrix (element (i, j) given by `at`), 16I8.
template <typename At>
void integer_rows(Run& run, int rows, int cols, At at) {
  for (int i = 1; i <= rows; ++i) {
    std::string line;
    for (int j = 1; j <= cols; ++j) {
      line += edit_I(at(i, j), 8);
      if (j % 16 == 0 || j == cols) {
        run.units.write_line(kStructureUnit, line);
        line.clear();
      }
    }
  }
}

void structure_file(Run& run, const InforArguments& a) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  if (a.group == 1) {
    const std::string name = structure_file_name(run.OutputDataFile);
    if (IS_RUN_FILE(run, name) || !run.units.open(kStructureUnit, name, UnitStatus::Unknown)) {
      report(run, " *** ERROR OPENING FILE:");
      report(run, " " + name.substr(0, 80));
      return;
    }
  }
  if (!run.units.is_open(kStructureUnit)) return;
  label_lines(run, N, 1);
  label_lines(run, M, 2);
  if (a.isp != nullptr) INTMAT(run, kStructureUnit, N, a.isp);
  if (a.isg != nullptr)
    integer_rows(run, M, N, [&](int i, int j) { return a.isg[static_cast<std::size_t>(j - 1) * M + i - 1]; });
  if (a.isb != nullptr)
    integer_rows(run, M, M, [&](int i, int j) { return a.isb[static_cast<std::size_t>(j - 1) * M + i - 1]; });
  if (a.group >= a.groups) run.units.close(kStructureUnit, CloseStatus::Keep);
}

// True when an earlier job of this run wrote the file `name`.
bool written_by_earlier_job(const Run& run, const std::string& name) {
  return std::any_of(run.TechnicalFilesWritten.begin(), run.TechnicalFilesWritten.end(),
                     [&](const std::string& f) { return UnitTable::same_file(name, f); });
}

// Opens the job's technical data file on its DATA= name when it is not
// open: a file that an earlier job of the run wrote is kept and added to,
// any other is started anew. Records the line where the job's first record
// begins. False when it cannot be opened: the run goes on without it.
bool open_technical_file(Run& run) {
  const int unit = run.IOUNIT.output_data;
  if (run.units.is_open(unit)) return true;
  const std::string name = trimmed(run.OutputDataFile);
  const bool append = !name.empty() && written_by_earlier_job(run, name);
  if (name.empty() || IS_RUN_FILE(run, name) ||
      !run.units.open(unit, name, append ? UnitStatus::Append : UnitStatus::Unknown)) {
    report(run, " *** ERROR OPENING FILE:");
    report(run, " " + name.substr(0, 80));
    return false;
  }
  run.TechnicalFirstLine = 1;
  if (append) {
    // Reading on to the end leaves the stream where the job's writes go.
    std::string line;
    while (run.units.read_line(unit, line) != RecordRead::End) ++run.TechnicalFirstLine;
  } else {
    run.TechnicalFilesWritten.push_back(run.units.name(unit));
  }
  HTMWRI(run, 8);
  return true;
}

}  // namespace

int technical_method_number(int method, int distribution, bool heterogeneous_kurtosis, int robust_kind) {
  int m = method == 4 ? 7 : std::clamp(method, 1, 3);
  if (m != 7 && distribution == 1)
    m += 3;
  else if (m != 7 && heterogeneous_kurtosis && m >= 2)
    m += 6;
  const int r = robust_kind > 0 && m != 7 && distribution != 1 ? robust_kind : 0;
  return 10 * r + m;
}

std::string data_companion_name(const std::string& data_name, const std::string& extension) {
  std::string name = trimmed(data_name);
  const std::size_t slash = name.find_last_of('/');
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot >= from) name.erase(dot);
  return name + extension;
}

std::string structure_file_name(const std::string& data_name) {
  return data_companion_name(data_name, ".zvp");
}

void DBLMAT(Run& run, int unit, int n, const double* source, const double* add, bool negate, char letter) {
  for (int i = 1; i <= n; ++i) {
    std::string line;
    for (int j = 1; j <= n; ++j) {
      const long long k = packed_at(i, j);
      double x = source[k];
      if (add != nullptr) x += add[k];
      if (negate) x = 0.0 - x;
      line += edit_E(x, 16, 8, letter);
      if (j % 8 == 0 || j == n) {
        run.units.write_line(unit, line);
        line.clear();
      }
    }
  }
}

void INTMAT(Run& run, int unit, int n, const std::int32_t* source) {
  for (int i = 1; i <= n; ++i) {
    std::string line;
    for (int j = 1; j <= n; ++j) {
      line += edit_I(source[packed_at(i, j)], 8);
      if (j % 16 == 0 || j == n) {
        run.units.write_line(unit, line);
        line.clear();
      }
    }
  }
}

void INFOR(Run& run, const InforArguments& a) {
  const BWVarsRecord& b = run.BWVARS;
  const int unit = run.IOUNIT.output_data;
  // A run of level passes writes each level's estimates alone.
  const bool hlm = level_passes(run);
  const int q = b.NFPHI + b.NFGAM + b.NFBET;
  const int first_beta = b.NFPHI + b.NFGAM + 1;
  const int p = b.NDV + b.NIV;
  const int moments = p * (p + 1) / 2;

  if (open_technical_file(run) && !(a.skipped && !hlm)) {
    const int number =
        technical_method_number(a.method, a.distribution, a.heterogeneous_kurtosis, a.robust_kind);
    if (a.group == 1 && !hlm) {
      const int m = number % 10, r = number / 10;
      std::string heading = "ANALYSIS USING METHOD = " + std::string(kMethodNames[m - 1]) + kSuffixes[r];
      if (a.loops > 1 && run.SPECIFICATIONS.MultilevelMode == kMultilevelNone)
        heading += "  IN REPLICATION" + edit_I(a.replication, 7) + "  IN LOOP" + edit_I(a.loop, 7);
      else if (a.replications > 1)
        heading += "  IN REPLICATION" + edit_I(a.replication, 7);
      run.units.write_line(unit, heading);
      ZVIOUT(run, unit, number);
    }
    if (hlm) {
      std::string line;
      for (int k = 1; k <= q + 1; ++k) {
        if (k <= q && a.skipped) {
          line += "       *        ";
        } else {
          double x = k <= q && a.estimates != nullptr ? a.estimates[k - 1] : static_cast<double>(b.NCASES);
          if (k <= q && k >= first_beta) x = 0.0 - x;
          line += edit_D(x, 16, 8);
        }
        if (k % 8 == 0 || k == q + 1) {
          run.units.write_line(unit, line);
          line.clear();
        }
      }
    } else {
      // The summary line: 4I8, 3(1X,G11.5), 2I8.
      const double det = a.determinant_not_positive ? 0.0 : a.determinant;
      run.units.write_line(unit, edit_I(b.NCASES, 8) + edit_I(p, 8) + edit_I(b.NDF + b.NIF, 8) +
                                     edit_I(a.missing_patterns, 8) + " " + edit_G(a.mardia, 11, 5) + " " +
                                     edit_G(a.normalized_mardia, 11, 5) + " " + edit_G(det, 11, 5) +
                                     edit_I(b.N, 8) + edit_I(b.M, 8));
      const bool robust = a.robust_kind > 0;

      if (run.item(OUT_PARAMETERS) != 0 && a.estimates != nullptr)
        parameter_record(run, a.estimates, q, first_beta);
      if (run.item(OUT_STANDARD_ERRORS) != 0 && a.inverse != nullptr) {
        technical_record(run, standard_errors(run, a, a.se));
        if (robust) {
          if (a.robust_inverse != nullptr)
            technical_record(run, standard_errors(run, a, a.robust_se));
          else
            technical_record(run, std::vector<double>(static_cast<std::size_t>(q), -9.0));
        }
      }
      if (run.item(OUT_GRADIENTS) != 0 && a.gradient != nullptr)
        technical_record(run, std::vector<double>(a.gradient, a.gradient + q));
      const bool as_moments = b.IANALY == 1 || b.IANALY == 12 || (b.IANALY == 3 && a.group > 1);
      if (run.item(OUT_COVARIANCE) != 0 && a.S != nullptr)
        DBLMAT(run, unit, p, covariance_form(a.S, p, as_moments).data(), nullptr, false);
      if (run.item(OUT_SIGMA) != 0 && a.Sigma != nullptr)
        DBLMAT(run, unit, p, covariance_form(a.Sigma, p, as_moments).data(), nullptr, false);
      if (run.item(OUT_INFORMATION) != 0 && a.inverse != nullptr) {
        DBLMAT(run, unit, q, a.inverse, nullptr, false);
        if (robust) {
          if (a.robust_inverse != nullptr)
            DBLMAT(run, unit, q, a.robust_inverse, nullptr, false);
          else
            minus_nine_rows(run, q, q);
        }
      }
      if (run.item(OUT_DERIVATIVES) != 0 && a.derivatives != nullptr)
        for (int k = 1; k <= q; ++k) {
          technical_record(run, std::vector<double>(a.derivatives + static_cast<long long>(k - 1) * moments,
                                                    a.derivatives + static_cast<long long>(k) * moments));
        }
      if (run.item(OUT_WEIGHT) != 0 && a.weight != nullptr) {
        DBLMAT(run, unit, moments, a.weight, nullptr, number == 7);
        if (a.trace_u != nullptr) DBLMAT(run, unit, moments, a.trace_u, nullptr, false);
      }
    }
  }
  structure_file(run, a);
}

}  // namespace zav
