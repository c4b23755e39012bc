// Conversion of previous-layout data sheets when they are opened: the
// backup is the old file byte for byte, the converted file is the fixture
// writer's file of the same data in the current layout.
#include "datasheet/old_layout_conversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "sheet_test_support.h"

namespace {

using zav_fixture::kEmpty;
using zav_fixture::LabelRecord;
using zav_fixture::OldSheet;
using zav_fixture::Sheet;
using zav_fixture::Variable;

// The tests build a file in the old layout, open it, which converts it in place, and compare the
// bytes on disk with a file built directly in the current layout.
class OldLayout : public SheetTest {
 protected:
  // The write is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value.
  std::string write_old(const std::string& name, const OldSheet& sheet) {
    const std::string p = path(name);
    EXPECT_TRUE(zav_fixture::write_file(p, zav_fixture::build_old_zvd(sheet)));
    return p;
  }
  // Sets the three missing codes and the kind on a copy, so the same call describes a variable
  // before conversion and, with another kind, after it.
  static Variable coded(Variable v, double c1, double c2, double c3, double kind) {
    v.missingCode1 = c1;
    v.missingCode2 = c2;
    v.missingCode3 = c3;
    v.missingKind = kind;
    return v;
  }
};

TEST_F(OldLayout, AMatrixGainsItsTwoRowsAndKeepsABackup) {
  OldSheet old;
  old.kind = 10;
  old.sampleSize = 75;
  old.fileName = "OLD.ZVD";
  const std::vector<std::vector<double>> m = {
      {1, .5, .3, .2}, {.5, 1, .4, .1}, {.3, .4, 1, .6}, {.2, .1, .6, 1}};
  for (int k = 0; k < 4; ++k) old.variables.push_back(Variable::numeric("X" + std::to_string(k + 1), m[k]));
  const std::string p = write_old("Old.ZVD", old);
  // The bytes must be read before open(), which replaces the file at this path with the converted
  // one.
  const zav_fixture::Bytes original = zav_fixture::read_file(p);

  bool ok = false;
  std::string messages;
  auto doc = open(p, &ok, &messages);
  ASSERT_TRUE(ok) << messages;
  EXPECT_EQ(messages,
            "MSG -: Convert data to ZAV 6 format, Old file is renamed to " + path("Old.zv5") + ".\n");
  EXPECT_TRUE(zav_fixture::read_file(path("Old.zv5")) == original);

  // The expected columns are the old four values followed by 1 in row 5 and 0 in row 6, so X1
  // becomes 1, .5, .3, .2, 1, 0.
  std::vector<std::vector<double>> columns;
  for (const auto& c : m) columns.push_back({c[0], c[1], c[2], c[3], 1.0, 0.0});
  Sheet want = zav_fixture::matrix_sheet({"X1", "X2", "X3", "X4"}, columns, 75);
  // The file-name field (12..41) follows the path; compare the rest.
  const zav_fixture::Bytes got = zav_fixture::read_file(p), expected = zav_fixture::build_zvd(want);
  // Equal sizes are required first, since std::equal with one end iterator would otherwise read
  // past the shorter buffer. The skipped name field is 30 bytes long, so the comparison resumes at
  // offset 42.
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 12, expected.begin()));
  EXPECT_TRUE(std::equal(got.begin() + 42, got.end(), expected.begin() + 42));
  EXPECT_EQ(doc->GetRowCount(), 6);
  EXPECT_EQ(doc->header().sampleSize, 75);
}

TEST_F(OldLayout, LabelsCodesAndStringsConvert) {
  OldSheet old;
  old.fileName = "old";
  // All four numeric variables start with kind 0, and conversion derives the kind from which codes
  // are filled. The first code alone gives 1, first and second give 2, first and third give 3. D
  // has no first code and stays at 0, although its other two are set.
  old.variables = {coded(Variable::numeric("A", {1, 2}), 5, kEmpty, kEmpty, 0),
                   coded(Variable::numeric("B", {3, 4}), 5, 7, kEmpty, 0),
                   coded(Variable::numeric("C", {5, 6}), 5, kEmpty, 9, 0),
                   coded(Variable::numeric("D", {7, 8}), kEmpty, 7, 9, 0),
                   Variable::string("S", 8, {"ABCDEFGH", "ab"})};
  old.variables[1].fillerCount = 3;  // extra bytes after the old record
  old.labels = {LabelRecord{"A", {{"LOW", "1"}, {"HIGH", "2"}}, 0, std::nullopt},
                LabelRecord{"B", {{"ONE", "3"}}, 1, std::nullopt},
                LabelRecord{"C", {{"FIVE", "5"}, {"SIX", "6"}}, 2, std::nullopt}};
  const std::string p = write_old("old", old);
  const zav_fixture::Bytes original = zav_fixture::read_file(p);
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(zav_fixture::read_file(path("old.zv5")) == original);

  Sheet want;
  want.fileName = "zvd";  // a name of three characters becomes "zvd"
  want.programId = "ZOZAZUZAR   ";
  want.sampleSize = 2;
  want.variables = {coded(Variable::numeric("A", {1, 2}), 5, kEmpty, kEmpty, 1),
                    coded(Variable::numeric("B", {3, 4}), 5, 7, kEmpty, 2),
                    coded(Variable::numeric("C", {5, 6}), 5, kEmpty, 9, 3),
                    coded(Variable::numeric("D", {7, 8}), kEmpty, 7, 9, 0),
                    Variable::string("S", 8, {"ABCDEFGH", "ab"})};
  // Label sets are expected to come through conversion unchanged, in the same order.
  want.labels = old.labels;
  const zav_fixture::Bytes got = zav_fixture::read_file(p);
  // The size check keeps the read at offset 144 inside the buffer. The count of label sets is
  // stored there, here 3 for A, B and C.
  ASSERT_GE(got.size(), 148u);
  EXPECT_EQ(got[144], 3);
  const zav_fixture::Bytes expected = zav_fixture::build_zvd(want);
  // The file-name field (12..41) follows the path; compare the rest.
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(std::equal(got.begin() + 42, got.end(), expected.begin() + 42));
  // Columns and rows count from 1 here, so this is the first text of S, which fills its whole
  // width of 8.
  EXPECT_EQ(doc->GetColumn(5)->text(1), "ABCDEFGH");
}

// A .zvd extension is replaced whatever its case, and a name without one gets .zv5 appended. A
// data file already called .zv5 gets a second .zv5, otherwise the backup would have the data
// file's own name. A dot in a folder name does not count as an extension.
TEST_F(OldLayout, BackupNamesNeverTheDataFile) {
  EXPECT_EQ(old_layout_backup_path(QStringLiteral("/d/Old.ZVD")), QStringLiteral("/d/Old.zv5"));
  EXPECT_EQ(old_layout_backup_path(QStringLiteral("/d/old")), QStringLiteral("/d/old.zv5"));
  EXPECT_EQ(old_layout_backup_path(QStringLiteral("/d/a.zv5")), QStringLiteral("/d/a.zv5.zv5"));
  EXPECT_EQ(old_layout_backup_path(QStringLiteral("/d.x/y")), QStringLiteral("/d.x/y.zv5"));
}

// One OldSheet is changed step by step through the three cases, so each case inherits the settings
// of the one before it. The bytes are read before each open and must be the same afterwards.
TEST_F(OldLayout, FailuresLeaveTheFileUnchanged) {
  OldSheet old;
  old.variables = {Variable::numeric("A", {1, 2})};
  // A version that is not the previous layout's.
  old.version = "xyz";
  const std::string bad = write_old("bad.zvd", old);
  const zav_fixture::Bytes badBytes = zav_fixture::read_file(bad);
  bool ok = true;
  std::string messages;
  auto d1 = open(bad, &ok, &messages);
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Unexpected file format.\n");
  EXPECT_TRUE(zav_fixture::read_file(bad) == badBytes);

  // A backup that cannot be written: a folder of that name stands there.
  old.version = "new_zvd";
  const std::string p = write_old("b.zvd", old);
  const zav_fixture::Bytes before = zav_fixture::read_file(p);
  // The directory occupies the exact path where the backup of b.zvd would go.
  ASSERT_EQ(::mkdir(path("b.zv5").c_str(), 0700), 0);
  auto d2 = open(p, &ok, &messages);
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Unexpected file format.\n");
  EXPECT_TRUE(zav_fixture::read_file(p) == before);

  // Counts beyond what the file holds.
  old.rowCount = 30000;
  const std::string cut = write_old("cut.zvd", old);
  const zav_fixture::Bytes cutBytes = zav_fixture::read_file(cut);
  auto d3 = open(cut, &ok, &messages);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(zav_fixture::read_file(cut) == cutBytes);
  // No backup may remain either: a file refused for its counts leaves nothing new beside it.
  EXPECT_FALSE(QFileInfo::exists(qpath("cut.zv5")));
}

}  // namespace
