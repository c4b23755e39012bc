// The technical data file of a zavcalc run opened as a data sheet: the
// engine writes hs9r.zvt with its codebook hs9r.cbk, and the simulation
// import reads it back as one case whose variables are the codebook's keys,
// with the values the file holds. The expected values are read from the
// files themselves (a D-edit number is its mantissa times ten to its
// exponent), not from the importer.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datasheet/grid_doc.h"
#include "datasheet/text_import.h"
#include "sheet_test_support.h"

namespace {

std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The numbers of a line of D-edit fields ("  0.45850947D+00 ...").
std::vector<double> d_numbers(std::string line) {
  for (char& c : line)
    if (c == 'D') c = 'E';
  std::istringstream in(line);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

std::string trimmed(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

class EngineOutputImport : public SheetTest {};

TEST_F(EngineOutputImport, TheTechnicalDataFileOpensAsOneCaseNamedByItsCodebook) {
  // The robust reference case with its estimates, standard errors and
  // codebook in the technical data file.
  const std::string reference = ZAV_REFERENCE_DIR;
  std::ifstream model(reference + "/hs9_cfa_robust.zav");
  std::string text((std::istreambuf_iterator<char>(model)), std::istreambuf_iterator<char>());
  const std::size_t end = text.find("/END");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "/OUTPUT\n PARAMETERS; STANDARD ERRORS; CODEBOOK; DATA='hs9r.zvt';\n");
  ASSERT_TRUE(zav_fixture::write_file(path("m.zav"), zav_fixture::Bytes(text.begin(), text.end())));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(reference + "/hs9.dat"), qpath("hs9.dat")));
  const std::string command =
      "cd '" + path("") + "' && '" ZAVCALC_PATH "' IN=m.zav OUT=m.out NOBEEP=1 >/dev/null 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::vector<std::string> zvt = file_lines(path("hs9r.zvt"));
  const std::vector<std::string> cbk = file_lines(path("hs9r.cbk"));
  ASSERT_GE(zvt.size(), 23u);
  ASSERT_GT(cbk.size(), 8u);
  // The codebook's entries follow its eight lines of counts; the key is the
  // first eight columns of an entry.
  std::vector<std::string> keys;
  for (std::size_t i = 8; i < cbk.size(); ++i) keys.push_back(trimmed(cbk[i].substr(0, 8)));
  ASSERT_EQ(keys.size(), 210u);
  EXPECT_EQ(keys.front(), "METHOD");

  RawDataSettings settings;
  settings.inputKind = 7;
  int lineBufferSize = 65535;
  TextImporter importer(settings, lineBufferSize, 102400);
  int result = 0;
  const std::string messages = messages_of([&] { result = importer.import_text_data(qpath("hs9r.zvt")); });
  ASSERT_EQ(result, 1) << messages;
  EXPECT_EQ(messages, "");

  bool ok = false;
  const auto doc = open(path("hs9r.zvd"), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(doc->GetRowCount(), 1);
  ASSERT_EQ(doc->GetVariableCount(), 210);
  for (int k = 0; k < 210; ++k) EXPECT_EQ(doc->GetVariableName(k), keys[static_cast<std::size_t>(k)]) << k;
  auto value = [&](const std::string& name) {
    const int k = doc->FindVariable(name);
    EXPECT_GE(k, 0) << name;
    return k < 0 ? NAN : doc->GetColumn(k + 1)->number(1);
  };
  // METHOD 13: ML with the robust statistics.
  EXPECT_EQ(value("METHOD"), 13.0);
  // Lines 15-17 hold the 21 estimates, lines 21-23 their robust standard
  // errors.
  std::vector<double> estimates, robust;
  for (int line = 15; line <= 17; ++line)
    for (double v : d_numbers(zvt[static_cast<std::size_t>(line - 1)])) estimates.push_back(v);
  for (int line = 21; line <= 23; ++line)
    for (double v : d_numbers(zvt[static_cast<std::size_t>(line - 1)])) robust.push_back(v);
  ASSERT_EQ(estimates.size(), 21u);
  ASSERT_EQ(robust.size(), 21u);
  for (int i = 1; i <= 21; ++i) {
    EXPECT_EQ(value("PA" + std::to_string(i)), estimates[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(value("RST" + std::to_string(i)), robust[static_cast<std::size_t>(i - 1)]) << i;
  }
}

}  // namespace
