// Test support for the constraint routines: several groups' models with
// their variable lists and free-parameter descriptors (GPLIST), their
// default bounds, and a statement list in the store's form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/base.h"
#include "common/run.h"
#include "model_fixture.h"

namespace zav::test {

// Variable numbers of one group's lists, in the order RECVAR reads them.
struct GroupLists {
  std::vector<std::int32_t> dv, df, iv, ifs, e, d;
};

// The three-indicator model of the D10 case: V1 = F1 + E1, V2 = *F1 + E2,
// V3 = *F1 + E3, F1 = *, E1 TO E3 = *. Free parameters by group position:
// 1 (F1,F1), 2 (E1,E1), 3 (E2,E2), 4 (E3,E3), 5 (V2,F1), 6 (V3,F1).
inline GroupModel d10_model() {
  GroupModel g(3, 0, 0, 1, 3, 0);
  g.phi(1, 1, 1.0).phi(2, 2, 1.0).phi(3, 3, 1.0).phi(4, 4, 1.0);
  g.gamma(1, 1, 1.0, false).gamma(2, 1, 0.5).gamma(3, 1, 0.5);
  for (int i = 1; i <= 3; ++i) g.gamma(i, 1 + i, 1.0, false);
  return g;
}
inline GroupLists d10_lists() { return {{1, 2, 3}, {}, {}, {1}, {1, 2, 3}, {}}; }

struct ConstraintRun {
  ListingRun lr;
  std::vector<GroupModel> models;
  std::vector<GroupLists> names;
  std::vector<std::int32_t> lists, keys;
  std::vector<float> pmin, pmax, ce, csa;
  std::vector<int> offsets;  // free parameters of the earlier groups

  Run& run() { return lr.run; }
  void add(const GroupModel& g, const GroupLists& l) {
    models.push_back(g);
    names.push_back(l);
  }
  // Files the groups' counts and lists, builds the descriptors and default
  // bounds, sets JLPGB and `rows` constraint rows, and makes `current`
  // current.
  void build(int rows, int current) {
    Run& r = run();
    r.NGRDEF = static_cast<int>(models.size());
    lists.clear();
    for (std::size_t g = 0; g < models.size(); ++g) {
      models[g].store_counts(r, static_cast<int>(g) + 1);
      for (auto* v : {&names[g].dv, &names[g].df, &names[g].iv, &names[g].ifs, &names[g].e, &names[g].d})
        lists.insert(lists.end(), v->begin(), v->end());
    }
    lists.push_back(0);
    int total = 0;
    offsets.clear();
    for (auto& m : models) {
      offsets.push_back(total);
      total += static_cast<int>(m.phir.size() + m.gamr.size() + m.betr.size());
    }
    keys.assign(total + 1, 0);
    pmin.assign(total + 1, 0.0f);
    pmax.assign(total + 1, 0.0f);
    for (std::size_t g = 0; g < models.size(); ++g) {
      RECVAR(r, static_cast<int>(g) + 1, lists.data(), 1);
      GPLIST(r, models[g].isp.data(), models[g].isg.data(), models[g].isb.data(), keys.data() + offsets[g],
             pmin.data() + offsets[g], pmax.data() + offsets[g], static_cast<int>(g) + 1, 1.0e30f);
    }
    r.RunTotals.JLPGB = total;
    r.RunTotals.JNCON = rows;
    ce.assign(static_cast<std::size_t>(total) * (rows > 0 ? rows : 1), 0.0f);
    csa.assign(rows > 0 ? rows : 1, 0.0f);
    make_current(current);
  }
  void make_current(int g) {
    RECVAR(run(), g, lists.data(), 1);
    run().IGROUP = g;
  }
  float at(int row, int k) const { return ce[static_cast<std::size_t>(row - 1) * run_jl() + k - 1]; }
  int run_jl() const { return static_cast<int>(keys.size()) - 1; }
};

// Statements in the store's form: back to back, with their lengths.
struct Statements {
  std::string text;
  std::vector<std::int32_t> lengths;
  explicit Statements(std::initializer_list<std::string> s) {
    for (const auto& t : s) {
      text += t;
      lengths.push_back(static_cast<std::int32_t>(t.size()));
    }
    lengths.push_back(0);
  }
  int count() const { return static_cast<int>(lengths.size()) - 1; }
};

inline int count_line(const std::vector<std::string>& lines, const std::string& l) {
  int n = 0;
  for (const auto& x : lines) n += x == l;
  return n;
}

}  // namespace zav::test
