// The nesting and equivalence test of /DTEST: DFTMDL saves the first model
// (its variable lists, code matrices, moments and constraint matrix) on a
// scratch file and makes the second model the command file; in the second
// run it compares the second model (the ABOVE MODEL of the report) with the
// saved one: the variable lists (DFTCHK), the free parameters that one
// model fixes (DFPATR), and whether the constraints of the model with more
// parameters lie in the span of the other's (DFCONS, LINDEP).
//
// Only the driver writes DTSTAGE: the notes of the comparison print in
// stage 2 (the second model's set-up), and stage 4 (after the difference
// test) keeps the first model's moments, deletes the scratch file and
// refuses a second model with more degrees of freedom than the first.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"
#include "tests/tests.h"

namespace zav {

namespace {

const std::string k14(14, ' ');
const std::string k15(15, ' ');

// The scratch unit of the first model's records.
int scratch_unit() { return 33; }

void write_words(Run& run, const std::vector<std::int32_t>& w) {
  run.units.write_unformatted(scratch_unit(), w.data(), w.size() * sizeof(std::int32_t));
}

std::vector<std::int32_t> read_words(Run& run) {
  std::vector<unsigned char> bytes;
  if (!run.units.read_unformatted(scratch_unit(), bytes)) return {};
  std::vector<std::int32_t> w(bytes.size() / sizeof(std::int32_t));
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(w.size() * sizeof(std::int32_t)),
            reinterpret_cast<unsigned char*>(w.data()));
  return w;
}

template <class T>
std::vector<T> read_values(Run& run) {
  std::vector<unsigned char> bytes;
  if (!run.units.read_unformatted(scratch_unit(), bytes)) return {};
  std::vector<T> v(bytes.size() / sizeof(T));
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(v.size() * sizeof(T)),
            reinterpret_cast<unsigned char*>(v.data()));
  return v;
}

// The six variable lists of the current group: dependent V's and F's,
// independent V's, F's, E's and D's.
std::vector<std::int32_t> variable_list(const BWVarsRecord& b, int kind) {
  const std::int32_t* lists[6] = {b.DVLIST, b.DFLIST, b.IVLIST, b.IFLIST, b.ELIST, b.DLIST};
  const int counts[6] = {b.NDV, b.NDF, b.NIV, b.NIF, b.NE, b.ND};
  const int n = std::max(counts[kind - 1], 0);
  std::vector<std::int32_t> w(static_cast<std::size_t>(n) + 1);
  w[0] = n;
  std::copy(lists[kind - 1], lists[kind - 1] + n, w.begin() + 1);
  return w;
}

// The first code word (ISP) of group g in the code blocks of all groups,
// which hold per group ISP (N(N+1)/2 words), ISG (M x N) and ISB (M x M).
const std::int32_t* codes_of_group(const Run& run, const std::int32_t* codes, int g) {
  long long offset = 0;
  for (int k = 1; k < g; ++k) {
    const long long m = run.count(k, GC_NDV) + run.count(k, GC_NDF);
    const long long n =
        run.count(k, GC_NIV) + run.count(k, GC_NIF) + run.count(k, GC_NE) + run.count(k, GC_ND);
    offset += n * (n + 1) / 2 + m * n + m * m;
  }
  return codes + offset;
}

void gated(Run& run, int kind, int number, const std::vector<std::string>& lines) {
  report_blank(run);
  if (!SHOWMSG(run, kind, number)) return;
  for (const std::string& l : lines) report(run, l);
}

// Pass 1: the first model to the scratch file, the second model's file to
// the command unit.
void save_first_model(Run& run, int npar1, int ncon1, const DifferenceTestArrays& a) {
  std::swap(run.ModelFileName, run.DFTINF.DTFILE);
  const int command = run.IOUNIT.command;
  const std::string name = run.ModelFileName.substr(0, static_cast<std::size_t>(LENSTR(run.ModelFileName)));
  run.units.close(command, CloseStatus::Keep);
  if (!run.units.open(command, name, UnitStatus::Old, UnitForm::Formatted)) {
    if (SHOWMSG(run, 1, 104)) {
      report(run, "*** ERROR OPENING THE FILE IN THE DFTEST SECTION:");
      report(run, " " + name);
    }
    run.NERR += 1;
    return;
  }
  run.units.open(scratch_unit(), "", UnitStatus::Scratch, UnitForm::Unformatted);
  const int keep = run.IGROUP;
  const double* moments = a.moments;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, a.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    for (int kind = 1; kind <= 6; ++kind) write_words(run, variable_list(b, kind));
    const std::int32_t* isp = codes_of_group(run, a.codes, g);
    const std::int32_t* isg = isp + b.N2;
    const std::int32_t* isb = isg + static_cast<long long>(b.M) * b.N;
    std::vector<std::int32_t> w = {b.N, b.N2};
    w.insert(w.end(), isp, isp + b.N2);
    write_words(run, w);
    w = {b.M};
    w.insert(w.end(), isg, isg + static_cast<long long>(b.M) * b.N);
    write_words(run, w);
    w = {b.M};
    w.insert(w.end(), isb, isb + static_cast<long long>(b.M) * b.M);
    write_words(run, w);
    const long long q = group_moment_length(run);
    if (moments != nullptr) {
      run.units.write_unformatted(scratch_unit(), moments, static_cast<std::size_t>(q) * sizeof(double));
      moments += q;
    } else {
      const double none = 0.0;
      run.units.write_unformatted(scratch_unit(), &none, 0);
    }
  }
  const std::size_t ct =
      static_cast<std::size_t>(std::max(npar1, 0)) * static_cast<std::size_t>(std::max(ncon1, 0));
  const float none = 0.0f;
  if (a.constraints != nullptr && ct > 0)
    run.units.write_unformatted(scratch_unit(), a.constraints, ct * sizeof(float));
  else
    run.units.write_unformatted(scratch_unit(), &none, 0);
  RECVAR(run, keep, a.lists, 0);
}

struct Comparison {
  explicit Comparison(Run& r) : run(r) {}
  Run& run;
  int b = 0;           // sign of (df of the first model) - (df of the above model)
  bool notes = false;  // the list and pattern notes print
  std::vector<std::int32_t> map;
  bool nested = true;
};

const char* kind_prefix(int kind) { return kind <= 2 ? "  " : "IN"; }
char kind_letter(int kind) { return "VFVFED"[kind - 1]; }

// DFPATR over one matrix of `count` codes.
void compare_pattern(Comparison& c, int matrix, int group, const std::int32_t* above,
                     const std::int32_t* first, long long count, int& above_offset, int& first_offset) {
  bool not_nested = false;
  int above_max = 0, first_max = 0;
  for (long long k = 0; k < count; ++k) {
    const std::int32_t f = above[k], g = first[k];
    above_max = std::max(above_max, static_cast<int>(f));
    first_max = std::max(first_max, static_cast<int>(g));
    if (c.b > 0 && g > 0) {
      const std::size_t at = static_cast<std::size_t>(first_offset + g);
      if (at < c.map.size()) c.map[at] = f < 1 ? 0 : above_offset + f;
      if (f < 1) not_nested = true;
    } else if (c.b < 0 && f > 0) {
      const std::size_t at = static_cast<std::size_t>(above_offset + f);
      if (at < c.map.size()) c.map[at] = g < 1 ? 0 : first_offset + g;
      if (g < 1) not_nested = true;
    }
  }
  above_offset += above_max;
  first_offset += first_max;
  if (!not_nested) return;
  c.nested = false;
  if (!c.notes) return;
  static const char* const names[3] = {" PHI ", "GAMMA", "BETA "};
  const bool above_fewer = c.b > 0;
  const std::string fewer = above_fewer ? "ABOVE" : "FIRST", other = above_fewer ? "FIRST" : "ABOVE";
  gated(c.run, 3, above_fewer ? 9 : 10,
        {" *** NOTE *** THE " + fewer + " MODEL HAS FEWER DEGREES OF FREEDOM THAN THE " + other,
         k14 + "MODEL, BUT A PARAMETER THAT IS FREE IN THE " + other + " MODEL IS FIXED",
         k14 + "IN THE " + fewer + " MODEL IN THE " + names[matrix - 1] + " MATRIX IN GROUP" +
             edit_I(group, 3) + "."});
  report(c.run, k14 + "MODELS MAY NOT BE NESTED.");
}

// Pass 2: the comparison of the above model with the saved first model.
void compare_models(Run& run, int npar1, int ncon1, const DifferenceTestArrays& a) {
  const int stage = run.DFTINF.DTSTAGE;
  const int above_net = run.RunTotals.JLPGB - run.RunTotals.JNCON, first_net = npar1 - ncon1;
  Comparison c(run);
  // b compares the parameters net of constraints: positive when the above
  // model has more of them, so fewer degrees of freedom.
  c.b = above_net > first_net ? 1 : (above_net < first_net ? -1 : 0);
  c.notes = stage == 2 && c.b != 0;
  if (c.b == 0 && run.DFTINF.DTSECOND >= 0 && stage == 2)
    gated(run, 3, 4,
          {" *** NOTE *** THE MODELS HAVE THE SAME DEGREES OF FREEDOM.",
           k14 + "ONLY THE NESTING OR EQUIVALENCE TEST WILL BE DONE."});
  c.map.assign(static_cast<std::size_t>(std::max(c.b > 0 ? npar1 : run.RunTotals.JLPGB, 0)) + 1, 0);

  if (!run.units.is_open(scratch_unit())) return;
  run.units.rewind(scratch_unit());
  const int keep = run.IGROUP;
  int above_offset = 0, first_offset = 0;
  std::vector<double> saved;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, a.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    for (int kind = 1; kind <= 6; ++kind) {
      const std::vector<std::int32_t> first = read_words(run);
      const std::vector<std::int32_t> above = variable_list(b, kind);
      if (!c.notes || first.empty()) continue;
      if (first[0] != above[0]) {
        gated(run, 3, 7,
              {" *** NOTE *** THERE ARE" + edit_I(above[0], 3) + " " + kind_prefix(kind) + "DEPENDENT " +
                   kind_letter(kind) + "'S IN GROUP" + edit_I(g, 3) + " IN THE ABOVE MODEL,",
               k14 + "AND" + edit_I(first[0], 3) + " IN THE FIRST MODEL."});
      } else if (!std::equal(above.begin(), above.end(), first.begin(), first.end())) {
        gated(run, 3, 8,
              {" *** NOTE *** THE LIST OF" + edit_I(first[0], 3) + " " + kind_prefix(kind) + "DEPENDENT " +
                   kind_letter(kind) + "'S IN GROUP" + edit_I(g, 3) + " IN THE FIRST MODEL,",
               k14 + "IS NOT IDENTICAL TO THOSE IN THE ABOVE MODEL."});
      }
    }
    const std::int32_t* isp = codes_of_group(run, a.codes, g);
    const std::int32_t* isg = isp + b.N2;
    const std::int32_t* isb = isg + static_cast<long long>(b.M) * b.N;
    const std::int32_t* above[3] = {isp, isg, isb};
    const long long sizes[3] = {b.N2, static_cast<long long>(b.M) * b.N, static_cast<long long>(b.M) * b.M};
    const int header[3] = {2, 1, 1};
    for (int m = 0; m < 3; ++m) {
      const std::vector<std::int32_t> first = read_words(run);
      const long long n = static_cast<long long>(first.size()) - header[m];
      // Models of different shapes are compared only by their lists.
      if (n == sizes[m])
        compare_pattern(c, m + 1, g, above[m], first.data() + header[m], n, above_offset, first_offset);
    }
    const std::vector<double> moments = read_values<double>(run);
    if (stage == 4) saved.insert(saved.end(), moments.begin(), moments.end());
  }
  const std::vector<float> first_ct = read_values<float>(run);
  RECVAR(run, keep, a.lists, 0);
  if (stage == 4) {
    run.DifferenceTestMoments = saved;
    run.units.close(scratch_unit(), CloseStatus::Delete);
  }

  if (c.b > 0) {
    const int result = DFCONS(a.constraints, run.RunTotals.JLPGB, run.RunTotals.JNCON, first_ct.data(), npar1,
                              ncon1, c.map.data());
    if (result < 0) {
      gated(run, 1, 106, {" *** ERROR *** CONSTRAINTS IN THE FIRST MODEL ARE LINEARLY DEPENDENT."});
      run.NERR += 1;
    } else if (result == 0 && stage == 2) {
      gated(run, 3, 5,
            {" *** NOTE *** A CONSTRAINT IN THE ABOVE MODEL IS NOT IN THE FIRST MODEL.",
             k14 + "THE MODELS MAY NOT BE NESTED."});
    }
  } else if (c.b < 0) {
    const int result = DFCONS(first_ct.data(), npar1, ncon1, a.constraints, run.RunTotals.JLPGB,
                              run.RunTotals.JNCON, c.map.data());
    if (result < 0) {
      gated(run, 1, 107, {" *** ERROR *** CONSTRAINTS IN THE ABOVE MODEL ARE LINEARLY DEPENDENT."});
      run.NERR += 1;
    } else if (result == 0) {
      if (stage == 2)
        gated(run, 3, 6,
              {" *** NOTE *** A CONSTRAINT IN THE FIRST MODEL IS NOT IN THE ABOVE MODEL.",
               k14 + "THE MODELS MAY NOT BE NESTED."});
    } else if (stage == 4) {
      gated(run, 1, 105,
            {" *** ERROR *** NESTING OR EQUIVALENCE TEST CANNOT BE DONE",
             k15 + "WHEN THE SECOND MODEL HAS MORE DEGREES OF FREEDOM THAN THE FIRST."});
      run.NERR += 1;
    }
  }
}

}  // namespace

// LINDEP: Gaussian elimination with partial pivoting by columns; a column
// whose pivot is at most `tolerance` times the largest earlier pivot is
// dependent on the columns before it (a zero first column always is).
int LINDEP(const float* matrix, int rows, int columns, float tolerance) {
  std::vector<float> a(matrix, matrix + static_cast<long long>(rows) * columns);
  float largest = 0.0f;
  for (int k = 0; k < columns; ++k) {
    float* col = a.data() + static_cast<long long>(k) * rows;
    int pivot = 0;
    for (int i = 1; i < rows; ++i)
      if (std::fabs(col[i]) > std::fabs(col[pivot])) pivot = i;
    const float size = rows > 0 ? std::fabs(col[pivot]) : 0.0f;
    if (size <= tolerance * largest || size == 0.0f) return k + 1;
    if (k == columns - 1) return 0;
    largest = std::max(largest, size);
    for (int l = k + 1; l < columns; ++l) {
      float* other = a.data() + static_cast<long long>(l) * rows;
      const float factor = other[pivot] / col[pivot];
      for (int i = 0; i < rows; ++i) other[i] -= factor * col[i];
      other[pivot] = 0.0f;
    }
  }
  return 0;
}

// DFCONS. `map_b_to_a[j]` (1-based j, entry 0 unused) is the parameter of
// A that parameter j of B is, 0 when A fixes it.
int DFCONS(const float* ct_a, int free_a, int cons_a, const float* ct_b, int free_b, int cons_b,
           const std::int32_t* map_b_to_a) {
  if (cons_a <= 0) return 1;
  if (cons_b > 0) {
    const int dependent = LINDEP(ct_b, free_b, cons_b, 1.0E-6f);
    if (dependent > 0) return -dependent;
  }
  std::vector<float> m(static_cast<std::size_t>(free_a) * static_cast<std::size_t>(cons_b + 1));
  for (int c = 0; c < cons_a; ++c) {
    std::fill(m.begin(), m.end(), 0.0f);
    for (int k = 0; k < cons_b; ++k)
      for (int j = 1; j <= free_b; ++j) {
        const int i = map_b_to_a[j];
        if (i >= 1 && i <= free_a)
          m[static_cast<std::size_t>(k) * free_a + (i - 1)] =
              ct_b[static_cast<long long>(k) * free_b + (j - 1)];
      }
    std::copy(ct_a + static_cast<long long>(c) * free_a, ct_a + static_cast<long long>(c + 1) * free_a,
              m.begin() + static_cast<std::ptrdiff_t>(cons_b) * free_a);
    if (LINDEP(m.data(), free_a, cons_b + 1, 1.0E-3f) == 0) return 0;
  }
  return 1;
}

void DFTMDL(Run& run, int pass, int npar1, int ncon1, const DifferenceTestArrays& a) {
  if (pass < 2)
    save_first_model(run, npar1, ncon1, a);
  else
    compare_models(run, npar1, ncon1, a);
}

}  // namespace zav
