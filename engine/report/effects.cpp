// EFFLAB, EFFECT and EFFCTS: the effects' labels and their report section,
// from the values estimation/effect_values.cpp computed.
#include "report/effects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "model/code_matrices.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/labels.h"
#include "report/line_buffer.h"

namespace zav {

namespace {

// Turns 1-based (i, j, slab) into a 0-based column-major offset: i runs fastest, then j, then the
// slab. With rows = 3 and cols = 2, element (2, 1) of slab 2 is at (1*2 + 0)*3 + 1 = 7. No bounds
// are checked, so callers must keep the indices within the array's shape.
std::size_t at3(int rows, int cols, int i, int j, int slab) {
  return (static_cast<std::size_t>(slab - 1) * cols + (j - 1)) * rows + (i - 1);
}

// Source j of dependent i (1..M the dependent variables, then the M + N
// independent ones) with its value in `slab`; false when it is not shown:
// a dependent source without Beta paths, or |value| <= 1E-6.
struct Source {
  bool dependent = false;
  int index = 0;
  double value = 0.0;
};
// The Beta test comes before the array read, so `dd` is not touched for a model without Beta
// paths. `dependent` and `index` are set even when the result is false, but `value` may not be.
// With M = 3, j = 5 gives independent source 2.
bool shown_source(const EffectArrays& e, int M, int N, bool beta, int i, int j, int slab, Source& s) {
  s.dependent = j <= M;
  s.index = s.dependent ? j : j - M;
  if (s.dependent && !beta) return false;
  s.value = s.dependent ? e.dd[at3(M, M, i, s.index, slab)] : e.di[at3(M, N, i, s.index, slab)];
  return std::fabs(s.value) > 1.0e-6;
}

// The two cells of the effect of source j (1..M dependent, then the
// independent variables) on dependent i: i right-aligned, j left-aligned.
void effect_cells(Run& run, int i, int j, std::vector<std::string>& cells) {
  const int M = run.BWVARS.M;
  cells.push_back(SNGLAB(run, i, 2, 1));
  cells.push_back(j <= M ? SNGLAB(run, j, 2, 2) : SNGLAB(run, j - M, 1, 2));
}

// A caller's record format, in the run-time library's notation: nX
// blanks, Aw a cell (A alone: the cell as it is), a quoted text, "/" a
// new record, and parenthesised groups with a repeat count.
struct FormatItem {
  char kind = 'A';  // 'X', 'A', 'T' (text), '/', 'G' (group)
  int count = 1;    // blanks (X), width (A, 0 for none), repeats (G)
  std::string text;
  std::vector<FormatItem> items;
};

// The items from `at` up to the closing parenthesis of their group.
std::vector<FormatItem> parse_items(const std::string& f, std::size_t& at) {
  std::vector<FormatItem> items;
  while (at < f.size()) {
    const char c = f[at];
    if (c == ')') {
      ++at;
      break;
    }
    if (c == ',' || c == ' ') {
      ++at;
      continue;
    }
    // The number ahead of a letter is read before its meaning is known: blanks for X, repeats for
    // a group or for a single item. `counted` tells a written count from none, where X and groups
    // take 1.
    int number = 0;
    bool counted = false;
    while (at < f.size() && std::isdigit(static_cast<unsigned char>(f[at]))) {
      number = 10 * number + (f[at++] - '0');
      counted = true;
    }
    if (at >= f.size()) break;
    FormatItem item;
    const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(f[at++])));
    if (k == '(') {
      item.kind = 'G';
      item.count = counted ? number : 1;
      item.items = parse_items(f, at);
    } else if (k == 'X') {
      item.kind = 'X';
      item.count = counted ? number : 1;
    } else if (k == 'A') {
      // The width follows the letter, unlike the count in front of it. Bare A keeps 0, which the
      // writer takes as the cell's own length.
      item.count = 0;
      while (at < f.size() && std::isdigit(static_cast<unsigned char>(f[at])))
        item.count = 10 * item.count + (f[at++] - '0');
    } else if (k == '\'' || k == '"') {
      // A doubled quote stands for itself.
      item.kind = 'T';
      while (at < f.size()) {
        if (f[at] == k && at + 1 < f.size() && f[at + 1] == k) {
          item.text += k;
          at += 2;
        } else if (f[at] == k) {
          ++at;
          break;
        } else {
          item.text += f[at++];
        }
      }
    } else if (k == '/') {
      item.kind = '/';
    } else {
      continue;
    }
    // X and groups have already taken the number as their own count, so wrapping them too would
    // apply it twice. 8A4 ends up as a group of count 8 around one cell item of width 4.
    if (counted && item.kind != 'G' && item.kind != 'X') {
      // A repeat count before a single item (8A4) repeats it.
      FormatItem group;
      group.kind = 'G';
      group.count = number;
      group.items.push_back(std::move(item));
      item = std::move(group);
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Text before the first "(" is ignored and a format without one gives no items. Reading stops at
// the matching ")", so text after it has no effect either.
std::vector<FormatItem> parse_format(const std::string& format) {
  std::size_t at = format.find('(');
  if (at == std::string::npos) return {};
  ++at;
  return parse_items(format, at);
}

// Writes cells to the report through a format as the run-time library
// does: output ends at the first cell item with no cell left (blanks of X
// before it are not written); cells left at the end of the format start a
// new record and take up the format again at its last top-level group.
class CellWriter {
 public:
  // Only references are kept, so the items and cells must outlive the writer. `next_` is not set
  // back, so each object serves one write; EFFLAB makes a new one per batch.
  CellWriter(Run& run, const std::vector<FormatItem>& items, const std::vector<std::string>& cells)
      : run_(run), items_(items), cells_(cells) {}

  void write() {
    // Looks for the place where a repeated pass starts. Without a group at the top level `from`
    // stays 0 and the whole format is taken again. In "((10X,8(3X,A4,',',A4)))" the one top-level
    // group holds the 10X, so later records are indented as well.
    std::size_t from = 0;
    for (std::size_t k = 0; k < items_.size(); ++k)
      if (items_[k].kind == 'G') from = k;
    bool more = run_items(items_, 0);
    // Both tests are needed: `more` is still true when the cells run out exactly at the end of the
    // format, and the count then stops an extra empty record.
    while (more && next_ < cells_.size()) {
      const std::size_t before = next_;
      end_record();
      more = run_items(items_, from);
      if (next_ == before) break;  // a format without cell items
    }
    // Closes the record still open after the last pass, whether output ended early or the format
    // was used up.
    end_record();
  }

 private:
  // False once output has ended.
  bool run_items(const std::vector<FormatItem>& items, std::size_t from) {
    for (std::size_t k = from; k < items.size(); ++k) {
      const FormatItem& item = items[k];
      switch (item.kind) {
        // Blanks are only counted here and reach the line with the next text or cell. That is how
        // blanks before a missing cell, or at the end of a record, stay unwritten.
        case 'X':
          pending_ += item.count;
          break;
        case 'T':
          put(item.text);
          break;
        case '/':
          end_record();
          break;
        case 'G':
          for (int r = 0; r < item.count; ++r)
            if (!run_items(item.items, 0)) return false;
          break;
        // With width 4, "AB" becomes two blanks and "AB", while a longer cell keeps its first 4
        // characters. The check for a remaining cell comes first, so quoted text before a missing
        // cell has already been written.
        default: {
          if (next_ >= cells_.size()) return false;
          const std::string& cell = cells_[next_++];
          const std::size_t w = item.count > 0 ? static_cast<std::size_t>(item.count) : cell.size();
          put(w <= cell.size() ? cell.substr(0, w) : std::string(w - cell.size(), ' ') + cell);
        }
      }
    }
    return true;
  }
  void put(const std::string& text) {
    line_.append(static_cast<std::size_t>(pending_), ' ');
    pending_ = 0;
    line_ += text;
  }
  // Drops pending blanks along with the line but leaves `next_` alone, so the following record
  // goes on with the next cell. An empty line is still reported.
  void end_record() {
    report(run_, line_);
    line_.clear();
    pending_ = 0;
  }

  Run& run_;
  const std::vector<FormatItem>& items_;
  const std::vector<std::string>& cells_;
  std::size_t next_ = 0;
  std::string line_;
  int pending_ = 0;
};

}  // namespace

// The numbering runs on across dependents. With M = 2 and N = 3 each dependent has 5 effects, so
// number 7 is source 2 of dependent 2. Cells are appended to what `cells` already holds, and a
// `last` beyond M(M + N) just ends with the final effect.
void EFFLAB(Run& run, int first, int last, std::vector<std::string>& cells) {
  const BWVarsRecord& b = run.BWVARS;
  int number = 0;
  for (int i = 1; i <= b.M; ++i)
    for (int j = 1; j <= b.M + b.N; ++j) {
      // Counts before the range test, so skipped effects keep their numbers.
      ++number;
      if (number < first) continue;
      if (number > last) return;
      effect_cells(run, i, j, cells);
    }
}

// The format is parsed once and reused for each batch. With M + N = 10 every dependent gives 20
// cells: one write of 16 and one of 4.
void EFFLAB(Run& run, const std::string& format) {
  const BWVarsRecord& b = run.BWVARS;
  const std::vector<FormatItem> items = parse_format(format);
  std::vector<std::string> cells;
  for (int i = 1; i <= b.M; ++i) {
    for (int j = 1; j <= b.M + b.N; ++j) {
      effect_cells(run, i, j, cells);
      // Cells arrive in pairs from an empty list, so the size hits 16 exactly and the equality
      // test cannot step over it.
      if (cells.size() == 16) {
        CellWriter(run, items, cells).write();
        cells.clear();
      }
    }
    // Nothing is left over when the variable's cells filled their last
    // record exactly.
    if (!cells.empty()) CellWriter(run, items, cells).write();
    cells.clear();
  }
}

// Prints up to four blocks in slab order: total and indirect effects, first raw, then
// standardized. Each dependent is built as an equation in five parallel line buffers (equation,
// standard error, z, robust standard error, robust z) that share columns and are printed together
// whenever a line is full.
void EFFECT(Run& run, const ParameterPrintInput& in, const EffectArrays& e) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  const int d = run.PRTINF.JDIGIT, q = in.p;
  // A term takes w columns and K terms fit on a line. With q = 3 and d = 3, w is 15, giving 65/15
  // = 4 or 118/15 = 7 terms. The lower limit of 1 keeps a line usable when w exceeds the space.
  const int w = q + d + 9, K = std::max(1, (run.PRTINF.JPROUT == 1 ? 65 : 118) / w);
  // Limit for the test ratios, just below 10^q: 999.999999 for q = 3. A tiny standard error would
  // otherwise give a ratio with far more integer places than the field has.
  const double zmax = 0.999999999 * std::pow(10.0, q);
  const bool beta = b.BOFFD == 1, mean = constant_in_variables(b.IANALY);
  bool hashes = false;
  auto isb = [&](int i, int j) { return in.isb[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  auto isg = [&](int i, int j) { return in.isg[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  for (int block = 1; block <= 4; ++block) {
    const bool indirect = block == 2 || block == 4, raw = block <= 2;
    if (indirect && !beta) continue;
    // The note must come out before the next heading so that it stands under the block whose marks
    // it explains.
    if (hashes) {
      WARNEG(run, 1, '#', ' ');
      hashes = false;
    }
    GAJO(run, in.method, in.group);
    if (block == 1) HTMWRI(run, 27);
    report_blank(run);
    if (raw) {
      report(run, "  DECOMPOSITION OF EFFECTS WITH NONSTANDARDIZED VALUES");
      report(run, "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
    } else {
      report(run, "  DECOMPOSITION OF EFFECTS WITH STANDARDIZED VALUES");
    }
    report_blank(run);
    report(run, indirect ? "  PARAMETER INDIRECT EFFECTS" : "  PARAMETER TOTAL EFFECTS");
    report(run, "  " + std::string(indirect ? 26 : 23, '-'));
    report_blank(run);
    // Works only because the blocks run in the same order as the slabs of `dd` and `di`.
    const int slab = block;
    const std::vector<double>& se_dd = indirect ? e.se_indirect_dd : e.se_total_dd;
    const std::vector<double>& se_di = indirect ? e.se_indirect_di : e.se_total_di;
    const std::vector<double>& rse_dd = indirect ? e.rse_indirect_dd : e.rse_total_dd;
    const std::vector<double>& rse_di = indirect ? e.rse_indirect_di : e.rse_total_di;
    for (int i = 1; i <= M; ++i) {
      LineBuffer lines[5];
      // `on_line` restarts with each printed line, while `shown` counts over the whole equation;
      // `end` and `mark_end` are the last columns of the equation line and of the lines below it.
      int on_line = 0, shown = 0, end = 0, mark_end = 0;
      bool last_full = false;
      // Clearing all buffers also removes the name and "=", so continuation lines start with blank
      // columns up to their first term.
      auto flush = [&]() {
        lines[0].print(run, end);
        if (raw) {
          lines[1].print(run, mark_end);
          lines[2].print(run, mark_end);
          if (in.robust) {
            lines[3].print(run, mark_end);
            lines[4].print(run, mark_end);
          }
          report_blank(run);
        }
        for (LineBuffer& l : lines) l.clear();
        on_line = 0;
      };
      // Put in before it is known whether a term follows. If none is shown, nothing is flushed and
      // the dependent does not appear.
      lines[0].put(1, dependent_label(run, in, i));
      lines[0].put(9, '=');
      lines[0].put(10, SNGLAB(run, i, 2, 2));
      lines[0].put(14, '=');
      for (int j = 1; j <= M + N; ++j) {
        Source source;
        if (!shown_source(e, M, N, beta, i, j, slab, source)) continue;
        const bool dependent = source.dependent;
        const int src = source.index;
        const double v = source.value;
        // No standardized term is printed for a dependent with zero standard deviation, nor for
        // the constant at place NIV. The skip comes before the counters, so no gap is left on the
        // line.
        if (!raw && (in.sd_dep[i - 1] == 0.0 || (!dependent && mean && src == b.NIV))) continue;
        last_full = false;
        // `c` starts the number field and `s` is the mark column after its decimals. With q = 3
        // and d = 3 the first term has c = 17, s = 24 and its name in 25 to 28; the next number
        // starts at 32 with its sign at 31.
        const int c = on_line * w + 17, s = c + q + d + 1;
        const bool free = (dependent ? isb(i, src) : isg(i, src)) >= 1;
        // The first term carries its own sign; later ones show it as an operator at c - 1 with the
        // absolute value. As `shown` is not reset by a flush, the first term of a continuation
        // line has its operator too.
        if (shown == 0) {
          lines[0].put(c, DP2CHR(v, q, free, true, d));
        } else {
          lines[0].put(c - 1, v >= 0.0 ? '+' : '-');
          lines[0].put(c, DP2CHR(std::fabs(v), q, free, true, d));
        }
        if (!raw) {
          const double sd_src = dependent ? in.sd_dep[src - 1] : in.sd_ind[src - 1];
          if (in.sd_dep[i - 1] < 0.0 || sd_src < 0.0) {
            lines[0].put(s, '#');
            hashes = true;
          }
        }
        lines[0].put(s + 1, dependent ? SNGLAB(run, src, 2, 2) : SNGLAB(run, src, 1, 2));
        end = s + 4;
        mark_end = s;
        if (raw) {
          // Standard errors are stored with the source running fastest, unlike the column-major
          // effects. With M = 3 and N = 2, source 1 of dependent 2 is entry 3 among the dependent
          // sources and entry 2 among the independent ones.
          const std::size_t k = dependent ? static_cast<std::size_t>(i - 1) * M + src - 1
                                          : static_cast<std::size_t>(i - 1) * N + src - 1;
          const double sev = dependent ? se_dd[k] : se_di[k];
          // Guards the division as well: without a positive standard error the space below the
          // term stays blank.
          if (sev > 0.0) {
            const double z = std::clamp(v / sev, -zmax, zmax);
            lines[1].put(c, DP2CHR(sev, q, false, true, d));
            lines[2].put(c, DP2CHR(z, q, false, true, d));
            if (significant(z)) lines[2].put(s, '@');
          }
          const std::vector<double>& rdd = rse_dd;
          const std::vector<double>& rdi = rse_di;
          // Robust arrays may be empty or short; a missing entry counts as 0 and prints nothing.
          const double rsev =
              in.robust ? (dependent ? (k < rdd.size() ? rdd[k] : 0.0) : (k < rdi.size() ? rdi[k] : 0.0))
                        : 0.0;
          if (rsev > 0.0) {
            const double rz = std::clamp(v / rsev, -zmax, zmax);
            lines[3].put(c - 2, '(');
            lines[3].put(c, DP2CHR(rsev, q, false, true, d));
            lines[3].put(s, ')');
            lines[4].put(c - 2, '(');
            // The closing parenthesis occupies s, so "@" moves to s - 1 and the ratio gives up one
            // decimal for it. With d = 0 there is no decimal to give up, and the ratio is printed
            // without a mark.
            if (significant(rz) && d > 0) {
              lines[4].put(c, DP2CHR(rz, q, false, true, d - 1));
              lines[4].put(s - 1, '@');
            } else {
              lines[4].put(c, DP2CHR(rz, q, false, true, d));
            }
            lines[4].put(s, ')');
          }
        }
        ++on_line;
        ++shown;
        if (on_line == K) {
          flush();
          last_full = true;
        }
      }
      // A last line that was exactly full has already been flushed, leaving `on_line` at 0; raw
      // blocks then get one more blank line.
      if (on_line > 0)
        flush();
      else if (last_full && raw)
        report_blank(run);
      // Flush adds blank lines only in raw blocks, so standardized equations are separated here.
      if (!raw && shown > 0) report_blank(run);
    }
  }
  if (hashes) WARNEG(run, 1, '#', ' ');
}

// Prints one pass for total effects and, with Beta paths, a second for indirect ones. The rows of
// a dependent are collected first and printed under its label, and `page` repeats the headings
// when enough lines have been written.
void EFFCTS(Run& run, const ParameterPrintInput& in, const EffectArrays& e, const CompactWidths& widths) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  const int d = run.PRTINF.JDIGIT, q = widths.b;
  const int zw = std::min(widths.z, 3), rzw = std::min(widths.rz, 3);
  const bool beta = b.BOFFD == 1, robust = beta && in.robust;
  // Start columns, each derived from the one before. With q = 3, d = 3, widths.s = 2 and zw = 3,
  // the standardized value starts at 35, the standard error at 41 and z at 49. Without robust
  // columns c5 falls back to c3, so the rule's length follows the last column in use.
  const int c1 = q + d + 29, c2 = q + 2 * d + 32, c3 = c2 + widths.s + d + 3;
  const int c4 = c3 + zw + d + 4, c5 = robust ? c4 + widths.rs + d + 3 : c3;
  const int rule = beta ? c5 + d + 2 : q + 2 * d + 31;
  auto isb = [&](int i, int j) { return in.isb[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  auto isg = [&](int i, int j) { return in.isg[static_cast<std::size_t>(j - 1) * M + i - 1]; };
  // Trailing blanks are cut but one character is kept, so an empty line goes out as a single
  // blank.
  auto print = [&](const LineBuffer& l) {
    std::string text = l.record(132);
    while (text.size() > 1 && text.back() == ' ') text.pop_back();
    report(run, text);
  };
  bool hashes = false;
  for (int pass = 1; pass <= (beta ? 2 : 1); ++pass) {
    const bool indirect = pass == 2;
    const char* title = indirect ? "  PARAMETER INDIRECT EFFECTS" : "  PARAMETER TOTAL EFFECTS";
    int written = 0;
    auto page = [&](bool first) {
      // Pending "#" marks belong to the rows above, so their note goes out before the new heading.
      if (hashes) {
        WARNEG(run, 1, '#', ' ');
        hashes = false;
      }
      GAJO(run, in.method, in.group);
      if (first) {
        if (!indirect) {
          HTMWRI(run, 27);
          report_blank(run);
          report(run, "  DECOMPOSITION OF EFFECTS");
        }
        report_blank(run);
        report(run, title);
        report(run, "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
      } else {
        report_blank(run);
        report(run, std::string(title) + " (CONTINUED)");
      }
      report_blank(run);
      LineBuffer h1, h2;
      h1.put(c2 - 5, "STD.");
      h2.put(1, "DEP.VAR.    PREDICTOR");
      h2.put(q + 24, "COEF");
      h2.put(c2 - 5, "COEF");
      if (beta) {
        h2.put(c3 - 5, "S.E.");
        h2.put(c3 + zw, 'Z');
      }
      if (robust) {
        if (in.method == 4)
          h1.put(c5 - 6, "CORRECTED AGLS");
        else if (in.robust_kind == 1 && run.SPECIFICATIONS.MultilevelMode == kMultilevelML)
          h1.put(c5 - 6, "Y-B ROBUST");
        else if (in.robust_kind == 1 || in.robust_kind == 2)
          h1.put(c5 - 4, "ROBUST");
        h2.put(c5 - 6, "S.E.");
        h2.put(c5 + rzw, 'Z');
      }
      print(h1);
      print(h2);
      report_blank(run);
      report(run, " " + std::string(rule, '-'));
      written = 0;
    };
    page(true);
    // Slabs pair up two apart: 1 with 3 for total effects, 2 with 4 for indirect ones.
    const int raw = indirect ? 2 : 1, standardized = raw + 2;
    const std::vector<double>& se_dd = indirect ? e.se_indirect_dd : e.se_total_dd;
    const std::vector<double>& se_di = indirect ? e.se_indirect_di : e.se_total_di;
    const std::vector<double>& rse_dd = indirect ? e.rse_indirect_dd : e.rse_total_dd;
    const std::vector<double>& rse_di = indirect ? e.rse_indirect_di : e.rse_total_di;
    for (int i = 1; i <= M; ++i) {
      std::vector<LineBuffer> rows;
      for (int j = 1; j <= M + N; ++j) {
        Source source;
        // The raw value alone decides whether a row appears; its standardized value is then
        // printed however small it is.
        if (!shown_source(e, M, N, beta, i, j, raw, source)) continue;
        const bool dependent = source.dependent;
        const int src = source.index;
        const double v = source.value;
        const double sv =
            dependent ? e.dd[at3(M, M, i, src, standardized)] : e.di[at3(M, N, i, src, standardized)];
        LineBuffer l;
        l.put(10, dependent ? SERLBD(run, src, in.labels, in.flist, in.nf, in.vlist, in.nv)
                            : SERLAB(run, src, in.labels, in.flist, in.nf, in.vlist, in.nv, in.isg));
        l.put(25, DP2CHR(v, q, (dependent ? isb(i, src) : isg(i, src)) >= 1, true, d));
        l.put(c1, DP2CHR(sv, 1, false, true, d));
        const double sd_src = dependent ? in.sd_dep[src - 1] : in.sd_ind[src - 1];
        if (in.sd_dep[i - 1] < 0.0 || sd_src < 0.0) {
          l.put(c1 + d + 2, '#');
          hashes = true;
        }
        if (beta) {
          const std::size_t k = dependent ? static_cast<std::size_t>(i - 1) * M + src - 1
                                          : static_cast<std::size_t>(i - 1) * N + src - 1;
          const std::vector<double>& se = dependent ? se_dd : se_di;
          // An entry beyond the array counts as 0, which leaves the standard error and z cells
          // blank.
          const double sev = k < se.size() ? se[k] : 0.0;
          if (sev > 0.0) {
            const double z = v / sev;
            l.put(c2, DP2CHR(sev, widths.s, false, true, d));
            l.put(c3, DP2CHR(z, zw, false, true, d));
            if (significant(z)) l.put(c3 + zw + d + 1, '@');
          }
          const std::vector<double>& rse = dependent ? rse_dd : rse_di;
          const double rsev = robust && k < rse.size() ? rse[k] : 0.0;
          if (rsev > 0.0) {
            const double rz = v / rsev;
            l.put(c4, DP2CHR(rsev, widths.rs, false, true, d));
            l.put(c5, DP2CHR(rz, rzw, false, true, d));
            if (significant(rz)) l.put(c5 + rzw + d + 1, '@');
          }
        }
        rows.push_back(l);
      }
      if (rows.empty()) continue;
      // Tested only between dependents, so a label is never parted from its rows and a page may
      // pass 40 lines: after 39, a dependent with 10 rows still follows and brings the count to
      // 50.
      if (written >= 40) page(false);
      LineBuffer head;
      head.put(1, SERLBD(run, i, in.labels, in.flist, in.nf, in.vlist, in.nv));
      print(head);
      for (const LineBuffer& l : rows) print(l);
      written += 1 + static_cast<int>(rows.size());
    }
  }
  if (hashes) WARNEG(run, 1, '#', ' ');
}

}  // namespace zav
