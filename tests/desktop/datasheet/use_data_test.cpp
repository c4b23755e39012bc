// Use Data: the case selection by option, filter formula and seed.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "../desk_test_support.h"
#include "datasheet/default_files.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/select_by_number_dialog.h"
#include "datasheet/use_data_dialog.h"
#include "platform/modal_dialog.h"
#include "services/small_dialogs.h"

namespace {

using desk_test::DeskTest;
using zav_fixture::Variable;

constexpr double M = 1.0e35;

class UseData : public DeskTest {
 protected:
  CZAVGridView* sheet(std::vector<Variable> variables) {
    zav_fixture::Sheet s;
    s.variables = std::move(variables);
    CZAVGridDoc* doc = open_sheet(write_sheet("use" + std::to_string(++count_) + ".zvd", s));
    return view_of(doc);
  }
  static std::vector<double> cases(int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = i + 1;
    return v;
  }
  std::vector<int> run_option(CZAVGridView* view, int option, const QString& seed = QStringLiteral("1234")) {
    CdlgGridDataUse d(view);
    d.OnOption(option);
    d.m_seed->setText(seed);
    d.accept();
    return selected_grid_rows(view);
  }
  int count_ = 0;
};

TEST_F(UseData, OddRandomHalfAndReverse) {
  EXPECT_EQ(run_option(sheet({Variable::numeric("V1", cases(5))}), 99), (std::vector<int>{1, 3, 5}));
  // s <- 16807 s mod 2147483647 from 1234; case floor(n s / 2^31) + 1.
  EXPECT_EQ(run_option(sheet({Variable::numeric("V1", cases(9))}), 101), (std::vector<int>{1, 3, 4, 9}));
  EXPECT_EQ(run_option(sheet({Variable::numeric("V1", cases(10))}), 101), (std::vector<int>{1, 2, 4, 5, 10}));
  EXPECT_EQ(run_option(sheet({Variable::numeric("V1", cases(1))}), 101), (std::vector<int>{}));
  CZAVGridView* v = sheet({Variable::numeric("V1", cases(4))});
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(run_option(v, 101, QStringLiteral("0")), (std::vector<int>{})); }),
            "MSG -: RandomSeed is not decimal number!\n");
  EXPECT_EQ(run_option(v, 97), (std::vector<int>{1, 2, 3, 4}));
  select_grid_rows(v, 2, 3, false);
  EXPECT_EQ(run_option(v, 97), (std::vector<int>{2, 3}));
  EXPECT_EQ(run_option(v, 96), (std::vector<int>{}));
}

TEST_F(UseData, CompleteCasesLeaveOutEmptyAndUserMissingCells) {
  Variable a = Variable::numeric("A", {1, M, 3, 9});
  a.missingKind = 1;
  a.missingCode1 = 9;
  EXPECT_EQ(run_option(sheet({a, Variable::string("S", 8, {"x", "y", "", "z"})}), 100),
            (std::vector<int>{1}));
  // Every kind of user-missing code (kinds 2-5: two and three values, the
  // range code 3 .. code 2, the range and code 1) takes its cases out.
  struct Kind {
    double kind, code1, code2, code3;
    std::vector<int> complete;
  } kinds[] = {
      {2, 8, 9, -1e35, {1, 3, 5}},      // 8, 9
      {3, 8, 9, 95, {1, 5}},            // 8, 9, 95
      {4, 1e35, 99, 90, {1, 2, 4, 5}},  // 90 .. 99
      {5, 8, 99, 90, {1, 4, 5}},        // 90 .. 99 and 8
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.kind);
    Variable b = Variable::numeric("B", {1, 8, 95, 9, 100});
    b.missingKind = k.kind;
    b.missingCode1 = k.code1;
    b.missingCode2 = k.code2;
    b.missingCode3 = k.code3;
    EXPECT_EQ(run_option(sheet({b}), 100), k.complete);
  }
}

TEST_F(UseData, FiltersBuildTheFormulaAndSelectTheRowsItMarks) {
  CZAVGridView* v = sheet({Variable::numeric("V1", {3, M, 1}), Variable::numeric("V2", {5, 0, 5})});
  CdlgGridDataUse d(v);
  d.OnOption(102);
  d.m_switch[0]->click();
  d.m_variables[0]->setCurrentRow(0);
  d.m_operator[0]->setCurrentIndex(2);
  d.m_value[0]->setText(QStringLiteral("2"));
  d.m_switch[1]->click();
  d.m_condition[0]->setCurrentIndex(1);
  d.m_variables[1]->setCurrentRow(1);
  d.m_operator[1]->setCurrentIndex(3);
  d.m_value[1]->setText(QStringLiteral("1"));
  ASSERT_TRUE(d.OnApply());
  EXPECT_EQ(d.m_formula->toPlainText(), QStringLiteral("if(V1>2.00||V2<1.00) V888=1; else V888=0;"));
  d.accept();
  EXPECT_EQ(selected_grid_rows(v), (std::vector<int>{1, 2}));

  CdlgGridDataUse e(v);
  e.OnOption(102);
  e.m_switch[0]->click();
  e.m_variables[0]->setCurrentRow(0);
  e.m_operator[0]->setCurrentIndex(2);
  e.m_value[0]->setText(QStringLiteral("0.125"));
  ASSERT_TRUE(e.OnApply());
  EXPECT_EQ(e.m_formula->toPlainText(), QStringLiteral("if(V1>0.125) V888=1; else V888=0;"));
  e.m_function[0]->setCurrentIndex(1);  // MEAN with one variable
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(e.OnApply()); }),
            "MSG -: Function 1 requires multiple variables.\n");
  EXPECT_EQ(e.m_formula->toPlainText(), QStringLiteral("if(V1>0.125) V888=1; else V888=0;"));
}

// The filter rows' texts, written out by hand from the formula rules:
// "%s%s%.2lf" for None (row 4 in parentheses), the several-variable
// functions over the chosen names in list order, the others over the
// variable under the caret; only the leading run of switched-on rows
// enters; of a row's failed checks the last one is shown.
TEST_F(UseData, FilterRowsBuildTheirFormulaOrSayWhatIsMissing) {
  struct Row {
    int function;                // index in the function list
    std::vector<int> variables;  // selected, 0-based; the caret on the last
    int op;
    const char* value;
  };
  struct Case {
    const char* what;
    std::vector<int> on;  // switched-on rows, 0-based
    std::vector<Row> rows;
    std::vector<int> conditions;  // condition list indexes, joining rows 1-2, 2-3, 3-4
    const char* formula;          // expected formula, or empty
    const char* message;          // expected message, or empty
  } table[] = {
      {"MEAN of three",
       {0},
       {{1, {0, 1, 2}, 4, "3"}},
       {},
       "if(MEAN(V1,V2,V3)>=3.00) V888=1; else V888=0;",
       ""},
      {"ABS of one", {0}, {{6, {0}, 3, "1.5"}}, {}, "if(ABS(V1)<1.50) V888=1; else V888=0;", ""},
      {"a value that is no number", {0}, {{0, {1}, 2, "abc"}}, {}, "if(V2>0.00) V888=1; else V888=0;", ""},
      {"LN is the language's LOG", {0}, {{9, {0}, 2, "0"}}, {}, "if(LOG(V1)>0.00) V888=1; else V888=0;", ""},
      {"four rows",
       {0, 1, 2, 3},
       {{0, {0}, 0, "1"}, {0, {1}, 1, "2"}, {0, {2}, 2, "3"}, {0, {0}, 5, "4"}},
       {0, 1, 0},
       "if(V1==1.00&&V2!=2.00||V3>3.00&&(V1<=4.00)) V888=1; else V888=0;",
       ""},
      {"rows 1 and 3: row 1 alone",
       {0, 2},
       {{0, {0}, 2, "1"}, {}, {0, {2}, 3, "9"}},
       {1, 1},
       "if(V1>1.00) V888=1; else V888=0;",
       ""},
      {"ABS of two", {0}, {{6, {0, 1}, 2, "1"}}, {}, "", "MSG -: Function 1 requires single variable.\n"},
      {"no variable in row 2",
       {0, 1},
       {{0, {0}, 2, "1"}, {0, {}, 2, "1"}},
       {0},
       "",
       "MSG -: No variable is selected in Filter 2.\n"},
      {"no value", {0}, {{0, {0}, 2, ""}}, {}, "", "MSG -: Value in Filter 1 is empty. \n"},
      {"no variable and no value: the last",
       {0},
       {{1, {}, 2, ""}},
       {},
       "",
       "MSG -: Value in Filter 1 is empty. \n"},
  };
  CZAVGridView* v = sheet({Variable::numeric("V1", cases(3)), Variable::numeric("V2", cases(3)),
                           Variable::numeric("V3", cases(3))});
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    CdlgGridDataUse d(v);
    d.OnOption(102);
    d.m_formula->setPlainText(QStringLiteral("before"));
    for (int k : c.on) {
      d.m_switch[k]->click();
      const Row& r = c.rows.at(static_cast<std::size_t>(k));
      d.m_function[k]->setCurrentIndex(r.function);
      for (int i : r.variables) {
        d.m_variables[k]->setCurrentRow(i, QItemSelectionModel::Select);
      }
      d.m_operator[k]->setCurrentIndex(r.op);
      d.m_value[k]->setText(QString::fromLatin1(r.value));
    }
    for (std::size_t j = 0; j < c.conditions.size(); ++j) d.m_condition[j]->setCurrentIndex(c.conditions[j]);
    bool applied = false;
    EXPECT_EQ(messages_of([&] { applied = d.OnApply(); }), c.message);
    EXPECT_EQ(applied, *c.message == '\0');
    EXPECT_EQ(d.m_formula->toPlainText(),
              *c.message == '\0' ? QString::fromLatin1(c.formula) : QStringLiteral("before"));
  }
}

// OK on the formula: the typed text gains its ";" and is kept in the
// use-formula file; an empty formula or one in error selects nothing new.
TEST_F(UseData, TheFormulaRunKeepsItsTextAndErrorsLeaveTheSelection) {
  CZAVGridView* v = sheet({Variable::numeric("V1", {3, 1, 5, M})});
  select_grid_rows(v, 2, 2);
  struct Case {
    const char* formula;
    const char* message;
    std::vector<int> selected;
  } table[] = {
      {"", "MSG -: No variable selection is specified.\n", {2}},
      // offsets count from 1: the first "*" is the 11th character
      {"V888 = V1 ** 2", "MSG -: Syntax error: '**' at offset 11 on line 1\n", {2}},
      {"if(V1>2) V888=1; else V888=0", "", {1, 3}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.formula);
    CdlgGridDataUse d(v);
    d.OnOption(102);
    d.m_formula->setPlainText(QString::fromLatin1(c.formula));
    EXPECT_EQ(messages_of([&] { d.accept(); }), c.message);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(selected_grid_rows(v), c.selected);
  }
  QFile kept(default_file_path(QStringLiteral("&&default&useformula.zvu")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("if(V1>2) V888=1; else V888=0;"));
}

TEST_F(UseData, RefusedOnAMatrixAndCaseNumbersCloseIt) {
  CZAVGridDoc* m = open_sheet(write_sheet("m.zvd", zav_fixture::matrix_sheet({"V1"}, {{1, 1, 0}}, 5)));
  EXPECT_EQ(messages_of([&] { view_of(m)->OnCmdMsg(57363, nullptr); }),
            "MSG 11029: You cannot select cases from a covariance matrix file.\n");
  CZAVGridView* v = sheet({Variable::numeric("V1", cases(8)), Variable::numeric("V2", cases(8))});
  select_grid_rows(v, 3, 7);
  CdlgGridDataUse d(v);
  d.show();
  queue_dialog_driver([](QDialog& w) {
    auto& n = dynamic_cast<CSelectByNumber&>(w);
    n.m_replace->click();
    n.m_listCases->item(0)->setSelected(true);
    n.accept();
  });
  d.OnOption(98);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(selected_grid_rows(v), (std::vector<int>{1}));
}

// Through Data > Use Data: a click on "Select cases from case list" runs the
// case-number dialog; its OK ends Use Data as OK (the sheet is marked
// modified) with the rows it chose, its Cancel leaves Use Data open and the
// selection as it was.
TEST_F(UseData, CaseListRunsTheCaseNumberDialogFromTheCommand) {
  CZAVGridView* v = sheet({Variable::numeric("V1", cases(6))});
  CZAVGridDoc* doc = v->GetDocument();
  select_grid_rows(v, 5, 5);
  queue_dialog_driver([](QDialog& w) {
    auto& use = dynamic_cast<CdlgGridDataUse&>(w);
    use.m_options[2]->click();
    EXPECT_EQ(use.result(), QDialog::Accepted);
  });
  queue_dialog_driver([](QDialog& w) {
    auto& n = dynamic_cast<CSelectByNumber&>(w);
    EXPECT_EQ(n.m_listCases->count(), 6);
    n.m_listCases->item(1)->setSelected(true);
    n.m_listCases->item(3)->setSelected(true);
    n.accept();
  });
  v->OnCmdMsg(57363, nullptr);
  EXPECT_EQ(selected_grid_rows(v), (std::vector<int>{2, 4, 5}));
  EXPECT_TRUE(doc->IsModified());

  doc->SetModifiedFlag(false);
  bool stayedOpen = false;
  queue_dialog_driver([&stayedOpen](QDialog& w) {
    auto& use = dynamic_cast<CdlgGridDataUse&>(w);
    use.m_options[2]->click();
    stayedOpen = use.result() == -1;
    use.reject();
  });
  queue_dialog_driver([](QDialog& w) {
    auto& n = dynamic_cast<CSelectByNumber&>(w);
    n.m_replace->click();
    n.m_listCases->item(0)->setSelected(true);
    n.reject();
  });
  v->OnCmdMsg(57363, nullptr);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(selected_grid_rows(v), (std::vector<int>{2, 4, 5}));
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace
