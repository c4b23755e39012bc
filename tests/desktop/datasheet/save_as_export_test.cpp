// Save As: subset files, case marking, the tab-delimited export and the
// SPSS export (read back with ReadStat's own parser).
#include <readstat.h>
#include <sys/resource.h>

#include <QDir>
#include <csignal>
#include <cstring>
#include <map>

#include "decimal_comma_locale.h"
#include "sheet_test_support.h"

using namespace zav_fixture;

namespace {

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Copies four bytes in the machine's own byte order, which works at unaligned offsets. There is no
// bounds check, so off + 4 must not exceed the size of the buffer.
std::int32_t i32_at(const Bytes& b, std::size_t off) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

// What ReadStat's parser finds in an SPSS system file.
struct SavVariable {
  std::string label;
  readstat_measure_t measure = READSTAT_MEASURE_UNKNOWN;
  readstat_type_t type = READSTAT_TYPE_DOUBLE;
  // A single missing value appears as a range whose two ends are equal, for example (99, 99).
  std::vector<std::pair<double, double>> missing;  // (lo, hi)
};
// The two handlers below fill this during one parse. Row numbers in the keys start at 1, as in the
// data sheet.
struct SavContents {
  std::vector<std::string> names;
  std::map<std::string, SavVariable> variables;
  std::map<std::pair<int, std::string>, std::string> strings;  // (row, name) -> text
  std::map<std::pair<int, std::string>, double> numbers;
  // Has an entry for each cell read, true or false. A system-missing number gets no entry in
  // numbers, where operator[] would create a 0 for it, so look here first.
  std::map<std::pair<int, std::string>, bool> system_missing;
};

// ReadStat hands back the pointer given to readstat_parse_sav as ctx, which must therefore be a
// SavContents. Names are also kept in a list because the map loses the file's order.
int on_variable(int, readstat_variable_t* var, const char*, void* ctx) {
  auto* c = static_cast<SavContents*>(ctx);
  const std::string name = readstat_variable_get_name(var);
  SavVariable v;
  // The label pointer is null for a variable without a label, and building a std::string from null
  // is undefined.
  v.label = readstat_variable_get_label(var) ? readstat_variable_get_label(var) : "";
  v.measure = readstat_variable_get_measure(var);
  v.type = readstat_variable_get_type(var);
  for (int i = 0; i < readstat_variable_get_missing_ranges_count(var); ++i)
    v.missing.emplace_back(readstat_double_value(readstat_variable_get_missing_range_lo(var, i)),
                           readstat_double_value(readstat_variable_get_missing_range_hi(var, i)));
  c->names.push_back(name);
  c->variables[name] = v;
  return READSTAT_HANDLER_OK;
}

// ReadStat counts rows from 0, hence the + 1. Returning anything but READSTAT_HANDLER_OK from a
// handler would end the parse.
int on_value(int row, readstat_variable_t* var, readstat_value_t value, void* ctx) {
  auto* c = static_cast<SavContents*>(ctx);
  const auto key = std::make_pair(row + 1, std::string(readstat_variable_get_name(var)));
  c->system_missing[key] = readstat_value_is_system_missing(value) != 0;
  if (readstat_value_type(value) == READSTAT_TYPE_STRING)
    c->strings[key] = readstat_string_value(value) ? readstat_string_value(value) : "";
  else if (!readstat_value_is_system_missing(value))
    c->numbers[key] = readstat_double_value(value);
  return READSTAT_HANDLER_OK;
}

// Both handlers must be set before the parse starts. When it fails, contents may already be partly
// filled, so callers check the result before reading it.
bool parse_sav(const std::string& path, SavContents* contents) {
  readstat_parser_t* parser = readstat_parser_init();
  readstat_set_variable_handler(parser, on_variable);
  readstat_set_value_handler(parser, on_value);
  const readstat_error_t err = readstat_parse_sav(parser, path.c_str(), contents);
  readstat_parser_free(parser);
  return err == READSTAT_OK;
}

}  // namespace

class SaveAsTest : public SheetTest {
 protected:
  // Writes the three-variable, three-row f3 sheet and opens it. The name parameter lets one test
  // have several such sheets in the same folder.
  std::unique_ptr<CZAVGridDoc> f3(const std::string& name = "f3.zvd") {
    bool ok = false;
    auto doc = open(write_sheet(name, f3_sheet()), &ok);
    EXPECT_TRUE(ok);
    doc->SetPathName(qpath(name));
    return doc;
  }
  // Numbers count from 1. The tests call this after PrepareSaveSelection, and the list, its count
  // and the all-variables flag are set together so that they agree: {1, 3} of three variables
  // gives a count of 2 and a flag of 0.
  static void keep_variables(CZAVGridDoc& doc, std::vector<int> numbers) {
    SaveSelection& s = doc.GetSaveSelection();
    s.variableNumbers = numbers;
    s.variablesToSave = static_cast<int>(numbers.size());
    s.allVariables = static_cast<int>(numbers.size()) == doc.GetVariableCount() ? 1 : 0;
  }
};

TEST_F(SaveAsTest, SubsetWithOneVariableLeftOutOpensInANewWindow) {
  auto doc = f3();
  std::vector<QString> opened;
  // Stands in for the real opener and records each path it is asked to open.
  CZAVGridDoc::SetDocumentOpener([&](const QString& p) {
    opened.push_back(p);
    return true;
  });
  doc->PrepareSaveSelection();
  keep_variables(*doc, {1, 3});
  const bool ok = doc->PerformSaveAs(qpath("sub.zvd"), QStringLiteral("zvd"));
  // The opener is cleared before the first ASSERT, because a failed ASSERT returns at once and
  // would leave a lambda that refers to the destroyed local list.
  CZAVGridDoc::SetDocumentOpener({});
  ASSERT_TRUE(ok);
  const Bytes sub = read_file(path("sub.zvd"));
  // 176 + 2 x 9 + 204 (V1's labels) + 8 + 2 x (48 + 3 x 8).
  EXPECT_EQ(sub.size(), 550u);
  // Offset 116 is the kind of data, not the number of variables: the matrix subset further down
  // keeps one variable and has 2 here as well. Offset 144 counts the label sets, and only V1's is
  // kept.
  EXPECT_EQ(i32_at(sub, 116), 2);
  EXPECT_EQ(i32_at(sub, 144), 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], qpath("sub.zvd"));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("f3.zvd"));
  EXPECT_EQ(doc->GetPathName(), qpath("f3.zvd"));
  bool opened_ok = false;
  auto back = open(path("sub.zvd"), &opened_ok);
  ASSERT_TRUE(opened_ok);
  // With V2 gone, S1 moves up to second place. Names are indexed from 0 but columns from 1, so S1
  // is name 1 and column 2.
  EXPECT_EQ(back->GetVariableName(0), "V1");
  EXPECT_EQ(back->GetVariableName(1), "S1");
  EXPECT_EQ(back->GetColumn(2)->text(3), "ABCDEFGH");
  EXPECT_EQ(back->ReadNumericColumn(1), (std::vector<double>{1.0, 2.5, 1.0e35}));
}

TEST_F(SaveAsTest, SelectedCasesAreTheSelectedRows) {
  auto doc = f3();
  doc->PrepareSaveSelection();
  // The mode has to be set before MarkCases, which uses it to work out how many cases will be
  // saved.
  doc->GetSaveSelection().caseMode = 1;
  doc->MarkCases({2, 3});
  EXPECT_EQ(doc->GetSaveSelection().casesToSave, 2);
  ASSERT_TRUE(doc->PerformSaveAs(qpath("rows.zvd"), QStringLiteral("zvd")));
  bool ok = false;
  auto back = open(path("rows.zvd"), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(back->GetRowCount(), 2);
  EXPECT_EQ(back->ReadNumericColumn(2), (std::vector<double>{1.5e-07, 3.0}));

  // Not-selected cases: the other row.
  doc->PrepareSaveSelection();
  // In mode -1 the flags still mark the rows passed in, while the count is of the others: rows 2
  // and 3 give flags 0, 1, 1 and 3 - 2 = 1 case to save.
  doc->GetSaveSelection().caseMode = -1;
  doc->MarkCases({2, 3});
  EXPECT_EQ(doc->GetSaveSelection().casesToSave, 1);
  EXPECT_EQ(doc->GetSaveSelection().caseFlags, (std::vector<std::int32_t>{0, 1, 1}));
}

TEST_F(SaveAsTest, NoSelectionSavesAllCases) {
  auto doc = f3();
  // An empty list and a list of every row end the same way: the user is told, and the mode falls
  // back to 0 with all three cases.
  for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{1, 2, 3}}) {
    doc->PrepareSaveSelection();
    doc->GetSaveSelection().caseMode = 1;
    const std::string messages = messages_of([&] { doc->MarkCases(rows); });
    EXPECT_EQ(messages, "MSG -:  All cases are saved since there is no selection list.\n");
    EXPECT_EQ(doc->GetSaveSelection().caseMode, 0);
    EXPECT_EQ(doc->GetSaveSelection().casesToSave, 3);
  }
}

TEST_F(SaveAsTest, MatrixSubsetIsRawDataWithAllRows) {
  bool ok = false;
  auto doc = open(write_sheet("m.zvd", matrix_sheet({"V1", "V2"}, {{4, 2, 1, 0}, {2, 9, 1, 0}}, 50)), &ok);
  ASSERT_TRUE(ok);
  doc->PrepareSaveSelection();
  keep_variables(*doc, {2});
  ASSERT_TRUE(doc->PerformSaveAs(qpath("msub.zvd"), QStringLiteral("zvd")));
  const Bytes sub = read_file(path("msub.zvd"));
  // A matrix with a variable left out is no longer a matrix, so the kind becomes 2. One variable
  // remains, and all 4 rows are kept, including the two below the matrix itself.
  EXPECT_EQ(i32_at(sub, 116), 2);
  EXPECT_EQ(i32_at(sub, 120), 1);
  EXPECT_EQ(i32_at(sub, 124), 4);
}

TEST_F(SaveAsTest, SubsetOntoAHeldFileIsRefused) {
  auto doc = f3();
  // This second document has to stay alive during the save, since it is what holds other.zvd.
  auto other = f3("other.zvd");
  doc->PrepareSaveSelection();
  keep_variables(*doc, {1});
  bool ok = true;
  const std::string messages =
      messages_of([&] { ok = doc->PerformSaveAs(qpath("other.zvd"), QStringLiteral("zvd")); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Cannot save file " + path("other.zvd") + ".\n");
  EXPECT_EQ(read_file(path("other.zvd")), build_zvd(f3_sheet()));
}

TEST_F(SaveAsTest, TabExportWritesExactNumbersAndQuotedTexts) {
  // Numbers are written in short form, a missing number as *, and texts in single quotes even when
  // empty.
  const std::string expected = "V1\tV2\tS1\n1\t0.1\t'abc'\n2.5\t1.5e-07\t''\n*\t3\t'ABCDEFGH'\n";
  // The second pass runs under a decimal-comma locale and must produce the same bytes, with points
  // in 0.1 and 2.5. The locale object lasts for one pass of the loop.
  for (bool german : {false, true}) {
    std::unique_ptr<DecimalCommaLocale> locale;
    if (german) {
      locale = std::make_unique<DecimalCommaLocale>();
      ASSERT_TRUE(locale->active());
    }
    auto doc = f3(german ? "g.zvd" : "f3.zvd");
    doc->PrepareSaveSelection();
    const std::string target = german ? "g.dat" : "f3.dat";
    std::string messages;
    messages = messages_of([&] { doc->PerformSaveAs(qpath(target), QStringLiteral("dat")); });
    EXPECT_EQ(messages, "MSG 11024: Saving tab delimited rawdata file complete.\n");
    EXPECT_EQ(text_of(read_file(path(target))), expected) << (german ? "decimal comma" : "C");
  }
}

TEST_F(SaveAsTest, TabExportWritesTheMissingCodeAndTakesTheFilterExtension) {
  auto doc = f3();
  doc->PrepareSaveSelection();
  doc->GetSaveSelection().writeMissingCode = 1;
  doc->GetSaveSelection().missingCode = -9;
  messages_of([&] { doc->PerformSaveAs(qpath("part"), QStringLiteral("dat")); });
  const std::string text = text_of(read_file(path("part.dat")));
  // Searching from size - 2 steps over the final newline and finds the one that ends the previous
  // line, so last + 1 is where the last row begins.
  const std::size_t last = text.rfind('\n', text.size() - 2);
  EXPECT_EQ(text.substr(last + 1), "-9\t3\t'ABCDEFGH'\n");
}

TEST_F(SaveAsTest, SpssExportDeclaresMissingValuesMeasuresAndLabels) {
  auto doc = f3();
  DataSheetVariableRecord& v1 = doc->GetVariableRecord(0);
  // Kind 4 is exported as a range built from the second and third codes with the lower end first:
  // 10 and 5 become (5, 10), and 99 is not declared. Kind 1 declares its first code alone, as (99,
  // 99).
  v1.missingKind = 4;
  v1.missingCode1 = 99;
  v1.missingCode2 = 10;
  v1.missingCode3 = 5;
  DataSheetVariableRecord& v2 = doc->GetVariableRecord(1);
  v2.missingKind = 1;
  v2.missingCode1 = 99;
  doc->PrepareSaveSelection();
  const std::string messages =
      messages_of([&] { doc->PerformSaveAs(qpath("f3.sav"), QStringLiteral("sav")); });
  // The expected text contains a literal backslash and n, followed by the real line break.
  EXPECT_EQ(messages, "MSG 11022: Saving SPSS file complete.\\n\n");
  SavContents sav;
  ASSERT_TRUE(parse_sav(path("f3.sav"), &sav));
  EXPECT_EQ(sav.names, (std::vector<std::string>{"V1", "V2", "S1"}));
  EXPECT_EQ(sav.variables["V1"].missing, (std::vector<std::pair<double, double>>{{5, 10}}));
  EXPECT_EQ(sav.variables["V2"].missing, (std::vector<std::pair<double, double>>{{99, 99}}));
  EXPECT_EQ(sav.variables["V1"].measure, READSTAT_MEASURE_SCALE);
  EXPECT_EQ(sav.variables["S1"].measure, READSTAT_MEASURE_UNKNOWN);
  EXPECT_EQ(sav.variables["S1"].type, READSTAT_TYPE_STRING);
  EXPECT_EQ(sav.variables["V2"].label, "V2");
  EXPECT_EQ(sav.variables["S1"].label, "S1");
  auto at = [](int row, const char* name) { return std::make_pair(row, std::string(name)); };
  // V1's third value is 1.0e35 in the sheet and must arrive in SPSS as system-missing, not as a
  // huge number.
  EXPECT_TRUE(sav.system_missing[at(3, "V1")]);
  EXPECT_EQ(sav.numbers[at(2, "V2")], 1.5e-07);
  EXPECT_EQ(sav.numbers[at(2, "V1")], 2.5);
  EXPECT_EQ(sav.strings[at(3, "S1")], "ABCDEFGH");
  EXPECT_EQ(sav.strings[at(1, "S1")], "abc");
}

TEST_F(SaveAsTest, FailedSpssExportLeavesNoFile) {
  auto doc = f3();
  doc->PrepareSaveSelection();
  std::string messages;
  {
    // The sheet is written and opened before the limit starts, and the inner block confines the
    // limit to the export.
    FileSizeLimit limit(300);
    messages = messages_of([&] { doc->PerformSaveAs(qpath("f3.sav"), QStringLiteral("sav")); });
  }
  EXPECT_EQ(messages, "MSG 11023: Error in saving SPSS file.\n");
  EXPECT_FALSE(QFile::exists(qpath("f3.sav")));
  // The one file left is f3.zvd. Hidden files are counted too, so a leftover temporary file would
  // also fail this check.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
