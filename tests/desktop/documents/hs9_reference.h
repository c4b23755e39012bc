// The HS9 three-factor model's reference values from the independent SEM
// program (tests/data/reference/hs9_cfa_ml.*.csv), for the desktop tests
// that run it through zavcalc.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "documents/model_group_record.h"

namespace hs9_reference {

// A file of the source tree, from a test folder two levels down.
inline QString source_file(const char* relative) {
  return QDir(QStringLiteral(ZAV_TEST_SOURCE_DIR))
      .filePath(QStringLiteral("../../../") + QString::fromLatin1(relative));
}

// By "kind:first:second": estimate, standard error, standardized value.
inline std::map<std::string, std::array<double, 3>> estimates() {
  std::ifstream in(
      QFile::encodeName(source_file("tests/data/reference/hs9_cfa_ml.estimates.csv")).toStdString());
  std::map<std::string, std::array<double, 3>> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream s(line);
    std::string group, kind, first, second, est, se, std;
    std::getline(s, group, ',');
    std::getline(s, kind, ',');
    std::getline(s, first, ',');
    std::getline(s, second, ',');
    std::getline(s, est, ',');
    std::getline(s, se, ',');
    std::getline(s, std, ',');
    out[kind + ":" + first + ":" + second] = {std::stod(est), std::stod(se), std::stod(std)};
  }
  return out;
}

// By measure name (chisq, df, pvalue, cfi, rmsea, ...).
inline std::map<std::string, double> fit() {
  std::ifstream in(QFile::encodeName(source_file("tests/data/reference/hs9_cfa_ml.fit.csv")).toStdString());
  std::map<std::string, double> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const auto comma = line.find(',');
    out[line.substr(0, comma)] = std::stod(line.substr(comma + 1));
  }
  return out;
}

// What the specifications dialog leaves for the raw data: ML, 9
// variables, 301 cases, convergence 0.000001.
inline void specify(ModelGroupRecord& r) {
  set(r, SpecificationsRecord::methodFamily, 2);
  set(r, SpecificationsRecord::variableCount, 9);
  set(r, SpecificationsRecord::caseCount, 301);
  set(r, SpecificationsRecord::inputKind, 1);
  set(r, TechnicalRecord::technicalOn, 1);
  set(r, TechnicalRecord::convOn, 1);
  set(r, TechnicalRecord::conv, 0.000001);
  set(r, GroupRecordHeader::modelBuilt, 1);
}

inline void expect_relative(double got, double want, double tolerance, const std::string& what) {
  EXPECT_NEAR(got, want, tolerance * std::fabs(want)) << what;
}

}  // namespace hs9_reference
