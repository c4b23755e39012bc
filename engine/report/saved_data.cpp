#include "report/saved_data.h"

#include <algorithm>
#include <numeric>

#include "driver/driver.h"
#include "platform/edits.h"
#include "report/data_sheet_writer.h"

namespace zav {

namespace {

bool write_checked(Run& run, const std::string& line) {
  const std::string record = line + "\n";
  return run.units.write_bytes(kSaveUnit, record.data(), record.size());
}

char separator(const Run& run) {
  switch (run.SAVOPT.SVDELM) {
    case 1: return ',';
    case 2: return '\t';
    default: return ' ';
  }
}

// Joins items into lines of SVPERL items, as the values of one case.
void write_items(Run& run, const std::vector<std::string>& items, int& status) {
  status = 0;
  const int per_line = std::max(1, static_cast<int>(run.SAVOPT.SVPERL));
  std::string line;
  const int n = static_cast<int>(items.size());
  for (int i = 1; i <= n; ++i) {
    line += items[static_cast<std::size_t>(i - 1)];
    if (i % per_line == 0 || i == n) {
      if (!write_checked(run, line)) {
        status = 1;
        return;
      }
      line.clear();
    } else {
      line += separator(run);
    }
  }
}

void append_label(Run& run, const std::string& label, std::size_t width) {
  std::string record = label;
  record.resize(width, ' ');
  run.units.write_line(kLabelScratchUnit, record);
}

}  // namespace

std::string SAVNUM(double value, int d, char missing) {
  if (value >= 1.0E30) return std::string(1, missing);
  std::string s = edit_1PE(value, d + 7, d);
  const std::size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos) return s;  // asterisks or a non-finite value
  const std::size_t exp_at = std::min(s.size(), dot + 1 + static_cast<std::size_t>(d));
  std::string mantissa = s.substr(0, exp_at);
  const std::string exponent = s.substr(exp_at);
  while (mantissa.size() > dot + 1 && mantissa.back() == '0') mantissa.pop_back();
  return exponent == "E+00" ? mantissa : mantissa + exponent;
}

void SAVCAS(Run& run, const double* values, int n, int& status) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back(SAVNUM(values[i], run.SAVOPT.SVDECI, run.SVMISS));
  write_items(run, items, status);
}

void SAVLBL(Run& run, int n, int& status) {
  run.units.rewind(kLabelScratchUnit);
  std::vector<std::string> items;
  std::string label;
  for (int i = 0; i < n; ++i) {
    if (!run.units.read_record(kLabelScratchUnit, label, 8)) {
      status = 1;
      return;
    }
    const std::size_t a = label.find_first_not_of(' ');
    items.push_back(a == std::string::npos ? std::string() : label.substr(a, static_cast<std::size_t>(LENSTR(label)) - a));
  }
  write_items(run, items, status);
}

void SCRATLB(Run& run, const char* labels, int n, int caseweight, int kurtosis, bool likelihood, bool pattern) {
  for (int i = 1; i <= n; ++i) {
    std::string label(labels + 8 * static_cast<std::size_t>(i - 1), 8);
    if (i == caseweight) label = "CASEWEIT";
    if (i == kurtosis) label = "KURTOSIS";
    append_label(run, label, 8);
  }
  if (likelihood) append_label(run, "LIKLHOOD", 8);
  if (pattern) append_label(run, "PATTERN", 8);
}

void BKPOST(Run& run, int k) {
  for (int g = 1; g <= k; ++g) append_label(run, "POST" + std::to_string(g), 32);
}

void SMPNAM(Run& run, bool simplex, int external) {
  std::vector<std::string> names = simplex
      ? std::vector<std::string>{"SIMBELOW", "SIMCDF", "SIMPLEXZ", "TOTSCORE", "EMPBELOW", "EMPCDF"}
      : std::vector<std::string>{"QSMBELOW", "QSIMCDF", "QSIM_Z", "TOTSCORE", "EMPBELOW", "EMPCDF"};
  if (external > 0) {
    names[3] = "V" + std::to_string(external) + "HAT";
    names[4] = "EXTBELOW";
    names[5] = "EXTCDF";
  }
  for (const std::string& s : names) append_label(run, s, 32);
}

void SAVE_VALUES_PER_LINE(Run& run, int n) {
  SaveOptions& o = run.SAVOPT;
  const int width = o.SVDECI + 8;
  if (width * std::min(o.SVPERL, n) <= 256) return;
  o.SVPERL = 256 / width;
  if (SHOWMSG(run, 3, 73)) {
    report_blank(run);
    report(run, " *** NOTE *** THE NUMBER OF VARIABLES PER LINE ON THE SAVE FILE WAS REDUCED TO");
    report(run, std::string(14, ' ') + edit_I(o.SVPERL, 3) + ", SO THAT EACH RECORD WILL HAVE AT MOST" + edit_I(256, 4) +
                    " CHARACTERS.");
  }
}

std::vector<std::int32_t> SAVE_CASE_ORDER(const std::vector<std::int32_t>& input_numbers) {
  std::vector<std::int32_t> order(input_numbers.size());
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return input_numbers[static_cast<std::size_t>(a - 1)] < input_numbers[static_cast<std::size_t>(b - 1)];
  });
  return order;
}

}  // namespace zav
