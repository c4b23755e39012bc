// The generated statements that CVCON and the pre-pass templates alone do
// not give: CVCON2's constraints with product variables, and the N letter's
// /DEFINE names with the constraints written in them (CVDEFCN, SQUISH).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/model.h"
#include "model_fixture.h"
#include "reader/model_sections.h"

namespace zav {
namespace {

using test::ListingRun;

// One CV group of s variables V(k) with factors F(k) and errors E(k),
// every Phi element free and numbered in packed order; its /CONSTRAINTS
// templates written by MODCON at the start of the store and, for the N
// letter, its /DEFINE templates by MODDEF after them.
struct Group {
  ListingRun t;
  Run& run = t.run;
  std::vector<std::int32_t> isp, isg;
  std::vector<float> rows, rhs;
  std::vector<std::int32_t> con_lengths, def_lengths;
  char* def_text = nullptr;

  Group(std::vector<int> vs, int form, bool q, bool n_letter, int products = 0, int ngroups = 1) {
    const int s = static_cast<int>(vs.size());
    BWVarsRecord& b = run.BWVARS;
    run.IGROUP = 1;
    run.NGRDEF = ngroups;
    run.SPECIFICATIONS.IANALY = b.IANALY = 10;
    run.CvRmSettings.CvForm = form;
    run.CvRmSettings.QSuffix = q;
    run.CvRmSettings.ProductTerms = products;
    run.SPECIFICATIONS.ConstraintOptimizerSwitch = n_letter ? 1 : 0;
    b.NDV = b.M = b.NIF = b.NE = s;
    b.NIV = 0;
    b.N = 2 * s;
    for (int i = 0; i < s; ++i) b.DVLIST[i] = b.IFLIST[i] = b.ELIST[i] = vs[static_cast<std::size_t>(i)];
    isp.resize(static_cast<std::size_t>(b.N * (b.N + 1) / 2));
    for (std::size_t k = 0; k < isp.size(); ++k) isp[k] = static_cast<std::int32_t>(k + 1);
    isg.assign(static_cast<std::size_t>(b.M * b.N), 0);
    b.NFPHI = b.NFREE = static_cast<int>(isp.size());
    run.GroupCounts[0][GC_NFREE - 1] = b.NFREE;
    run.RunTotals.JLPGB = b.NFREE;
    // The counts of the pre-pass.
    int nconst = n_letter ? (q ? 3 : 2) * s : 0;
    if (form == 1) nconst += s * (s - 1) / 2 + products;
    if (q && !n_letter) nconst += 1;
    b.NCONST = nconst;
    rows.assign(static_cast<std::size_t>(nconst * run.RunTotals.JLPGB), 7.0f);
    rhs.assign(static_cast<std::size_t>(nconst), 7.0f);
    con_lengths.assign(static_cast<std::size_t>(nconst), 0);
    int total = 0, statements = 0, count = 0, room = 20000;
    MODCON(run, total, statements, count, con_lengths.data(), run.CMDTXT.data(), s, room);
    EXPECT_EQ(count, nconst);
    if (n_letter) {
      def_lengths.assign(static_cast<std::size_t>(nconst), 0);
      GeneratedText out;
      def_text = run.CMDTXT.data() + total;
      out.buffer = def_text;
      out.room = 20000;
      out.lengths = def_lengths.data();
      out.length_room = nconst;
      MODDEF(run, out, nconst, s);
      EXPECT_EQ(out.count, nconst);
    }
    order(std::vector<std::int32_t>());
    for (int i = 1; i <= s; ++i) run.CvRmSettings.FittingOrder.push_back(i);
  }
  void order(std::vector<std::int32_t> o) { run.CvRmSettings.FittingOrder = std::move(o); }

  static std::vector<std::string> split(const char* text, const std::vector<std::int32_t>& lengths) {
    std::vector<std::string> out;
    for (std::int32_t n : lengths) {
      out.emplace_back(text, static_cast<std::size_t>(n));
      text += n;
    }
    return out;
  }
  std::vector<std::string> constraints() const { return split(run.CMDTXT.data(), con_lengths); }
  std::vector<std::string> definitions() const { return split(def_text, def_lengths); }
  void cvdefcn(int group = 1) {
    CVDEFCN(run, group, static_cast<int>(con_lengths.size()), con_lengths.data(), run.CMDTXT.data(),
            static_cast<int>(def_lengths.size()), def_lengths.data(), def_text);
  }
  // The non-zero coefficients of row k as (parameter, coefficient).
  std::vector<std::pair<int, float>> row(int k) const {
    std::vector<std::pair<int, float>> out;
    for (int h = 1; h <= run.RunTotals.JLPGB; ++h)
      if (const float c = rows[static_cast<std::size_t>(k * run.RunTotals.JLPGB + h - 1)]; c != 0.0f)
        out.emplace_back(h, c);
    return out;
  }
  // The code of Phi(i, j), i and j places among the independent variables.
  int phi(int i, int j) const { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }
};

std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::vector<std::string> padded_all(const std::vector<std::string>& v, std::size_t n) {
  std::vector<std::string> out;
  for (const std::string& s : v) out.push_back(padded(s, n));
  return out;
}

TEST(Squish, MovesTheNonBlanksToTheFront) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"(F1  ,F2  );", "(F1,F2);    "}, Case{"  A B  ", "AB     "},
                        Case{"     ", "     "}, Case{"LOADV1=(V1,F1);", "LOADV1=(V1,F1);"}, Case{"", ""}}) {
    std::string s = c.in;
    SQUISH(s.data(), static_cast<int>(s.size()));
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// Three base variables V1..V3 and their products: V4 = V2.V1, V5 = V3.V1,
// V6 = V3.V2 (a + (i-1)(i-2)/2 + j). The fitting order puts each base
// variable before its products not yet placed: 1 4 5 | 2 6 | 3. In each
// block the base comes first and the places after it ascend (block 1:
// 1 4 5 then 2 3 6; block 2: 2 6 then 3). Every product factor gets the
// variance of its block's base factor; every factor is chained to all
// later ones: 15 chain constraints and 3 product ones.
TEST(Cvcon2, ProductFactorsTakeTheVarianceOfTheirBase) {
  Group g({1, 2, 3, 4, 5, 6}, 1, true, false, 3);
  g.order({1, 4, 5, 2, 6, 3});
  CVCON2(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), 1);
  const std::vector<std::string> expected = {
      "(F1  ,F1  )=(F1  ,F4  );", "(F1  ,F4  )=(F1  ,F5  );", "(F1  ,F5  )=(F1  ,F2  );",
      "(F1  ,F2  )=(F1  ,F3  );", "(F1  ,F3  )=(F1  ,F6  );", "(F1  ,F1  )=(F4  ,F4  );",
      "(F4  ,F4  )=(F4  ,F5  );", "(F4  ,F5  )=(F4  ,F2  );", "(F4  ,F2  )=(F4  ,F3  );",
      "(F4  ,F3  )=(F4  ,F6  );", "(F1  ,F1  )=(F5  ,F5  );", "(F5  ,F5  )=(F5  ,F2  );",
      "(F5  ,F2  )=(F5  ,F3  );", "(F5  ,F3  )=(F5  ,F6  );", "(F2  ,F2  )=(F2  ,F6  );",
      "(F2  ,F6  )=(F2  ,F3  );", "(F2  ,F2  )=(F6  ,F6  );", "(F6  ,F6  )=(F6  ,F3  );",
      // Q: the error variance of the last variable of the order.
      "(E3  ,E3  )=0;"};
  EXPECT_EQ(g.constraints(), expected);
  using Row = std::vector<std::pair<int, float>>;
  EXPECT_EQ(g.row(0), (Row{{g.phi(1, 1), 1.0f}, {g.phi(4, 1), -1.0f}}));
  EXPECT_EQ(g.row(5), (Row{{g.phi(1, 1), 1.0f}, {g.phi(4, 4), -1.0f}}));
  EXPECT_EQ(g.row(16), (Row{{g.phi(2, 2), 1.0f}, {g.phi(6, 6), -1.0f}}));
  // (F6,F6)=(F6,F3): the variance of F6 against its covariance with F3.
  EXPECT_EQ(g.row(17), (Row{{g.phi(6, 3), -1.0f}, {g.phi(6, 6), 1.0f}}));
  // The E of V3 is independent variable 6 + 3.
  EXPECT_EQ(g.row(18), (Row{{g.phi(9, 9), 1.0f}}));
  EXPECT_EQ(g.rhs, std::vector<float>(19, 0.0f));
}

// Two base variables and their one product V3 = V2.V1, fitted 1 3 | 2.
TEST(Cvcon2, OneProduct) {
  Group g({1, 2, 3}, 1, false, false, 1);
  g.order({1, 3, 2});
  CVCON2(g.run, g.isp.data(), g.isg.data(), g.rows.data(), g.rhs.data(), 1);
  EXPECT_EQ(g.constraints(),
            (std::vector<std::string>{"(F1  ,F1  )=(F1  ,F3  );", "(F1  ,F3  )=(F1  ,F2  );",
                                      "(F1  ,F1  )=(F3  ,F3  );", "(F3  ,F3  )=(F3  ,F2  );"}));
}

struct NCase {
  const char* what;
  std::vector<int> vs;
  int form;
  bool q;
  std::vector<std::int32_t> order;
  std::vector<std::string> listed;       // the definitions as filled
  std::vector<std::string> definitions;  // squeezed
  std::vector<std::string> constraints;  // squeezed
};

// The N letter: each definition listed with its blanks as it is filled
// (one blank before it), then both sections squeezed (lengths kept: 21 for a definition; 33 or
// 25 for a loading's constraint, 19 for a covariance's, 10 for a positive
// variance).
TEST(Cvdefcn, NamesAndTheirConstraints) {
  const NCase cases[] = {
      {"CV1",
       {1, 2, 3},
       1,
       false,
       {1, 2, 3},
       {"LOADV1  =(V1  ,F1  );", "LOADV2  =(V2  ,F2  );", "LOADV3  =(V3  ,F3  );", "COVF12  =(F1  ,F2  );",
        "COVF13  =(F1  ,F3  );", "COVF23  =(F2  ,F3  );", " VARF1  =(F1  ,F1  );", " VARF2  =(F2  ,F2  );",
        " VARF3  =(F3  ,F3  );"},
       {"LOADV1=(V1,F1);", "LOADV2=(V2,F2);", "LOADV3=(V3,F3);", "COVF12=(F1,F2);", "COVF13=(F1,F3);",
        "COVF23=(F2,F3);", "VARF1=(F1,F1);", "VARF2=(F2,F2);", "VARF3=(F3,F3);"},
       {"LOADV1*(1+VARF1)-1=0;", "LOADV2*(1+VARF2)-1=0;", "LOADV3*(1+VARF3)-1=0;", "VARF1-COVF12=0;",
        "VARF1-COVF13=0;", "VARF2-COVF23=0;", "VARF1>0;", "VARF2>0;", "VARF3>0;"}},
      // CV2 along the order 2 3 1 with Q: each loading's constraint also
      // names the variance of the place before; the errors' variances
      // follow those of the factors.
      {"CV2 Q",
       {1, 2, 3},
       2,
       true,
       {2, 3, 1},
       {"LOADV2  =(V2  ,F2  );", "LOADV3  =(V3  ,F3  );", "LOADV1  =(V1  ,F1  );", " VARF2  =(F2  ,F2  );",
        " VARF3  =(F3  ,F3  );", " VARF1  =(F1  ,F1  );", " VARE2  =(E2  ,E2  );", " VARE3  =(E3  ,E3  );",
        " VARE1  =(E1  ,E1  );"},
       {"LOADV2=(V2,F2);", "LOADV3=(V3,F3);", "LOADV1=(V1,F1);", "VARF2=(F2,F2);", "VARF3=(F3,F3);",
        "VARF1=(F1,F1);", "VARE2=(E2,E2);", "VARE3=(E3,E3);", "VARE1=(E1,E1);"},
       {"LOADV2*(1+VARF2)-1=0;", "LOADV3*(1+VARF3+VARF2)-1=0;", "LOADV1*(1+VARF1+VARF3)-1=0;", "VARF2>0;",
        "VARF3>0;", "VARF1>0;", "VARE2>0;", "VARE3>0;", "VARE1>0;"}},
      // CV3: the first place keeps its F, the later ones name their D.
      {"CV3",
       {1, 2},
       3,
       false,
       {1, 2},
       {"LOADV1  =(V1  ,F1  );", "LOADV2  =(V2  ,F2  );", " VARF1  =(F1  ,F1  );", " VARD2  =(D2  ,D2  );"},
       {"LOADV1=(V1,F1);", "LOADV2=(V2,F2);", "VARF1=(F1,F1);", "VARD2=(D2,D2);"},
       {"LOADV1*(1+VARF1)-1=0;", "LOADV2*(1+VARD2+VARF1)-1=0;", "VARF1>0;", "VARD2>0;"}},
      // Two-digit V numbers: a COV name ends in a letter for the later
      // variable's place (B the second, C the third), never in a digit, so
      // it cannot equal a name of two one-digit numbers.
      {"CV1 V1, V10, V12",
       {1, 10, 12},
       1,
       false,
       {1, 2, 3},
       {"LOADV1  =(V1  ,F1  );", "LOADV10 =(V10 ,F10 );", "LOADV12 =(V12 ,F12 );", "COVF1B  =(F1  ,F10 );",
        "COVF1C  =(F1  ,F12 );", "COVF10C =(F10 ,F12 );", " VARF1  =(F1  ,F1  );", " VARF10 =(F10 ,F10 );",
        " VARF12 =(F12 ,F12 );"},
       {"LOADV1=(V1,F1);", "LOADV10=(V10,F10);", "LOADV12=(V12,F12);", "COVF1B=(F1,F10);", "COVF1C=(F1,F12);",
        "COVF10C=(F10,F12);", "VARF1=(F1,F1);", "VARF10=(F10,F10);", "VARF12=(F12,F12);"},
       {"LOADV1*(1+VARF1)-1=0;", "LOADV10*(1+VARF10)-1=0;", "LOADV12*(1+VARF12)-1=0;", "VARF1-COVF1B=0;",
        "VARF1-COVF1C=0;", "VARF10-COVF10C=0;", "VARF1>0;", "VARF10>0;", "VARF12>0;"}},
  };
  for (const NCase& c : cases) {
    Group g(c.vs, c.form, c.q, true);
    g.order(c.order);
    g.cvdefcn();
    std::vector<std::string> listing = {"", " DEFINE SECTION GENERATED"};
    for (const std::string& d : c.listed) listing.push_back(" " + d);
    EXPECT_EQ(g.t.lines(), listing) << c.what;
    EXPECT_EQ(g.definitions(), padded_all(c.definitions, 21)) << c.what;
    std::vector<std::string> cons;
    for (std::size_t k = 0; k < c.constraints.size(); ++k)
      cons.push_back(padded(c.constraints[k], static_cast<std::size_t>(g.con_lengths[k])));
    EXPECT_EQ(g.constraints(), cons) << c.what;
    // The loadings' templates: 33 characters with CV2 and CV3, else 25.
    EXPECT_EQ(g.con_lengths[0], c.form == 1 ? 25 : 33) << c.what;
  }
}

// With several groups the heading names the group.
TEST(Cvdefcn, TheHeadingNamesTheGroup) {
  Group g({1, 2}, 2, false, true, 0, 2);
  g.cvdefcn(2);
  const std::vector<std::string> lines = g.t.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " DEFINE SECTION GENERATED IN GROUP  2");
}

}  // namespace
}  // namespace zav
