// The regular-expression readers of report_numbers.h.
#include "report_numbers.h"

#include <regex>

namespace zav::testing {

// Scans the lines under a matching title until the next heading, collecting signed terms into out.
// A key that is already there is overwritten.
void read_equations(const std::vector<std::string>& lines, const std::string& title,
                    const std::string& prefix, PrintedMap& out, bool first_only) {
  static const std::regex head(R"(^ .{8}=([VF]\d+) *=)");
  static const std::regex term(R"((-?\d*\.\d+)([* ])([VFED]\d+))");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(title, 0) != 0) continue;
    // Kept across lines, so terms on a continuation line still belong to the equation opened
    // above; lines before the first equation are skipped.
    std::string dependent;
    for (std::size_t j = i + 1; j < lines.size() && !is_heading(lines[j]); ++j) {
      const std::string& line = lines[j];
      std::smatch m;
      std::size_t from = 0;
      if (std::regex_search(line, m, head)) {
        dependent = m[1];
        from = static_cast<std::size_t>(m.position(0) + m.length(0));
      }
      if (dependent.empty()) continue;
      for (auto it = std::sregex_iterator(line.begin() + static_cast<long>(from), line.end(), term);
           it != std::sregex_iterator(); ++it) {
        // Match positions count from where the search began, so from is added back to get the
        // column in the whole line, which the standard-error lookup below needs.
        const std::size_t begin = from + static_cast<std::size_t>(it->position(0));
        const std::size_t end = begin + static_cast<std::size_t>((*it)[1].length());
        double value = std::stod((*it)[1]);
        std::size_t k = begin;
        while (k > 0 && line[k - 1] == ' ') --k;
        // Catches a minus separated from its number by blanks: "-  .500*F1" matches as .500 and
        // becomes -0.5. An adjacent minus is already part of the match.
        if (k > 0 && line[k - 1] == '-') value = -value;
        Printed p{value, std::nullopt};
        // A fixed term has an empty standard-error line under it. The
        // standardized solution has none: its next line is the next equation.
        if (prefix != "std." && j + 1 < lines.size()) p.se = number_ending_at(lines[j + 1], end);
        const std::string name = (*it)[3];
        if (name[0] == 'E' || name[0] == 'D')
          out[prefix + "error:" + dependent] = p;
        else
          out[prefix + "path:" + dependent + "," + name] = p;
      }
    }
    if (first_only) return;
  }
}

void read_cells(const std::vector<std::string>& lines, const std::string& title, const std::string& kind,
                PrintedMap& out) {
  // The lazy .*? leaves the value its sign and leading digits; a greedy one would cut 12.345 down
  // to .345.
  static const std::regex first(R"(^ ?([VFED]\d+) *-.*?(-?\d*\.\d+)\*? *$)");
  static const std::regex second(R"(^ ?([VFED]\d+) *-)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(title, 0) != 0) continue;
    for (std::size_t j = i + 1; j < lines.size() && !is_heading(lines[j]); ++j) {
      for (std::size_t col : {std::size_t{0}, std::size_t{33}}) {
        auto cell = [&](std::size_t row) {
          // Short or absent rows give an empty cell, which matches neither pattern; the size test
          // also keeps substr from throwing.
          return row < lines.size() && lines[row].size() > col ? lines[row].substr(col, 32) : std::string();
        };
        std::smatch m;
        const std::string c1 = cell(j);
        if (!std::regex_match(c1, m, first)) continue;
        const std::string name = m[1];
        Printed p{std::stod(m[2]), std::nullopt};
        std::string key = kind + ":" + name;
        std::size_t se_row = j + 1;
        if (kind != "variance") {
          std::smatch m2;
          const std::string c2 = cell(j + 1);
          if (!std::regex_search(c2, m2, second)) continue;
          // Names are put in order, so F2 printed above F1 still gives "covariance:F1,F2".
          key = pair_key(kind, name, m2[1]);
        }
        const std::string se_cell = cell(se_row);
        // Only an estimate marked with an asterisk gets a standard error, read where its digits
        // end just before cell offset 31.
        if (c1.find('*') != std::string::npos) p.se = number_ending_at(se_cell, 31);
        out[key] = p;
      }
    }
  }
}

}  // namespace zav::testing
