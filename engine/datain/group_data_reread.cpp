// READDA: one group's records of the group file DATSCR read back in the
// order and with the lengths RITEDA wrote them (report/data_scratch_layout.h).
#include "datain/group_data_reread.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "report/data_scratch_layout.h"

namespace zav {
namespace {

// One unformatted record taken apart item after item. A record that is
// missing or shorter than its items clears `ok`; the items it lacks read
// as zeros.
class Record {
 public:
  Record(Run& run, int unit, bool& ok) : ok_(ok) {
    if (!run.units.read_unformatted(unit, bytes_)) {
      bytes_.clear();
      ok_ = false;
    }
  }
  void ints(std::int32_t* to, int n) { take(to, sizeof(std::int32_t), n); }
  void reals(double* to, int n) { take(to, sizeof(double), n); }
  std::int32_t one_int() {
    std::int32_t v = 0;
    ints(&v, 1);
    return v;
  }
  double one_real() {
    double v = 0;
    reals(&v, 1);
    return v;
  }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  // n items of `size` bytes into `to` (passed over when `to` is null).
  void take(void* to, std::size_t size, int n) {
    if (n <= 0) return;
    const std::size_t want = size * static_cast<std::size_t>(n);
    const std::size_t have = at_ < bytes_.size() ? bytes_.size() - at_ : 0;
    const std::size_t got = want < have ? want : have;
    if (got < want) ok_ = false;
    if (to != nullptr) {
      auto* dst = static_cast<unsigned char*>(to);
      if (got > 0) std::memcpy(dst, bytes_.data() + at_, got);
      std::memset(dst + got, 0, want - got);
    }
    at_ += got;
  }
  std::vector<unsigned char> bytes_;
  std::size_t at_ = 0;
  bool& ok_;
};

void categorical_block(Run& run, GroupDataArea& a, int unit, bool& ok) {
  const bool keep = a.want_categorical;
  const int R = Record(run, unit, ok).one_int();
  if (keep) a.cat_max = R;
  Record(run, unit, ok).ints(keep ? a.cat_counts : nullptr, a.ncat);
  Record(run, unit, ok).reals(keep ? a.thresholds : nullptr, a.ncat * R);
  Record(run, unit, ok).reals(keep ? a.cat_moments : nullptr, a.cat_block);
}

}  // namespace

void scratch_data_unreadable(Run& run) {
  if (SHOWMSG(run, 1, 5)) {
    report_blank(run);
    report_blank(run);
    report(run, "*** ERROR *** CANNOT READ SCRATCH DATA FILE.");
    report(run, std::string(15, ' ') + "PROBABLE PROGRAMMING ERROR.");
  }
  run.NERR = 1;
}

// READDA: see group_data_reread.h. With area.permute and a stored
// permutation (its first element positive), the means, every case and the
// multilevel vectors are put back into that order (PRMUDV: x(i) := old
// x(IP(i)) over the first NVM values).
void READDA(Run& run, GroupDataArea& a, int unit) {
  bool ok = true;
  a.npatterns = 0;
  const DataScratchLayout layout =
      data_scratch_layout(run, run.SPECIFICATIONS.INDATA == 3 || a.generated_cases, a.nv, a.nvt, a.ncat);
  if (layout.raw) {
    // Records 1 and 2.
    std::vector<std::int32_t> perm(static_cast<std::size_t>(a.nvm > 0 ? a.nvm : 1), 0);
    Record(run, unit, ok).ints(perm.data(), a.nvm);
    if (a.permutation != nullptr) std::memcpy(a.permutation, perm.data(), sizeof(std::int32_t) * a.nvm);
    const bool permute = ok && a.permute && a.nvm > 0 && perm[0] > 0;
    auto reorder = [&](double* x) {
      if (permute && x != nullptr) PRMUDV(run, x, a.nvm, perm.data());
    };
    {
      Record r(run, unit, ok);
      r.reals(a.means, a.nvt);
      a.weight_total = r.one_real();
      a.ncases = r.one_int();
    }
    if (!ok) {
      scratch_data_unreadable(run);
      a.ok = false;
      return;
    }
    run.SPECIFICATIONS.KNNN = a.ncases;
    reorder(a.means);

    // The cases.
    std::vector<double> row(static_cast<std::size_t>(layout.case_columns > 0 ? layout.case_columns : 1));
    for (int i = 0; i < a.ncases && ok; ++i) {
      Record(run, unit, ok).reals(row.data(), layout.case_columns);
      reorder(row.data());
      if (a.cases != nullptr)
        for (int j = 0; j < layout.case_columns; ++j)
          a.cases[static_cast<std::size_t>(j) * a.ld + i] = row[j];
    }

    if (layout.statistics) Record(run, unit, ok).reals(a.statistics, a.nvt * layout.statistics_columns);
    if (layout.cvrm_lists) {
      Record(run, unit, ok).ints(a.cvrm_order, a.nvm);
      Record(run, unit, ok).ints(a.generated_codes, a.nvm);
    }
    if (layout.labels) Record(run, unit, ok).ints(a.labels, a.ncases);

    if (layout.multilevel) {
      {
        Record r(run, unit, ok);
        a.cluster_variable = r.one_int();
        a.nclusters = r.one_int();
        r.ints(a.cluster_values, a.nclusters);
      }
      const int L = a.nclusters, M = a.ml_length;
      Record(run, unit, ok).ints(a.cluster_counts, L);
      Record(run, unit, ok).reals(a.ml_weights, M);
      Record(run, unit, ok).ints(a.ml_index, M);
      Record(run, unit, ok).ints(a.ml_index != nullptr ? a.ml_index + M : nullptr, M);
      Record(run, unit, ok).ints(a.ml_list, a.nvm);
      Record(run, unit, ok).reals(a.ml_vector, a.nvm);
      reorder(a.ml_vector);
      Record(run, unit, ok).reals(a.ml_matrix, a.nvm * L);
      if (a.ml_matrix != nullptr)
        for (int k = 0; k < L; ++k) reorder(a.ml_matrix + static_cast<std::size_t>(k) * a.nvm);
    }

    if (layout.patterns) {
      {
        Record r(run, unit, ok);
        a.npatterns = r.one_int();
        a.incomplete = r.one_int();
        a.complete = r.one_int();
        a.observed = r.one_int();
      }
      Record(run, unit, ok).ints(a.pattern_bits, a.pattern_words * a.npatterns);
      Record(run, unit, ok).ints(a.pattern_ends, a.npatterns);
    }
    if (layout.pattern_sums) {
      // The EM and likelihood routines read this group's sums from the
      // cluster scratch unit next.
      const int scratch = run.IOUNIT.scratch28;
      run.units.rewind(scratch);
      for (int k = 0; k < a.npatterns && ok; ++k) {
        Record r(run, unit, ok);
        if (ok) run.units.write_unformatted(scratch, r.bytes().data(), r.bytes().size());
      }
      run.units.rewind(scratch);
    }
  }
  if (layout.categorical && ok) categorical_block(run, a, unit, ok);
  if (!ok) {
    scratch_data_unreadable(run);
    a.ok = false;
  }
}

}  // namespace zav
