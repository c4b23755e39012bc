// The engine's data-sheet writer: its bytes against the shared fixture
// writer (laid down from the published layout, independently of ours) and
// read back through the engine's own data-sheet reader.
#include "report/data_sheet_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/data_sheet_input.h"
#include "support/zvd_fixture.h"

namespace zav {
namespace {

using zav_fixture::Bytes;
using zav_fixture::Sheet;
using zav_fixture::Variable;

constexpr double kCode = 3.402823466E38;

// A run with a listing, the label scratch file and the save file open.
struct Writer {
  Run run;
  std::string save_path;
  explicit Writer(const std::vector<std::string>& labels, const std::string& name = "w.zvd") {
    run.units.open(run.IOUNIT.report, run.units.private_path("listing.out"), UnitStatus::Unknown);
    INITMSG(run);
    run.units.open(kLabelScratchUnit, "", UnitStatus::Scratch);
    for (const std::string& l : labels) run.units.write_line(kLabelScratchUnit, l);
    save_path = run.units.private_path(name);
    run.units.open(kSaveUnit, save_path, UnitStatus::Unknown, UnitForm::Unformatted);
  }
  Bytes close() {
    run.units.close(kSaveUnit);
    return zav_fixture::read_file(save_path);
  }
};

// The engine's file as the fixture lays it down: no file name or extension
// text, identifier and version at their published offsets, a zero missing
// mark, 80 at byte 12 and the largest single-precision value as the three
// user missing codes of kind 1.
Sheet engine_sheet(int kind, int sample_size, std::vector<Variable> vars) {
  Sheet s;
  s.kind = kind;
  s.fileName = "";
  s.extension = "";
  s.programId = "ZOZAZUZAR   ";
  s.version = "ZAVW602";
  s.missingMark = "";
  s.sampleSize = sample_size;
  for (Variable& v : vars) {
    v.reserved12 = 80;
    v.missingCode1 = v.missingCode2 = v.missingCode3 = kCode;
    v.missingKind = 1.0;
  }
  s.variables = std::move(vars);
  return s;
}

std::int32_t i32_at(const Bytes& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
double f64_at(const Bytes& b, std::size_t at) {
  double v = 0;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
std::string text_at(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data()) + at, n);
}

// RAW10: V1-V3, 10 cases, case 1 = 1.0 12.5 -0.5.
std::vector<std::vector<double>> raw10() {
  std::vector<std::vector<double>> cols(3);
  for (int c = 0; c < 10; ++c) {
    cols[0].push_back(1.0 + c);
    cols[1].push_back(12.5 - 0.75 * c);
    cols[2].push_back(-0.5 + 0.25 * c * c);
  }
  return cols;
}

Bytes write_raw(Writer& w, const std::vector<std::vector<double>>& cols) {
  int st = -1;
  const int n = static_cast<int>(cols[0].size());
  ZVDHED(w.run, 3, n, 0, false, st);
  EXPECT_EQ(st, 0);
  ZVDLBL(w.run, 3, st);
  EXPECT_EQ(st, 0);
  ZVDCAT(w.run, st);
  EXPECT_EQ(st, 0);
  for (const auto& col : cols) {
    ZVDVAR(w.run, nullptr, col.data(), nullptr, 0, false, 0, n, kSavedMissingCode, st);
    EXPECT_EQ(st, 0);
  }
  return w.close();
}

TEST(DataSheetWriter, RawFileHasThePublishedBytes) {
  Writer w({"V1      ", "V2", "V3      "});
  const auto cols = raw10();
  const Bytes b = write_raw(w, cols);
  ASSERT_EQ(b.size(), 595u);  // 176 + 27 + 8 + 3 x (48 + 80)
  EXPECT_EQ(text_at(b, 78, 19), "ZOZAZUZAR   ZAVW602");
  EXPECT_EQ(b[94], '6');
  for (std::size_t k = 0; k < 78; ++k) EXPECT_EQ(b[k], 0) << k;
  for (std::size_t k = 97; k < 116; ++k) EXPECT_EQ(b[k], 0) << k;
  EXPECT_EQ(i32_at(b, 116), 2);
  EXPECT_EQ(i32_at(b, 120), 3);
  EXPECT_EQ(i32_at(b, 124), 10);
  EXPECT_EQ(i32_at(b, 128), 10);
  EXPECT_EQ(text_at(b, 176, 9), std::string("V1") + std::string(7, '\0'));
  EXPECT_EQ(text_at(b, 203, 8), "$$&&$$&&");
  std::int16_t h0 = 0, h2 = -1;
  std::memcpy(&h0, b.data() + 211, 2);
  std::memcpy(&h2, b.data() + 213, 2);
  EXPECT_EQ(h0, 4);
  EXPECT_EQ(h2, 0);
  EXPECT_EQ(i32_at(b, 215), 0);
  EXPECT_EQ(i32_at(b, 219), 8);
  EXPECT_EQ(i32_at(b, 223), 80);
  for (std::size_t at : {227u, 235u, 243u}) EXPECT_EQ(f64_at(b, at), 3.402823466E38);
  EXPECT_EQ(f64_at(b, 251), 1.0);
  EXPECT_EQ(f64_at(b, 259), 1.0);             // V1 case 1
  EXPECT_EQ(f64_at(b, 259 + 128 + 0), 12.5);  // V2 case 1
  EXPECT_EQ(f64_at(b, 259 + 256), -0.5);      // V3 case 1

  const Sheet expected = engine_sheet(
      2, 10,
      {Variable::numeric("V1", cols[0]), Variable::numeric("V2", cols[1]), Variable::numeric("V3", cols[2])});
  EXPECT_EQ(b, zav_fixture::build_zvd(expected));
}

TEST(DataSheetWriter, MatrixFileHasThePublishedBytes) {
  Writer w({"X", "Y", "Z"});
  // Packed lower triangle by rows: r11, r21, r22, r31, r32, r33.
  const std::vector<double> r = {1.0, 0.5, 1.0, 0.25, -0.125, 1.0};
  const std::vector<std::vector<double>> sd_mean = {{2.0, 10.0}, {0.5, -1.0}, {4.0, 0.0}};
  int st = -1;
  ZVDHED(w.run, 3, 0, 77, true, st);
  ZVDLBL(w.run, 3, st);
  ZVDCAT(w.run, st);
  for (int k = 1; k <= 3; ++k) {
    ZVDVAR(w.run, nullptr, r.data(), sd_mean[k - 1].data(), 2, false, k, 3, kSavedMissingCode, st);
    ASSERT_EQ(st, 0);
  }
  const Bytes b = w.close();
  ASSERT_EQ(b.size(), 475u);  // 176 + 27 + 8 + 3 x (48 + 40)
  EXPECT_EQ(i32_at(b, 116), 10);
  EXPECT_EQ(i32_at(b, 124), 5);
  EXPECT_EQ(i32_at(b, 128), 77);
  const Sheet expected = zav_fixture::matrix_sheet(
      {"X", "Y", "Z"},
      {{1.0, 0.5, 0.25, 2.0, 10.0}, {0.5, 1.0, -0.125, 0.5, -1.0}, {0.25, -0.125, 1.0, 4.0, 0.0}}, 77);
  Sheet engine = engine_sheet(10, 77, expected.variables);
  EXPECT_EQ(b, zav_fixture::build_zvd(engine));
}

TEST(DataSheetWriter, NameSlotsArePaddedWithZeroBytes) {
  Writer w({"ABCDEFGH", "        ", "A B"});
  int st = -1;
  ZVDLBL(w.run, 3, st);
  EXPECT_EQ(st, 0);
  const Bytes b = w.close();
  ASSERT_EQ(b.size(), 27u);
  EXPECT_EQ(text_at(b, 0, 9), std::string("ABCDEFGH") + '\0');
  EXPECT_EQ(text_at(b, 9, 9), std::string(9, '\0'));
  EXPECT_EQ(text_at(b, 18, 9), std::string("A B") + std::string(6, '\0'));
}

TEST(DataSheetWriter, FailuresSetTheStatus) {
  {
    Writer w({"V1"});
    int st = 0;
    ZVDLBL(w.run, 2, st);  // one label for two variables: never read past it
    EXPECT_EQ(st, 1);
  }
  {
    Writer w({"V1"});
    w.run.units.close(kSaveUnit);
    int st = 0;
    ZVDHED(w.run, 1, 1, 0, false, st);
    EXPECT_EQ(st, 1);
    st = 0;
    ZVDCAT(w.run, st);
    EXPECT_EQ(st, 1);
  }
  {
    Writer w({"V1"});
    const double v[3] = {1, 2, 3};
    const std::int32_t bad[3] = {1, 4, 2};
    int st = 0;
    ZVDVAR(w.run, bad, v, nullptr, 0, true, 0, 3, kSavedMissingCode, st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(w.close().empty());  // nothing of the bad record was written
  }
}

TEST(DataSheetWriter, CaseIndexPicksTheRows) {
  Writer w({"V1"});
  const double v[3] = {10.0, 20.0, 30.0};
  const std::int32_t order[3] = {2, 3, 1};
  int st = -1;
  ZVDVAR(w.run, order, v, nullptr, 0, true, 0, 3, kSavedMissingCode, st);
  EXPECT_EQ(st, 0);
  const Bytes b = w.close();
  ASSERT_EQ(b.size(), 48u + 24u);
  EXPECT_EQ(f64_at(b, 48), 20.0);
  EXPECT_EQ(f64_at(b, 56), 30.0);
  EXPECT_EQ(f64_at(b, 64), 10.0);
}

// Missing cells as held (1.0E30 from text data, 1.0E31 from a data sheet)
// are written as the declared user missing code; the engine's reader takes
// that code as missing again (1.0E31), a number stays a number.
TEST(DataSheetWriter, MissingCellsBecomeTheDeclaredCode) {
  Writer w({"V1", "V2"}, "m.zvd");
  const std::vector<std::vector<double>> cols = {{1.0E30, 1.0E31, 5.0}, {1.0, 2.0, 3.0}};
  int st = -1;
  ZVDHED(w.run, 2, 3, 0, false, st);
  ZVDLBL(w.run, 2, st);
  ZVDCAT(w.run, st);
  for (const auto& c : cols) ZVDVAR(w.run, nullptr, c.data(), nullptr, 0, false, 0, 3, kSavedMissingCode, st);
  ASSERT_EQ(st, 0);
  const Bytes b = w.close();
  ASSERT_EQ(b.size(), 176u + 18u + 8u + 2u * (48u + 24u));
  EXPECT_EQ(f64_at(b, 202 + 48), kCode);
  EXPECT_EQ(f64_at(b, 202 + 56), kCode);
  EXPECT_EQ(f64_at(b, 202 + 64), 5.0);

  zav::Run& run = w.run;
  run.SPECIFICATIONS.IUNIT = 9;
  run.SPECIFICATIONS.INDATA = 3;
  run.SPECIFICATIONS.DataFileName[0] = w.save_path;
  run.SPECIFICATIONS.DataFileName[0].resize(256, ' ');
  std::vector<double> x(20000);
  int kind = -2, maxwrd = static_cast<int>(2 * x.size()), ipos = 2000000;
  OPENDA(run, kind, RealPtr(x.data()), maxwrd, false, ipos, nullptr);
  ASSERT_EQ(kind, 1);
  EXPECT_EQ(run.SPECIFICATIONS.KNNN, 3);
  EXPECT_EQ(run.SPECIFICATIONS.IVB, 2);
  std::vector<std::vector<double>> rows;
  std::vector<unsigned char> rec;
  while (run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, rec)) {
    std::vector<double> r(rec.size() / 8);
    std::memcpy(r.data(), rec.data(), r.size() * 8);
    rows.push_back(r);
  }
  EXPECT_EQ(rows, (std::vector<std::vector<double>>{{1.0E31, 1.0}, {1.0E31, 2.0}, {5.0, 3.0}}));
}

// The engine's reader takes back what was written, case by case.
TEST(DataSheetWriter, EngineReaderReadsTheRawFileBack) {
  Writer w({"V1", "V2", "V3"}, "r.zvd");
  const auto cols = raw10();
  write_raw(w, cols);
  zav::Run& run = w.run;
  run.SPECIFICATIONS.IUNIT = 9;
  run.SPECIFICATIONS.INDATA = 3;
  run.SPECIFICATIONS.DataFileName[0] = w.save_path;
  run.SPECIFICATIONS.DataFileName[0].resize(256, ' ');
  std::vector<double> x(20000);
  int kind = -2, maxwrd = static_cast<int>(2 * x.size()), ipos = 2000000;
  OPENDA(run, kind, RealPtr(x.data()), maxwrd, false, ipos, nullptr);
  ASSERT_EQ(kind, 1);
  EXPECT_EQ(run.NERR, 0);
  std::vector<unsigned char> rec;
  for (int c = 0; c < 10; ++c) {
    ASSERT_TRUE(run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, rec)) << c;
    ASSERT_EQ(rec.size(), 24u);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(f64_at(Bytes(rec.begin(), rec.end()), 8 * v), cols[v][c]);
  }
}

}  // namespace
}  // namespace zav
