// The simulated sample of one group in one replication: independent
// uniform, normal (Box and Muller 1958, "A note on the generation of random
// normal deviates", Ann. Math. Statist. 29, 610-611), chi and chi-square
// and power-method deviates, shaped by the per-variable settings
// (transformations, contamination, modification, categorisation),
// correlated through the Cholesky factors of the power-method set-up,
// combined through the model under POPULATION=MODEL and written case by
// case, with generated missing values where they are asked for.
//
// The draws are taken in one fixed order per case, so that one seed gives
// one sample: the case chi-square, NV uniforms, the odd Box-Muller
// position's extra uniform, the chi and chi-square variates in variable
// order, then the modifiers.
//
// The power transformation x^p is standardised by the moments of x^p: for
// a standard normal x, E x^p = (p-1)!! (p even, else 0) and
// E x^(2p) = (2p-1)!!; for a uniform x on (0, 1), E x^p = 1/(p+1) and
// var x^p = 1/(2p+1) - 1/(p+1)^2 = p^2 / ((2p+1)(p+1)^2).
#include <algorithm>
#include <cmath>
#include <vector>

#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kE = 2.718281828459045;
constexpr double kEMinus1 = 1.718281828459045;
constexpr double kUniformExpVariance = 0.24203560745276545;
constexpr int kPowers = 30;

struct PowerTables {
  double normal_mean[kPowers + 1];
  double normal_sd[kPowers + 1];
  double uniform_mean[kPowers + 1];
  double uniform_sd[kPowers + 1];
};

// (k)!! for odd k >= -1.
double double_factorial(int k) {
  double f = 1.0;
  for (int i = k; i > 1; i -= 2) f *= i;
  return f;
}

void build_tables(PowerTables& t) {
  for (int p = 1; p <= kPowers; ++p) {
    const double mean = p % 2 == 1 ? 0.0 : double_factorial(p - 1);
    t.normal_mean[p] = mean;
    t.normal_sd[p] = std::sqrt(double_factorial(2 * p - 1) - mean * mean);
    t.uniform_mean[p] = 1.0 / (p + 1);
    t.uniform_sd[p] = std::sqrt(static_cast<double>(p) * p / ((2.0 * p + 1.0) * (p + 1.0) * (p + 1.0)));
  }
}

double normal_from_two(double u1, double u2) {
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

// Box-Muller over positions first .. last (0-based) of c in pairs; an odd
// count takes one fresh uniform for its last position.
void box_muller(Run& run, double* c, int first, int last) {
  int i = first;
  for (; i + 1 <= last; i += 2) {
    const double r = std::sqrt(-2.0 * std::log(c[i]));
    const double t = kTwoPi * c[i + 1];
    c[i] = r * std::cos(t);
    c[i + 1] = r * std::sin(t);
  }
  if (i == last) c[i] = normal_from_two(c[i], FMRGK(run));
}

int nearest(double x) { return static_cast<int>(std::lround(x)); }

// Type 3: a power, the exponential or the logarithm of the standardised
// base value, standardised again.
double function_transform(const PowerTables& t, double x, double power, double kind, bool normal_base) {
  const int f = nearest(kind);
  if (f == 1) {
    int p = nearest(power);
    if (p < 1) p = 1;
    if (p > kPowers) p = kPowers;
    const double v = std::pow(x, p);
    return normal_base ? (v - t.normal_mean[p]) / t.normal_sd[p] : (v - t.uniform_mean[p]) / t.uniform_sd[p];
  }
  if (f == 2) {
    const double v = std::exp(x);
    return normal_base ? (v - std::sqrt(kE)) / std::sqrt(kE * kEMinus1)
                       : (v - kEMinus1) / std::sqrt(kUniformExpVariance);
  }
  return std::log(x) + 1.0;
}

}  // namespace

namespace {

// The non-zero entries of a matrix's rows, row by row, in column order.
struct SparseRows {
  std::vector<int> start;  // row i's entries are start[i] .. start[i + 1] - 1
  std::vector<int> column;
  std::vector<double> value;

  void add(int j, double v) {
    if (v == 0.0) return;
    column.push_back(j);
    value.push_back(v);
  }
  void end_row() { start.push_back(static_cast<int>(column.size())); }
  double product(int i, const double* x) const {
    double s = 0.0;
    for (int e = start[i]; e < start[i + 1]; ++e) s += value[e] * x[column[e]];
    return s;
  }
};

// The packed lower triangle of GENCOR's factor, u rows.
SparseRows correlating_rows(const double* factors, int u) {
  SparseRows rows;
  rows.start.push_back(0);
  for (int k = 0, at = 0; k < u; ++k) {
    for (int j = 0; j <= k; ++j) rows.add(j, factors[at + j]);
    rows.end_row();
    at += k + 1;
  }
  return rows;
}

// T, n rows of r values.
SparseRows mapping_rows(const double* T, int n, int r) {
  SparseRows rows;
  rows.start.push_back(0);
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < r; ++k) rows.add(k, T[static_cast<std::ptrdiff_t>(j) * r + k]);
    rows.end_row();
  }
  return rows;
}

// GENCOR: the values of the variables of transformation other than 2,
// gathered in order, replaced by L1 times them (the factor's non-zero
// entries).
void GENCOR(double* e, const SparseRows& factor, const std::int32_t* transformation, int nv, double* gathered,
            double* product) {
  if (static_cast<int>(factor.start.size()) == nv + 1) {
    // Every variable is correlated: no gathering.
    for (int k = 0; k < nv; ++k) product[k] = factor.product(k, e);
    std::copy(product, product + nv, e);
    return;
  }
  int u = 0;
  for (int i = 0; i < nv; ++i)
    if (transformation[i] != 2) gathered[u++] = e[i];
  for (int k = 0; k < u; ++k) product[k] = factor.product(k, gathered);
  for (int i = 0, k = 0; i < nv; ++i)
    if (transformation[i] != 2) e[i] = product[k++];
}

}  // namespace

void INTSIMT(const std::int32_t* records, const double* constants, int count, double* e) {
  for (int t = 0; t < count; ++t) {
    const std::int32_t* r = records + 4 * t;
    e[r[3] - 1] = e[r[1] - 1] * e[r[2] - 1] - constants[t];
  }
}

void GENDAT(Run& run, const GenerationSettings& s, const GenerationWork& w) {
  const int nv = s.NV;
  const int n = s.n;
  PowerTables tables;
  build_tables(tables);

  // Set-up.
  if (s.contaminate) RANDU(run, s.ncases, w.F);
  int nonuniform = 0;
  for (int i = 0; i < nv; ++i)
    if (s.codes[4 * i] != 1) ++nonuniform;
  int case_df = 0;
  for (int i = 0; i < nv && case_df == 0; ++i)
    if (s.codes[4 * i + 1] > 1000) case_df = s.codes[4 * i + 1] % 1000;
  bool modify = false;
  for (int i = 0; i < nv; ++i) modify = modify || s.codes[4 * i + 1] != 0;
  int missing = 0, candidates = 0;
  bool mar = false;
  if (s.missing_fraction > 0.0) {
    int eligible = 0;
    for (int j = 0; j < n; ++j) eligible += s.missing_field[j] != 0;
    candidates = s.ncases * eligible;
    missing = static_cast<int>(s.missing_fraction * candidates + 0.5);
  } else {
    for (int j = 0; j < n; ++j) mar = mar || s.mar_fraction[j] > 0.0;
  }
  const int u = s.u;
  const int power_deviates = std::max(nonuniform - s.v, 0);
  const double* l2 = s.factors + static_cast<std::ptrdiff_t>(u) * (u + 1) / 2;
  const double* pa = s.coefficients;
  const double* pb = s.coefficients + s.v;
  const double* pd = s.coefficients + 2 * s.v;
  // The correlating factor and the mapping to observed variables are mostly
  // zeros (an error correlates with nothing, an observed variable takes a
  // few latent ones): their products run over the non-zero terms alone, in
  // the same order, which gives the same sums (a zero term adds nothing to
  // a finite sum).
  int correlated = 0;
  for (int i = 0; i < nv; ++i) correlated += s.transformation[i] != 2;
  const SparseRows correlating = u > 0 ? correlating_rows(s.factors, correlated) : SparseRows{};
  const SparseRows mapping = s.population == kPopulationModel ? mapping_rows(s.T, n, s.r) : SparseRows{};

  // Where each variable's value comes from, the same in every case: a
  // uniform or normal deviate of C, a power-method value of D, or a chi or
  // chi-square value of the output vector.
  struct Source {
    const double* values = nullptr;
    int at = 0;
    bool power = false;
  };
  std::vector<Source> sources(static_cast<std::size_t>(std::max(nv, 0)));
  std::vector<int> transformed, divided;
  {
    int next_uniform = nonuniform, next_power = u, next_normal = 0, next_chi = 0;
    for (int i = 0; i < nv; ++i) {
      const int base = s.codes[4 * i];
      Source& from = sources[static_cast<std::size_t>(i)];
      if (base == 1)
        from = {w.C, next_uniform++, false};
      else if (base == 2 && s.transformation[i] == 2)
        from = {w.D, next_power++, true};
      else if (base == 2)
        from = {w.C, next_normal++, false};
      else
        from = {w.out, next_chi++, false};
      if (s.transformation[i] == 3) transformed.push_back(i);
      if (s.means_divisors[2 * i + 1] != 1.0) divided.push_back(i);
    }
  }

  for (int c = 0; c < s.ncases; ++c) {
    double* C = w.C;
    double* E = w.E;
    double* out = w.out;
    // 1-3. The case chi-square and the deviates.
    double case_chi = 0.0;
    if (case_df > 0) {
      if (case_df <= 20) {
        case_chi = CHIDIS1(run, case_df);
      } else {
        const double u1 = FMRGK(run);
        case_chi = CHIDIS2(case_df, normal_from_two(u1, FMRGK(run)));
      }
    }
    RANDU(run, nv, C);
    if (nonuniform > 0) box_muller(run, C, 0, nonuniform - 1);
    // 4. Chi and chi-square base values, in the output vector as scratch.
    GENCHI(run, s.codes, out, C, nv, 1);
    // 5. Power-method values, from the last v normal deviates: the
    // uniform-based variables' deviates follow the normal ones, so with
    // one of them (U, or an L item) among the variables the positions
    // after the other variables' would reach into the uniforms.
    for (int j = 0, at = 0; j < s.v; ++j) {
      double z = 0.0;
      for (int k = 0; k <= j; ++k) z += l2[at + k] * C[power_deviates + k];
      at += j + 1;
      w.D[u + j] = ((pd[j] * z - pa[j]) * z + pb[j]) * z + pa[j];
    }
    // 6. The case from its sources.
    for (int i = 0; i < nv; ++i) {
      const Source& from = sources[i];
      if (from.power)
        E[i] = s.scale[i] * w.D[from.at] + s.means_divisors[2 * i];
      else
        E[i] = from.values[from.at];
    }
    // 7. Function transformations.
    for (int i : transformed)
      E[i] = function_transform(tables, E[i], s.skewness[i], s.kurtosis[i], s.codes[4 * i] == 2);
    // 8. Correlation of the other variables.
    if (u > 0) GENCOR(E, correlating, s.transformation, nv, w.gathered, w.product);
    // 9. Scale, mean, contamination, divisor (a divisor of 1 changes
    // nothing and is not applied).
    const bool contaminated = s.contamination_percentile > 0.0 && w.F[c] <= s.contamination_percentile;
    for (int i = 0; i < nv; ++i) {
      if (s.transformation[i] != 2) E[i] = s.scale[i] * E[i] + s.means_divisors[2 * i];
      if (contaminated && s.transformation[i] == 4) E[i] *= s.contamination_factor;
    }
    for (int i : divided) E[i] /= s.means_divisors[2 * i + 1];
    // 10. Modification.
    if (modify) {
      double* m = w.modifier;
      for (int i = 0; i < nv; ++i) {
        const int code = s.codes[4 * i + 1], dist = s.codes[4 * i + 2];
        if (code == 0) {
          m[i] = 1.0;
        } else if (dist == 1) {
          m[i] = FMRGK(run);
        } else if (dist == 2) {
          const double u1 = FMRGK(run);
          m[i] = normal_from_two(u1, FMRGK(run));
        }
      }
      if (nonuniform < nv) box_muller(run, C, nonuniform, nv - 1);
      GENCHI(run, s.codes, C, m, nv, 2);
      for (int i = 0; i < nv; ++i) {
        const int f = s.codes[4 * i + 3];
        if (f == 2)
          m[i] = std::exp(m[i]);
        else if (f == 3)
          m[i] = std::log(m[i]);
        else if (f != 0)
          m[i] = std::pow(m[i], std::abs(f));
        const int code = s.codes[4 * i + 1];
        if (code == 1)
          E[i] *= m[i];
        else if (code == 2)
          E[i] /= m[i];
        else if (code > 1000)
          E[i] /= std::sqrt(case_chi / (code / 1000));
      }
    }
    // 11. Categorisation.
    if (s.nthresholds != 0) {
      for (int i = 0; i < nv; ++i) {
        const int code = s.categorization[i];
        if (code == 0) continue;
        const int start = code / 100, count = code % 100;
        const double x = static_cast<double>(static_cast<float>(E[i]));
        int t = 1;
        while (t <= count && !(x < static_cast<double>(s.thresholds[start + t - 2]))) ++t;
        E[i] = t;
      }
    }
    // 12. The written values.
    if (s.population == kPopulationModel) {
      if (s.mean_structure && s.constant_position > 0) E[s.constant_position - 1] = 1.0;
      INTSIMT(s.interactions, s.interaction_constants, s.interaction_count, E);
      for (int j = 0; j < n; ++j) out[j] = mapping.product(j, E);
    } else {
      for (int j = 0; j < n; ++j) out[j] = E[j];
    }
    // 13. Write.
    if (mar) {
      double* column = s.sample + static_cast<std::ptrdiff_t>(c) * n;
      for (int j = 0; j < n; ++j) column[j] = out[j];
    } else if (s.missing_fraction > 0.0) {
      SETMIS(run, n, missing, candidates, s.unit, s.missing_field, out);
    } else {
      write_case_records(run, n, s.unit, out);
    }
  }
  if (mar)
    GENMAR(run, s.missing_field, s.mar_fraction, s.mar_constant, s.sample, s.ncases, n, s.unit, s.population,
           w.integers);
}

}  // namespace zav
