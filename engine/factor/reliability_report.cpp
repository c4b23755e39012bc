// The reliability report: the coefficients the block left in the
// statistics, the variables of the short scales and of the optimal split,
// the weights and loadings, each printed value and vector also as an
// interface-file record. Labels are listed in columns whose width follows
// the longest variable label of the job.
#include <string>
#include <string_view>

#include "factor/factor.h"
#include "platform/edits.h"
#include "report/interface_file.h"
#include "robust/statistic_tables.h"

namespace zav {

namespace {

// Prints the reliability report from results already stored in run and computes no coefficient
// itself. PSTATG sets the order; value_line prints one statistic and also writes it as an
// interface-file record, while GLBVARS, GLBVAR2 and GLBWTS list the variables or weights that
// belong to it. For most statistics a negative value means there is nothing to print, and the
// lower bounds go by their status codes instead. A first model loading equal to kMark means that
// the model loadings are absent.
constexpr double kMark = -9.0;

// Label lines and value lines must advance by the same step: a label takes field + 2 characters
// and a value 1 + 8 + pad, so pad has to stay field - 7. The widest full line is 3 labels of 25,
// which takes 80 characters.
struct Columns {
  int per_line, field, pad;
};

// Labels per line, the label field and the blanks after a value, by the
// longest label.
Columns columns(int width) {
  if (width <= 9) return {7, 9, 2};
  if (width <= 11) return {6, 11, 4};
  if (width <= 14) return {5, 14, 7};
  if (width <= 18) return {4, 18, 11};
  if (width <= 25) return {3, 25, 18};
  return {2, 32, 25};
}

// Labels lie end to end in 8 characters each with no terminator, and i counts from 0. An all-blank
// label comes back empty.
std::string label8(const char* labels, int i) {
  std::string s(labels + static_cast<std::ptrdiff_t>(i) * 8, 8);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t lead = 0;
  while (lead < s.size() && s[lead] == ' ') ++lead;
  return s.substr(lead);
}

// A string already w or longer is returned uncut, which also keeps the unsigned w - size from
// wrapping around.
std::string right(const std::string& s, int w) {
  return static_cast<int>(s.size()) >= w ? s : std::string(w - s.size(), ' ') + s;
}

void label_lines(Run& run, const char* labels, const std::vector<int>& which) {
  const Columns c = columns(run.LongestVLabel);
  std::string line;
  int count = 0;
  for (int i : which) {
    line += (count == 0 ? " " : "  ") + right(label8(labels, i), c.field);
    if (++count == c.per_line) {
      report(run, line);
      line.clear();
      count = 0;
    }
  }
  // Writes the last, partly filled line; an empty list prints nothing.
  if (count > 0) report(run, line);
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string name_of(const Run& run, int k, int width) {
  std::string s = statistic_name(run, k);
  // Padding to 60 first gives every name exactly the requested width, up to 60, so the equals
  // signs line up.
  s.resize(60, ' ');
  return s.substr(0, width);
}

void value_line(Run& run, int k, int width) {
  const double v = run.ModelStatistics.S(k);
  report(run, "  " + name_of(run, k, width) + "=" + edit_F(v, 10, 3));
  // The record carries the full name without trailing blanks, even where the printed line cuts it
  // to 51.
  ZVIDBL(run, trimmed(name_of(run, k, 60)), &v, 1, 1);
}

}  // namespace

// In s, 0 leaves a variable out, nonzero puts it in, and negative marks one included beforehand,
// which is therefore also among the nonzero ones. The shorter list is printed: of 10 variables
// with 3 zeros the 3 exceptions are named, while a 5 to 5 tie names those included.
void GLBVARS(Run& run, int m, const std::int32_t* s, const char* labels) {
  std::vector<int> zero, nonzero, negative;
  for (int i = 0; i < m; ++i) {
    (s[i] == 0 ? zero : nonzero).push_back(i);
    if (s[i] < 0) negative.push_back(i);
  }
  const int z = static_cast<int>(zero.size()), k = m - z;
  if (z == 0) {
    report(run, "  BASED ON ALL VARIABLES");
  } else if (z < k) {
    report(run, "  BASED ON" + edit_I(k, 3) + " VARIABLES, ALL EXCEPT:");
    label_lines(run, labels, zero);
  } else {
    report(run, "  BASED ON THE FOLLOWING" + edit_I(k, 3) + " VARIABLES");
    label_lines(run, labels, nonzero);
  }
  if (!negative.empty()) {
    report(run, "  VARIABLES INCLUDED IN COMPOSITE ON A PRIORI BASIS:");
    label_lines(run, labels, negative);
  }
}

// A variable whose code is neither 1 nor -1 appears in neither set.
void GLBVAR2(Run& run, int m, const std::int32_t* t, const char* labels) {
  for (int side : {1, -1}) {
    std::vector<int> which;
    for (int i = 0; i < m; ++i)
      if (t[i] == side) which.push_back(i);
    report(run, std::string("  VARIABLES IN ") + (side == 1 ? "FIRST " : "SECOND") + " SET:");
    label_lines(run, labels, which);
  }
}

void GLBWTS(Run& run, int m, const double* x, const char* labels) {
  const Columns c = columns(run.LongestVLabel);
  // Each pass takes at most one line of labels, so label_lines writes a single line directly above
  // its values; 10 weights at 7 to a line give rows of 7 and 3.
  for (int first = 0; first < m; first += c.per_line) {
    const int last = std::min(m, first + c.per_line);
    std::vector<int> which;
    std::string values;
    for (int i = first; i < last; ++i) {
      which.push_back(i);
      values += " " + edit_F(x[i], 8, 4) + std::string(c.pad, ' ');
    }
    label_lines(run, labels, which);
    report(run, trimmed(values));
  }
}

void PSTATG(Run& run, const char* labels, int m) {
  const ModelStatisticsStore& st = run.ModelStatistics;
  const ReliabilityVectors& v = run.RELVEC;
  const std::int32_t* status = run.LowerBoundStatus;
  // The size test also makes the later read of ModelLoadings[0] valid.
  if (m < 1 || static_cast<int>(v.ModelLoadings.size()) < m) return;
  report_blank(run);
  report(run, run.RELINF.COVBASED ? "  RELIABILITY COEFFICIENTS USING DEPENDENT VARIABLES ONLY"
                                  : "  RELIABILITY COEFFICIENTS");
  report(run, "  " + std::string(24, '-'));
  value_line(run, 22, 51);
  // Statistic 23 decides for 24 as well.
  if (st.S(23) >= 0.0) {
    value_line(run, 23, 51);
    value_line(run, 24, 51);
  }
  if (st.S(25) >= 0.0) {
    value_line(run, 25, 51);
    GLBVARS(run, m, v.AlphaSelection.data(), labels);
  }
  for (int k = 32; k <= 40; ++k)
    if (st.S(k) >= 0.0) value_line(run, k, 51);
  if (st.S(42) >= 0.0) value_line(run, 42, 51);
  if (st.S(43) >= 0.0) {
    value_line(run, 43, 51);
    GLBVAR2(run, m, v.OptimalSplit.data(), labels);
  }
  if (status[0] == -1) {
    report(run, " NOT ENOUGH MEMORY TO CALCULATE LOWER BOUND RELIABILITY COEFFICIENTS.");
  } else if (status[0] == 0) {
    // status[b] belongs to statistic 26 + b, so the six bounds are statistics 26 to 31.
    for (int b = 0; b < 6; ++b) {
      if (status[b] == 0) {
        value_line(run, 26 + b, 60);
        if (b == 2) GLBVARS(run, m, v.GlbSelection.data(), labels);
      } else {
        report_blank(run);
        report(run, "  " + name_of(run, 26 + b, 60) + " COULD NOT BE");
        report(run, status[b] == 1 ? "  CALCULATED BECAUSE OF FAILURE TO CONVERGE IN 500 ITERATIONS."
                                   : "  CALCULATED BECAUSE OF NUMERICAL PROBLEMS.");
      }
    }
    if (status[5] == 0) {
      report_blank(run);
      report(run, "  WEIGHTS THAT ACHIEVE SHAPIRO'S LOWER BOUND:");
      ZVIDBL(run, "WEIGHTS THAT ACHIEVE SHAPIRO'S LOWER BOUND", v.ShapiroWeights.data(), 1, m);
      GLBWTS(run, m, v.ShapiroWeights.data(), labels);
    }
  }
  if (st.S(41) >= 0.0) {
    value_line(run, 41, 51);
    ZVIDBL(run, "WEIGHTS THAT ACHIEVE MAXIMAL RELIABILITY", v.MaximalWeights.data(), 1, m);
    report_blank(run);
    report(run, "  MAXIMAL RELIABILITY CAN BE OBTAINED BY WEIGHTING THE VARIABLES AS FOLLOWS:");
    GLBWTS(run, m, v.MaximalWeights.data(), labels);
  }
  // An exact comparison works because -9 has an exact floating-point form.
  const bool model = v.ModelLoadings[0] != kMark;
  // The shared heading appears when either set of loadings can be shown.
  if (model || status[3] == 0) {
    report_blank(run);
    report(run, "  STANDARDIZED FACTOR LOADINGS FOR THE FACTOR THAT GENERATES");
    report(run, "  MAXIMAL RELIABILITY FOR THE UNIT-WEIGHT COMPOSITE");
    if (model) {
      report_blank(run);
      report(run, "  BASED ON THE MODEL (RHO):");
      ZVIDBL(run, "BASED ON THE MODEL (RHO)", v.ModelLoadings.data(), 1, m);
      GLBWTS(run, m, v.ModelLoadings.data(), labels);
    }
    if (status[3] == 0) {
      report_blank(run);
      report(run, "  BASED ON THE GREATEST LOWER BOUND (GLB):");
      ZVIDBL(run, "BASED ON THE GREATEST LOWER BOUND (GLB)", v.BoundLoadings.data(), 1, m);
      GLBWTS(run, m, v.BoundLoadings.data(), labels);
    }
  }
  report_blank(run);
}

}  // namespace zav
