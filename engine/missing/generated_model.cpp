// The generated model file of a MUML run, "TEMP.ZAV": every user group
// becomes a within group analysing the pooled within-cluster matrix and a
// between group analysing the between-cluster matrix with the grand means,
// whose equations add the scaled between-cluster factors. The sections the
// file does not rebuild are copied from the user's command file (REDEND):
// output sections to the within group, tests and constraints to the
// between group.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/base.h"
#include "common/statement_store.h"
#include "missing/missing.h"
#include "platform/edits.h"
#include "report/number_fields.h"

namespace zav {

namespace {

// GENMOD runs once per user group, from g = 1 up to NGRDEF: the first call opens the output and
// holding files, each call appends two groups, and the last reopens the result as the command
// file. Titles, labels and model statements come from the statement store, matrices and means from
// the arguments. REDEND then ends each group, reading the user's command file for the within group
// while parking the between group's lines in the holding file, which it replays for the second.
// Failures raise run.NERR and return early, so callers learn of them only through that count.
constexpr const char* kGeneratedName = "TEMP.ZAV";
// With the leading blank a statement line takes 76 columns, inside the 80 that REDEND keeps of a
// command record.
constexpr int kLineWidth = 75;

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// NERR rises even when SHOWMSG holds the text back, so the count stays right for suppressed
// messages. The name is cut to 8 characters: SCRATCH.TMP prints as "SCRATCH.".
void error_119(Run& run, const std::string& name) {
  if (SHOWMSG(run, 1, 119)) {
    report_blank(run);
    report(run, " *** ERROR *** FILE " + name.substr(0, 8) + " CANNOT BE OPENED.");
  }
  run.NERR += 1;
}

std::string header(const Run& run, int section) { return "/" + run.CTLNAM.SECTAB[section - 1]; }

// The section whose first three letters the header line `line` (a "/" at
// its first non-blank column) names, 0 when it names none.
int header_section(const Run& run, const std::string& line) {
  // Blanks between the letters are skipped and lower case is folded, so "/ lm test" is looked up
  // as LMT. The first table entry that matches wins.
  const std::size_t slash = line.find_first_not_of(" \t");
  if (slash == std::string::npos || line[slash] != '/') return 0;
  std::string three;
  for (std::size_t k = slash + 1; k < line.size() && three.size() < 3; ++k) {
    const char c = line[k];
    if (c == ' ' || c == '\t') continue;
    three += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (three.size() < 3) return 0;
  for (int k = 1; k <= kSectionCount; ++k)
    if (run.CTLNAM.SECTAB[k - 1].compare(0, 3, three) == 0) return k;
  return 0;
}

// The 8-character text of a positive number with 6 significant digits:
// d integer digits (FMTPGB) and 6 - d decimals.
std::string fixed_field(double v) {
  // For 123.456, d is 3 and 3 decimals remain; for 1234567, d is 7 and the max keeps the decimals
  // at 0 instead of -1.
  const int d = FMTPGB(&v, 1, 0);
  return DP2CHR(v, d, false, true, std::max(6 - d, 0));
}

// Whether the fixed field keeps v to 6 significant digits: it reads back
// as v rounded to 6 significant digits.
bool fixed_keeps(double v) {
  if (v == 0.0) return true;
  if (!std::isfinite(v)) return false;
  const double back = std::strtod(fixed_field(v).c_str(), nullptr);
  const double six = std::strtod(edit_1PE(v, 13, 5).c_str(), nullptr);
  // The tolerance only absorbs the rounding of two text conversions; a lost digit shows up far
  // above it. 0.00123456 needs eight decimals to keep its six digits, more than the fixed field
  // has, so it fails.
  return std::fabs(back - six) <= 1.0e-12 * std::fabs(six);
}

// The stored statements of `slot` of a group.
std::vector<std::string> stored(const GroupBlockView& view, int slot) {
  std::vector<std::string> out;
  // An absent slot gives an empty list, which GENMOD uses to leave out the whole section.
  if (!view.has(slot)) return out;
  const char* p = view.section_text(slot);
  for (int i = 1; i <= view.count(slot); ++i) {
    const int n = view.length(slot, i);
    out.emplace_back(p, static_cast<std::size_t>(n));
    // Statements lie back to back without separators, so the stored lengths are the only way to
    // find the next one.
    p += n;
  }
  return out;
}

// The block and text of group g in the statement store.
GroupBlockView group_view(Run& run, int g) {
  // Blocks and texts vary in size, so both offsets are sums over the groups before g: the first
  // word of each block gives its length, and the directory's word k the text length of group k.
  // Group 1 adds nothing.
  std::int64_t block = kFirstBlockWord, text = 0;
  for (int k = 1; k < g; ++k) {
    block += run.WORK.I(run.DIRPOS + block - 1);
    text += run.WORK.I(run.DIRPOS + k - 1);
  }
  // The view points into the command text and does not own it, so that text must not be
  // reallocated while the view is in use.
  return GroupBlockView{run.WORK.IP(run.DIRPOS + block - 1), run.CMDTXT.data() + text};
}

// The section routing of the copy: 1 the within group, 2 the between
// group, 0 dropped silently, -1 refused, -2 the copy stops.
int route(int section) {
  switch (section) {
    case SEC_WTEST:
    case SEC_LMTEST:
    case SEC_INEQUALITIES:
    case SEC_CONSTRAINTS:
      return 2;
    case SEC_OUTPUT:
    case SEC_DIAGRAM:
    case SEC_PRINT:
    case SEC_SAVE:
    case SEC_TECHNICAL:
    case SEC_KURTOSIS:
      return 1;
    case SEC_TITLE:
    case SEC_SPECIFICATION:
    case SEC_LABELS:
    case SEC_EQUATIONS:
    case SEC_VARIANCES:
    case SEC_COVARIANCES:
    case SEC_MODEL:
    // Routing /END to 0 also shuts the destination, so lines between one group's /END and the next
    // header are dropped.
    case SEC_END:
      return 0;
    case SEC_DTEST:
      return -2;
    // The user's own matrix, standard deviation and means sections land here, since GENMOD writes
    // those itself.
    default:
      return -1;
  }
}

// GOTFIL: a /SAVE line while the file name is still to be found; true
// when it held the file-name statement (written to the holding file with
// the between group's name).
bool GOTFIL(Run& run, int scratch, const std::string& line) {
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p >= line.size() || line[p] == '!') return false;
    // Two letters in either case identify the statement; the rest of the keyword is not checked.
    const bool fi = p + 1 < line.size() && (line[p] == 'F' || line[p] == 'f') &&
                    (line[p + 1] == 'I' || line[p + 1] == 'i');
    if (!fi) {
      const std::size_t semi = line.find(';', p);
      // A statement that runs past the end of the line ends the search here; REDEND tries again
      // with the next line.
      if (semi == std::string::npos) return false;
      p = semi + 1;
      continue;
    }
    const std::size_t eq = line.find('=', p);
    if (eq == std::string::npos) return false;
    std::size_t s = line.find_first_not_of(" \t", eq + 1);
    if (s == std::string::npos) return false;
    if (line[s] == '\'') ++s;
    // The name ends at a quote or a semicolon, whichever comes first. FILE='OUT1.DAT'; gives
    // OUT1.DAT, and the between group saves to OUT2.DAT.
    const std::size_t e = line.find_first_of("';", s);
    if (e == std::string::npos) return false;
    run.units.write_line(scratch, "/SAVE");
    run.units.write_line(scratch, " FILE=" + between_file_name(line.substr(s, e - s)) + ";");
    return true;
  }
  return false;
}

// REDEND: the copy of the user's command file for generated group k.
void REDEND(Run& run, int out, int scratch, int k) {
  if (k == 2) {
    run.units.rewind(scratch);
    std::string line;
    for (int n = 0; n < 99999 && run.units.read_line(scratch, line) == RecordRead::Ok; ++n)
      run.units.write_line(out, trim_right(line));
    return;
  }
  // Starts the holding file over, so this user group's lines do not follow those of the group
  // before.
  run.units.rewind(scratch);
  const int command = run.IOUNIT.command;
  run.units.rewind(command);
  // The records of the jobs before this one are not this job's.
  std::string line;
  for (int n = 0; n < run.DtJobStartRecords && run.units.read_line(command, line) == RecordRead::Ok; ++n) {
  }
  // With dest at 0, text ahead of the first header goes nowhere.
  int dest = 0, section = SEC_END, ends = 0;
  bool quoted = false, want_file = false;
  int quoted_lines = 0;
  while (run.units.read_line(command, line) == RecordRead::Ok) {
    line = line.substr(0, std::min<std::size_t>(line.size(), 80));
    const int unit = dest == 1 ? out : (dest == 2 ? scratch : 0);
    // Inside an open quote lines are copied as they stand, so a "/" or "!" at the start of one is
    // neither a header nor a comment.
    if (quoted) {
      if (unit != 0) run.units.write_line(unit, trim_right(line));
      // Counts quoted lines since the last header or warning. The eleventh warns and restarts the
      // count, so a quote that stays open warns again after eleven more; copying goes on
      // meanwhile.
      if (++quoted_lines > 10) {
        if (SHOWMSG(run, 2, 20)) {
          report(run, " *** WARNING *** MORE THAN TEN LINES ARE INSIDE QUOTES.");
          report(run, std::string(17, ' ') + "A QUOTE MAY BE MISSING.");
        }
        quoted_lines = 0;
      }
      // Only an odd number of quotes changes the state: a line holding two closes the quote and
      // opens another.
      if (std::count(line.begin(), line.end(), '\'') % 2 == 1) quoted = false;
      continue;
    }
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '!') continue;
    const int s = header_section(run, line);
    if (s > 0) {
      section = s;
      quoted_lines = 0;
      const int r = route(s);
      if (r == -2) break;
      // A refused section counts as an error but does not stop the copy, so later ones are
      // reported in the same pass. Its lines are dropped, as the max below turns -1 into 0.
      if (r == -1) {
        if (SHOWMSG(run, 1, 120)) {
          report_blank(run);
          report(run, " *** ERROR *** WHEN A MODEL SECTION IS USED WITH MULTILEVEL = ML");
          report(run, std::string(15, ' ') + "OR MUML, THIS SECTION IS IGNORED: " + run.CTLNAM.SECTAB[s - 1]);
        }
        run.NERR += 1;
      }
      dest = std::max(r, 0);
      if (dest != 0) run.units.write_line(dest == 1 ? out : scratch, header(run, s));
      if (s == SEC_SAVE) want_file = true;
      // The /END that closes the job's last group ends the job's text.
      if (s == SEC_END && ++ends >= run.NGRDEF) break;
      continue;
    }
    if (dest == 0) continue;
    // The within group still receives the line with the user's own file name; only the first name
    // found in a /SAVE section is passed to the between group.
    if (section == SEC_SAVE && want_file && GOTFIL(run, scratch, line)) want_file = false;
    run.units.write_line(unit, trim_right(line));
    // An odd number of quotes leaves one open for the next line; a complete pair such as 'A' does
    // not.
    if (section != SEC_TITLE && std::count(line.begin(), line.end(), '\'') % 2 == 1) quoted = true;
  }
  // Both copies close with the header of the section last seen, which is /END when the loop
  // stopped at the job's last one.
  run.units.write_line(out, header(run, section));
  run.units.write_line(scratch, header(run, section));
}

// " VARIABLES =   2; CASES =      90; GROUPS =   2;"
std::string counts_line(int variables, long long cases, int groups) {
  return " VARIABLES =" + edit_I(variables, 4) + "; CASES =" + edit_I(cases, 8) +
         "; GROUPS =" + edit_I(groups, 4) + ";";
}

// " DATA = 'name';": a name too long for the line continues on further
// lines of at most 78 of its characters, "';" after the last piece.
std::vector<std::string> data_lines(const std::string& name) {
  std::vector<std::string> lines;
  // The opening text takes 9 columns, so 69 characters of name reach column 78 and leave room for
  // the closing "';" within 80. A name of 100 characters splits into 69 and 31.
  std::string line = " DATA = '" + name.substr(0, std::min<std::size_t>(name.size(), 69));
  for (std::size_t p = 69; p < name.size(); p += 78) {
    lines.push_back(line);
    line = name.substr(p, 78);
  }
  lines.push_back(line + "';");
  return lines;
}

// WRTLBL: " V1  =ITEM1   ;" for each label that is not blank.
void write_labels(Run& run, int unit, const char* labels, int count, int vmax) {
  // The table holds NVLAB entries for V's, then one for V999, then the F's. With NVLAB = 10, entry
  // 11 is V999 and entry 12 is F1.
  for (int i = 1; i <= count; ++i) {
    std::string name;
    if (i <= run.NVLAB) {
      // Skips instead of stopping, because the V999 and F labels still follow.
      if (i > vmax) continue;
      name = "V" + std::to_string(i);
    } else if (i == run.NVLAB + 1) {
      name = "V999";
    } else {
      name = "F" + std::to_string(i - run.NVLAB - 1);
    }
    const std::string label(labels + 8 * static_cast<std::size_t>(i - 1), 8);
    if (label.find_first_not_of(' ') == std::string::npos) continue;
    name.resize(std::max<std::size_t>(name.size(), 4), ' ');
    run.units.write_line(unit, " " + name + "=" + label + ";");
  }
}

void write_statements(Run& run, int unit, const std::vector<std::string>& statements) {
  for (const std::string& s : statements)
    for (const std::string& line : statement_lines(s)) run.units.write_line(unit, line);
}

// /MATRIX, /STANDARD DEVIATIONS and /MEANS over V1 .. VMAX.
void write_moments(Run& run, int unit, const std::vector<int>& vars, int vmax,
                   const std::vector<double>& matrix, const std::vector<double>* means) {
  // Inverts vars: place[v] is the position of variable v in the matrix, 0 when it is not analysed.
  // For vars 2 and 5, place[2] = 1 and place[5] = 2, and rows 1, 3 and 4 become filler. Each
  // number must lie in 1 .. vmax.
  std::vector<int> place(static_cast<std::size_t>(vmax) + 1, 0);
  for (std::size_t k = 0; k < vars.size(); ++k)
    place[static_cast<std::size_t>(vars[k])] = static_cast<int>(k) + 1;
  auto element = [&](int i, int j, bool& written) {
    // Variables outside the analysis get a row of the identity matrix, so numbering stays that of
    // the user's data. The flag keeps these fillers from influencing the number format.
    written = place[i] > 0 && place[j] > 0;
    if (written) return matrix[packed_place(place[i], place[j])];
    return i == j ? 1.0 : 0.0;
  };
  run.units.write_line(unit, header(run, SEC_MATRIX));
  for (int i = 1; i <= vmax; ++i) {
    std::vector<double> row;
    std::vector<bool> written;
    for (int j = 1; j <= i; ++j) {
      bool w = false;
      row.push_back(element(i, j, w));
      written.push_back(w);
    }
    for (const std::string& line : matrix_row_lines(row, written)) run.units.write_line(unit, line);
  }
  std::vector<double> sd, mean;
  std::vector<bool> sd_written, mean_written;
  for (int i = 1; i <= vmax; ++i) {
    const bool model = place[i] > 0;
    // The absolute value keeps a negative diagonal element from turning into NaN. Unused variables
    // get 0 here, although their filler diagonal in the matrix is 1.
    sd.push_back(model ? std::sqrt(std::fabs(matrix[packed_place(place[i], place[i])])) : 0.0);
    // The within group passes no means, so its /MEANS section consists of zeros.
    mean.push_back(model && means ? (*means)[static_cast<std::size_t>(place[i]) - 1] : 0.0);
    sd_written.push_back(model);
    mean_written.push_back(model && means);
  }
  run.units.write_line(unit, header(run, SEC_STANDARD_DEVIATIONS));
  for (const std::string& line : matrix_row_lines(sd, sd_written)) run.units.write_line(unit, line);
  run.units.write_line(unit, header(run, SEC_MEANS));
  for (const std::string& line : matrix_row_lines(mean, mean_written)) run.units.write_line(unit, line);
}

}  // namespace

// Steps the last character before the extension and wraps without a carry: run1.dat becomes
// run2.dat, run19.dat becomes run10.dat, and z becomes a. After any other character a 2 is
// inserted, so run_.dat becomes run_2.dat.
std::string between_file_name(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  // An empty name, or one that ends in "/", has no character to step.
  if (name.size() <= start) return name + "2";
  const std::size_t dot = name.find_last_of('.');
  // A "." with no character of the file-name part before it does not count.
  const std::size_t at = dot != std::string::npos && dot > start ? dot - 1 : name.size() - 1;
  std::string out = name;
  char& c = out[at];
  if (c >= '0' && c <= '9')
    c = c == '9' ? '0' : static_cast<char>(c + 1);
  else if (c >= 'A' && c <= 'Z')
    c = c == 'Z' ? 'A' : static_cast<char>(c + 1);
  else if (c >= 'a' && c <= 'z')
    c = c == 'z' ? 'a' : static_cast<char>(c + 1);
  else
    out.insert(at + 1, "2");
  return out;
}

std::vector<std::string> statement_lines(const std::string& statement) {
  std::vector<std::string> lines;
  // Cuts fall at fixed positions, even inside a word: 160 characters give pieces of 75, 75 and 10.
  for (std::size_t p = 0; p < statement.size(); p += kLineWidth)
    lines.push_back(" " + statement.substr(p, kLineWidth));
  if (lines.empty()) lines.push_back(" ");
  return lines;
}

std::vector<std::string> matrix_row_lines(const std::vector<double>& values,
                                          const std::vector<bool>& written) {
  // One format serves the whole row: a single analysed value that would lose digits moves all its
  // values to exponent form. The two vectors must have equal length.
  bool fixed = true;
  for (std::size_t k = 0; k < values.size(); ++k)
    if (written[k] && !fixed_keeps(values[k])) fixed = false;
  std::vector<std::string> lines;
  // Six exponent fields of 13 end at column 79. Eight fixed fields of 8 characters, padded to 10,
  // end there too once the trailing blanks are trimmed.
  const std::size_t per_line = fixed ? 8 : 6;
  for (std::size_t k = 0; k < values.size(); k += per_line) {
    std::string line = " ";
    for (std::size_t j = k; j < std::min(values.size(), k + per_line); ++j) {
      if (!fixed) {
        line += edit_1PE(values[j], 13, 5);
        continue;
      }
      std::string field = written[j] ? fixed_field(values[j]) : (values[j] == 1.0 ? "   1." : "   0.");
      field.resize(10, ' ');
      line += field;
    }
    lines.push_back(trim_right(line));
  }
  return lines;
}

// Calls must run in group order without gaps, since g = 1 opens the files and g = NGRDEF closes
// them. With MULTILEVEL = ML the matrices in muml are not read.
void GENMOD(Run& run, int g, const MultilevelClusters& clusters, const MumlMatrices& muml) {
  const int out = run.IOUNIT.model_state, scratch = run.IOUNIT.block_save;
  // 1. The first group opens the files and renames the model file.
  if (g == 1) {
    run.ModelFileName = kGeneratedName;
    run.ModelFileName.resize(kFileNameLength, ' ');
    report_blank(run);
    report(run,
           std::string(" NEW MODEL FILE IS BEING WRITTEN ON ") + std::string(kGeneratedName).substr(0, 8));
    if (!run.units.open(out, kGeneratedName, UnitStatus::Unknown)) {
      error_119(run, kGeneratedName);
      return;
    }
    if (!run.units.open(scratch, "", UnitStatus::Scratch)) {
      error_119(run, "SCRATCH.TMP");
      return;
    }
  }
  // 2.
  const bool ml = run.SPECIFICATIONS.MultilevelMode == kMultilevelML;
  const GroupBlockView view = group_view(run, g);
  // The empty case is tested first because max_element would then return the end iterator, which
  // must not be dereferenced.
  int vmax = clusters.variables.empty()
                 ? 0
                 : *std::max_element(clusters.variables.begin(), clusters.variables.end());
  // Under ML vmax only limits the labels, and this lets the cluster variable keep its own.
  if (ml) vmax = std::max(vmax, run.SPECIFICATIONS.ClusterVariable);
  // MUML doubles the user's groups, so 2 become 4; ML has exactly 2.
  const int groups = ml ? 2 : std::max(2, 2 * run.NGRDEF);
  const std::string title = run.CTLNAM.TITLE60[g - 1];
  const bool titled = title.find_first_not_of(' ') != std::string::npos;
  const char* labels = run.CMDTXT.data() + run.LabelTableChars[g - 1];
  const int nlab = run.LabelTableEntries[g - 1];
  const bool labelled = GOTSEC(run, SEC_LABELS, g) && nlab > 0;
  const std::vector<std::string> equations = stored(view, SLOT_EQUATIONS);
  const std::vector<std::string> variances = stored(view, SLOT_VARIANCES);
  const std::vector<std::string> covariances = stored(view, SLOT_COVARIANCES);
  const bool moment = run.BWVARS.IANALY == 1;
  // 3. The within group, then the between group.
  for (int k = 1; k <= 2; ++k) {
    if (titled) {
      run.units.write_line(out, header(run, SEC_TITLE));
      run.units.write_line(out, trim_right(title));
    }
    // Under ML the second group matches neither branch and gets no /SPECIFICATION section.
    if (ml && k == 1) {
      run.units.write_line(out, header(run, SEC_SPECIFICATION));
      for (const std::string& line : data_lines(trim_right(run.SPECIFICATIONS.DataFileName[g - 1])))
        run.units.write_line(out, line);
      run.units.write_line(out, counts_line(run.SPECIFICATIONS.IVB, run.SPECIFICATIONS.KNNN, groups));
      run.units.write_line(out, " MULTILEVEL = ML; CLUSTER = V" +
                                    edit_I(run.SPECIFICATIONS.ClusterVariable, 3) + "; MATRIX = RAW;");
      run.units.write_line(out, run.SPECIFICATIONS.JROBST == 1 ? " METHOD = ML, ROBUST;" : " METHOD = ML;");
    } else if (!ml) {
      run.units.write_line(out, header(run, SEC_SPECIFICATION));
      run.units.write_line(out,
                           counts_line(vmax,
                                       k == 1 ? clusters.kept - static_cast<long long>(clusters.sizes.size())
                                              : static_cast<long long>(clusters.sizes.size()),
                                       groups));
      run.units.write_line(out, " MULTILEVEL = MUML; METHOD = ML;");
      // The between group needs this line because it carries means; the within group has it only
      // when IANALY is 1.
      if (k == 2 || moment) run.units.write_line(out, " ANALYSIS  = MOMENT;");
    }
    if (labelled) {
      run.units.write_line(out, header(run, SEC_LABELS));
      write_labels(run, out, labels, nlab, vmax);
    }
    // Equations must be written before covariances: GENEQU receives this range first and GENCOV
    // builds the factor covariances from it. Under ML GENEQU is not called and both stay 0.
    int first = 0, last = 0;
    run.units.write_line(out, header(run, SEC_EQUATIONS));
    if (k == 1 || ml) {
      write_statements(run, out, equations);
    } else {
      for (const std::string& line : GENEQU(run, equations, muml.scale_root, labels, nlab, first, last))
        run.units.write_line(out, line);
      // NERR is the run's total, so an error counted earlier, such as a section refused in the
      // within group's copy, also stops the work here.
      if (run.NERR > 0) return;
    }
    if (!variances.empty()) {
      run.units.write_line(out, header(run, SEC_VARIANCES));
      write_statements(run, out, variances);
    }
    const std::vector<std::string> factor_covariances =
        k == 2 ? GENCOV(first, last) : std::vector<std::string>{};
    if (!covariances.empty() || !factor_covariances.empty()) {
      run.units.write_line(out, header(run, SEC_COVARIANCES));
      write_statements(run, out, covariances);
      for (const std::string& line : factor_covariances) run.units.write_line(out, line);
    }
    if (ml) {
      // The two groups read the user's raw data.
    } else if (k == 1) {
      write_moments(run, out, clusters.variables, vmax, muml.within, nullptr);
    } else {
      write_moments(run, out, clusters.variables, vmax, muml.between, &muml.means);
      // Written once, in the job's last generated group, and ahead of REDEND, whose closing header
      // must end the group.
      if (g == run.NGRDEF) {
        run.units.write_line(out, header(run, SEC_CONSTRAINTS));
        run.units.write_line(out, " SET = ALL;");
      }
    }
    REDEND(run, out, scratch, k);
  }
  // Both files stay open for the next group's call.
  if (g < run.NGRDEF) return;
  // 5. The generated file becomes the command file of the job's restart.
  run.units.close(scratch, CloseStatus::Delete);
  // The generated file has to be closed before the command unit can open it by name. The user's
  // command file is closed with Keep, so it survives the switch.
  const bool kept = run.units.close(out, CloseStatus::Keep);
  run.units.close(run.IOUNIT.command, CloseStatus::Keep);
  if (!kept || !run.units.open(run.IOUNIT.command, kGeneratedName, UnitStatus::Old)) {
    error_119(run, kGeneratedName);
    return;
  }
  // These counters describe positions in the old command file. A leftover DtJobStartRecords would
  // make the next reader skip the first records of the new one.
  run.NREC = 0;
  run.RecordsSinceRewind = 0;
  run.DtJobStartRecords = 0;
}

}  // namespace zav
