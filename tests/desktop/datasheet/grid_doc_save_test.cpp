// Saving a data sheet: a failed write keeps the old file, a successful one
// replaces it atomically and holds the new file; matrices are saved as
// correlations with standard deviations; Save falls back to Save As.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstring>

#include "sheet_test_support.h"

using namespace zav_fixture;

namespace {

// Copies the eight bytes out rather than casting the pointer, because a value in the file may lie
// at an offset that is not aligned for a double. The offset is not checked, so off + 8 must not
// exceed the size of b.
double f64_at(const Bytes& b, std::size_t off) {
  double v = 0.0;
  std::memcpy(&v, b.data() + off, 8);  // the test machine is little-endian, as the file
  return v;
}

}  // namespace

class SaveTest : public SheetTest {
 protected:
  // Hidden files are counted too, so a leftover temporary file whose name starts with a dot would
  // also raise the number.
  int files_in_folder() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(); }
};

TEST_F(SaveTest, FailedWriteKeepsTheOldFileAndTheSheetModified) {
  const std::string p = write_sheet("f3.zvd", f3_sheet());
  const Bytes before = read_file(p);
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  // The edit changes V1 in row 1 from 1 to 7, so a save that got through would produce bytes that
  // differ from the old file.
  ASSERT_TRUE(doc->StoreCellText(1, 1, QStringLiteral("7")));
  ASSERT_TRUE(doc->IsModified());
  std::string messages;
  {
    // The sheet takes 631 bytes, so a limit of 300 stops the write partway. The inner block
    // confines the limit to this one save.
    FileSizeLimit limit(300);
    messages = messages_of([&] { ok = doc->OnSaveDocument(QString::fromStdString(p)); });
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Cannot save file " + p + ".\n");
  EXPECT_EQ(read_file(p), before);
  EXPECT_EQ(files_in_folder(), 1);  // no temporary file left
  EXPECT_TRUE(doc->IsModified());
  // The document still holds its file.
  EXPECT_TRUE(doc->GetDataFile().is_open());
  // Starts as true so that the false below can only come from open. The refusal shows that the
  // failed save did not give up the hold on the file.
  bool second = true;
  open(p, &second);
  EXPECT_FALSE(second);
}

TEST_F(SaveTest, ReaderOfTheOldFileKeepsItsBytesAndTheSavedFileIsHeld) {
  const std::string p = write_sheet("f3.zvd", f3_sheet());
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(doc->StoreCellText(2, 2, QStringLiteral("42")));
  // This descriptor is opened before the save and stays bound to the old file even after its name
  // points to a new one. A save that wrote into the existing file would show its new bytes here.
  const int fd = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(doc->OnSaveDocument(QString::fromStdString(p)));
  EXPECT_FALSE(doc->IsModified());
  // The buffer is larger than the file, so a count of exactly 631 also shows that the old file
  // ends there. It is then cut to that size because comparing vectors compares their lengths too.
  Bytes old(700);
  const ssize_t n = ::pread(fd, old.data(), old.size(), 0);
  ::close(fd);
  ASSERT_EQ(n, 631);
  old.resize(631);
  EXPECT_EQ(old, build_zvd(f3_sheet()));
  // The first four terms, 415 bytes, lie before the columns. V1 takes 72 bytes (48 and 3 x 8),
  // then come the 48 bytes ahead of V2's cells and the 8 bytes of row 1, which gives offset 543.
  EXPECT_EQ(f64_at(read_file(p), 176 + 27 + 204 + 8 + 72 + 48 + 8), 42.0);  // V2, row 2

  // The saved file is held: a windowless document cannot open it, and a
  // Save As of another sheet onto it is refused.
  bool other_ok = true;
  open(p, &other_ok);
  EXPECT_FALSE(other_ok);
  // The second sheet comes from a file of its own, so the only obstacle to its save is that doc
  // holds the target.
  auto other = open(write_sheet("other.zvd", f3_sheet()), &ok);
  ASSERT_TRUE(ok);
  const std::string messages = messages_of([&] { ok = other->OnSaveDocument(QString::fromStdString(p)); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Cannot save file " + p + ".\n");
  // The other sheet has 1.5e-07 in this cell, so 42 proves that the refused save left the file as
  // doc wrote it.
  EXPECT_EQ(f64_at(read_file(p), 176 + 27 + 204 + 8 + 72 + 48 + 8), 42.0);
}

TEST_F(SaveTest, ReadOnlyFileIsHeldForReadingAndNotSaved) {
  const std::string p = write_sheet("ro.zvd", f3_sheet());
  // The mode is changed before the sheet is opened, since the kind of hold is settled when the
  // document opens its file.
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  if (::geteuid() != 0) {  // root may open any file for writing
    EXPECT_TRUE(doc->GetDataFile().read_only());
  }
  ASSERT_TRUE(doc->StoreCellText(1, 1, QStringLiteral("9")));
  const std::string messages = messages_of([&] { ok = doc->OnSaveDocument(QString::fromStdString(p)); });
  // The refusal is expected for every user, while the read_only check above is skipped for root.
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Cannot save file " + p + ".\n");
  EXPECT_EQ(read_file(p), build_zvd(f3_sheet()));
}

// The rows of a matrix sheet are the covariances, then the standard deviations, then the means.
// With variances 4 and 9 and covariance 2, the deviations are 2 and 3 and the correlation is 2 /
// 6; the means stay 0.
TEST_F(SaveTest, MatrixIsSavedAsCorrelationsWithStandardDeviations) {
  const std::string p = write_sheet("m.zvd", matrix_sheet({"V1", "V2"}, {{4, 2, 1, 0}, {2, 9, 1, 0}}, 50));
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  // OnFileSave goes by the path name. Without a data-sheet path it would turn to the Save As
  // prompter, and none is installed here.
  doc->SetPathName(QString::fromStdString(p));
  ASSERT_TRUE(doc->OnFileSave());
  const Bytes saved = read_file(p);
  ASSERT_EQ(saved.size(), 362u);  // 176 + 2 x 9 + 8 + 2 x (48 + 4 x 8)
  // Each column has 48 bytes ahead of its cells, so the cells of V1 start at 250 and those of V2
  // at 250 + 32 + 48 = 330. The last one ends at 362, the file size checked above.
  const std::size_t c1 = 176 + 18 + 8 + 48, c2 = c1 + 32 + 48;
  // 2 / (2 x 3) is the double nearest 1/3, as is 1.0 / 3.0.
  const double third = 1.0 / 3.0;
  const double expected1[] = {1.0, third, 2.0, 0.0};
  const double expected2[] = {third, 1.0, 3.0, 0.0};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(f64_at(saved, c1 + 8 * r), expected1[r]) << "column 1 row " << r + 1;
    EXPECT_EQ(f64_at(saved, c2 + 8 * r), expected2[r]) << "column 2 row " << r + 1;
  }
  std::int32_t n = 0;
  // The four bytes at offset 128 hold the number of cases, the 50 passed to matrix_sheet; the
  // conversion must not change it.
  std::memcpy(&n, saved.data() + 128, 4);
  EXPECT_EQ(n, 50);
  // Saving again must change nothing. If the correlations were converted as though they were
  // covariances, the roots of their diagonal, 1 and 1, would replace the deviations 2 and 3.
  ASSERT_TRUE(doc->OnFileSave());
  EXPECT_EQ(read_file(p), saved);
}

// V2 has variance 0, so dividing its covariances by its deviation would be 0 / 0. The expected
// result keeps zeros in its row and column, leaves its diagonal at 0 instead of 1, and puts the
// root of 0 in place of the deviation 1.
TEST_F(SaveTest, ZeroVarianceKeepsItsRowAndColumn) {
  const std::string p = write_sheet("m0.zvd", matrix_sheet({"V1", "V2"}, {{4, 0, 1, 0}, {0, 0, 1, 0}}, 10));
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  doc->SetPathName(QString::fromStdString(p));
  ASSERT_TRUE(doc->OnFileSave());
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{1, 0, 2, 0}));
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{0, 0, 0, 0}));
}

// V1 is still converted, from variance 4 to diagonal 1 and deviation 2. V2 has variance -1, which
// has no real root, so its column keeps -1 and its deviation 5, and the covariance 1 is not
// divided on either side of the diagonal.
TEST_F(SaveTest, NegativeVarianceIsLeftAsItIs) {
  const std::string p = write_sheet("mn.zvd", matrix_sheet({"V1", "V2"}, {{4, 1, 1, 0}, {1, -1, 5, 0}}, 10));
  bool ok = false;
  auto doc = open(p, &ok);
  ASSERT_TRUE(ok);
  // Calls the conversion step directly, so the result is read from the document and no file is
  // written.
  doc->PrepareMatrixForSave();
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{1, 1, 2, 0}));
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{1, -1, 5, 0}));
}

TEST_F(SaveTest, SaveWithoutADataSheetPathRunsSaveAs) {
  auto doc = std::make_unique<CZAVGridDoc>();
  // Two variables and three rows; the third number is 1 when the sheet is to be a matrix.
  ASSERT_TRUE(doc->NewSheet({2, 3, 0, 0}));
  int prompted = 0;
  const std::string target = path("new.zvd");
  // The prompter is static, so it serves every document, and it refers to locals of this test. It
  // must be cleared before the test ends.
  CZAVGridDoc::SetSaveAsPrompter([&](CZAVGridDoc&, SaveSelection&, QString& p, QString& ext) {
    ++prompted;
    p = QString::fromStdString(target);
    ext = QStringLiteral("zvd");
    return true;
  });
  // Expects rather than asserts, so that a failure does not leave the test before the prompter is
  // cleared on the next line.
  EXPECT_TRUE(doc->OnFileSave());
  CZAVGridDoc::SetSaveAsPrompter({});
  EXPECT_EQ(prompted, 1);
  EXPECT_EQ(doc->GetPathName(), QString::fromStdString(target));
  // Two names of 9 bytes, and two columns of 48 bytes plus three cells of 8 bytes each, 346 bytes
  // in all.
  EXPECT_EQ(read_file(target).size(), 176u + 18u + 8u + 2u * (48u + 24u));
  // A path whose extension is ".ZVD" is saved in place.
  auto upper = open(write_sheet("Data.ZVD", f3_sheet()));
  // The prompter is gone by now, so this save has to reach the file through the path alone.
  upper->SetPathName(qpath("Data.ZVD"));
  ASSERT_TRUE(upper->StoreCellText(1, 1, QStringLiteral("5")));
  EXPECT_TRUE(upper->OnFileSave());
  EXPECT_FALSE(upper->IsModified());
  EXPECT_EQ(upper->GetTitle(), QStringLiteral("Data.ZVD"));
}

TEST_F(SaveTest, NewSheetHasDefaultNamesRecordsAndEmptyCells) {
  CZAVGridDoc doc;
  ASSERT_TRUE(doc.NewSheet({4, 0, 1, 0}));  // a matrix of 4 variables
  EXPECT_TRUE(doc.IsMatrix());
  EXPECT_EQ(doc.GetRowCount(), 6);
  // Variable names and records are indexed from 0, but ReadNumericColumn counts grid columns from
  // 1, where column 0 is the row headers.
  EXPECT_EQ(doc.GetVariableName(3), "V4");
  // Empty cells hold 1e35. The four covariance rows start empty, while the deviation row starts at
  // 1 and the mean row at 0, which makes six rows for four variables.
  EXPECT_EQ(doc.ReadNumericColumn(2), (std::vector<double>{1e35, 1e35, 1e35, 1e35, 1.0, 0.0}));
  EXPECT_EQ(doc.GetVariableRecord(0).reserved12, 30);
  EXPECT_EQ(std::string(doc.header().fileName.data()), "untitled.zvd");
}
