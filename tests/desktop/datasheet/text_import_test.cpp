// Import of raw text, covariance matrices and simulation files: each file
// written is compared byte for byte with the fixture writer's file for the
// values known by construction.
#include "datasheet/text_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "platform/private_temp_folder.h"
#include "sheet_test_support.h"

namespace {

using zav_fixture::kEmpty;
using zav_fixture::Sheet;
using zav_fixture::Variable;

// The settings go both ways: a test fills them before import(), and the importer writes back what
// it found, such as the case count or the input kind. GoogleTest makes a new fixture for each
// test, so they start from their defaults there, but within one test they carry over from one
// import to the next.
class TextImport : public SheetTest {
 protected:
  // Writes `text` as `name`, imports it with the settings; the MSG lines go
  // to `messages`. Returns the importer's result.
  int import(const std::string& name, const std::string& text, std::string* messages = nullptr) {
    EXPECT_TRUE(zav_fixture::write_file(path(name), zav_fixture::Bytes(text.begin(), text.end())));
    // A new importer for each call; only `settings` links one import to the next.
    TextImporter importer(settings, lineBufferSize, 102400);
    int result = 0;
    const std::string out = messages_of([&] { result = importer.import_text_data(qpath(name)); });
    if (messages) *messages = out;
    return result;
  }
  // The header's file-name field of a sheet imported from `name` here: the
  // whole path when it has at most 29 characters, else the file name, with
  // its last three characters "zvd".
  std::string header_name(const std::string& name) const {
    // The length of the scratch folder's path differs between machines, so the expected field has
    // to be worked out at run time. For a path of 35 characters ending in /e.dat it is e.zvd.
    std::string text = path(name);
    if (text.size() > 29) text = text.substr(text.rfind('/') + 1);
    return text.substr(0, text.size() - 3) + "zvd";
  }
  // The fixture writer's file for an imported sheet.
  Sheet imported(const std::string& fileName, std::vector<Variable> variables, std::int32_t kind = 2,
                 std::int32_t sampleSize = 0) {
    Sheet s;
    s.kind = kind;
    // The ending is put back to "dat" only to give header_name an input name. The endings used
    // here all have three letters, so the length it tests is the same for a .cov or .zvt input.
    s.fileName = header_name(fileName.substr(0, fileName.size() - 3) + "dat");
    s.programId = "ZOZAZUZAR";
    s.sampleSize = sampleSize;
    s.variables = std::move(variables);
    return s;
  }
  void expect_file(const std::string& name, const Sheet& expected) {
    const zav_fixture::Bytes got = zav_fixture::read_file(path(name));
    const zav_fixture::Bytes want = zav_fixture::build_zvd(expected);
    // Equal sizes are required first, because std::mismatch is given no end for `want`.
    ASSERT_EQ(got.size(), want.size()) << name;
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_TRUE(diff.first == got.end())
        << name << " differs from the fixture at byte " << (diff.first - got.begin());
  }
  bool exists(const std::string& name) const { return QFileInfo::exists(qpath(name)); }

  RawDataSettings settings;
  int lineBufferSize = 65535;
};

// The first record is all words, which raises the question about names. The rest covers a quoted
// word, a plain word and a number with an exponent.
const char kSurvey[] = "AGE SEX WEIGHT NAME\n31 1 70.5 'Ann'\n45 2 1.5E+02 Bob\n";

TEST_F(TextImport, FirstRecordOfWordsBecomesNamesOnYes) {
  std::string messages;
  // The answer has to be queued before the import, because the question is asked while import()
  // runs.
  queue_message_answer(IDYES);
  ASSERT_EQ(import("survey.dat", kSurvey, &messages), 1);
  EXPECT_EQ(
      messages,
      "MSG 11005: String characters found on the first case, treat this record as variable names?\\n\n");
  // With Yes the first record gives the names and leaves two cases. 1.5E+02 is read as 150, and
  // 'Ann' loses its quotes.
  expect_file("survey.zvd",
              imported("survey.zvd", {Variable::numeric("AGE", {31, 45}), Variable::numeric("SEX", {1, 2}),
                                      Variable::numeric("WEIGHT", {70.5, 150}),
                                      Variable::string("NAME", 8, {"Ann", "Bob"})}));
}

TEST_F(TextImport, FirstRecordOfWordsStaysACaseOnNo) {
  queue_message_answer(IDNO);
  // With No the first record counts as data, so there are three cases and the columns get the
  // default names V1 to V4.
  ASSERT_EQ(import("survey.dat", kSurvey), 1);
  // Every column holds a word, so every column is a string column.
  expect_file("survey.zvd", imported("survey.zvd", {Variable::string("V1", 8, {"AGE", "31", "45"}),
                                                    Variable::string("V2", 8, {"SEX", "1", "2"}),
                                                    Variable::string("V3", 12, {"WEIGHT", "70.5", "1.5E+02"}),
                                                    Variable::string("V4", 8, {"NAME", "Ann", "Bob"})}));
}

TEST_F(TextImport, UnequalFirstRecordsAreRefusedAndNoFileIsWritten) {
  std::string messages;
  // The second record has three values against two in the first, which refuses the whole file.
  EXPECT_EQ(import("short.dat", "1 2\n1 2 3\n", &messages), 0);
  EXPECT_EQ(messages, "MSG 11004: Not all cases have the same number of variables.\n");
  EXPECT_FALSE(exists("short.zvd"));
}

TEST_F(TextImport, ExponentsAndMissingMarksReadAsNumbers) {
  // D is read as an exponent letter like E: 2.5D+01 is 25 and 0.12345678D+01 is 1.2345678. The "*"
  // is the missing mark while the settings have their defaults.
  ASSERT_EQ(import("e.dat", "1.5E+03 1.5E3 2.5D+01 0.12345678D+01\n1 2 * 4\n"), 1);
  expect_file(
      "e.zvd",
      imported("e.zvd", {Variable::numeric("V1", {1500, 1}), Variable::numeric("V2", {1500, 2}),
                         Variable::numeric("V3", {25, kEmpty}), Variable::numeric("V4", {1.2345678, 4})}));
  // With "." as the mark, only a point standing alone is missing; "3." and "-.5" are still read as
  // 3 and -0.5.
  settings.missingMark = ".";
  ASSERT_EQ(import("dot.dat", ".\n3.\n-.5\n"), 1);
  expect_file("dot.zvd", imported("dot.zvd", {Variable::numeric("V1", {kEmpty, 3, -0.5})}));
}

TEST_F(TextImport, AColumnWithAnyWordIsAStringColumn) {
  // The first record holds the word abc, so the question about names is asked here too.
  queue_message_answer(IDNO);
  ASSERT_EQ(import("w.dat", "abc 1\nabc 2\n7 3\n"), 1);
  // The 7 in the third record is kept as text, as one word anywhere in a column makes the whole
  // column a string column.
  expect_file("w.zvd", imported("w.zvd", {Variable::string("V1", 8, {"abc", "abc", "7"}),
                                          Variable::numeric("V2", {1, 2, 3})}));
}

// Quoted words of a tab-delimited file lose their quotes; names from the
// first record keep at most 8 characters.
TEST_F(TextImport, QuotesAreDroppedAndNamesCutToEightCharacters) {
  // Kind 2 is tab-delimited input. No is queued so that the quoted first record stays a case.
  settings.inputKind = 2;
  queue_message_answer(IDNO);
  ASSERT_EQ(import("q.dat", "'Ann'\t1\n'Bob'\t2\n"), 1);
  expect_file("q.zvd", imported("q.zvd", {Variable::string("V1", 8, {"Ann", "Bob"}),
                                          Variable::numeric("V2", {1, 2})}));
  // Back to kind 0, values separated by blanks; the setting would otherwise carry over from the
  // import above.
  settings.inputKind = 0;
  queue_message_answer(IDYES);
  ASSERT_EQ(import("n.dat", "LONGNAME99 B\n1 2\n"), 1);
  expect_file("n.zvd", imported("n.zvd", {Variable::numeric("LONGNAME", {1}), Variable::numeric("B", {2})}));
}

// The sheet an import writes: the input cut before the last "." of its
// file name, plus ".zvd", the case of every letter kept.
TEST_F(TextImport, TheSheetAndCodebookStandBesideTheInput) {
  // Only a "." after the last "/" counts: the points in the folders x.dat and d.x are left alone,
  // y without an extension just gains .zvd, and a.b.DAT loses its last part only.
  const std::pair<const char*, const char*> sheets[] = {
      {"/d/Survey.SAV", "/d/Survey.zvd"},
      {"/d/x.dat/y.dat", "/d/x.dat/y.zvd"},
      {"/d.x/y", "/d.x/y.zvd"},
      {"/d/a.b.DAT", "/d/a.b.zvd"},
  };
  for (const auto& [in, out] : sheets)
    EXPECT_EQ(imported_sheet_path(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
  // No codebook exists yet, so the lower-case name is returned.
  EXPECT_EQ(codebook_path(qpath("sim.zvt")), qpath("sim.cbk"));
  ASSERT_TRUE(zav_fixture::write_file(path("run.CBK"), zav_fixture::Bytes{'1', '\n'}));
  // Once a codebook with the upper-case extension stands beside the input, the path of that file
  // is returned instead.
  EXPECT_EQ(codebook_path(qpath("run.zvt")), qpath("run.CBK"));
}

TEST_F(TextImport, ShortRecordsEndInEmptyCellsAndCommaDelimitersAreChecked) {
  // Kind 1 is comma-delimited input. Here a short record refuses the file, whereas blank-separated
  // input below fills it up with empty cells.
  settings.inputKind = 1;
  ASSERT_EQ(import("c.dat", "1,2,3\n4, 5\n6 7 8\n"), 0) << "the second record has too few values";
  ASSERT_EQ(import("c2.dat", "1,2,3\n4,5,6\n7\n"), 0) << "a record with neither delimiter";
  settings.inputKind = 0;
  // The third record has one value of three, so V2 and V3 end in an empty cell.
  ASSERT_EQ(import("s.dat", "1 2 3\n4 5 6\n7\n"), 1);
  expect_file("s.zvd",
              imported("s.zvd", {Variable::numeric("V1", {1, 4, 7}), Variable::numeric("V2", {2, 5, kEmpty}),
                                 Variable::numeric("V3", {3, 6, kEmpty})}));
}

TEST_F(TextImport, LineEndsOfEveryKindAndTwoLinesPerCase) {
  settings.linesPerCase = 2;
  // The text splits into the lines "1 2", "3", "4", "5 6" and "7" at CR LF, CR, LF, LF and the end
  // of the file. Taken in pairs they make the cases 1 2 3, 4 5 6 and 7, and the last lacks its
  // second line.
  ASSERT_EQ(import("l.dat", "1 2\r\n3\r4\n5 6\n7"), 1);
  expect_file("l.zvd",
              imported("l.zvd", {Variable::numeric("V1", {1, 4, 7}), Variable::numeric("V2", {2, 5, kEmpty}),
                                 Variable::numeric("V3", {3, 6, kEmpty})}));
  // Zero lines per case cannot form a case, so the import is refused and writes no sheet.
  settings.linesPerCase = 0;
  EXPECT_EQ(import("z.dat", "1 2\n"), 0);
  EXPECT_FALSE(exists("z.zvd"));
}

TEST_F(TextImport, FixedColumnsWithImpliedDecimals) {
  settings.inputKind = 4;
  settings.linesPerCase = 2;
  settings.set_layout_size(3);
  const int layout[3][5] = {{1, 1, 4, 0, 2}, {1, 5, 8, 0, 0}, {2, 1, 8, 1, 0}};
  for (int v = 0; v < 3; ++v) {
    settings.recordNumbers[v] = layout[v][0];
    settings.startColumns[v] = layout[v][1];
    settings.endColumns[v] = layout[v][2];
    settings.types[v] = layout[v][3];
    settings.decimals[v] = layout[v][4];
  }
  // Columns 1 to 4 of the first line hold 12, which two implied decimals turn into 0.12; columns 5
  // to 8 hold 1.2 with its own point. The third line ends after column 4, so V2 is empty in the
  // second case.
  ASSERT_EQ(import("f.dat", "  121.2 \nABCDEFGH\n  12\nAB\n"), 1);
  // The importer fills in the case count: four lines at two per case.
  EXPECT_EQ(settings.caseCount, 2);
  expect_file("f.zvd", imported("f.zvd", {Variable::numeric("V1", {0.12, 0.12}),
                                          Variable::numeric("V2", {1.2, kEmpty}),
                                          Variable::string("V3", 8, {"ABCDEFGH", "AB"})}));

  settings.linesPerCase = 0;
  EXPECT_EQ(import("g.dat", "  121.2 \n"), 0);
  // Two lines per case is restored so that the reversed column range, 5 to 3, is the only thing
  // wrong in the next import.
  settings.linesPerCase = 2;
  settings.startColumns[1] = 5;
  settings.endColumns[1] = 3;
  EXPECT_EQ(import("h.dat", "  121.2 \n"), 0);
  EXPECT_FALSE(exists("g.zvd"));
  EXPECT_FALSE(exists("h.zvd"));
}

TEST_F(TextImport, MatricesBecomeCorrelationsWithDeviations) {
  // Kind 6 is a lower triangle, one more value on each line. The case count cannot be read from a
  // matrix, so it is set beforehand and ends up as the sheet's sample size.
  settings.inputKind = 6;
  settings.caseCount = 100;
  ASSERT_EQ(import("t.cov", "1\n0.5 1\n0.3 0.2 1\n"), 1);
  EXPECT_EQ(settings.variableCount, 3);
  // The first rows are the full symmetric matrix, followed by a row of standard deviations and a
  // row of zeros. The number of variables, 3, comes from the input.
  expect_file("t.zvd", imported("t.zvd",
                                {Variable::numeric("V1", {1, 0.5, 0.3, 1, 0}),
                                 Variable::numeric("V2", {0.5, 1, 0.2, 1, 0}),
                                 Variable::numeric("V3", {0.3, 0.2, 1, 1, 0})},
                                10, 100));

  // Kind 5 is a full square matrix.
  settings.inputKind = 5;
  settings.caseCount = 50;
  ASSERT_EQ(import("f.cov", "4 2\n2 9\n"), 1);
  // The variances 4 and 9 give the deviations 2 and 3, so the covariance 2 becomes the correlation
  // 2 / (2 * 3).
  const double r = 2.0 / 6.0;
  // The file is compared byte for byte, so this pins the exact double that the expected
  // correlation must have.
  EXPECT_EQ(r, 0.33333333333333331);
  expect_file(
      "f.zvd",
      imported("f.zvd", {Variable::numeric("V1", {1, r, 2, 0}), Variable::numeric("V2", {r, 1, 3, 0})}, 10,
               50));
  // V2 has variance 0. Its correlations are written as 0, the one with itself included, so there
  // is no division by a zero deviation.
  ASSERT_EQ(import("zero.cov", "4 0\n0 0\n"), 1);
  expect_file(
      "zero.zvd",
      imported("zero.zvd", {Variable::numeric("V1", {1, 0, 2, 0}), Variable::numeric("V2", {0, 0, 0, 0})}, 10,
               50));
}

TEST_F(TextImport, MatrixReadErrors) {
  std::string messages;
  // Three rows of two values are not square; the import is refused without a message.
  settings.inputKind = 5;
  EXPECT_EQ(import("three.cov", "1 0\n0 1\n1 1\n", &messages), 0);
  EXPECT_EQ(messages, "");
  settings.inputKind = 6;
  EXPECT_EQ(import("x.cov", "1\n0.5 x\n", &messages), 0);
  EXPECT_EQ(messages, "MSG 11006: There are non-numeric characters found in your covariance matrix.\\n\n");
  // A third row of a triangle needs three values, and this one stops after the first.
  EXPECT_EQ(import("past.cov", "1\n0.5 1\n0.3\n", &messages), 0) << "a value past the last full row";
  EXPECT_FALSE(exists("three.zvd"));
  EXPECT_FALSE(exists("x.zvd"));
}

// A codebook in zavcalc's layout: lines per set, kinds, two vectors of 23
// counts, then the entries.
std::string codebook(int linesPerSet, int a, int b, int c, const std::vector<std::string>& keys) {
  // The buffer has room for the longest line put through it, an entry of 79 characters with its
  // line end, as long as the key has at most 8.
  char line[128];
  std::string text;
  std::snprintf(line, sizeof line, "        %8d\n", linesPerSet);
  text += line;
  std::snprintf(line, sizeof line, "        %8d%8d%8d\n", a, b, c);
  text += line;
  for (int block = 0; block < 2; ++block) {
    // The 23 counts of a vector are spread over lines of 14, 8 and 1, each in a field eight
    // characters wide.
    for (int count : {14, 8, 1}) {
      text += "        ";
      for (int i = 0; i < count; ++i) text += "       0";
      text += "\n";
    }
  }
  for (const std::string& k : keys) {
    std::snprintf(line, sizeof line, "%-8s%8d %-60s \n", k.c_str(), 2, "PARAMETER ESTIMATES");
    text += line;
  }
  return text;
}

TEST_F(TextImport, SimulationFileNamedByItsCodebook) {
  // The codebook must exist before the import, which looks for it beside sim.zvt under the same
  // base name.
  zav_fixture::write_file(path("sim.cbk"), [] {
    const std::string t = codebook(2, 1, 1, 0, {"PA1", "PA2"});
    return zav_fixture::Bytes(t.begin(), t.end());
  }());
  // Kind 7 is a simulation file, whose variable names come from the codebook.
  settings.inputKind = 7;
  std::string messages;
  ASSERT_EQ(import("sim.zvt",
                   "ANALYSIS USING METHOD = ML   +ROBUST     IN REPLICATION      1\n"
                   "  0.50000000D+00  0.12500000D+02\n"
                   "ANALYSIS USING METHOD = ML   +ROBUST     IN REPLICATION      2\n"
                   " -0.25000000D+00  0.30000000D+01\n",
                   &messages),
            1);
  EXPECT_EQ(messages, "");
  // The importer changes the settings it was given: the kind goes from 7 to 0 and the lines per
  // case become 2, the first number of the codebook.
  EXPECT_EQ(settings.inputKind, 0);
  EXPECT_EQ(settings.linesPerCase, 2);
  // REP_NUM is taken from the replication number at the end of each heading line; the other two
  // columns hold the values of the line below it, named by the codebook's keys in order.
  expect_file("sim.zvd", imported("sim.zvd", {Variable::numeric("REP_NUM", {1, 2}),
                                              Variable::numeric("PA1", {0.5, -0.25}),
                                              Variable::numeric("PA2", {12.5, 3})}));

  // The kind has to be set again because the import above left it at 0. It is also reset when the
  // import fails for want of a codebook.
  settings.inputKind = 7;
  EXPECT_EQ(import("nocbk.zvt", "ANALYSIS USING METHOD = ML\n 1.0\n"), 0);
  EXPECT_EQ(settings.inputKind, 0);
  EXPECT_FALSE(exists("nocbk.zvd"));
}

TEST_F(TextImport, AHeldTargetIsNotOverwritten) {
  const std::string target = write_sheet("held.zvd", zav_fixture::f3_sheet());
  const zav_fixture::Bytes before = zav_fixture::read_file(target);
  bool ok = false;
  // The document keeps the target held for the whole test, so it must not go out of scope before
  // the last check.
  auto doc = open(target, &ok);
  ASSERT_TRUE(ok);
  std::string messages;
  EXPECT_EQ(import("held.dat", "1 2\n", &messages), 0);
  EXPECT_EQ(messages, "MSG -: Cannot save file " + target + ".\n");
  // The refused import must leave the old sheet as it was, byte for byte.
  EXPECT_TRUE(zav_fixture::read_file(target) == before);
}

TEST_F(TextImport, ScratchFileLivesInThePrivateFolderOnly) {
  ASSERT_EQ(import("a.dat", "1\n2\n"), 1);
  // A bare file name is looked up in the current working directory, where no scratch file may
  // appear.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("TAVOBODY&&.TMP")));
  EXPECT_TRUE(QFileInfo::exists(private_temp_path(QStringLiteral("TAVOBODY&&.TMP"))));
  ASSERT_EQ(import("b.dat", "3\n"), 1);
  // The second input is shorter than the first, so a value left over in the scratch file from
  // a.dat would show up here as an extra case.
  expect_file("b.zvd", imported("b.zvd", {Variable::numeric("V1", {3})}));
}

}  // namespace
