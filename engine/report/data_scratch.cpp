// RITEDA: the data scratch records. Each item is an INTEGER*4 or a REAL*8;
// a record is one unformatted record of the unit table.
#include "report/data_scratch.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

class Record {
 public:
  void i4(std::int32_t v) { put(&v, sizeof v); }
  void r8(double v) { put(&v, sizeof v); }
  void i4s(const std::int32_t* v, int n) {
    if (n > 0) put(v, sizeof(std::int32_t) * static_cast<std::size_t>(n));
  }
  void r8s(const double* v, int n) {
    if (n > 0) put(v, sizeof(double) * static_cast<std::size_t>(n));
  }
  // Writes the record. After a failed write nothing more is written: the
  // group's records are incomplete and the job ends.
  void write(Run& run, int unit) {
    if (failure_.ok) failure_ = run.units.write_unformatted(unit, bytes_.data(), bytes_.size());
    bytes_.clear();
  }
  // The records, a record a case, are held and reach the file in large
  // writes; they are written out before the group's writes count as done,
  // so that a failure is reported before the file is used.
  void finish(Run& run, int unit) {
    const UnitWrite flushed = run.units.flush_records(unit);
    if (failure_.ok) failure_ = flushed;
  }
  const UnitWrite& failure() const { return failure_; }

 private:
  void put(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    bytes_.insert(bytes_.end(), c, c + n);
  }
  std::vector<unsigned char> bytes_;
  UnitWrite failure_;
};

// A vector of n values, or n zeros when the caller has none.
void ints_or_zeros(Record& rec, const std::int32_t* v, int n) {
  if (v != nullptr) {
    rec.i4s(v, n);
  } else {
    for (int k = 0; k < n; ++k) rec.i4(0);
  }
}

void reals_or_zeros(Record& rec, const double* v, int n) {
  if (v != nullptr) {
    rec.r8s(v, n);
  } else {
    for (int k = 0; k < n; ++k) rec.r8(0.0);
  }
}

void categorical_block(Run& run, const DataScratchGroup& g, Record& rec, int unit) {
  rec.i4(g.cat_max);
  rec.write(run, unit);
  ints_or_zeros(rec, g.cat_counts, g.ncat);
  rec.write(run, unit);
  rec.r8s(g.thresholds, g.ncat * g.cat_max);
  rec.write(run, unit);
  rec.r8s(g.cat_moments, g.cat_block);
  rec.write(run, unit);
}

// A failed write ends the job with the unit table's message: the later
// phases would read the group's records short.
bool written(Run& run, const Record& rec) {
  if (rec.failure().ok) return true;
  report_blank(run);
  report(run, " " + rec.failure().message);
  run.NERR += 1;
  return false;
}

// The records of a group with raw data, in the layout's order.
void write_records(Run& run, const DataScratchGroup& g, int unit, const DataScratchLayout& layout,
                   Record& rec) {
  const int missing = run.SPECIFICATIONS.MissingMode;
  const int nv = g.nv;

  // 1. Variable order.
  if (missing == kMissingComplete) {
    std::vector<int> dx(nv > 0 ? nv : 1), q(nv > 0 ? nv : 1);
    SETDX(run, dx.data());
    for (int k = 0; k < nv; ++k) g.order[nv + k] = dx[k];
    SORTIV(dx.data(), nv, q.data());
    bool identity = true;
    for (int k = 0; k < nv; ++k) {
      g.order[k] = q[k];
      if (q[k] != k + 1) identity = false;
    }
    if (identity && nv > 0) g.order[0] = 0;
  } else if (nv > 0) {
    g.order[0] = 0;
  }
  rec.i4s(g.order, nv);
  rec.write(run, unit);

  // 2. Moments.
  rec.r8s(g.means, g.p);
  rec.r8(g.weight_total);
  rec.i4(g.ncases);
  rec.write(run, unit);

  // 3. Cases.
  for (int i = 0; i < g.ncases; ++i) {
    for (int j = 0; j < layout.case_columns; ++j) rec.r8(g.cases[static_cast<std::size_t>(j) * g.ldx + i]);
    rec.write(run, unit);
  }

  // 4. Statistics table.
  if (layout.statistics) {
    rec.r8s(g.statistics, layout.statistics_columns * g.p);
    rec.write(run, unit);
  }

  // 5. The CV/RM lists, or the per-case labels.
  if (layout.cvrm_lists) {
    ints_or_zeros(rec, g.cvrm_order, nv);
    rec.write(run, unit);
    ints_or_zeros(rec, g.generated_codes, nv);
    rec.write(run, unit);
  }
  if (layout.labels) {
    ints_or_zeros(rec, g.case_vector, g.ncases);
    rec.write(run, unit);
  }

  // 6. Multilevel records of an even group.
  if (layout.multilevel) {
    rec.i4(run.SPECIFICATIONS.ClusterVariable);
    rec.i4(g.nclusters);
    rec.i4s(g.cluster_table, g.nclusters);
    rec.write(run, unit);
    rec.i4s(g.cluster_vector, g.nclusters);
    rec.write(run, unit);
    rec.r8s(g.ml_weights, g.ml_length);
    rec.write(run, unit);
    rec.i4s(g.ml_index, g.ml_length);
    rec.write(run, unit);
    rec.i4s(g.ml_index + (g.ml_length > 0 ? g.ml_length : 0), g.ml_length);
    rec.write(run, unit);
    ints_or_zeros(rec, g.pattern_bits, nv);
    rec.write(run, unit);
    reals_or_zeros(rec, g.ml_vector, nv);
    rec.write(run, unit);
    for (int k = 0; k < g.nclusters; ++k) rec.r8s(g.ml_matrix + static_cast<std::size_t>(k) * nv, nv);
    rec.write(run, unit);
  }

  // 7. Missing-data patterns.
  if (layout.patterns) {
    rec.i4(g.npatterns);
    rec.i4(g.incomplete_cases);
    rec.i4(g.complete_cases);
    rec.i4(g.observed_values);
    rec.write(run, unit);
    rec.i4s(g.pattern_bits, g.npatterns * g.pattern_words);
    rec.write(run, unit);
    rec.i4s(g.pattern_counts, g.npatterns);
    rec.write(run, unit);
  }
  if (layout.pattern_sums) {
    const int pp = layout.pattern_order;
    const int qq = pp * (pp + 1) / 2;
    const int scratch = run.IOUNIT.scratch28;
    run.units.rewind(scratch);
    std::vector<unsigned char> in;
    // The caller's work vectors when it lends them, else our own.
    std::vector<double> own_mean, own_cov;
    double* mean_work = g.pattern_mean_work;
    double* cov_work = g.pattern_cov_work;
    if (mean_work == nullptr) {
      own_mean.assign(static_cast<std::size_t>(pp) + 1, 0.0);
      mean_work = own_mean.data();
    }
    if (cov_work == nullptr) {
      own_cov.assign(static_cast<std::size_t>(qq) + 1, 0.0);
      cov_work = own_cov.data();
    }
    for (int k = 0; k < g.npatterns && rec.failure().ok; ++k) {
      if (!run.units.read_unformatted(scratch, in)) break;
      double scalar = 0.0;
      const std::size_t need = sizeof(double) * (1 + static_cast<std::size_t>(pp) + qq);
      if (in.size() < need) in.resize(need, 0);
      std::memcpy(&scalar, in.data(), sizeof(double));
      std::memcpy(mean_work, in.data() + sizeof(double), sizeof(double) * pp);
      std::memcpy(cov_work, in.data() + sizeof(double) * (1 + pp), sizeof(double) * qq);
      rec.r8(scalar);
      rec.r8s(mean_work, pp);
      rec.r8s(cov_work, qq);
      rec.write(run, unit);
    }
  }

  // 8. Categorical block.
  if (layout.categorical) categorical_block(run, g, rec, unit);
}

}  // namespace

bool RITEDA(Run& run, const DataScratchGroup& g, int unit) {
  const DataScratchLayout layout = data_scratch_layout(run, g.data_kind == 3, g.nv_columns, g.p, g.ncat);
  Record rec;
  run.units.hold_records(unit);
  if (!layout.raw) {
    if (layout.categorical) categorical_block(run, g, rec, unit);
  } else {
    write_records(run, g, unit, layout, rec);
  }
  rec.finish(run, unit);
  return written(run, rec);
}

}  // namespace zav
