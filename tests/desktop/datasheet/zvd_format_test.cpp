// The .zvd reader and writer of the data-sheet document against files laid
// down by the fixture writer: whole-file round trip, zavcalc's variant, the
// checks that refuse damaged files, filler bytes, and examples/hs9.zvd.
#include <QDir>
#include <cstring>

#include "sheet_test_support.h"

using namespace zav_fixture;

namespace {

// Lays down sheets with build_zvd, opens them through the document under test, and checks the
// cells, the header and the bytes a save puts back. build_zvd is the yardstick: the save tests
// compare with its output or look at fixed offsets in the saved file. The damage cases each lay
// down one bad file and expect a failed open, one message and an empty document. i32_at joins four
// bytes, lowest first, and does so in an unsigned integer so that no shift reaches the sign bit of
// a signed one.
std::int32_t i32_at(const Bytes& b, std::size_t off) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b.at(off + i)) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

class ZvdFormatTest : public SheetTest {};

TEST_F(ZvdFormatTest, F3FixtureHasTheDocumentedSize) {
  // 176 header + 3 x 9 names + 204 label record + 8 marker + 3 x (48 + 3 x 8).
  EXPECT_EQ(build_zvd(f3_sheet()).size(), 176u + 27u + 204u + 8u + 3u * 72u);
  // The sum spelled out: 176 + 27 + 204 + 8 + 216. The label test below takes its 204 bytes off
  // this 631, so a change of the fixture's layout has to be carried there too.
  EXPECT_EQ(build_zvd(f3_sheet()).size(), 631u);
}

TEST_F(ZvdFormatTest, OpensEveryColumnInFull) {
  bool ok = false;
  auto doc = open(write_sheet("f3.zvd", f3_sheet()), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(doc->GetVariableCount(), 3);
  EXPECT_EQ(doc->GetRowCount(), 3);
  EXPECT_EQ(doc->GetVariableName(2), "S1");
  // One more than the variables: these are columns 1 to 3, while GetVariableName counts from 0. S1
  // is therefore name 2 and column 3.
  EXPECT_EQ(doc->GetColumnCount(), 4);
  const std::vector<double> v1 = doc->ReadNumericColumn(1);
  const std::vector<double> v2 = doc->ReadNumericColumn(2);
  EXPECT_EQ(v1, (std::vector<double>{1.0, 2.5, 1.0e35}));
  EXPECT_EQ(v2, (std::vector<double>{0.1, 1.5e-07, 3.0}));
  EXPECT_EQ(doc->GetColumn(3)->text(1), "abc");
  EXPECT_EQ(doc->GetColumn(3)->text(2), "");
  EXPECT_EQ(doc->GetColumn(3)->text(3), "ABCDEFGH");  // exactly the width: no terminator
  ASSERT_EQ(doc->GetValueLabels().size(), 1u);
  EXPECT_EQ(doc->GetValueLabels()[0].name(), "V1");
  EXPECT_TRUE(doc->GetDataFile().is_open());
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(ZvdFormatTest, OpenedAndSavedFileIsByteForByteTheSame) {
  const std::string p = write_sheet("f3.zvd", f3_sheet());
  const Bytes before = read_file(p);
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  // The save goes onto the very file the document still holds open, so its own hold must not keep
  // it from writing there.
  ASSERT_TRUE(doc->OnSaveDocument(QString::fromStdString(p)));
  const Bytes after = read_file(p);
  EXPECT_EQ(after, before);
  EXPECT_EQ(std::string(after.begin() + 78, after.begin() + 90), "ZOZAZUZAR   ");
  EXPECT_EQ(std::string(after.begin() + 90, after.begin() + 97), "ZAVW603");
  // Nothing but the sheet is left in the folder (no temporary file).
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ZvdFormatTest, LabelRecordOfNoVariableIsNeitherCountedNorWritten) {
  Sheet s = f3_sheet();
  s.labels[0].variableName = "OLD";
  const std::string p = write_sheet("old.zvd", s);
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(doc->OnSaveDocument(QString::fromStdString(p)));
  const Bytes after = read_file(p);
  EXPECT_EQ(after.size(), 427u);  // 631 - 204
  // Offset 144 holds the number of label records. It has to drop to 0 together with the record,
  // since a reader that still expected one would look for the marker 204 bytes too far on.
  EXPECT_EQ(i32_at(after, 144), 0);
  // The marker follows the name table directly.
  EXPECT_EQ(std::memcmp(after.data() + 176 + 27, "$$&&$$&&", 8), 0);
}

// The variant leaves the variables and cells as they are, so both documents are asked for the edit
// text of the same nine cells, numbers and strings alike.
TEST_F(ZvdFormatTest, ZavcalcCopyOpensWithTheSameCells) {
  Sheet s = f3_sheet();
  s.version = "ZAVW602";
  s.missingMark = "";
  s.sampleSize = 3;
  bool ok = false;
  auto zavcalc = open(write_sheet("calc.zvd", s), &ok);
  ASSERT_TRUE(ok);
  auto own = open(write_sheet("own.zvd", f3_sheet()), &ok);
  ASSERT_TRUE(ok);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r)
      EXPECT_EQ(zavcalc->CellEditText(r, c), own->CellEditText(r, c)) << r << "," << c;
}

TEST_F(ZvdFormatTest, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    Bytes b = build_zvd(f3_sheet());
    b.resize(100);
    cases.push_back({"100-byte file", b});
  }
  {
    Sheet s = f3_sheet();
    s.version = "ZAVX603";
    cases.push_back({"version ZAVX603", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.variableCount = -1;
    cases.push_back({"variables -1", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    // The largest 32-bit integer. At eight bytes a cell one column would need about 17 GB, and a
    // size worked out in 32 bits could wrap round and look small enough for the file.
    s.rowCount = 2147483647;
    cases.push_back({"rows 2147483647", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.variables[2].width = 0;
    s.variables[2].texts.clear();
    cases.push_back({"string width 0", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.variables[0].width = 4;
    cases.push_back({"numeric width 4", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.labels[0].entryCount = 16;
    cases.push_back({"label entry count 16", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.variables[2].cutCellBytes = 1;
    cases.push_back({"last column one byte short", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.variables[1].type = 3;
    cases.push_back({"type 3", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.variables[1].fillerCount = -1;
    cases.push_back({"filler -1", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.labelCount = 1000000;
    cases.push_back({"label records past the end", build_zvd(s)});
  }
  {
    Sheet s;
    // Without variables there are no cell bytes for the file to run short of, so the row count has
    // to be refused for its own sake.
    s.rowCount = 2147483647;  // no variables: no cells, but rows
    cases.push_back({"no variables, rows 2147483647", build_zvd(s)});
  }
  {
    Sheet s = f3_sheet();
    s.rowCount = 0;
    for (auto& v : s.variables) {
      v.numbers.clear();
      v.texts.clear();
    }
    // Zero rows times any width is zero bytes, so comparing the cells with the file's length
    // cannot catch this width.
    s.variables[2].width = 1000000000;
    cases.push_back({"no rows, string width 1e9", build_zvd(s)});
  }
  for (const Case& c : cases) {
    const std::string p = path("bad.zvd");
    ASSERT_TRUE(write_file(p, c.bytes));
    // Set to true beforehand, so that the refusal has to write false.
    bool ok = true;
    std::string messages;
    auto doc = open(p, &ok, &messages);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(messages, "MSG -: Unexpected file format.\n") << c.what;
    EXPECT_EQ(doc->GetVariableCount(), 0) << c.what;
    EXPECT_EQ(doc->GetColumnCount(), 0) << c.what;
    EXPECT_FALSE(doc->GetDataFile().is_open()) << c.what;
  }
}

TEST_F(ZvdFormatTest, FillerBytesAreSkippedAndSavedAsNone) {
  Sheet s = f3_sheet();
  s.variables[1].fillerCount = 4;
  const std::string p = write_sheet("filler.zvd", s);
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{0.1, 1.5e-07, 3.0}));
  ASSERT_TRUE(doc->OnSaveDocument(QString::fromStdString(p)));
  // Four filler bytes went in and none came out: the saved file equals the plain sheet's.
  EXPECT_EQ(read_file(p), build_zvd(f3_sheet()));
}

TEST_F(ZvdFormatTest, BytesAfterTheLastColumnDisturbNothing) {
  Sheet s = f3_sheet();
  // The length is checked as a lower bound: 37 bytes too many are let pass, while one byte too few
  // is refused above.
  s.trailing = Bytes(37, 0xAB);
  bool ok = false;
  auto doc = open(write_sheet("tail.zvd", s), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{0.1, 1.5e-07, 3.0}));
  EXPECT_EQ(doc->GetColumn(3)->text(3), "ABCDEFGH");
}

TEST_F(ZvdFormatTest, MatrixSheetHasTwoMoreRowsThanVariables) {
  std::vector<std::vector<double>> cols(5, std::vector<double>(7, 0.0));
  for (int i = 0; i < 5; ++i) {
    cols[i][i] = 1.0;
    // Row 5, counted from 0, is the first of the two extra rows and holds ones; row 6 stays zero.
    // The five rows above them form the identity matrix. With 6 rows, one short of 5 + 2, the same
    // sheet is refused below.
    cols[i][5] = 1.0;
  }
  const std::vector<std::string> names = {"V1", "V2", "V3", "V4", "V5"};
  bool ok = false;
  auto doc = open(write_sheet("m5.zvd", matrix_sheet(names, cols, 50)), &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(doc->IsMatrix());
  EXPECT_EQ(doc->GetRowCount(), 7);
  EXPECT_EQ(doc->header().sampleSize, 50);

  Sheet wrong = matrix_sheet(names, cols, 50);
  wrong.rowCount = 6;
  std::string messages;
  open(write_sheet("m5bad.zvd", wrong), &ok, &messages);
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Unexpected file format.\n");
}

TEST_F(ZvdFormatTest, ExampleHs9IsWhatTheFixtureWriterMakes) {
  const Bytes data = read_file(std::string(ZAV_EXAMPLES_DIR) + "/hs9.dat");
  ASSERT_FALSE(data.empty());
  Sheet s;
  ASSERT_TRUE(sheet_from_free_format(std::string(data.begin(), data.end()), "hs9.zvd", &s));
  EXPECT_EQ(read_file(std::string(ZAV_EXAMPLES_DIR) + "/hs9.zvd"), build_zvd(s));

  // It opens as 9 variables V1 .. V9 over 301 cases; the first line of
  // hs9.dat is 3.33333330 7.75 0.375 ...
  const std::string copy = path("hs9.zvd");
  ASSERT_TRUE(write_file(copy, read_file(std::string(ZAV_EXAMPLES_DIR) + "/hs9.zvd")));
  bool ok = false;
  auto doc = open(copy, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(doc->GetVariableCount(), 9);
  EXPECT_EQ(doc->GetRowCount(), 301);
  EXPECT_EQ(doc->GetVariableName(8), "V9");
  // Exact equality holds because the text 3.33333330 and the literal 3.3333333 give the same
  // double.
  EXPECT_EQ(doc->ReadNumericColumn(1)[0], 3.3333333);
  EXPECT_EQ(doc->ReadNumericColumn(3)[0], 0.375);
}

TEST_F(ZvdFormatTest, HeldFileCannotBeOpenedTwice) {
  const std::string p = write_sheet("f3.zvd", f3_sheet());
  bool ok = false;
  auto first = open(p, &ok);
  ASSERT_TRUE(ok);
  std::string messages;
  auto second = open(p, &ok, &messages);
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Cannot open file " + p + ".\n");
  first.reset();  // closing the first releases the hold
  auto third = open(p, &ok);
  EXPECT_TRUE(ok);
}

TEST_F(ZvdFormatTest, ReadVariableColumnReadsTheHeldFile) {
  Sheet s = f3_sheet();
  s.variables[0].fillerCount = 3;
  bool ok = false;
  auto doc = open(write_sheet("f3.zvd", s), &ok);
  ASSERT_TRUE(ok);
  // The buffers change; the held file does not.
  ASSERT_TRUE(doc->StoreCellText(1, 2, QStringLiteral("8")));
  double numbers[3] = {};
  ASSERT_TRUE(doc->ReadVariableColumn(numbers, nullptr, 2));
  EXPECT_EQ(numbers[0], 0.1);
  EXPECT_EQ(numbers[1], 1.5e-07);
  char texts[24] = {};
  ASSERT_TRUE(doc->ReadVariableColumn(nullptr, texts, 3));
  // The cells lie end to end, eight bytes each, so the third starts at 16. It fills its width and
  // has no terminator, hence the explicit length.
  EXPECT_EQ(std::string(texts + 16, 8), "ABCDEFGH");
  EXPECT_FALSE(doc->ReadVariableColumn(numbers, nullptr, 4));
  // Released (as for a model run): nothing to read; taken again: readable.
  doc->GetDataFile().close();
  EXPECT_FALSE(doc->ReadVariableColumn(numbers, nullptr, 1));
  ASSERT_TRUE(doc->GetDataFile().open_again());
  EXPECT_TRUE(doc->ReadVariableColumn(numbers, nullptr, 1));
  EXPECT_EQ(numbers[1], 2.5);
}
