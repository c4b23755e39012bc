// INDMDL with MAPFRE (the new Phi and intercepts of a group), INDCON (the
// constraints carried over), INDPHI, INDGAM and INDBET (the new code
// matrices).
#include "robust/independence_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/base.h"
#include "model/code_matrices.h"
#include "model/index_lists.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// One-based position in a lower triangle stored by rows; the order of i and j does not matter, so
// (4, 2) and (2, 4) are both 8.
int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// One element of the new model: free (with its start value and the old
// parameter it continues, 0 for none) or fixed (with its value).
struct NewElement {
  // One-based place in the new matrix. In Phi the measured variables move down by one when V999
  // occupies the first row.
  int row = 0, col = 0;
  bool free = false;
  double value = 0.0;
  // Counted through the groups, not within one: the free parameters of earlier groups come first.
  int old_parameter = 0;
};

// Filled from the user's model by MAPFRE and turned into code matrices in phase C, after the old
// codes have been overwritten. It must therefore hold everything needed from the old model.
struct GroupPlan {
  int k = 0;  // measured variables without V999
  bool means = false;
  std::vector<int> variables;   // sorted variable numbers, V999 left out
  std::vector<NewElement> phi;  // in packed order
  std::vector<NewElement> intercepts;
  int nfphi = 0, nxphi = 0, nfgam = 0, nxgam = 0;
};

bool in_list(const std::int32_t* list, int n, int v) {
  for (int i = 0; i < n; ++i)
    if (list[i] == v) return true;
  return false;
}

// One-based, with 0 for a variable that is not in the list.
int position(const std::int32_t* list, int n, int v) {
  for (int i = 0; i < n; ++i)
    if (list[i] == v) return i + 1;
  return 0;
}

// MAPFRE for the current group.
GroupPlan MAPFRE(Run& run, IndependenceGroup& g, int old_offset, const std::vector<double>& old_fixed,
                 int fixed_offset) {
  const BWVarsRecord& b = run.BWVARS;
  GroupPlan plan;
  plan.means = constant_in_variables(b.IANALY);
  const int IR = b.NDV + b.NIV;
  const int M = b.NDV + b.NDF;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  plan.k = plan.means ? IR - 1 : IR;
  std::vector<int> order(IR);
  SETDX(run, order.data());
  std::vector<int> q(IR);
  SORTIV(order.data(), IR, q.data());
  // V999 sorts behind the other variables, so stopping at k leaves it out.
  for (int i = 0; i < plan.k; ++i) plan.variables.push_back(order[q[i] - 1]);
  // The list carries its own length in the element after its last slot.
  const int naux = b.AuxiliaryList[kMaxListVariables];
  auto is_dep = [&](int v) { return in_list(b.DVLIST, b.NDV, v); };
  auto is_aux_dep = [&](int v) { return is_dep(v) && in_list(b.AuxiliaryList, naux, v); };
  // Finds the row of the old Phi that stands for a measured variable: its own place if
  // independent, otherwise the Gamma column GETED returns for its equation. The result is 0 when
  // there is none.
  auto source = [&](int v) {
    const int iv = position(b.IVLIST, b.NIV, v);
    if (iv > 0) return iv;
    const int row = position(b.DVLIST, b.NDV, v);
    const int col = GETED(run, row, g.isg.data(), M, N);
    return col > 0 ? col : 0;
  };
  // Moments are in ascending order now: variable i at position i, V999 last.
  auto moment = [&](int i, int j) { return g.moments[packed(i, j) - 1]; };
  auto variance = [&](int i) {
    double v = moment(i, i);
    if (plan.means) {
      // The V999 row of the moment matrix holds the means, so a raw moment of 29 with mean 5 gives
      // a variance of 4.
      const double m = moment(IR, i);
      v -= m * m;
    }
    if (run.SPECIFICATIONS.KanoCorrection != 0 && i - 1 < static_cast<int>(g.kappa.size()) &&
        g.kappa[i - 1] > 1.0)
      v /= std::pow(g.kappa[i - 1], 8);
    return v;
  };
  const int s = plan.means ? 1 : 0;
  const int old_phi_fixed = b.NXPHI;
  for (int i = 1; i <= plan.k; ++i) {
    for (int j = 1; j <= i; ++j) {
      const int vi = plan.variables[i - 1], vj = plan.variables[j - 1];
      // The independence model has no covariances except those that involve an auxiliary dependent
      // variable. The pairs passed over keep code 0 in the new Phi.
      if (i != j && !is_aux_dep(vi) && !is_aux_dep(vj)) continue;
      NewElement e;
      e.row = i + s;
      e.col = j + s;
      const int si = source(vi), sj = source(vj);
      const double start = i == j ? variance(i) : 0.0;
      if (si == 0 || sj == 0) {
        e.free = true;
        e.value = start;
      } else {
        // The old code decides: positive is a free parameter, 0 is fixed at the start value, -1 is
        // fixed at one, and anything lower points into the group's fixed values.
        const int c = g.isp[packed(si, sj) - 1];
        if (c > 0) {
          e.free = true;
          e.value = start;
          // Without this link the parameter is new to the model, and a constraint that uses the
          // old one is dropped in phase B.
          if (is_dep(vi) && is_dep(vj)) e.old_parameter = old_offset + c;
        } else if (c == 0) {
          e.value = start;
        } else if (c == -1) {
          e.value = 1.0;
        } else {
          // Code -2 is the first fixed value, so -4 gives f = 3. An index beyond the old Phi's
          // count falls back to 0.
          const int f = -c - 1;
          e.value = f <= old_phi_fixed ? old_fixed[fixed_offset + f - 1] : 0.0;
        }
      }
      (e.free ? plan.nfphi : plan.nxphi)++;
      plan.phi.push_back(e);
    }
  }
  if (plan.means) {
    const int column = b.NIV;  // V999 is the last independent V
    for (int i = 1; i <= plan.k; ++i) {
      const int v = plan.variables[i - 1];
      NewElement e;
      e.row = i;
      e.col = 1;
      const double mean = moment(IR, i);
      if (!is_dep(v)) {
        // An independent variable had no equation in the old Gamma to consult, so its intercept is
        // fixed at its mean.
        e.value = mean;
      } else {
        const int row = position(b.DVLIST, b.NDV, v);
        const int c = g.isg[static_cast<std::size_t>(column - 1) * M + row - 1];
        // Unlike in Phi, code 0 also makes the element free: a dependent variable without an
        // intercept gets one, but with no old parameter to continue.
        if (c >= 0) {
          e.free = true;
          e.value = mean;
          // Within a group the parameters of Phi are numbered before those of Gamma. With an
          // offset of 10, NFPHI = 4 and c = 2 the old number is 16.
          if (c > 0) e.old_parameter = old_offset + b.NFPHI + c;
        } else if (c == -1) {
          e.value = 1.0;
        } else {
          const int f = -c - 1;
          // The group's fixed values are stored in the same order, Phi's first and then Gamma's.
          e.value = f <= b.NXGAM ? old_fixed[fixed_offset + b.NXPHI + f - 1] : 0.0;
        }
      }
      (e.free ? plan.nfgam : plan.nxgam)++;
      plan.intercepts.push_back(e);
    }
  }
  return plan;
}

// INDPHI and INDGAM: codes of the new Phi (packed over N) and of Gamma's
// first column, with the values, bounds and descriptors of the free ones.
void write_elements(const std::vector<NewElement>& elements, std::int32_t* codes, int matrix, int M,
                    IndependenceModelData& out, std::vector<double>& fixed) {
  // Both counts restart with each matrix of each group, so the codes are local numbers. The
  // vectors they are pushed to run on through the groups.
  int free_number = 0, fixed_number = 0;
  for (const NewElement& e : elements) {
    // Phi is packed by rows, while Gamma is a full matrix stored by columns with M rows.
    const std::size_t at =
        matrix == 1 ? packed(e.row, e.col) - 1 : static_cast<std::size_t>(e.col - 1) * M + e.row - 1;
    if (e.free) {
      codes[at] = ++free_number;
      // Passing through float limits the value to single precision.
      out.free_values.push_back(static_cast<double>(static_cast<float>(e.value)));
      out.lower.push_back(-1.0e30f);
      out.upper.push_back(1.0e30f);
      // Matrix, row and column in one number: Phi element (3, 2) becomes 1003002.
      out.descriptors.push_back(matrix * 1000000 + 1000 * e.row + e.col);
    } else {
      // Starts at -2, because -1 is the code for a value fixed at one. MAPFRE reads the same
      // scheme with f = -c - 1.
      codes[at] = -(++fixed_number) - 1;
      fixed.push_back(static_cast<double>(static_cast<float>(e.value)));
    }
  }
}

}  // namespace

// Sets the last r columns of an r by c matrix, stored by columns, to a diagonal of ones (code -1)
// and clears the rest. It needs c >= r. For r = 2 and c = 3 the ones stand at (1, 2) and (2, 3),
// leaving the first column for the intercepts.
void INDBET(std::int32_t* a, int r, int c) {
  for (int k = 0; k < r * c; ++k) a[k] = 0;
  for (int i = 1; i <= r; ++i) a[static_cast<std::size_t>(c - r + i - 1) * r + i - 1] = -1;
}

// Replaces the model in data and in the run's records by the independence model. Phase A must
// cover the whole set of groups before phase B, since a constraint can join parameters of
// different groups; phase C may overwrite the old structures only after that.
void INDMDL(Run& run, IndependenceModelData& data) {
  const int G = static_cast<int>(data.groups.size());
  const bool several = G > 1;
  const std::int32_t* lists = data.lists.empty() ? nullptr : data.lists.data();
  std::vector<GroupPlan> plans(G);
  // Indexed by the old parameter number, giving the new one; 0 means no counterpart.
  std::vector<int> map(data.free_values.size() + 1, 0);
  auto link = [&map](int old_parameter, int new_parameter) {
    if (old_parameter >= static_cast<int>(map.size())) map.resize(old_parameter + 1, 0);
    map[old_parameter] = new_parameter;
  };

  // Phase A: order the moments and plan each group's new Phi and intercepts.
  int old_offset = 0, new_offset = 0, fixed_offset = 0;
  // The user's group records, kept for phase C: the counts of the earlier
  // groups change there, and with them the list positions RECVAR reads.
  std::vector<BWVarsRecord> user_records(G);
  for (int g = 1; g <= G; ++g) {
    if (several) RECVAR(run, g, lists, 1);
    run.IGROUP = g;
    user_records[g - 1] = run.BWVARS;
    IndependenceGroup& grp = data.groups[g - 1];
    const BWVarsRecord& b = run.BWVARS;
    const int IR = b.NDV + b.NIV;
    const int IRS = IR * (IR + 1) / 2;
    std::vector<int> order(IR), q(IR), pos(IRS);
    SETDX(run, order.data());
    SORTIV(order.data(), IR, q.data());
    // Turns the order of the variables into the matching order of the packed moments.
    PRMCOV(q.data(), IR, pos.data());
    grp.order.assign(q.begin(), q.end());
    // The permutation is passed by value, so the caller's copy stays intact for the next array. A
    // vector shorter than the permutation, such as an empty one, is left alone.
    auto permute = [&](std::vector<double>& v, std::vector<int> perm) {
      if (static_cast<int>(v.size()) >= static_cast<int>(perm.size()) && !perm.empty())
        PRMUDV(run, v.data(), static_cast<int>(perm.size()), perm.data());
    };
    permute(grp.moments, pos);
    permute(grp.weight, pos);
    permute(grp.kappa, q);
    if (grp.keeps_fourth) {
      // The fourth-order matrix is itself packed over the moments, so the permutation is expanded
      // a second time. Three variables give 6 moments and 21 elements.
      std::vector<int> pos2(static_cast<std::size_t>(IRS) * (IRS + 1) / 2);
      PRMCOV(pos.data(), IRS, pos2.data());
      permute(grp.fourth, pos2);
    }
    // Comes after the sorting, because MAPFRE looks up moments by ascending variable number.
    plans[g - 1] = MAPFRE(run, grp, old_offset, data.fixed_values, fixed_offset);
    int new_number = new_offset;
    // Phi before intercepts, the order in which phase C appends the free values. If the two
    // differed, the remapped constraints would point at the wrong parameters.
    for (const auto* block : {&plans[g - 1].phi, &plans[g - 1].intercepts})
      for (const NewElement& e : *block)
        if (e.free) {
          ++new_number;
          if (e.old_parameter > 0) link(e.old_parameter, new_number);
        }
    old_offset += b.NFREE;
    fixed_offset += b.NFIXED;
    new_offset = new_number;
  }
  const int old_total = old_offset;
  const int new_total = new_offset;

  // Phase B (INDCON): constraints whose parameters all have counterparts.
  // The kept rows go to a fresh array: the independence model can have more
  // parameters than the model, so rewriting in place would run past the old rows.
  const int ncon = static_cast<int>(data.constants.size());
  int kept = 0;
  std::vector<float> kept_rows;
  kept_rows.reserve(static_cast<std::size_t>(ncon) * new_total);
  for (int c = 0; c < ncon; ++c) {
    std::vector<float> row(new_total, 0.0f);
    bool drop = false, any = false;
    for (int j = 1; j <= old_total; ++j) {
      const float coef = data.constraints[static_cast<std::size_t>(c) * old_total + j - 1];
      if (coef == 0.0f) continue;
      if (j >= static_cast<int>(map.size()) || map[j] == 0) {
        // One parameter without a counterpart makes the whole constraint meaningless, so it is not
        // kept in part.
        drop = true;
        break;
      }
      // With old parameters 1 and 5 mapped to 2 and 4, the coefficients 1 and -1 move to columns 2
      // and 4.
      row[map[j] - 1] = coef;
      any = true;
    }
    if (drop || !any) continue;
    kept_rows.insert(kept_rows.end(), row.begin(), row.end());
    // Compacting in place is harmless here, as kept never runs ahead of c.
    data.constants[kept] = data.constants[c];
    ++kept;
  }
  data.constraints = std::move(kept_rows);
  data.constants.resize(kept);
  run.RunTotals.JLPGB = new_total;
  run.RunTotals.JNCON = kept;

  // Phase C: the new structures of every group.
  data.free_values.clear();
  data.lower.clear();
  data.upper.clear();
  data.descriptors.clear();
  std::vector<double> fixed;
  std::vector<std::int32_t> new_lists;
  for (int g = 1; g <= G; ++g) {
    run.BWVARS = user_records[g - 1];
    run.IGROUP = g;
    IndependenceGroup& grp = data.groups[g - 1];
    GroupPlan& plan = plans[g - 1];
    BWVarsRecord& b = run.BWVARS;
    const int M = plan.k;
    b.NDV = M;
    b.NDF = 0;
    b.NIV = plan.means ? 1 : 0;
    b.NIF = 0;
    // Each measured variable becomes dependent, with an error of the same number, so NDV and NE
    // are equal.
    b.NE = M;
    b.ND = 0;
    for (int i = 0; i < M; ++i) b.DVLIST[i] = b.ELIST[i] = plan.variables[i];
    if (plan.means) b.IVLIST[0] = 999;
    b.NFPHI = plan.nfphi;
    b.NXPHI = plan.nxphi;
    b.NFGAM = plan.nfgam;
    b.NXGAM = plan.nxgam;
    b.NFBET = b.NXBET = 0;
    b.NFREE = b.NFPHI + b.NFGAM;
    b.NFIXED = b.NXPHI + b.NXGAM;
    // The constraints span the groups and are counted once, with the last group.
    b.NCONST = g == G ? kept : 0;
    const int N = b.NIV + M;
    b.M = M;
    b.N = N;
    b.M2 = M * (M + 1) / 2;
    b.N2 = N * (N + 1) / 2;
    if (several) {
      // The categorical V's keep their marks, which RECVAR counts.
      const std::int32_t* c = b.CategoricalList;
      // The order must follow the counts set above: dependent variables, then V999, then errors.
      for (int v : plan.variables) new_lists.push_back(std::count(c, c + c[kMaxListVariables], v) ? -v : v);
      if (plan.means) new_lists.push_back(999);
      for (int i = 0; i < M; ++i) new_lists.push_back(plan.variables[i]);
    }
    grp.isp.assign(b.N2, 0);
    // V999's variance is fixed at 1 (code -1) and takes no fixed value.
    if (plan.means) grp.isp[0] = -1;
    std::vector<double> gfixed;
    write_elements(plan.phi, grp.isp.data(), 1, M, data, gfixed);
    // Taken from the values actually written, so that count and storage agree for the offsets.
    b.NXPHI = static_cast<int>(gfixed.size());
    grp.isg.assign(static_cast<std::size_t>(M) * N, 0);
    // Has to run before the intercepts are written, since it clears the matrix first.
    INDBET(grp.isg.data(), M, N);
    std::vector<double> gamma_fixed;
    if (plan.means) write_elements(plan.intercepts, grp.isg.data(), 2, M, data, gamma_fixed);
    b.NXGAM = static_cast<int>(gamma_fixed.size());
    b.NFIXED = b.NXPHI + b.NXGAM;
    fixed.insert(fixed.end(), gfixed.begin(), gfixed.end());
    fixed.insert(fixed.end(), gamma_fixed.begin(), gamma_fixed.end());
    grp.isb.assign(static_cast<std::size_t>(M) * M, 0);
    INDBET(grp.isb.data(), M, M);
    const int items[18] = {b.NDV,   b.NDF,    b.NIV,    b.NIF,    b.NE,     b.ND,
                           b.NFPHI, b.NFGAM,  b.NFBET,  b.NXPHI,  b.NXGAM,  b.NXBET,
                           b.NFREE, b.NFIXED, b.NCONST, b.NCASES, b.IANALY, b.NINEQ};
    // The position in items is the item number of the count table, so the order of the 18 entries
    // must not change.
    for (int it = 0; it < 18; ++it) run.count(g, it + 1) = items[it];
    grp.lower.assign(N, 0);
    grp.nprh.assign(N, 0);
    grp.ngc.assign(N, 0);
    grp.ngr.assign(M, 0);
    grp.nbr.assign(M, 0);
    grp.lpgr.assign(static_cast<std::size_t>(M) * N, 0);
    grp.lpgc.assign(static_cast<std::size_t>(M) * N, 0);
    grp.lpbr.assign(static_cast<std::size_t>(M) * M, 0);
    grp.ipp.assign(static_cast<std::size_t>(N) * N, 0);
    // Needs the finished code matrices and the group's new counts in BWVARS; the index arrays are
    // sized from the same M and N.
    CINDEX(run, grp.isp.data(), grp.isg.data(), grp.isb.data(),
           IndexLists{grp.lower.data(), grp.nprh.data(), grp.ngc.data(), grp.ngr.data(), grp.nbr.data(),
                      grp.lpgr.data(), grp.lpgc.data(), grp.lpbr.data(), grp.ipp.data()},
           g);
  }
  data.fixed_values = fixed;
  if (several) data.lists = new_lists;
  run.IGROUP = 1;
  // Leaves group 1 as the current one. The list address is taken afresh, because the assignment
  // above may have moved the storage that the earlier pointer refers to.
  RECVAR(run, 1, several ? data.lists.data() : nullptr, several ? 1 : 0);
}

}  // namespace zav
