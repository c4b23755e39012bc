// The univariate records of the /OUTPUT technical data file through
// zavcalc, hs9 (tests/data/reference/hs9.dat, 301 complete cases, and
// hs9_miss7.dat with missing values): the test computes each variable's
// statistics from the data file with mean = sum x / n, m_k = sum (x -
// mean)^k / n, SD = sqrt(m2 n / (n - 1)), g1 = m3 / m2^1.5 and g2 = m4 /
// m2^2 - 3, n the values present. The model-based standard deviations of
// the ML solution follow from the reference estimates
// (hs9_cfa_ml.estimates.csv): an indicator with loading l and error
// variance t has sqrt(l^2 + t); the factors have variance 1; an error
// sqrt(t).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "technical_lines.h"

namespace zav {
namespace {

const std::string kReference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";

std::string file_text(const std::string& name) {
  std::ifstream in(kReference + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The moment statistics of each column of a free-format data file (n
// cases of p values; "*" marks a missing value, left out of its column).
struct Univariate {
  std::vector<double> mean, sd, g1, g2, n;
};
Univariate moments(const std::string& data, int p) {
  std::vector<std::vector<double>> x(p);
  std::istringstream in(data);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string f;
    for (int j = 0; j < p && fields >> f; ++j)
      if (f != "*") x[j].push_back(std::stod(f));
  }
  Univariate u;
  for (const std::vector<double>& v : x) {
    const double n = static_cast<double>(v.size());
    double mean = 0;
    for (double a : v) mean += a;
    mean /= n;
    double m2 = 0, m3 = 0, m4 = 0;
    for (double a : v) {
      const double d = a - mean;
      m2 += d * d;
      m3 += d * d * d;
      m4 += d * d * d * d;
    }
    m2 /= n;
    m3 /= n;
    m4 /= n;
    u.mean.push_back(mean);
    u.sd.push_back(std::sqrt(m2 * n / (n - 1)));
    u.g1.push_back(m3 / std::pow(m2, 1.5));
    u.g2.push_back(m4 / (m2 * m2) - 3);
    u.n.push_back(n);
  }
  return u;
}

// The fields of a record that starts at line `at` and takes two lines.
std::vector<double> record(const std::vector<std::string>& f, std::size_t at) {
  std::vector<double> v = testing::technical_fields(f[at]);
  const std::vector<double> w = testing::technical_fields(f[at + 1]);
  v.insert(v.end(), w.begin(), w.end());
  return v;
}

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, double rel,
                     const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], rel * std::max(1.0, std::fabs(want[k]))) << what << " " << k + 1;
}

// The ML solution's model-based standard deviations from the reference
// estimates: nine indicators (loading, error variance), then F1-F3 and
// E1-E9.
void reference_deviations(std::vector<double>& dep, std::vector<double>& ind) {
  std::istringstream in(file_text("hs9_cfa_ml.estimates.csv"));
  std::string line;
  std::getline(in, line);
  std::vector<double> loading, error;
  while (std::getline(in, line)) {
    std::vector<std::string> c;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) c.push_back(cell);
    if (c.size() < 5) continue;
    if (c[1] == "path") loading.push_back(std::stod(c[4]));
    if (c[1] == "variance") error.push_back(std::stod(c[4]));
  }
  ASSERT_EQ(loading.size(), 9u);
  ASSERT_EQ(error.size(), 9u);
  dep.clear();
  ind.assign(3, 1.0);
  for (int i = 0; i < 9; ++i) {
    dep.push_back(std::sqrt(loading[i] * loading[i] + error[i]));
    ind.push_back(std::sqrt(error[i]));
  }
}

using testing::Zavcalc;

// hs9's block: 14 lines of the heading, statistics and summary line, then
// the univariate records (four, or five with the cases of incomplete
// data) and sd_dep (9) and sd_ind (12), two lines each. Incomplete data:
// hs9_miss7.dat under MISSING=PAIR (V1 lacks every 7th case, V5 every
// 11th, V9 every 13th), the statistics over the values present.
TEST_F(Zavcalc, Hs9UnivariateRecords) {
  struct Case {
    const char *data, *model, *missing;
    std::vector<double> cases;
  };
  const Case cases[] = {
      {"hs9.dat", "hs9_cfa.zav", nullptr, {}},
      {"hs9_miss7.dat",
       "hs9_cfa_mlmiss.zav",
       "MISSING=PAIR;",
       {301 - 43, 301, 301, 301, 301 - 27, 301, 301, 301, 301 - 23}},
  };
  for (const Case& c : cases) {
    const std::string data = file_text(c.data);
    write(c.data, data);
    std::string zav = file_text(c.model);
    if (c.missing != nullptr) {
      const std::size_t at = zav.find("MISSING=ML;");
      ASSERT_NE(at, std::string::npos);
      zav.replace(at, 11, c.missing);
    }
    zav.replace(zav.rfind("/END"), 4, "/OUTPUT\n UNIVARIATE; DATA='hs9.tec';\n/END");
    write("x.zav", zav);
    ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0) << c.data;
    const auto f = lines("hs9.tec");
    const std::size_t records = c.cases.empty() ? 4 : 5;
    ASSERT_EQ(f.size(), 14u + (records + 2) * 2u) << c.data;
    const Univariate u = moments(data, 9);
    expect_near_all(record(f, 14), u.mean, 1e-7, std::string(c.data) + " mean");
    expect_near_all(record(f, 16), u.sd, 1e-7, std::string(c.data) + " sd");
    expect_near_all(record(f, 18), u.g1, 1e-7, std::string(c.data) + " g1");
    expect_near_all(record(f, 20), u.g2, 1e-7, std::string(c.data) + " g2");
    EXPECT_EQ(testing::technical_fields(f[15]).size(), 1u);
    if (!c.cases.empty()) {
      expect_near_all(u.n, c.cases, 0, "hand counts");
      expect_near_all(record(f, 22), c.cases, 0, "cases");
    } else {
      std::vector<double> dep, ind;
      reference_deviations(dep, ind);
      expect_near_all(record(f, 22), dep, 1e-4, "sd_dep");
      expect_near_all(record(f, 24), ind, 1e-4, "sd_ind");
    }
  }
}

}  // namespace
}  // namespace zav
