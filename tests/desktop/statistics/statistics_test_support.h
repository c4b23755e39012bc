// Helpers of the statistics tests: a fresh statistics state whose clock
// stands at 2001-03-03 14:05:09 local time (or the system clock, when
// ZAV_TEST_SYSTEM_CLOCK is set: the test runs under faketime), installation values (ProductName
// "ZAV", OutputPath a scratch folder) in a scratch INI file, the current
// folder a scratch folder, headless message boxes, and data sheets made
// from columns and opened without a window.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/library/statistics_state.h"
#include "statistics/statistics.h"
#include "support/zvd_fixture.h"

namespace stat_test {

inline std::time_t fixed_time() {
  std::tm t{};
  t.tm_year = 101;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

inline zav_fixture::Variable numeric(const std::string& name, std::vector<double> cells) {
  return zav_fixture::Variable::numeric(name, std::move(cells));
}

// The empty numeric cell: the fixture's own, so that a program whose tests
// name both is given one constant.
using zav_fixture::kEmpty;

class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Under faketime the system clock itself stands at that time.
    if (!std::getenv("ZAV_TEST_SYSTEM_CLOCK")) state_.clock = fixed_time;
    install_statistics_state(&state_);
    set_headless(true);
    clear_message_answers();
    QDir(dir_.path()).mkpath(QStringLiteral("out"));
    QDir(dir_.path()).mkpath(QStringLiteral("work"));
    old_cwd_ = QDir::currentPath();
    QDir::setCurrent(work_folder());
    set_installation(QStringLiteral("ProductName=ZAV\nOutputPath=%1\n").arg(output_folder()));
  }
  void TearDown() override {
    docs_.clear();
    QDir::setCurrent(old_cwd_);
    install_statistics_state(nullptr);
    clear_message_answers();
  }

  QString output_folder() const { return dir_.path() + QStringLiteral("/out"); }
  QString work_folder() const { return dir_.path() + QStringLiteral("/work"); }

  void set_installation(const QString& text) {
    const QString ini = dir_.path() + QStringLiteral("/zavdesk.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    ::setenv("ZAV_SETTINGS", QFile::encodeName(ini).constData(), 1);
  }

  // Writes a raw-data sheet of the columns and opens it.
  CZAVGridDoc& open_sheet(const std::string& file_name, std::vector<zav_fixture::Variable> variables,
                          std::vector<zav_fixture::LabelRecord> labels = {}) {
    zav_fixture::Sheet sheet;
    sheet.fileName = file_name;
    sheet.variables = std::move(variables);
    sheet.labels = std::move(labels);
    return open_file(file_name, zav_fixture::build_zvd(sheet));
  }
  CZAVGridDoc& open_file(const std::string& file_name, const zav_fixture::Bytes& bytes) {
    const std::string path = dir_.path().toStdString() + "/" + file_name;
    EXPECT_TRUE(zav_fixture::write_file(path, bytes));
    auto doc = std::make_unique<CZAVGridDoc>();
    EXPECT_TRUE(doc->OnOpenDocument(QString::fromStdString(path)));
    docs_.push_back(std::move(doc));
    return *docs_.back();
  }

  // The report written at the fixed time for a sheet titled `title`.
  std::string report_of(const std::string& title) const {
    const zav_fixture::Bytes bytes =
        zav_fixture::read_file(output_folder().toStdString() + "/" + title + "01Mar03140509.out");
    return std::string(bytes.begin(), bytes.end());
  }

  template <typename F>
  static std::string messages_of(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
  }

  StatisticsState state_;
  QTemporaryDir dir_;
  QString old_cwd_;
  std::vector<std::unique_ptr<CZAVGridDoc>> docs_;
};

// The items and reg sheets of the tests.
inline std::vector<zav_fixture::Variable> items_variables(double i1_case5 = 5, double i3_case2 = 2) {
  return {numeric("I1", {2, 3, 4, 4, i1_case5, 3}), numeric("I2", {3, 3, 5, 4, 5, 2}),
          numeric("I3", {1, i3_case2, 4, 5, 4, 3})};
}

inline std::vector<zav_fixture::Variable> reg_variables(std::vector<double> x1 = {1, 2, 3, 4, 5, 6, 7, 8},
                                                        std::vector<double> y = {3.1, 3.9, 6.2, 6.8, 9.9,
                                                                                 10.1, 13.8, 15.2}) {
  return {numeric("X1", std::move(x1)), numeric("X2", {2, 1, 4, 3, 6, 5, 8, 9}), numeric("Y", std::move(y))};
}

// The covariance report of V1-V3 of examples/hs9.zvd with Cronbach's alpha
// at 2001-03-03 14:05:09: hs9.cov (reference) rounded, hs9.alpha.csv's
// 0.626117131884981.
inline const char kHs9Report[] =
    "\r\nZAV       Sat Mar  3 14:05:09 2001\n       Page       1\r\n\r\n\r\n"
    "COVARIANCE MATRIX\r\n\r\n"
    "3   Variables are selected from file   hs9.zvd\r\n\r\n"
    " Number of cases in data file are ...........    301\r\n"
    " Number of cases used in this analysis are ..    301\r\n\r\n\r\n"
    "\r\n                   V1        V2        V3\r\n"
    "         V1    1.3629\r\n"
    "         V2    0.4087    1.3864\r\n"
    "         V3    0.5818    0.4526    1.2791\r\n"
    "\r\n Cronbach's alpha =      0.626\r\n";

// True when `text` holds `line` as a whole line (CR LF or bare LF ended).
inline bool has_line(const std::string& text, const std::string& line) {
  std::size_t at = 0;
  while ((at = text.find(line, at)) != std::string::npos) {
    const bool starts = at == 0 || text[at - 1] == '\n';
    const std::size_t end = at + line.size();
    const bool ends = end == text.size() || text.compare(end, 2, "\r\n") == 0 || text[end] == '\n';
    if (starts && ends) return true;
    at = end;
  }
  return false;
}

}  // namespace stat_test
