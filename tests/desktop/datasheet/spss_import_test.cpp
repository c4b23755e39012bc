// Import of SPSS system files. The fixtures are written with ReadStat's own
// writer, variable by variable, with values known by construction; the
// imported files are compared byte for byte with the fixture writer's.
#include "datasheet/spss_import.h"

#include <gtest/gtest.h>
#include <readstat.h>

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>

#include "sheet_test_support.h"

namespace {

using zav_fixture::kEmpty;
using zav_fixture::Sheet;
using zav_fixture::Variable;

// Data writer callback for ReadStat: `ctx` is the string given to readstat_begin_writing_sav. The
// return value must be the full length, as ReadStat treats a smaller count as a write error.
ssize_t write_bytes(const void* data, size_t len, void* ctx) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), len);
  return static_cast<ssize_t>(len);
}

// One SPSS variable of a fixture and its cells; NaN marks system-missing.
struct SavVariable {
  std::string name;
  int stringLength = 0;  // 0: numeric
  // Called once on the new variable to declare its user-missing values; left empty when there are
  // none.
  std::function<void(readstat_variable_t*)> missing;
  // write_sav reads `numbers` or `texts` depending on stringLength, so the one in use needs a
  // value for each row and the other may stay empty.
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

// Builds a system file in memory. ReadStat needs the steps in this order: the variables are
// declared first, then writing begins with the row count, then exactly that many rows follow.
std::string write_sav(const std::vector<SavVariable>& vars, long rows) {
  std::string bytes;
  readstat_writer_t* w = readstat_writer_init();
  readstat_set_data_writer(w, write_bytes);
  // Handles are kept in the order of `vars`, so one index serves both in the row loop.
  std::vector<readstat_variable_t*> handles;
  for (const SavVariable& v : vars) {
    readstat_variable_t* h = v.stringLength > 0
                                 ? readstat_add_variable(w, v.name.c_str(), READSTAT_TYPE_STRING,
                                                         static_cast<size_t>(v.stringLength))
                                 : readstat_add_variable(w, v.name.c_str(), READSTAT_TYPE_DOUBLE, 0);
    if (v.missing) v.missing(h);
    handles.push_back(h);
  }
  readstat_begin_writing_sav(w, &bytes, rows);
  for (long r = 0; r < rows; ++r) {
    readstat_begin_row(w);
    for (std::size_t k = 0; k < vars.size(); ++k) {
      const SavVariable& v = vars[k];
      if (v.stringLength > 0) {
        readstat_insert_string_value(w, handles[k], v.texts[r].c_str());
      } else if (std::isnan(v.numbers[r])) {
        // NaN is turned into ReadStat's system-missing value and not stored as a number.
        readstat_insert_missing_value(w, handles[k]);
      } else {
        readstat_insert_double_value(w, handles[k], v.numbers[r]);
      }
    }
    readstat_end_row(w);
  }
  readstat_end_writing(w);
  readstat_writer_free(w);
  return bytes;
}

class SpssImport : public SheetTest {
 protected:
  // Writes the bytes into the scratch folder and imports them from there. Returns the importer's
  // result, 1 when a sheet was written and 0 when it was refused.
  int import(const std::string& name, const std::string& bytes, std::string* messages = nullptr) {
    EXPECT_TRUE(zav_fixture::write_file(path(name), zav_fixture::Bytes(bytes.begin(), bytes.end())));
    int result = 0;
    const std::string out = messages_of([&] { result = import_spss_file(qpath(name)); });
    if (messages) *messages = out;
    return result;
  }
  // Sets the header fields that an imported sheet is expected to carry, because the comparison
  // covers the header as well as the data.
  static Sheet imported(std::vector<Variable> variables) {
    Sheet s;
    s.fileName = "";
    s.extension = "";
    s.programId = "ZOZAZUZAR";
    s.variables = std::move(variables);
    return s;
  }
  void expect_file(const std::string& name, const Sheet& expected) {
    const zav_fixture::Bytes got = zav_fixture::read_file(path(name));
    const zav_fixture::Bytes want = zav_fixture::build_zvd(expected);
    // The sizes must agree before the bytes are compared: this form of std::mismatch takes no end
    // for the second range and would read past a shorter `want`. The ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_TRUE(diff.first == got.end())
        << name << " differs from the fixture at byte " << (diff.first - got.begin());
  }
};

// As the first import test shows, kind 2 holds two codes in c1 and c2, kind 4 a range with its
// upper end in c2 and its lower end in c3, and kind 5 such a range plus a single code in c1.
Variable with_missing(Variable v, double kind, double c1, double c2, double c3) {
  v.missingKind = kind;
  v.missingCode1 = c1;
  v.missingCode2 = c2;
  v.missingCode3 = c3;
  return v;
}

TEST_F(SpssImport, UserMissingValuesBecomeMissingCodes) {
  // NaN is only the fixture's mark for system-missing; in the imported sheet it becomes an empty
  // cell.
  const double nan = std::nan("");
  const std::string sav = write_sav(
      {
          {"TWO",
           0,
           [](readstat_variable_t* v) {
             readstat_variable_add_missing_double_value(v, 8);
             readstat_variable_add_missing_double_value(v, 9);
           },
           {1, 9, nan},
           {}},
          {"RANGE",
           0,
           [](readstat_variable_t* v) { readstat_variable_add_missing_double_range(v, 90, 99); },
           {95, 2, 3},
           {}},
          {"RANGEV",
           0,
           [](readstat_variable_t* v) {
             readstat_variable_add_missing_double_range(v, 90, 99);
             readstat_variable_add_missing_double_value(v, -1);
           },
           {1, 2, 3},
           {}},
          {"LOWEST",
           0,
           [](readstat_variable_t* v) { readstat_variable_add_missing_double_range(v, -HUGE_VAL, 5); },
           {1, 2, 3},
           {}},
          {"NONE", 0, nullptr, {0.1, 1.5e-07, -2}, {}},
      },
      3);
  std::string messages;
  ASSERT_EQ(import("m.sav", sav, &messages), 1);
  EXPECT_EQ(messages, "");
  // User-missing values stay in the cells: 9 in TWO and 95 in RANGE are kept, and only the codes
  // declare them missing. Slots without a code are filled with plus or minus 1.0e35, and the open
  // lower end -HUGE_VAL of LOWEST also becomes -1.0e35.
  expect_file("m.zvd", imported({
                           with_missing(Variable::numeric("TWO", {1, 9, kEmpty}), 2, 8, 9, -1.0e35),
                           with_missing(Variable::numeric("RANGE", {95, 2, 3}), 4, 1.0e35, 99, 90),
                           with_missing(Variable::numeric("RANGEV", {1, 2, 3}), 5, -1, 99, 90),
                           with_missing(Variable::numeric("LOWEST", {1, 2, 3}), 4, 1.0e35, 5, -1.0e35),
                           Variable::numeric("NONE", {0.1, 1.5e-07, -2}),
                       }));
}

TEST_F(SpssImport, StringsKeepEveryCharacterAndNamesAreCut) {
  const std::string sav = write_sav({{"s1", 1, nullptr, {}, {"M", ""}},
                                     {"s8", 8, nullptr, {}, {"ABCDEFGH", "ab"}},
                                     {"s10", 10, nullptr, {}, {"ABCDEFGHIJ", "\xC3\xA9t\xC3\xA9"}},
                                     {"income2019", 0, nullptr, {1, 2}, {}}},
                                    2);
  // The upper-case extension is replaced by a lower-case .zvd, while the rest of the name keeps
  // its case.
  ASSERT_EQ(import("Survey.SAV", sav), 1);
  ASSERT_TRUE(QFileInfo::exists(qpath("Survey.zvd")));
  // ReadStat gives a string's length as its storage width, a multiple of 8.
  Variable s1 = Variable::string("s1", 8, {"M", ""});
  // The expected value goes with the storage width and not with the declared length: s1, declared
  // with length 1, has the same 27 as s8, and width 16 has 51.
  s1.reserved12 = 27;
  Variable s8 = Variable::string("s8", 8, {"ABCDEFGH", "ab"});
  s8.reserved12 = 27;
  // The text goes in as UTF-8 and comes out in a single-byte encoding: the two bytes C3 A9 become
  // the one byte E9.
  Variable s10 = Variable::string("s10", 16, {"ABCDEFGHIJ", "\xE9t\xE9"});
  s10.reserved12 = 51;
  // income2019 is cut to its first eight characters, income20.
  expect_file("Survey.zvd", imported({s1, s8, s10, Variable::numeric("income20", {1, 2})}));
}

TEST_F(SpssImport, NoCasesGiveTheVariablesAlone) {
  const std::string sav = write_sav({{"A", 0, nullptr, {}, {}}}, 0);
  ASSERT_EQ(import("empty.sav", sav), 1);
  Sheet want = imported({Variable::numeric("A", {})});
  // The row count is set by hand, as the one variable has no cells.
  want.rowCount = 0;
  expect_file("empty.zvd", want);
}

TEST_F(SpssImport, ABadFileOrAHeldTargetWritesNothing) {
  std::string junk;
  // A fixed formula makes the junk the same on every run: the first bytes are 11, 48 and 85, and
  // the mask keeps each within one byte.
  for (int i = 0; i < 100; ++i) junk.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  std::string messages;
  EXPECT_EQ(import("x.sav", junk, &messages), 0);
  // The message text itself ends in a backslash and an n; the real line end comes after them.
  EXPECT_EQ(messages, "MSG 11012: Error in opening this SPSS file.\\n\n");
  EXPECT_FALSE(QFileInfo::exists(qpath("x.zvd")));

  const std::string target = write_sheet("held.zvd", zav_fixture::f3_sheet());
  const zav_fixture::Bytes before = zav_fixture::read_file(target);
  bool ok = false;
  // `doc` must stay alive until the end of the test, since the open document is what holds the
  // target file.
  auto doc = open(target, &ok);
  ASSERT_TRUE(ok);
  // The input is a valid file, so the refusal can only come from the held target.
  EXPECT_EQ(import("held.sav", write_sav({{"A", 0, nullptr, {1}, {}}}, 1), &messages), 0);
  EXPECT_EQ(messages, "MSG -: Cannot save file " + target + ".\n");
  EXPECT_TRUE(zav_fixture::read_file(target) == before);
}

TEST_F(SpssImport, AnExportedSheetComesBackBitForBit) {
  const std::string source = write_sheet("f3.zvd", zav_fixture::f3_sheet());
  bool ok = false;
  auto doc = open(source, &ok);
  ASSERT_TRUE(ok);
  doc->PrepareSaveSelection();
  ASSERT_TRUE(doc->ExportSpssFile(qpath("f3back.sav")));
  // The sheet is written beside its input as f3back.zvd, so the original f3.zvd, still open in
  // `doc`, is not touched.
  ASSERT_EQ(import_spss_file(qpath("f3back.sav")), 1);
  auto back = open(path("f3back.zvd"), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back->GetVariableCount(), 3);
  for (int k : {1, 2}) {
    const std::vector<double> a = doc->ReadNumericColumn(k), b = back->ReadNumericColumn(k);
    ASSERT_EQ(a.size(), b.size());
    // memcmp compares all eight bytes, so a difference that == would hide, such as the sign of a
    // zero, fails as well.
    for (std::size_t r = 0; r < a.size(); ++r) EXPECT_EQ(std::memcmp(&a[r], &b[r], 8), 0) << k << " " << r;
  }
  EXPECT_EQ(back->GetColumn(3)->text(1), "abc");
  EXPECT_EQ(back->GetColumn(3)->text(2), "");
  EXPECT_EQ(back->GetColumn(3)->text(3), "ABCDEFGH");
}

}  // namespace
