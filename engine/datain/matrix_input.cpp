// Matrix input: a group's covariance, correlation or moment matrix with its
// standard deviations, means and kurtoses (SELMAT), and one row of a file's
// lower triangle into the packed matrix of the selected variables (PUTS).
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/case_readers.h"
#include "datain/datain.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "numerics/numerics.h"
#include "reader/section_table.h"

namespace zav {
namespace {

// Position of file variable v among the selected ones: LIST1 first, then
// LIST2 after its N1 entries; 0 when v is not selected.
int selected(int v, const std::int32_t* LIST1, int N1, const std::int32_t* LIST2, int N2) {
  for (int k = 0; k < N1; ++k)
    if (LIST1[k] == v) return k + 1;
  for (int k = 0; k < N2; ++k)
    if (LIST2[k] == v) return N1 + k + 1;
  return 0;
}

bool missing(double x) { return !(std::fabs(x) < MissingDataMark); }

// The next record of the command file, classified as the section reader
// classifies it: blank and comment records are passed over; a "/" in the
// first non-blank column (outside apostrophes) is a section header, whose
// section number goes to `section`. The records are read here rather than
// through READIN because the pre-pass has listed them and given their
// warnings already.
enum class Record { Header, Values, End };

struct CommandWalk {
  Run& run;
  bool in_quote = false;
  int section = 0;

  Record next() {
    const int cmd = run.IOUNIT.command;
    std::string line;
    for (;;) {
      if (run.units.read_line(cmd, line) != RecordRead::Ok) return Record::End;
      std::size_t first = 0;
      while (first < line.size() && (line[first] == ' ' || line[first] == run.TABCHR)) ++first;
      if (first >= line.size() && !in_quote) continue;
      if (!in_quote && line[first] == '/') {
        std::string three;
        for (std::size_t k = first + 1; k < line.size() && three.size() < 3; ++k) {
          const char c = line[k];
          if (c == ' ' || c == run.TABCHR) continue;
          three += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        section = three.size() == 3 ? match_section(three) : kNoSection;
        return Record::Header;
      }
      if (!in_quote && line[first] == '!') continue;
      if (!data_section()) {
        for (std::size_t k = first; k < line.size(); ++k) {
          const char c = line[k];
          if (c == '\'' || c == '"')
            in_quote = !in_quote;
          else if (c == '!' && !in_quote)
            break;
        }
      }
      return Record::Values;
    }
  }

  bool data_section() const {
    return section == SEC_TITLE || section == SEC_MATRIX || section == SEC_MEANS ||
           section == SEC_STANDARD_DEVIATIONS || section == SEC_KURTOSIS;
  }
};

// The one or two lines of a matrix-input message after two empty lines,
// the second one indented.
void message(Run& run, int kind, int number, const std::string& first, const std::string& second = "",
             int indent = 15) {
  if (!SHOWMSG(run, kind, number)) return;
  report_blank(run);
  report_blank(run);
  report(run, first);
  if (!second.empty()) report(run, std::string(static_cast<std::size_t>(indent), ' ') + second);
}

void end_of_matrix(Run& run) {
  message(run, 1, 65, "*** ERROR *** END OF FILE ENCOUNTERED.  INPUT MATRIX HAS FEWER VARIABLES THAN",
          "SPECIFIED.");
}

// What one reading routine of SELMAT needs.
struct Reading {
  Run& run;
  double* ROW;
  std::string& REC;
  int RECLEN;
  const std::int32_t* FMTKOD;
  int pf;  // values of a full file row (VariableCount)
};

// The next n values of `unit` into ROW, read as data kind `kind`: 1 free
// format, 2 under FMTKOD, 3 one unformatted record of pf reals (n of them
// used). Returns 0, 1 at the end of the data, 2 after a read error. In the
// command file a section's values end at the next section header: a
// section with too few values ends there (1), its header left for the walk,
// instead of taking the next section's header and values as its own.
int read_values(Reading& r, int unit, int kind, int n) {
  int ieof = 0;
  if (kind == 3) {
    const long long got =
        r.run.units.read_unformatted(unit, r.ROW, sizeof(double) * static_cast<std::size_t>(r.pf));
    if (got < 0) return 1;
    return got < static_cast<long long>(sizeof(double)) * n ? 1 : 0;
  }
  const bool section = unit == r.run.IOUNIT.command;
  if (kind == 2) {
    REDFMT(r.run, r.ROW, n, unit, r.REC, r.FMTKOD, ieof, section);
  } else {
    REDFRE(r.run, r.ROW, n, unit, r.REC, r.RECLEN, ieof, section);
  }
  return ieof;
}

// The selected variables of the group: q positions, the dependent V's
// first, then the independent V's without the constant of a mean
// structure.
struct Selection {
  const std::int32_t* dep;
  int ndep;
  const std::int32_t* ind;
  int nind;
  int q() const { return ndep + nind; }
  int position(int v) const { return selected(v, dep, ndep, ind, nind); }
};

// Reads the matrix from `unit` in the layout of its data kind and stores
// the selected cells into S. False after an input error (printed).
bool read_matrix(Reading& r, const Selection& sel, int unit, int kind, double* S, const std::int32_t* KD) {
  const int pf = r.pf;
  const int e = kind != 3 ? r.run.SPECIFICATIONS.IFIELD : 0;
  bool miss = false;
  auto row = [&](int n, int I, int offset) {
    const int status = read_values(r, unit, kind, kind == 2 && e <= 0 ? pf : n);
    if (status == 1) {
      end_of_matrix(r.run);
      return false;
    }
    if (status != 0) {
      message(r.run, 1, 63, "*** ERROR *** INPUT MATRIX HAS NON-NUMERIC DATA.");
      return false;
    }
    PUTS(n, r.ROW, S, KD, sel.dep, sel.ndep, sel.ind, sel.nind, I, offset, miss);
    if (miss) {
      message(r.run, 1, 64, "*** ERROR *** INPUT MATRIX HAS MISSING DATA.");
      return false;
    }
    return true;
  };
  if (e <= 0) {
    for (int i = 1; i <= pf; ++i)
      if (!row(i, i, 0)) return false;
    return true;
  }
  // Column blocks of e columns; the last, narrower block holds the rest.
  for (int start = 0; start < pf; start += e) {
    for (int I = start + 1; I <= pf; ++I) {
      const int k = I - start;
      if (!row(k < e ? k : e, I, start)) return false;
    }
  }
  return true;
}

// Which moment row a section reads.
enum class MomentRow { StandardDeviations, Means };

// The standard deviations or the means: from the lines after the section
// header in the command file, or, when the section is empty, from the
// next record of the data unit (a converted data sheet: its own row,
// p_f + 1 for the standard deviations, p_f + 2 for the means). The
// selected values go to OUT. False after an input error (printed).
bool read_moment_row(Reading& r, CommandWalk& walk, const Selection& sel, MomentRow which, double* OUT) {
  Run& run = r.run;
  const int cmd = run.IOUNIT.command;
  const bool sds = which == MomentRow::StandardDeviations;
  const Record next = walk.next();
  const bool empty = next != Record::Values;
  if (next != Record::End) run.units.backspace(cmd);
  int status = 0;
  if (!empty) {
    status = read_values(r, cmd, 1, r.pf);
  } else if (run.SPECIFICATIONS.IFMT == 3) {
    const int own = r.pf + (sds ? 1 : 2);
    run.units.rewind(run.SPECIFICATIONS.IUNIT);
    std::vector<unsigned char> skip;
    for (int k = 1; k < own && status == 0; ++k)
      if (!run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, skip)) status = 1;
    if (status == 0) status = read_values(r, run.SPECIFICATIONS.IUNIT, 3, r.pf);
  } else {
    status = read_values(r, run.SPECIFICATIONS.IUNIT, run.SPECIFICATIONS.IFMT, r.pf);
  }
  if (status == 1) {
    end_of_matrix(run);
    return false;
  }
  if (status != 0) {
    if (sds)
      message(run, 1, 66, "*** ERROR *** INPUT STANDARD DEVIATION HAS NON-NUMERIC DATA");
    else
      message(run, 1, 68, "*** ERROR *** INPUT MEAN HAS NON-NUMERIC DATA.");
    return false;
  }
  for (int v = 1; v <= r.pf; ++v) {
    const int k = sel.position(v);
    if (k == 0) continue;
    if (missing(r.ROW[v - 1])) {
      if (sds)
        message(run, 1, 67, "*** ERROR *** INPUT STANDARD DEVIATION HAS MISSING DATA.");
      else
        message(run, 1, 72, "*** ERROR *** INPUT MEAN HAS MISSING DATA.");
      return false;
    }
    OUT[k - 1] = r.ROW[v - 1];
  }
  return true;
}

// The /KURTOSIS values, from the command file only. False after an input
// error (printed).
bool read_kurtosis(Reading& r, CommandWalk& walk, const Selection& sel, double* KURT) {
  Run& run = r.run;
  const Record next = walk.next();
  int status = 1;
  if (next != Record::End) run.units.backspace(run.IOUNIT.command);
  if (next == Record::Values) status = read_values(r, run.IOUNIT.command, 1, r.pf);
  if (status == 1) {
    message(run, 1, 60, "*** ERROR *** END OF FILE ENCOUNTERED.  KURTOSISSECTION HAS FEWER VARIABLES",
            "THAN SPECIFIED.");
    return false;
  }
  if (status != 0) {
    message(run, 1, 61, "*** ERROR *** KURTOSIS SECTION HAS NON-NUMERIC DATA.");
    return false;
  }
  for (int v = 1; v <= r.pf; ++v) {
    const int k = sel.position(v);
    if (k == 0) continue;
    const double x = r.ROW[v - 1];
    if (missing(x) || x <= -3.0) {
      message(run, 1, 62, "*** ERROR *** KURTOSIS IS MISSING, OR LESS THAN -3.");
      return false;
    }
    if (KURT != nullptr) KURT[k - 1] = x;
  }
  return true;
}

void scale_by_sds(double* S, int q, const std::int32_t* KD, const double* SD) {
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= i; ++j) S[KD[i - 1] + j - 1] *= SD[i - 1] * SD[j - 1];
}

void no_mean_section(Run& run) {
  message(run, 1, 69, "*** ERROR *** STRUCTURAL MEAN ANALYSIS REQUESTED, BUT THERE IS NO /MEAN SECTION");
  ++run.NERR;
}

void no_sd_section(Run& run) {
  message(run, 2, 43, "*** WARNING *** STANDARD DEVIATIONS EXPECTED, BUT",
          "THERE IS NO /STANDARD DEVIATION SECTION.");
  ++run.NERR;
}

// Step 5: the matrix read, as the analysis needs it (the q x q part).
void convert(Run& run, double* S, int q, std::int32_t* KD, const double* MEAN, const double* SD) {
  const int analysis = run.BWVARS.IANALY;
  const int sections = run.IMNSD;
  const bool means = sections == 1 || sections == 3;
  const bool sds = sections == 2 || sections == 3;
  switch (run.SPECIFICATIONS.INDATA) {
    case 1:  // covariance matrix
      if (analysis == 0) return;
      if (analysis == 2) {
        STAND(S, q, KD, S);
        return;
      }
      if (!means) no_mean_section(run);
      return;
    case 4: {  // correlation matrix
      // The diagonal's limits are the single-precision 1.01 and 0.99.
      const double high = static_cast<double>(1.01f), low = static_cast<double>(0.99f);
      for (int i = 1; i <= q; ++i) {
        const double d = S[KD[i - 1] + i - 1];
        if (d > high || d < low) {
          message(run, 2, 42, "*** WARNING *** CORRELATION MATRIX INPUT WAS SPECIFIED, BUT IT IS PROBABLY A",
                  "COVARIANCE MATRIX.", 17);
          break;
        }
      }
      if (analysis == 2) return;
      if (analysis == 0) {
        if (sds)
          scale_by_sds(S, q, KD, SD);
        else
          no_sd_section(run);
        return;
      }
      if (sections == 3)
        scale_by_sds(S, q, KD, SD);
      else if (sds)
        no_mean_section(run);
      else
        no_sd_section(run);
      return;
    }
    case 2:  // moment matrix
      if (means) {
        for (int i = 1; i <= q; ++i)
          for (int j = 1; j <= i; ++j) S[KD[i - 1] + j - 1] -= MEAN[i - 1] * MEAN[j - 1];
        if (analysis == 2 || analysis == 3) STAND(S, q, KD, S);
        return;
      }
      if (constant_in_variables(analysis))
        message(run, 1, 71, "*** ERROR *** /MEAN SECTION IS REQUIRED TO TRANSFORM MOMENT MATRIX BACK TO",
                "COVARIANCE MATRIX + MEANSBUT THERE IS NO /MEAN SECTION.");
      else
        message(run, 1, 70, "*** ERROR *** /MEAN SECTION IS REQUIRED TO TRANSFORM MOMENT MATRIX BACK TO",
                "COVARIANCE OR CORRELATIONMATRIX, BUT THERE IS NO /MEAN SECTION.");
      ++run.NERR;
      return;
    default:
      return;
  }
}

}  // namespace

// PUTS: stores the N values ROW of file row I (file columns OFFSET + 1 ...
// OFFSET + N) into the packed matrix S of the selected variables (KD(i) =
// (i-1)i/2): cell (r, c) of the selected positions goes to
// S(KD(max(r,c)) + min(r,c)). A row or column variable in neither list is
// passed over. A selected value at or above MissingDataMark in absolute
// value sets MISS and ends the row.
void PUTS(int N, const double* ROW, double* S, const std::int32_t* KD, const std::int32_t* LIST1, int N1,
          const std::int32_t* LIST2, int N2, int I, int OFFSET, bool& MISS) {
  const int r = selected(I, LIST1, N1, LIST2, N2);
  if (r == 0) return;
  for (int m = 1; m <= N; ++m) {
    const int c = selected(OFFSET + m, LIST1, N1, LIST2, N2);
    if (c == 0) continue;
    const double x = ROW[m - 1];
    if (missing(x)) {
      MISS = true;
      return;
    }
    const int hi = r > c ? r : c, lo = r > c ? c : r;
    S[KD[hi - 1] + lo - 1] = x;
  }
}

// SELMAT: see datain.h. The matrix of a text file or a converted data
// sheet is read at once from the data unit; the command file's sections
// of the group are then walked from where the file stands (with REWIND,
// from the start of group IGROUP) up to the group's /END. A converted data sheet (data kind
// 3) reads its standard deviations from its row p_f + 1 and its means from
// row p_f + 2 whatever the order of the empty sections; a text file gives
// its moment rows in the order of the sections.
void SELMAT(Run& run, const MatrixInputArrays& arrays, bool REWIND, int& IERR, std::string& REC, int RECLEN,
            bool SECTIONFLAG, const std::int32_t* FMTKOD) {
  double *ROW = arrays.ROW, *S = arrays.S, *MEAN = arrays.MEAN, *SD = arrays.SD, *KURT = arrays.KURT;
  std::int32_t* KD = arrays.KD;
  IERR = 0;
  const BWVarsRecord& b = run.BWVARS;
  const int analysis = b.IANALY;
  const bool mean_structure = constant_in_variables(analysis);
  const Selection sel{b.DVLIST, b.NDV, b.IVLIST, mean_structure && b.NIV > 0 ? b.NIV - 1 : b.NIV};
  const int q = sel.q();
  const bool matrix = run.SPECIFICATIONS.INDATA != 3;
  Reading r{run, ROW, REC, RECLEN, FMTKOD, run.SPECIFICATIONS.IVB};

  // Step 1.
  for (int i = 1; i <= q + 1; ++i) KD[i - 1] = (i - 1) * i / 2;
  for (int i = 0; i < q; ++i) {
    SD[i] = 1.0;
    MEAN[i] = 0.0;
  }
  const int cmd = run.IOUNIT.command;
  const bool in_command = run.SPECIFICATIONS.IUNIT == cmd;
  if (REWIND) run.units.rewind(cmd);

  // Step 2.
  bool sds_settled = run.IMNSD == 0 || run.IMNSD == 1;
  bool means_settled = run.IMNSD == 0 || run.IMNSD == 2;

  // Step 3.
  if (matrix && !in_command &&
      !read_matrix(r, sel, run.SPECIFICATIONS.IUNIT, run.SPECIFICATIONS.IFMT, S, KD)) {
    IERR = -1;
    return;
  }

  // Step 4: the group's sections. From the top of the file, the sections
  // of the groups before the current one are passed over first, so that a
  // first call in a later group (a /KURTOSIS section of group 2 only)
  // reads its own group.
  CommandWalk walk{run};
  if (REWIND) {
    for (int g = 1; g < run.IGROUP;) {
      const Record next = walk.next();
      if (next == Record::End) break;
      if (next == Record::Header && walk.section == kEndSection) ++g;
    }
  }
  bool kurtosis_read = false;
  bool matrix_found = false;
  bool failed = false;
  for (;;) {
    const Record next = walk.next();
    if (next == Record::End || (next == Record::Header && walk.section == kEndSection)) break;
    if (next != Record::Header) continue;
    const int section = walk.section;
    if (section == SEC_MATRIX && matrix && in_command && !matrix_found) {
      matrix_found = true;
      failed = !read_matrix(r, sel, cmd, run.SPECIFICATIONS.IFMT, S, KD);
    } else if (section == SEC_STANDARD_DEVIATIONS && matrix && !sds_settled) {
      failed = !read_moment_row(r, walk, sel, MomentRow::StandardDeviations, SD);
      sds_settled = true;
    } else if (section == SEC_MEANS && matrix && !means_settled) {
      failed = !read_moment_row(r, walk, sel, MomentRow::Means, MEAN);
      means_settled = true;
      if (!failed) {
        const int row = KD[q];
        for (int j = 0; j < q; ++j) S[row + j] = MEAN[j];
        S[row + q] = 1.0;
      }
    } else if (section == SEC_KURTOSIS && SECTIONFLAG && !kurtosis_read) {
      kurtosis_read = true;
      failed = !read_kurtosis(r, walk, sel, KURT);
      if (!failed && !matrix) break;
    }
    if (failed) break;
  }
  // A matrix expected in the command file that is not there would leave S
  // as it was: that is an input matrix without its rows.
  if (!failed && matrix && in_command && !matrix_found) {
    end_of_matrix(run);
    failed = true;
  }
  if (failed) {
    IERR = -1;
    return;
  }

  // Step 5.
  if (matrix) convert(run, S, q, KD, MEAN, SD);
}

}  // namespace zav
