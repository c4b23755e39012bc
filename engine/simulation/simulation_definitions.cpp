// The simulation definitions of a /SIMULATION job: the report block that
// says what is simulated (method, replications, source, sample size,
// normality, contamination, seed, saving, missing data), the univariate
// characteristics of the generated variables, and the population's
// correlation matrix, which the first replication then factors. Also the
// check that a model population has a start value for every free
// parameter.
//
// The group's settings, the population's means and scales and its
// correlation matrix are kept in the run's per-group simulation state for
// every replication of the job.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/labels.h"
#include "report/symmetric_print.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

// A start value of 9999, of either sign, marks a parameter that has none. The comparisons are
// exact, so the marker must reach them unrounded.
constexpr double kNoStartValue = 9999.0;

const std::string kIndent(20, ' ');

// One line of the block, to the listing and, while it is on, to the
// interface file.
void line(Run& run, const std::string& text) {
  report(run, text);
  if (interface_on(run)) zvi_line(run, text);
}

// An all-blank text comes out empty: the first erase takes everything, and the npos of the second
// search wraps to 0 when 1 is added.
std::string trimmed(std::string t) {
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// Under these analysis codes a matrix population has the constant as its last row: SIMDEF takes
// one off the variable count, and matrix_population reads the means from that row.
bool constant_analysis(int ianaly) { return ianaly == 1 || ianaly == 3 || ianaly == 9 || ianaly == 12; }

std::string distribution_name(int q) {
  if (q == 1) return "UNIFORM";
  if (q == 0 || q == 2) return "NORMAL ";
  return q < 0 ? "CHI-ONE" : "CHI-SQR";
}

// The transformation column of the univariate table.
std::string transformation_text(const SimulationGroupState& s, int i) {
  const int q = s.codes[4 * i];
  const std::string name = distribution_name(q);
  switch (s.transformation[i]) {
    case 2:
      return "FLEISHMAN PROCEDURE: SKEWNESS=" + edit_F(s.skewness[i], 6, 3) +
             " KURTOSIS=" + edit_F(s.kurtosis[i], 6, 3);
    // The moment slots hold something else here: kurtosis is the kind of function, rounded because
    // it is stored as a real, and for a kind other than 2 or 3 skewness is the exponent.
    case 3: {
      const int kind = static_cast<int>(std::lround(s.kurtosis[i]));
      if (kind == 2) return "EXPONENTIAL FUNCTION ON " + name + " DISTRIBUTION";
      if (kind == 3) return "LOGARITHMIC FUNCTION ON " + name + " DISTRIBUTION";
      return "**" + edit_F(s.skewness[i], 6, 3) + " ON " + name + " DISTRIBUTION";
    }
    case 4:
      return "CONTAMINATION FACTOR=" + edit_F(s.skewness[i], 6, 3);
    default:
      // The code also carries the degrees of freedom: -4 gives CHI-ONE with 4, and 5 gives CHI-SQR
      // with 5 - 2 = 3.
      if (q < 0 || q >= 3) return name + " DISTRIBUTION WITH " + edit_I(q < 0 ? -q : q - 2, 3) + " D.F.";
      return name + " DISTRIBUTION";
  }
}

// The group's settings as SIMSYN left them, kept for the replications.
void keep_settings(const SimulationInputs& in, SimulationGroupState& s, int ng) {
  // A null skewness array means no generated variables. NG is then 0 and the vectors keep what
  // they held, so they must be read by NG and not by their size. When skewness is given, the
  // arrays copied below without a null test must be there too.
  s.NG = in.skewness != nullptr ? ng : 0;
  s.prepared = false;
  const auto n = static_cast<std::size_t>(s.NG);
  if (n == 0) return;
  s.skewness.assign(in.skewness, in.skewness + n);
  s.kurtosis.assign(in.kurtosis, in.kurtosis + n);
  s.means_divisors.assign(in.means_constant, in.means_constant + 2 * n);
  s.codes.assign(in.distribution, in.distribution + 4 * n);
  s.transformation.assign(in.transformation, in.transformation + n);
  s.missing_field.assign(in.selection, in.selection + n);
  s.mar_fraction.assign(n, 0.0);
  s.mar_constant.assign(n, 0.0);
  if (in.mar_fraction != nullptr) std::memcpy(s.mar_fraction.data(), in.mar_fraction, sizeof(double) * n);
  if (in.mar_constant != nullptr) std::memcpy(s.mar_constant.data(), in.mar_constant, sizeof(double) * n);
  // The population step replaces this with the standard deviation; it stays at 1 when SIMDEF
  // returns before that step.
  s.scale.assign(n, 1.0);
}

// A chi or chi-square base cannot take the power method or a function:
// their moments are those of the normal or uniform base.
bool refuse_chi_with_transformation(Run& run, const SimulationGroupState& s, int label_kind) {
  // Goes through the whole group before returning, so that one run lists every variable it
  // refuses. SIMDEF then stops ahead of the population step.
  bool refused = false;
  for (int i = 0; i < s.NG; ++i) {
    const int q = s.codes[4 * i];
    const int t = s.transformation[i];
    if (!((q <= 0 || q >= 3) && (t == 2 || t == 3))) continue;
    report_blank(run);
    report(run, " *** ERROR *** VARIABLE " + trimmed(SNGLAB(run, i + 1, label_kind, 2)) +
                    " HAS A CHI OR CHI-SQUARE DISTRIBUTION, WHICH");
    report(run, std::string(15, ' ') + "CANNOT BE COMBINED WITH SKEWNESS, KURTOSIS, **, E OR L.");
    run.NERR += 1;
    refused = true;
  }
  return refused;
}

// Step 11: a model population's independent variables, from Phi.
void model_population(Run& run, const SimulationInputs& in, SimulationGroupState& s) {
  const int n = s.NG;
  // The matrix is a lower triangle packed by rows: element (i, j) with j <= i sits at i(i+1)/2 +
  // j, which k follows by counting.
  std::vector<double>& c = s.correlation;
  c.assign(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
  for (int i = 0, k = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j, ++k) {
      // The code says where an element comes from: 0 is a zero, -1 a one, -2 and below an entry of
      // phi_fixed (-5 is entry 3), and a positive code a free parameter (3 is entry 2 of
      // phi_free). A free parameter without a start value counts as 1 on the diagonal and 0 off
      // it.
      const std::int32_t code = in.isp[k];
      double v = 0.0;
      if (code == -1)
        v = 1.0;
      else if (code < -1)
        v = in.phi_fixed[-code - 2];
      else if (code > 0)
        v = in.phi_free[code - 1] == -kNoStartValue ? (i == j ? 1.0 : 0.0) : in.phi_free[code - 1];
      c[k] = v;
    }
  }
  int zero = 0;
  for (int i = 0; i < n; ++i) {
    // Diagonal i of the packed triangle is at i(i+3)/2: 0, 2, 5, 9. The scales must be taken from
    // it now, because STAND below overwrites the matrix in place.
    const double d = c[static_cast<std::size_t>(i) * (i + 3) / 2];
    s.scale[i] = std::sqrt(std::max(d, 0.0));
    if (d == 0.0) ++zero;
  }
  run.NERR += zero;
  // Leaves before STAND, since a variable of zero variance cannot be standardized.
  if (run.NERR > 0) {
    if (SHOWMSG(run, 1, 147)) {
      report_blank(run);
      report(run, "  *** ERROR *** VARIANCE OF INDEPENDENT VARIABLE MUST NOT BE ZERO.");
    }
    return;
  }
  std::vector<int> kd(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) kd[i] = (i + 1) * (i + 2) / 2;
  STAND(c.data(), n, kd.data(), c.data());
  line(run, "");
  line(run, std::string(10, ' ') + "    MEAN    STAND. DEV.  UNIVARIATE TRANSFORMATION");
  for (int i = 0; i < n; ++i) {
    line(run, std::string(5, ' ') + SNGLAB(run, i + 1, 1, 1) + ":" + edit_F(s.means_divisors[2 * i], 9, 4) +
                  "   " + edit_F(s.scale[i], 9, 4) + "    " + transformation_text(s, i));
  }
  if (in.categorization != nullptr) {
    std::vector<int> positions(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = i + 1;
    PNTCAT(run, in.thresholds, in.categorization, positions.data(), 1, n);
  }
}

// The V numbers of a matrix population's generated variables: the
// group's measured variables in ascending order.
std::vector<int> measured_numbers(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  // The two lists are joined one after the other, so the sort is needed for ascending order. Entry
  // 999 of IVLIST is left out.
  std::vector<int> v;
  for (int i = 0; i < b.NDV; ++i) v.push_back(b.DVLIST[i]);
  for (int i = 0; i < b.NIV; ++i)
    if (b.IVLIST[i] != 999) v.push_back(b.IVLIST[i]);
  std::sort(v.begin(), v.end());
  return v;
}

// Step 12: a matrix population's means, scales and correlation matrix.
void matrix_population(Run& run, const SimulationInputs& in, SimulationGroupState& s, bool missing) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = in.moment_order;
  const int n = s.NG;
  const bool constant = constant_analysis(run.SPECIFICATIONS.IANALY);
  std::vector<double> mean(static_cast<std::size_t>(n), 0.0);
  // The means come from the first source that applies: the matrix's last row when the constant is
  // in the analysis, the means given with the matrix, or the group's settings. With p = 4 the last
  // row starts at 3 * 4 / 2 = 6, so three variables have their means at 6, 7 and 8.
  for (int i = 0; i < n; ++i) {
    if (constant)
      mean[i] = in.moments[static_cast<std::size_t>(p - 1) * p / 2 + i];
    else if (in.means != nullptr)
      mean[i] = in.means[i];
    else
      mean[i] = s.means_divisors[2 * i];
    // Written back so that the group's state holds the mean that is reported here.
    s.means_divisors[2 * i] = mean[i];
    s.scale[i] = std::sqrt(std::fabs(in.moments[static_cast<std::size_t>(i) * (i + 3) / 2]));
  }
  // A row has 17 characters of title and 11 for each variable, so five variables take 72 columns
  // and ten take 127.
  const int per_block = run.PRTINF.JPROUT == 1 ? 5 : 10;
  for (int first = 0; first < n; first += per_block) {
    const int last = std::min(n, first + per_block);
    line(run, "");
    line(run, "");
    std::string head = "   VARIABLE      ";
    for (int i = first; i < last; ++i) head += "   " + std::string(in.labels + 8 * i, 8);
    line(run, head);
    auto row = [&](const char* title, auto value) {
      std::string t = std::string("   ") + title;
      t.resize(17, ' ');
      for (int i = first; i < last; ++i) t += edit_F(value(i), 11, 4);
      line(run, "");
      line(run, t);
    };
    row("MEAN", [&](int i) { return mean[i]; });
    row("STAND. DEV.", [&](int i) { return s.scale[i]; });
    // Under transformations 3 and 4 these slots hold an exponent, a function kind or a
    // contamination factor, not moments, so 0 is printed.
    row("SKEWNESS", [&](int i) { return s.transformation[i] <= 2 ? s.skewness[i] : 0.0; });
    row("KURTOSIS", [&](int i) { return s.transformation[i] <= 2 ? s.kurtosis[i] : 0.0; });
    if (missing) {
      const double pm = run.SIMINF.MissingProportion[run.IGROUP - 1];
      row("% MISSING", [&](int i) {
        // In state 2 each variable has its own fraction. Otherwise the group's proportion goes to
        // the designated variables and the rest show 0; a proportion of 0.1 prints as 10.0000.
        if (run.SIMINF.MissingDataState == 2) return 100.0 * s.mar_fraction[i];
        return s.missing_field[i] != 0 ? 100.0 * pm : 0.0;
      });
    }
  }
  if (in.categorization != nullptr) {
    std::vector<int> numbers = measured_numbers(run);
    // PNTCAT may look up a label for any of the n variables, so a shorter list is filled up with
    // zeros.
    numbers.resize(std::max(numbers.size(), static_cast<std::size_t>(n)), 0);
    PNTCAT(run, in.thresholds, in.categorization, numbers.data(), 0, n);
  }
  line(run, "");
  line(run, "");
  line(run, "  DATA GENERATED BASED ON FOLLOWING CORRELATION MATRIX");
  std::vector<double>& c = s.correlation;
  // The leading rows of a packed triangle are its leading words, so a constant in the last row
  // drops out by itself: with p = 4 and n = 3 the first 6 of 10 words are taken.
  c.assign(in.moments, in.moments + static_cast<std::size_t>(n) * (n + 1) / 2);
  std::vector<int> kd(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) kd[i] = (i + 1) * (i + 2) / 2;
  STAND(c.data(), n, kd.data(), c.data());
  // ZVIDBL writes this buffer as PRISYM leaves it, so the two calls must keep their order.
  std::vector<double> printed(c);
  std::vector<std::int32_t> codes, perm(c.size());
  for (int i = 0; i < b.NDV; ++i) codes.push_back(b.DVLIST[i]);
  for (int i = 0; i < b.NIV; ++i) codes.push_back(b.IVLIST[i]);
  std::sort(codes.begin(), codes.end());
  codes.resize(std::max<std::size_t>(codes.size(), static_cast<std::size_t>(n) + 1), 0);
  PRISYM(run, c.data(), in.labels, printed.data(), codes.data(), perm.data(), 0, n);
  ZVIDBL(run, "DATA GENERATED BASED ON FOLLOWING CORRELATION MATRIX", printed.data(), 1,
         static_cast<int>(printed.size()));
}

}  // namespace

// A reference packs the place of a variable's thresholds as 100 times the 1-based start plus the
// count, which can thus be 99 at most. 703 means three thresholds from the seventh, entries 6 to 8
// of the array; 0 marks a variable without categories.
void PNTCAT(Run& run, const float* thresholds, const std::int32_t* references, const int* labels,
            int label_kind, int ng) {
  line(run, "");
  line(run, "");
  line(run, "  CATEGORIZATION THRESHOLD");
  line(run, "");
  for (int i = 0; i < ng; ++i) {
    const int r = references[i];
    if (r == 0) continue;
    const int start = r / 100, count = r % 100;
    std::string text = std::string(5, ' ') + SNGLAB(run, labels[i], label_kind, 1) + ":";
    for (int t = 0; t < count; ++t) {
      // Tested before a threshold is added, so exactly 15 stay on one line and a 16th opens an
      // indented second one.
      if (t > 0 && t % 15 == 0) {
        line(run, text);
        text = std::string(10, ' ');
      }
      text += edit_F(static_cast<double>(thresholds[start - 1 + t]), 8, 4);
    }
    line(run, text);
  }
}

// Leaves NERR alone when no value is marked, and otherwise sets it even if SHOWMSG holds the
// message back.
void CHKINIT(Run& run, const double* phi, int nphi, const double* gamma, int ngamma, const double* beta,
             int nbeta, int unit) {
  auto marked = [](const double* v, int n) {
    for (int i = 0; i < n; ++i)
      if (std::fabs(v[i]) == kNoStartValue) return true;
    return false;
  };
  if (!(marked(phi, nphi) || marked(gamma, ngamma) || marked(beta, nbeta))) return;
  if (SHOWMSG(run, 1, 24)) {
    run.units.write_line(unit, "");
    run.units.write_line(unit, " *** ERROR *** POPULATION=MODEL, BUT SOME MODEL PARAMETERS HAVE NO");
    run.units.write_line(unit, std::string(15, ' ') + "INITIAL ESTIMATES.");
  }
  run.NERR = 1;
}

// The settings are copied first, because the missing-data summary and the population step read
// them from the group's state. The population comes last; a plain jackknife, or a job with
// BOOTSTRAP set, returns before it.
void SIMDEF(Run& run, const SimulationInputs& in) {
  SimulationSettings& sim = run.SIMINF;
  const int g = run.IGROUP;
  // Growing the vector keeps the states of earlier groups but may move them, so the reference s is
  // taken afterwards. Groups are numbered from 1.
  if (static_cast<int>(run.SimulationGroups.size()) < run.NGRDEF) run.SimulationGroups.resize(run.NGRDEF);
  SimulationGroupState& s = run.SimulationGroups[g - 1];
  const bool model = sim.POPULATION == kPopulationModel;
  int ng = sim.NSIMVAR;
  if (!model && constant_analysis(run.SPECIFICATIONS.IANALY)) ng -= 1;
  keep_settings(in, s, std::max(ng, 0));

  GAJO(run, 0, 0);
  HTMWRI(run, 1);
  if (interface_on(run)) zvi_header(run, "SIMULATION DEFINITIONS", "C132", -1, 1);
  line(run, "");
  line(run, "  SIMULATION DEFINITIONS");
  const bool contaminated = sim.CONTAMINATE != 0;
  const std::string normal = sim.NORM != 0 && !contaminated ? "YES" : "NO ";
  const bool robust = sim.CaseRobustPair[g - 1][0] > 0.0;
  const int N = run.SPECIFICATIONS.KNNN;
  if (sim.MBB != 0) {
    line(run, "");
    line(run, kIndent + (robust ? "CASE-ROBUST MODEL-BASED BOOTSTRAP SIMULATION IS ELECTED"
                                : "MODEL-BASED ORDINARY BOOTSTRAP SIMULATION IS ELECTED"));
  } else if (sim.BOOTSTRAP > 0) {
    line(run, "");
    line(run, kIndent + (robust ? "CASE-ROBUST ORDINARY BOOTSTRAP SIMULATION IS ELECTED"
                                : "ORDINARY BOOTSTRAP SIMULATION IS ELECTED"));
  } else if (sim.JACKKNIFE != 0) {
    line(run, "");
    line(run, kIndent + "JACK KNIFE SIMULATION IS ELECTED");
    // A jackknife makes one replication for each case, so a count still at 1 becomes N, such as
    // 200 for 200 cases. This has to happen before the count is printed below.
    if (sim.REPLICATION == 1 && sim.CURREP <= 1) {
      line(run, kIndent + "NUMBER OF REPLICATIONS IS SET TO THE SAME AS SAMPLE SIZE");
      sim.REPLICATION = N;
    }
  }
  static const char* const kPopulationWords[] = {"MATRIX", "MODEL ", "EXIST "};
  line(run, "");
  line(run, kIndent + "NUMBER OF REPLICATIONS    :" + edit_I(sim.REPLICATION, 4));
  line(run, kIndent + "SAMPLE DATA GENERATED FROM: " +
                kPopulationWords[std::clamp(static_cast<int>(sim.POPULATION), 0, 2)]);
  if (sim.JACKKNIFE != 0 && sim.BOOTSTRAP == 0 && sim.MBB == 0) {
    line(run, kIndent + "SAMPLE SIZE               : " + edit_I(N - 1, 6));
    return;
  }
  // BOOTSTRAP is both a switch and a sample size: above 1 it is the size itself, while 1 keeps the
  // size N.
  if (sim.BOOTSTRAP > 1) {
    line(run, kIndent + "SAMPLE SIZE               : " + edit_I(sim.BOOTSTRAP, 6));
  } else {
    line(run, kIndent + "SAMPLE SIZE               : " + edit_I(N, 6));
    line(run, kIndent + "DATA IS NORMAL            ? " + normal);
    line(run, kIndent + "DATA TO BE CONTAMINATED   ? " + (contaminated ? "YES" : "NO "));
    if (contaminated) {
      line(run, kIndent + "CONTAMINATION PERCENTILE  = " + edit_F(sim.ContaminationProportion[g - 1], 12, 4));
      line(run, kIndent + "CONTAMINATION FACTOR      = " + edit_F(sim.ContaminationFactor[g - 1], 12, 4));
    }
  }
  line(run, kIndent + "ORIGINAL SEED             =" + edit_F(sim.SEED, 14, 0));
  line(run, kIndent + "DATA FILE TO BE SAVED     ? " + (sim.SAVEDATA != 0 ? "YES" : "NO "));
  if (sim.SAVEDATA != 0)
    line(run,
         kIndent + "IN WHICH TYPE             ? " + (sim.SEPARATE != 0 ? "SEPARATED   " : "CONCATENATED"));
  // The group's settings are stored by now, but its correlation matrix is not set. A model-based
  // bootstrap with BOOTSTRAP at 0 goes on.
  if (sim.BOOTSTRAP > 0) return;

  const double pm = sim.MissingProportion[g - 1];
  const bool missing = pm > 0.0 || sim.MissingDataState == 2;
  if (pm > 0.0) {
    const int nvar = s.NG;
    int designated = 0;
    for (int i = 0; i < nvar; ++i) designated += s.missing_field[i] != 0;
    // The share over all variables is smaller than the share on the designated ones: 10% on 3 of 6
    // variables is 10 * 3 / 6 = 5%. The test also keeps nvar = 0 away from the division, as 0 < 0
    // fails.
    if (designated < nvar) {
      line(run, "");
      line(run, std::string(19, ' ') + edit_F(100.0 * pm, 6, 2) + "% MISSING ON THE" + edit_I(designated, 4) +
                    " DESIGNATED VARIABLES EQUALS");
      line(run, std::string(19, ' ') + edit_F(100.0 * pm * designated / nvar, 6, 2) + "% MISSING ON ALL" +
                    edit_I(nvar, 4) + " VARIABLES IN THE MODEL.");
    }
  }
  line(run, "");
  line(run, "");
  line(run, "  UNIVARIATE CHARACTERISTICS OF SIMULATED DATA:");
  if (refuse_chi_with_transformation(run, s, model ? 1 : 0)) return;
  if (model)
    model_population(run, in, s);
  else
    matrix_population(run, in, s, missing);
}

}  // namespace zav
