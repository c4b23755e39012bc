// The summary over replications: the records that every replication
// appended to the /OUTPUT data file are read back, one pass per method code
// with estimates (ascending), into a matrix of one row per replication;
// every column is summarised (SUMSTT) over all replications and, when both
// occur, over the successes and the failures, and printed as tables of
// model statistics and of the groups' blocks, in the report and as text
// records of the interface file.
//
// A first reading of the headers and integer lines finds the codes with
// estimates, so that a method whose first replication failed is still
// summarised; a field that does not convert (exponent letter D, E or none,
// as in "0.30000-119") is left out of its column. A model-based
// bootstrap's first record of each method, the estimation on the sample
// before the replications, is passed over. A hierarchical run's
// file holds only each cluster's estimates, summarised over the clusters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "model/code_matrices.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/effects.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/labels.h"
#include "robust/statistic_tables.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr int kTails = 20;
constexpr int kHeaderSearch = 99999;
// The codes line, two lines of tail probabilities and nine of the further
// model statistics after a heading.
constexpr int kStatisticLines = 12;
const double kAbsent = std::numeric_limits<double>::quiet_NaN();

int lines_of(int n) { return (n - 1) / 8 + 1; }

// A field as the data input converts it; NaN when it does not. A plain
// decimal number (the records this run wrote) is read by std::from_chars,
// which rounds exactly as strtod does; anything else, or a number beyond
// the range of a double, by strtod itself.
double convert_field(std::string_view word) {
  std::string w(word);
  for (char& c : w)
    if (c == 'D' || c == 'd') c = 'E';
  if (w.find('E') == std::string::npos && w.size() > 1) {
    const std::size_t sign = w.find_first_of("+-", 1);
    if (sign != std::string::npos && std::isdigit(static_cast<unsigned char>(w[sign - 1])))
      w.insert(sign, "E");
  }
  const bool plain = !w.empty() && w[0] != '+' && w.find_first_not_of("0123456789.+-eE") == std::string::npos;
  if (plain) {
    double v = 0.0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (r.ec == std::errc() && r.ptr == w.data() + w.size()) return v;
  }
  char* end = nullptr;
  const double v = std::strtod(w.c_str(), &end);
  return (end == w.c_str() || *end != '\0') ? kAbsent : v;
}

// The words of a line (separated by white space, as a stream reads them),
// each converted.
std::vector<double> fields(const std::string& line) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::vector<double> out;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && space(line[i])) ++i;
    if (i == n) break;
    const std::size_t start = i;
    while (i < n && !space(line[i])) ++i;
    out.push_back(convert_field(std::string_view(line).substr(start, i - start)));
  }
  return out;
}

// One group's sizes as the blocks of its section need them.
struct GroupShape {
  int P = 0, p = 0, M = 0, N = 0, F = 0;
  int c() const { return p * (p + 1) / 2; }
};

struct Reader {
  Run& run;
  const ReplicationSummaryInputs& in;
  const std::vector<GroupShape>& groups;
  int unit;
  int S;
  bool Q;
  double* matrix;  // ld rows
  int ld;
  std::string line;
  bool eof = false;

  bool next(std::string& out) {
    if (run.units.read_line(unit, out) == RecordRead::End) {
      eof = true;
      return false;
    }
    return true;
  }
  // n values of the vector layout into row r from column `col` (0-based);
  // `store` false skips the lines.
  bool vector(int r, int& col, int n, bool store) {
    int k = 0;
    for (int l = 0; l < lines_of(n); ++l) {
      if (!next(line)) return false;
      if (!store) continue;
      for (double v : fields(line))
        if (k < n) put(r, col + k++, v);
    }
    for (; store && k < n; ++k) put(r, col + k, kAbsent);
    if (store) col += n;
    return true;
  }
  bool skip(int records) {
    for (int i = 0; i < records; ++i)
      if (!next(line)) return false;
    return true;
  }
  void put(int r, int col, double v) { matrix[static_cast<std::ptrdiff_t>(col) * ld + r] = v; }

  // The group sections of a record of method code `code` into row r.
  bool sections(int r, int code, std::vector<ColumnRange>& se) {
    int col = S;
    const bool robust = code >= 10;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const GroupShape& G = groups[g];
      // Each later group's block has its own heading, codes and model
      // statistics (the run's, written again) before its group line; the
      // earlier group's trailing items are passed over by the search.
      if (g > 0 && (!seek_header() || !skip(kStatisticLines))) return false;
      if (!next(line)) return false;
      const std::vector<double> f = fields(line);
      auto at = [&](std::size_t i) { return i < f.size() ? f[i] : kAbsent; };
      put(r, col++, at(4));
      put(r, col++, at(5));
      if (Q) put(r, col++, at(3));
      if (run.item(OUT_PARAMETERS) != 0 && !vector(r, col, G.P, true)) return false;
      if (run.item(OUT_STANDARD_ERRORS) != 0) {
        se[g].first = col + 1;
        if (!vector(r, col, G.P, true)) return false;
        if (robust && !vector(r, col, G.P, true)) return false;
        se[g].last = col;
      }
      if (run.item(OUT_GRADIENTS) != 0 && !skip(lines_of(G.P))) return false;
      for (int item : {OUT_COVARIANCE, OUT_SIGMA}) {
        if (run.item(item) == 0) continue;
        for (int i = 1; i <= G.p; ++i) {
          int c = col;
          if (!vector(r, c, G.p, true)) return false;
          col += i;
        }
      }
      if (run.item(OUT_INFORMATION) != 0 && !skip((robust ? 2 : 1) * G.P * lines_of(G.P))) return false;
      if (run.item(OUT_DERIVATIVES) != 0 && !skip(G.P * lines_of(G.c()))) return false;
      if (run.item(OUT_WEIGHT) != 0) {
        const bool u = run.SPECIFICATIONS.JROBST != 0 || run.SPECIFICATIONS.MissingMode == 5;
        if (!skip((u ? 2 : 1) * G.c() * lines_of(G.c()))) return false;
      }
      if (run.item(OUT_EFFECTS) != 0)
        for (int t = 0; t < 2 * G.M; ++t)
          if (!vector(r, col, G.M + G.N, true)) return false;
      if (run.item(OUT_SSOLUTION) != 0 && !vector(r, col, G.F + G.P, true)) return false;
      if (run.item(OUT_RSQUARE) != 0 && !vector(r, col, G.M, true)) return false;
      // The factor means, univariate statistics and model-based standard
      // deviations that follow are passed over by the header search.
    }
    return true;
  }
  // Lines until the next header; false at the end of the file.
  bool seek_header() {
    for (int i = 0; i < kHeaderSearch; ++i) {
      if (!next(line)) return false;
      if (line.compare(0, 6, "ANALYS") == 0) return true;
    }
    eof = true;
    return false;
  }
};

// The integer line's codes; false when it does not convert.
bool record_codes(const std::string& line, int& m, int& cc, int& cv) {
  std::istringstream in(line);
  return static_cast<bool>(in >> m >> cc >> cv);
}

struct Pass {
  int n = 0, s = 0, k = 0;
  int code = 0;
  std::vector<int> status;
  std::vector<ColumnRange> se;
};

// One method pass for `code`; false when the first line is not a header.
bool read_pass(Reader& rd, int code, int R, Pass& p) {
  Run& run = rd.run;
  run.units.rewind(rd.unit);
  rd.eof = false;
  std::string first;
  if (!rd.next(first) || first.compare(0, 6, "ANALYS") != 0) return false;
  p = Pass{};
  p.code = code;
  p.status.assign(static_cast<std::size_t>(R), 1);
  p.se.assign(rd.groups.size(), ColumnRange{});
  int Rp = R;
  while (true) {
    std::string ints;
    if (!rd.next(ints)) break;
    int m = 0, cc = 0, cv = -1;
    const bool ok = record_codes(ints, m, cc, cv);
    const bool mine = ok && m == code;
    bool complete = true;
    if (ok && cv >= 0 && p.n < Rp) {
      const int row = p.n;
      std::vector<ColumnRange> se(rd.groups.size());
      for (int l = 0; l < 2 && complete; ++l) {
        complete = rd.next(rd.line);
        if (!complete) break;
        std::vector<double> f = fields(rd.line);
        for (int j = 0; j < 10; ++j) rd.put(row, 10 * l + j, j < static_cast<int>(f.size()) ? f[j] : kAbsent);
      }
      for (int l = 0; l < 9 && complete; ++l) {
        complete = rd.next(rd.line);
        if (!complete) break;
        std::vector<double> f = fields(rd.line);
        for (int j = 0; j < 10 && 20 + 10 * l + j < rd.S; ++j)
          rd.put(row, 20 + 10 * l + j, j < static_cast<int>(f.size()) ? f[j] : kAbsent);
      }
      if (complete) complete = rd.sections(row, m, se);
      if (complete && mine) {
        p.se = se;
        p.status[row] = (cc == 0 && cv == 0) ? 0 : 1;
        p.s += p.status[row] == 0;
        ++p.n;
      }
    } else if (mine && cv < 0) {
      ++p.k;
      --Rp;
      // The later groups' blocks of the same replication.
      for (std::size_t g = 1; g < rd.groups.size() && complete; ++g) complete = rd.seek_header();
    }
    if (!complete) break;
    if (!rd.seek_header()) break;
  }
  return true;
}

// The codes with estimates, ascending; false when the first line is not a
// header.
bool codes_with_estimates(Reader& rd, std::vector<int>& codes) {
  rd.run.units.rewind(rd.unit);
  rd.eof = false;
  std::string line;
  if (!rd.next(line) || line.compare(0, 6, "ANALYS") != 0) return false;
  std::set<int> found;
  while (rd.next(line)) {
    int m = 0, cc = 0, cv = -1;
    if (record_codes(line, m, cc, cv) && cv >= 0) found.insert(m);
    if (!rd.seek_header()) break;
  }
  codes.assign(found.begin(), found.end());
  return true;
}

// The pass of a hierarchical run: per cluster, every group's P(g)
// estimates and its sample size in the vector layout, the estimates into
// the cluster's row. A cluster whose record does not start with a number
// failed: it counts in k, the rest of that record and the records of its
// remaining groups are passed over, and its row goes to the next cluster.
// The row being filled when the file ends is dropped.
void read_clusters(Reader& rd, int R, Pass& p) {
  rd.run.units.rewind(rd.unit);
  rd.eof = false;
  p = Pass{};
  p.status.assign(static_cast<std::size_t>(R), 0);
  int Rp = R;
  std::vector<double> values;
  while (p.n < Rp) {
    int col = 0;
    bool failed = false;
    for (const GroupShape& G : rd.groups) {
      if (failed) {
        if (!rd.skip(lines_of(G.P + 1))) return;
        continue;
      }
      if (!rd.next(rd.line)) return;
      values = fields(rd.line);
      if (values.empty() || std::isnan(values.front())) {
        failed = true;
        ++p.k;
        --Rp;
        if (!rd.skip(G.P / 8)) return;
        continue;
      }
      for (int l = 1; l < lines_of(G.P + 1); ++l) {
        if (!rd.next(rd.line)) return;
        for (double v : fields(rd.line)) values.push_back(v);
      }
      for (int k = 0; k < G.P; ++k)
        rd.put(p.n, col + k, k < static_cast<int>(values.size()) ? values[k] : kAbsent);
      col += G.P;
    }
    if (!failed) ++p.n;
  }
}

// Lines of the summary: the report, and the interface record while open.
struct Out {
  Run& run;
  bool zvi;
  void both(const std::string& t) {
    report(run, t);
    if (zvi) zvi_line(run, t);
  }
  void zvi_only(const std::string& t) {
    if (zvi) zvi_line(run, t);
  }
};

// Note 71 on the k replications without estimates: gated on the report,
// always in the interface record.
void note_71(Out& o, int k) {
  const std::string note =
      " *** NOTE *** PARAMETERS COULD NOT BE CALCULATED IN" + edit_I(k, 4) + " REPLICATIONS.";
  if (SHOWMSG(o.run, 3, 71)) {
    report_blank(o.run);
    report(o.run, note);
  }
  o.zvi_only("");
  o.zvi_only(note);
}

std::string level_text(double pct) {
  const double alpha = pct / 100.0;
  if (pct == std::floor(pct)) return edit_F(alpha, 3, 2) + " ";
  return edit_F(alpha, 4, 3);
}

// The value lines of one chunk: values(k) for the chunk's columns.
template <class Value>
void value_lines(Out& o, const std::string& title, int first, int last, Value value) {
  std::string t = "   " + title;
  t.resize(17, ' ');
  for (int k = first; k <= last; ++k) t += edit_F(value(k), 11, 4);
  o.both(t);
}

// The 60-character name of model statistic j (1 to 103).
std::string statistic_label(const Run& run, int j) {
  return j <= kTails ? STATNM_probability(j) : statistic_name(run, j - kTails);
}

}  // namespace

namespace {

// The summary of a hierarchical run: the clusters' estimates over all
// clusters read, under its heading and note 71, group by group.
void hierarchical_summary(Run& run, const ReplicationSummaryInputs& in, Reader& rd, ColumnStatistics& st,
                          double* values, double pct) {
  Pass p;
  read_clusters(rd, rd.ld, p);
  const int G = static_cast<int>(rd.groups.size());
  int ncol = 0;
  for (const GroupShape& s : rd.groups) ncol += s.P;
  SUMSTT({rd.matrix, rd.ld, 0, p.n, ncol}, values, pct, 0, false, nullptr, 0, st);
  GAJO(run, 0, 0);
  Out o{run, interface_on(run)};
  const std::string head = " SUMMARY STATISTICS OF" + edit_I(p.n, 5) + " GROUPS IN HIERARCHICAL RUN";
  report_blank(run);
  report(run, head);
  if (o.zvi) zvi_header(run, head.substr(1), "C132", -1, 1);
  if (p.k > 0) note_71(o, p.k);
  if (run.item(OUT_PARAMETERS) == 0) return;
  int col = 1, par = 0;
  for (int g = 1; g <= G; ++g) {
    if (G > 1) RECVAR(run, g, in.lists, 0);
    const GroupShape& s = rd.groups[static_cast<std::size_t>(g - 1)];
    o.both("");
    o.both("");
    o.both(" PARAMETER ESTIMATES" + (G > 1 ? " FOR GROUP" + edit_I(g, 3) : std::string()));
    SummaryBlock blk;
    blk.kind = 2;
    blk.first = col - 1;
    blk.ncol = s.P;
    blk.labels = in.names != nullptr ? in.names + 8 * static_cast<std::ptrdiff_t>(par) : nullptr;
    REPPRT(run, blk, st, pct, p.n);
    col += s.P;
    par += s.P;
  }
}

}  // namespace

std::string LABEL4(int number) {
  std::string label(4, ' ');
  int pos = 3, digits = 0;
  for (int v = number; digits < 3 && (v > 0 || digits == 0); v /= 10, ++digits) label[pos--] = '0' + v % 10;
  label[std::max(pos, 0)] = 'V';
  return label;
}

void REPPRT(Run& run, const SummaryBlock& b, const ColumnStatistics& st, double pct, int nrow) {
  Out o{run, interface_on(run)};
  const int W = run.PRTINF.JPROUT == 1 ? 5 : 10;
  const std::string level = level_text(pct);
  const std::string p41 = edit_F(pct, 4, 1);
  auto further = [&](int first, int last, auto index) {
    if (nrow > 1) value_lines(o, "STANDARD DEV. ", first, last, [&](int k) { return st.sd[index(k)]; });
    if (nrow > 2) {
      value_lines(o, "SKEWNESS (G1) ", first, last, [&](int k) { return st.skew[index(k)]; });
      value_lines(o, "KURTOSIS (G2) ", first, last, [&](int k) { return st.kurt[index(k)]; });
    }
    if (nrow > 1) {
      value_lines(o, "LOWER" + p41 + "%", first, last, [&](int k) { return st.lower[index(k)]; });
      value_lines(o, "UPPER" + p41 + "%", first, last, [&](int k) { return st.upper[index(k)]; });
    }
  };
  if (b.kind == 1) {
    int np = b.ncol;
    for (int k = 1; k <= b.ncol; ++k)
      if (b.order[k - 1] > kTails) {
        np = k - 1;
        break;
      }
    for (int first = 1; first <= b.ncol; first += W) {
      const int last = std::min(first + W - 1, b.ncol);
      auto index = [&](int k) { return b.order[k - 1] - 1; };
      std::string h = "   STATISTIC ";
      for (int k = first; k <= last; ++k) h += edit_I(k, 11);
      o.both("");
      o.both(h);
      std::string n = "   N";
      n.resize(17, ' ');
      for (int k = first; k <= last; ++k) n += edit_I(st.N[index(k)], 11);
      o.both(n);
      if (first <= std::min(np, last)) {
        std::string c = "   COUNT > " + level + "  ";
        for (int k = first; k <= std::min(np, last); ++k) c += edit_I(st.COUNT[index(k)], 11);
        o.both(c);
      }
      value_lines(o, "MEAN", first, last, [&](int k) { return st.mean[index(k)]; });
      further(first, last, index);
    }
    return;
  }
  if (b.kind == 4) {
    const int p = b.nvariables;
    for (int i = 1; i <= p; ++i) {
      for (int first = 1; first <= i; first += W) {
        const int last = std::min(first + W - 1, i);
        auto index = [&](int j) { return b.first + IDSYMM(b.order[i - 1], b.order[j - 1]) - 1; };
        std::string h = "   VARIABLES     ";
        for (int j = first; j <= last; ++j)
          h += "  " + LABEL4(b.variables[j - 1]) + "," + LABEL4(b.variables[i - 1]);
        o.both("");
        o.both(h);
        value_lines(o, "MEAN", first, last, [&](int j) { return st.mean[index(j)]; });
        further(first, last, index);
      }
    }
    return;
  }
  for (int first = 1; first <= b.ncol; first += W) {
    const int last = std::min(first + W - 1, b.ncol);
    auto index = [&](int k) { return b.first + k - 1; };
    if (b.kind == 0) {
      static const char* const kNames[] = {"   (G2,P) ", "NORMALIZED", " PATTERNS "};
      std::string h(18, ' ');
      for (int k = first; k <= last; ++k) h += std::string(" ") + kNames[k - 1];
      report(run, h);
    } else if (b.kind == 2 || b.kind == -2) {
      std::vector<std::string> cells;
      if (b.kind == -2) EFFLAB(run, first, last, cells);
      std::string h = "   PARAMETER     ";
      for (int k = first; k <= last; ++k) {
        if (b.kind == 2)
          h += "  " + std::string(b.labels + 8 * (k - 1), 4) + "," +
               std::string(b.labels + 8 * (k - 1) + 4, 4);
        else
          h += "  " + cells[2 * (k - first)] + "," + cells[2 * (k - first) + 1];
      }
      o.both("");
      o.both(h);
    } else if (b.kind == 3) {
      std::string h = "   DEP. VAR.     ";
      for (int k = first; k <= last; ++k) h += std::string(7, ' ') + SNGLAB(run, k, 2, 1);
      o.both("");
      o.both(h);
    }
    value_lines(o, "MEAN", first, last, [&](int k) { return st.mean[index(k)]; });
    further(first, last, index);
  }
}

void REPSUM(Run& run, const ReplicationSummaryInputs& in) {
  const int R = std::max(in.R, 1);
  const int G = std::max(run.NGRDEF, 1);
  // A hierarchical run's file holds only each cluster's estimates.
  const bool H = level_passes(run) && run.SPECIFICATIONS.ClusterVariable > 0;
  const int S = H ? 0 : 103;
  const bool Q = run.SPECIFICATIONS.MissingMode > 3;
  const double pct = (100.0 - run.TECH.CILEVL) / 2.0;
  const int unit = run.IOUNIT.output_data;
  if (!run.units.is_open(unit)) {
    report_blank(run);
    report(run, " *** SUMMARY FILE IS EMPTY.");
    return;
  }
  // The groups' shapes, labels and columns.
  std::vector<GroupShape> groups(static_cast<std::size_t>(G));
  std::vector<std::string> ss_labels(static_cast<std::size_t>(G));
  int ncol = S;
  int maxp = 0;
  for (int g = 1; g <= G; ++g) {
    if (G > 1) RECVAR(run, g, in.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    GroupShape& s = groups[g - 1];
    s.P = b.NFREE;
    s.p = b.NV;
    s.M = b.M;
    s.N = b.N;
    if (run.item(OUT_SSOLUTION) != 0 && g <= static_cast<int>(in.codes.size()) &&
        in.codes[g - 1] != nullptr) {
      const std::int32_t* isp = in.codes[g - 1];
      const std::int32_t* isg = isp + b.N * (b.N + 1) / 2;
      const std::int32_t* isb = isg + b.M * b.N;
      int nfvar = 0;
      FIXPAR(run, isb, isg, isp, b.NIV, s.F, nfvar);
      std::vector<char> cells(static_cast<std::size_t>(8) * (s.F + s.P + 1) + 8, ' ');
      int count = 0;
      SSLAB(run, isp, isg, isb, cells.data(), count, 0, nullptr);
      ss_labels[g - 1].assign(cells.data(), cells.size());
    }
    maxp = std::max(maxp, s.p);
    if (H) {
      ncol += s.P;
      continue;
    }
    ncol += Q ? 3 : 2;
    if (run.item(OUT_PARAMETERS) != 0) ncol += s.P;
    if (run.item(OUT_STANDARD_ERRORS) != 0) ncol += 2 * s.P;
    if (run.item(OUT_COVARIANCE) != 0) ncol += s.c();
    if (run.item(OUT_SIGMA) != 0) ncol += s.c();
    if (run.item(OUT_EFFECTS) != 0) ncol += 2 * s.M * (s.M + s.N);
    if (run.item(OUT_SSOLUTION) != 0) ncol += s.F + s.P;
    if (run.item(OUT_RSQUARE) != 0) ncol += s.M;
  }
  // The work: the matrix, six result vectors, the row index and status, a
  // column of values, the variable list and its permutation, the
  // statistics' marks, N and COUNT.
  const std::int64_t need =
      2LL * R * ncol + 12LL * ncol + 2LL * R + 2LL * R + 2LL * R + 2LL * maxp + 3LL * S + kTails;
  if (need + 20 > in.room) {
    if (SHOWMSG(run, 1, 109)) {
      report_blank(run);
      report(run,
             " *** ERROR *** THE REPLICATION SUMMARY NEEDS AT LEAST" + edit_words(need + 20 - in.room, 9));
      report(run, std::string(15, ' ') + "MORE INTEGER WORDS OF MEMORY." + edit_words(run.WORK.LEN(), 9) +
                      " WORDS WERE ALLOCATED.");
    }
    run.NERR += 1;
    return;
  }
  double* matrix = in.work;
  double* vec = matrix + static_cast<std::ptrdiff_t>(R) * ncol;
  double* values = vec + 6 * static_cast<std::ptrdiff_t>(ncol);
  auto* ints = reinterpret_cast<int*>(values + R);
  int* rowindex = ints;
  int* present = rowindex + R;
  int* Nstat = present + S;
  int* COUNT = Nstat + S;
  int* order = COUNT + kTails;
  int* varlist = order + S;
  int* perm = varlist + maxp;
  ColumnStatistics st{vec,     vec + ncol, vec + 2 * ncol, vec + 3 * ncol, vec + 4 * ncol, vec + 5 * ncol,
                      present, Nstat,      COUNT};

  Reader rd{run, in, groups, unit, S, Q, matrix, R, std::string(), false};
  if (H) {
    hierarchical_summary(run, in, rd, st, values, pct);
    return;
  }
  std::vector<int> codes;
  if (!codes_with_estimates(rd, codes)) {
    if (SHOWMSG(run, 1, 9)) {
      report_blank(run);
      report(run, " *** ERROR *** REPLICATION SUMMARY FILE COULD NOT BE READ");
    }
    run.NERR += 1;
    return;
  }
  if (codes.empty()) {
    if (SHOWMSG(run, 3, 71)) {
      report_blank(run);
      report(run, " *** NOTE *** PARAMETERS COULD NOT BE CALCULATED IN" + edit_I(R, 4) + " REPLICATIONS.");
    }
    return;
  }
  static const char* const kNames[] = {"LS   ", "GLS  ", "ML   ", "ELS  ", "EGLS ",
                                       "ERLS ", "AGLS ", "HKGLS", "HKRLS"};
  static const char* const kSuffix[] = {"          ", "+ROBUST   ", "+CORRECTED"};
  for (int code : codes) {
    Pass p;
    read_pass(rd, code, R, p);
    const int n = p.n;
    const int t = std::clamp(code / 10, 0, 2);
    int u = code > 10 ? code % 10 : code;
    int e = 0;
    const int name_index = std::clamp(code % 10, 1, 9);
    if (u == 7)
      u = 4;
    else if (u >= 4 && u <= 6) {
      u -= 3;
      e = 1;
    } else if (u == 8 || u == 9) {
      u -= 6;
    }
    const std::string method = std::string(kNames[name_index - 1]) + kSuffix[t];
    const std::string hk = name_index >= 8 ? std::string(" USING HK = ") +
                                                 (run.SPECIFICATIONS.KanoCorrection == 1 ? "GEO" : "AVE")
                                           : "";
    const int f = n - p.s;
    int rows0 = 0, numbered = 0;
    for (int subset = 1; subset <= 3; ++subset) {
      if (subset > 1 && (p.s == 0 || f == 0)) break;
      if (subset == 2) {
        // The successes first, each part in its replications' order.
        for (int i = 0; i < n; ++i) rowindex[i] = i;
        std::stable_sort(rowindex, rowindex + n, [&](int a, int b) { return p.status[a] < p.status[b]; });
        for (int j = 0; j < ncol; ++j) {
          double* column = matrix + static_cast<std::ptrdiff_t>(j) * R;
          for (int i = 0; i < n; ++i) values[i] = column[rowindex[i]];
          std::copy(values, values + n, column);
        }
      }
      const int nrows = subset == 1 ? n : subset == 2 ? p.s : f;
      rows0 = subset == 3 ? p.s : 0;
      SUMSTT({matrix, R, rows0, nrows, ncol}, values, pct, S, subset == 1, p.se.data(),
             static_cast<int>(p.se.size()), st);
      if (subset == 1) {
        numbered = 0;
        for (int j = 1; j <= S; ++j)
          if (present[j - 1] != 0) order[numbered++] = j;
      }
      const int c = numbered;
      GAJO(run, -u, e);
      Out o{run, interface_on(run)};
      std::vector<std::string> head;
      if (subset == 1) {
        head.push_back(" SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=" + method);
      } else {
        head.push_back(" SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=" + method + " FOR " +
                       edit_I(nrows, 5) + " " + (subset == 2 ? "SUCCESSES" : "FAILURES "));
      }
      report_blank(run);
      report(run, head[0]);
      if (o.zvi) {
        zvi_header(run, head[0].substr(1), "C132", -1, 1);
      }
      if (!hk.empty()) o.both(hk);
      if (subset == 1) {
        if (p.k > 0) note_71(o, p.k);
        if (n < R) {
          o.both("");
          o.both(" IN" + edit_I(R - n, 5) +
                 " REPLICATIONS, NO CALCULATIONS WERE DONE BECAUSE OF SINGULAR MATRICES.");
          o.both(" IN WHAT FOLLOWS, ONLY THE REMAINING" + edit_I(n, 5) + " REPLICATIONS ARE CONSIDERED.");
        }
        o.both("");
        o.both(" SUCCESS (CONVERGENCE WITH NO CONDITION CODE) OCCURRED IN");
        const float percent = n > 0 ? 100.0f * static_cast<float>(p.s) / static_cast<float>(n) : 0.0f;
        o.both(" " + edit_I(p.s, 5) + " REPLICATIONS OUT OF" + edit_I(n, 5) + " (" + edit_F(percent, 6, 2) +
               " PERCENT)");
        o.both("");
        o.both(" NUMBERED STATISTICS ARE");
        for (int i = 1; i <= c; ++i) o.both(" " + edit_I(i, 3) + ". " + statistic_label(run, order[i - 1]));
        if (run.PRTINF.JKOABR != 0) {
          const std::vector<std::string> note = {
              " *** NOTE: KOERTS-ABRAHAMSE PROBABILITY REPLACES",
              std::string(11, ' ') + "TAIL PROB. FOR YUAN-ZAVEZED CORRECTED AGLS TEST STATISTIC",
              std::string(11, ' ') + "IF THE LATTER APPEARS ABOVE"};
          if (SHOWMSG(run, 3, 72)) {
            report_blank(run);
            for (const auto& l : note) report(run, l);
          }
          o.zvi_only("");
          for (const auto& l : note) o.zvi_only(l);
        }
        o.both("");
        o.both(" SUMMARY STATISTICS FOR ALL REPLICATIONS");
        o.both(" " + std::string(39, '-'));
      }
      SummaryBlock statistics;
      statistics.kind = 1;
      statistics.ncol = c;
      statistics.order = order;
      REPPRT(run, statistics, st, pct, nrows);
      // The groups' blocks.
      int col = S + 1, par = 0;
      for (int g = 1; g <= G; ++g) {
        if (G > 1) RECVAR(run, g, in.lists, 0);
        const GroupShape& s = groups[g - 1];
        const BWVarsRecord& b = run.BWVARS;
        int pv = 0;
        for (int i = 0; i < b.NDV; ++i) varlist[pv++] = b.DVLIST[i];
        for (int i = 0; i < b.NIV; ++i) varlist[pv++] = b.IVLIST[i];
        for (int i = 0; i < pv; ++i) perm[i] = i + 1;
        std::sort(perm, perm + pv, [&](int a, int bb) { return varlist[a - 1] < varlist[bb - 1]; });
        std::vector<int> sorted(static_cast<std::size_t>(pv));
        for (int i = 0; i < pv; ++i) sorted[i] = varlist[perm[i] - 1];
        const std::string for_group = G > 1 ? " FOR GROUP" + edit_I(g, 3) : "";
        auto block = [&](const std::string& title, int width, int kind, const char* labels,
                         bool after_blank) {
          o.both("");
          o.both("");
          o.both(" " + title + for_group);
          if (after_blank) report_blank(run);
          SummaryBlock blk;
          blk.kind = kind;
          blk.first = col - 1;
          blk.ncol = width;
          blk.labels = labels;
          blk.variables = sorted.data();
          blk.nvariables = pv;
          blk.order = perm;
          REPPRT(run, blk, st, pct, nrows);
          col += width;
        };
        const char* names = in.names != nullptr ? in.names + 8 * static_cast<std::ptrdiff_t>(par) : nullptr;
        block(Q ? "MULTIVARIATE KURTOSES AND NUMBER OF MISSING PATTERNS" : "MULTIVARIATE KURTOSES", Q ? 3 : 2,
              0, nullptr, true);
        if (run.item(OUT_PARAMETERS) != 0) block("PARAMETER ESTIMATES", s.P, 2, names, false);
        if (run.item(OUT_STANDARD_ERRORS) != 0) {
          block("PARAMETER STANDARD ERRORS", s.P, 2, names, false);
          if (code >= 10)
            block(std::string(t == 1 ? "   ROBUST" : "CORRECTED") + " STANDARD ERRORS", s.P, 2, names, false);
        }
        if (run.item(OUT_COVARIANCE) != 0) block("SAMPLE COVARIANCE MATRIX", s.c(), 4, nullptr, false);
        if (run.item(OUT_SIGMA) != 0) block("MODEL COVARIANCE MATRIX (SIGMA HAT)", s.c(), 4, nullptr, false);
        if (run.item(OUT_EFFECTS) != 0) {
          block("PARAMETER TOTAL EFFECTS", (s.M + s.N) * s.M, -2, nullptr, false);
          block("PARAMETER INDIRECT EFFECTS", (s.M + s.N) * s.M, -2, nullptr, false);
        }
        if (run.item(OUT_SSOLUTION) != 0)
          block("STANDARDIZED SOLUTION", s.F + s.P, 2, ss_labels[g - 1].data(), false);
        if (run.item(OUT_RSQUARE) != 0) block("R-SQUARES", s.M, 3, nullptr, false);
        par += s.P;
      }
    }
  }
}

}  // namespace zav
