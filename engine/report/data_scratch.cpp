// RITEDA: the data scratch records. Each item is an INTEGER*4 or a REAL*8;
// a record is one unformatted record of the unit table.
#include "report/data_scratch.h"

#include <cstring>
#include <vector>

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
  void write(Run& run, int unit) {
    run.units.write_unformatted(unit, bytes_.data(), bytes_.size());
    bytes_.clear();
  }

 private:
  void put(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    bytes_.insert(bytes_.end(), c, c + n);
  }
  std::vector<unsigned char> bytes_;
};

}  // namespace

void RITEDA(Run& run, const DataScratchGroup& g, int unit) {
  if (g.data_kind != 3) return;
  const int missing = run.MissingMode;
  const bool ml = run.MultilevelMode == kMultilevelML;
  const bool mixture = run.MixtureState == 1;
  const int nv = g.nv;
  Record rec;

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
  const int C = (missing > 4 && run.SAVOPT.SVLISW != 0) ? g.nv_columns + 2 : g.nv_columns;
  for (int i = 0; i < g.ncases; ++i) {
    for (int j = 0; j < C; ++j) rec.r8(g.cases[static_cast<std::size_t>(j) * g.ldx + i]);
    rec.write(run, unit);
  }
  if (mixture) return;

  // 4. Statistics table.
  rec.r8s(g.statistics, (missing == kMissingComplete ? 4 : 5) * g.p);
  rec.write(run, unit);

  // 5. Case vector.
  if (missing == kMissingComplete && !ml) {
    if (run.CvRmSettings.CvL || run.CvRmSettings.RmL) {
      rec.i4s(g.case_vector, nv);
      rec.write(run, unit);
      rec.i4s(g.pattern_counts, nv);
      rec.write(run, unit);
      return;
    }
  } else {
    rec.i4s(g.case_vector, g.ncases);
    rec.write(run, unit);
  }

  // 6. Multilevel records of an even group.
  if (ml) {
    if (run.IGROUP % 2 == 0) {
      rec.i4(run.ClusterVariable);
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
      rec.i4s(g.pattern_bits, nv);
      rec.write(run, unit);
      rec.r8s(g.ml_vector, nv);
      rec.write(run, unit);
      for (int k = 0; k < g.nclusters; ++k) rec.r8s(g.ml_matrix + static_cast<std::size_t>(k) * nv, nv);
      rec.write(run, unit);
    }
    return;
  }

  // 7. Missing-data patterns.
  if (missing != kMissingComplete) {
    rec.i4(g.npatterns);
    rec.i4(g.pattern_count2);
    rec.i4(0);
    rec.i4(g.sort_flag);
    rec.write(run, unit);
    rec.i4s(g.pattern_bits, g.npatterns * g.pattern_words);
    rec.write(run, unit);
    rec.i4s(g.pattern_counts, g.npatterns);
    rec.write(run, unit);
    if ((missing == kMissingML || missing == kMissingTS) && run.NGRDEF > 1) {
      const int kind = run.BWVARS.IANALY;
      const int pp = (kind == 1 || kind == 3 || kind == 9 || kind == 12) ? g.p - 1 : g.p;
      const int qq = pp * (pp + 1) / 2;
      const int scratch = run.IOUNIT.scratch28;
      run.units.rewind(scratch);
      std::vector<unsigned char> in;
      for (int k = 0; k < g.npatterns; ++k) {
        if (!run.units.read_unformatted(scratch, in)) break;
        double scalar = 0.0;
        const std::size_t need = sizeof(double) * (1 + static_cast<std::size_t>(pp) + qq);
        if (in.size() < need) in.resize(need, 0);
        std::memcpy(&scalar, in.data(), sizeof(double));
        std::memcpy(g.pattern_mean_work, in.data() + sizeof(double), sizeof(double) * pp);
        std::memcpy(g.pattern_cov_work, in.data() + sizeof(double) * (1 + pp), sizeof(double) * qq);
        rec.r8(scalar);
        rec.r8s(g.pattern_mean_work, pp);
        rec.r8s(g.pattern_cov_work, qq);
        rec.write(run, unit);
      }
    }
  }
}

}  // namespace zav
