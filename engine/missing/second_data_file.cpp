// The cases of an HLM run or of a run with a second data file (XD=, XV=):
// one reading of the data collects the levels of the cluster variable,
// the second file's values join each case (in the case order, or in the
// ascending order of the VS= key variable), and the joined cases become
// the group's data, one unformatted record a case (LVINFO).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/case_readers.h"
#include "datain/data_format.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {

namespace {

constexpr int kMaxLevels = 5000;

// NERR rises even when SHOWMSG holds the text back, so the failure still counts.
void error(Run& run, int number, const std::vector<std::string>& lines) {
  run.NERR += 1;
  if (!SHOWMSG(run, 1, number)) return;
  for (const std::string& line : lines) report(run, line);
}

}  // namespace

// Returns no status: a failure shows only as a raised NERR, and the steps after it are not taken,
// so IFMT and KNNN keep their old values. The steps share one unit number, which serves the data
// file, then the second file, then the scratch file. cases must have room for ncases rows by the
// variables of both files.
void LVINFO(Run& run, double* cases, int ncases, char* recbuf, int reclen, const std::int32_t* heldvars) {
  (void)recbuf;
  const int nvar = run.SPECIFICATIONS.IVB, xv = run.SPECIFICATIONS.SecondDataVariables,
            unit = run.SPECIFICATIONS.IUNIT;
  const std::size_t ld = static_cast<std::size_t>(std::max(ncases, 0));
  auto at = [&](int row, int col) -> double& {
    // Column-major with 1-based row and column: for ld = 100, at(2, 3) is element 201. The stride
    // stays ncases even when fewer cases are read.
    return cases[static_cast<std::size_t>(col - 1) * ld + (row - 1)];
  };
  // 1.
  const int key = run.SPECIFICATIONS.CaseCodeVariable;
  // Without a key among the first file's variables, the second file is joined record by record.
  bool key_order = key >= 1 && key <= nvar;
  run.LevelCount = 0;
  run.LevelValues.assign(kMaxLevels + 1, 0);
  int levels = 0;
  std::vector<std::int32_t> format;
  if (run.SPECIFICATIONS.IFMT == 2) {
    format.assign(5 * (static_cast<std::size_t>(nvar) + 1), 0);
    int ierr = 0;
    GETFMT(run, run.SPECIFICATIONS.DataFormat, nvar, kRecordLimit, format.data(), ierr);
    if (ierr != 0) {
      run.NERR += 1;
      return;
    }
  }
  // 2. The cases and their levels.
  std::vector<double> x(static_cast<std::size_t>(std::max(nvar, 1)));
  std::string rec;
  int n = 0;
  for (int i = 1; i <= ncases; ++i) {
    int ieof = 0;
    if (run.SPECIFICATIONS.IFMT == 1) {
      REDFRE(run, x.data(), nvar, unit, rec, std::min(reclen, kRecordLimit), ieof);
    } else if (run.SPECIFICATIONS.IFMT == 2) {
      REDFMT(run, x.data(), nvar, unit, rec, format.data(), ieof);
    } else if (run.units.read_unformatted(unit, x.data(), x.size() * sizeof(double)) < 0) {
      ieof = 1;
    }
    if (ieof == 1) break;
    if (run.SPECIFICATIONS.ClusterVariable >= 1 && run.SPECIFICATIONS.ClusterVariable <= nvar) {
      const double v = x[static_cast<std::size_t>(run.SPECIFICATIONS.ClusterVariable) - 1];
      // The bound keeps the truncated value within 32 bits, and a NaN fails the test too. Such a
      // case adds no level but is still stored. Truncation is toward zero, so 3.7 and 3 share
      // level 3.
      if (std::fabs(v) <= 2.0e9) {
        const auto level = static_cast<std::int32_t>(std::trunc(v));
        // The search covers just the filled, ascending part of the table; the zeros behind it are
        // not levels.
        const bool known =
            std::binary_search(run.LevelValues.begin(), run.LevelValues.begin() + levels, level);
        // A full table stops the run only at a new level; cases of levels already held go on.
        if (!known && levels == kMaxLevels) {
          error(run, 49,
                {" *** ERROR *** LIMIT (" + edit_I(kMaxLevels, 5) + ") ON NUMBER OF LEVELS WAS",
                 std::string(15, ' ') + "EXCEEDED AT CASE NUMBER" + edit_I(i, 6)});
          return;
        }
        INSORT(run.LevelValues.data(), level, levels);
      }
    }
    for (int j = 1; j <= nvar; ++j) at(i, j) = x[static_cast<std::size_t>(j) - 1];
    // n counts the cases actually stored, so a file that ends early leaves n below ncases.
    n = i;
  }
  // Drops the unused tail, leaving LevelValues exactly as long as LevelCount.
  run.LevelValues.resize(static_cast<std::size_t>(levels));
  run.LevelCount = levels;
  // 3.
  run.units.close(unit, CloseStatus::Keep);
  // 4. The second data file.
  if (xv >= 1) {
    std::vector<int> index(static_cast<std::size_t>(std::max(n, 1)));
    if (key_order) {
      std::vector<double> keys(static_cast<std::size_t>(n));
      for (int i = 1; i <= n; ++i) keys[static_cast<std::size_t>(i) - 1] = at(i, key);
      // index gives the row for each record of the second file, which must itself be in ascending
      // key order. Keys 30, 10, 20 give index 2, 3, 1, so the first record joins case 2.
      SORTDV(keys.data(), n, index.data());
    }
    const std::string name = run.SPECIFICATIONS.SecondDataFile.substr(
        0, static_cast<std::size_t>(LENSTR(run.SPECIFICATIONS.SecondDataFile)));
    if (!run.units.open(unit, input_file_name(name), UnitStatus::Old)) {
      error(run, 48, {" *** ERROR *** TRYING TO OPEN A FILE."});
      report_name_matches(run, name);
      return;
    }
    std::vector<double> y(static_cast<std::size_t>(xv));
    int m = 0;
    for (int k = 1; k <= ncases; ++k) {
      int ieof = 0;
      REDFRE(run, y.data(), xv, unit, rec, kRecordLimit, ieof);
      if (ieof == 1) break;
      m = k;
      const int row = key_order ? index[static_cast<std::size_t>(k) - 1] : k;
      // index has one entry a case, so it is given up once record n has taken its row. With three
      // cases, a fourth record goes to row 4 and still counts in m.
      if (k >= n) key_order = false;
      for (int j = 1; j <= xv; ++j) {
        const double v = y[static_cast<std::size_t>(j) - 1];
        at(row, nvar + j) = v;
        // A variable that the first file also holds is overwritten there as well: with nvar = 6
        // and heldvars[1] = 4, the second value of a record goes to columns 8 and 4.
        if (run.NAMESPOS > 0 && heldvars != nullptr && heldvars[j - 1] > 0 && heldvars[j - 1] <= nvar)
          at(row, heldvars[j - 1]) = v;
      }
    }
    run.units.close(unit, CloseStatus::Keep);
    // Raised before the counts are compared, so IVB includes the second file's variables even when
    // the mismatch below ends the routine.
    run.SPECIFICATIONS.IVB = nvar + xv;
    if (m != n) {
      error(run, 50,
            {" *** ERROR *** DATA-FILE HAS" + edit_count(n, 5) + " CASES, AND XDATA-FILE HAS" +
             edit_count(m, 5) + "."});
      return;
    }
  }
  // 5. The joined cases, one record a case, in the run's private folder.
  if (!run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted)) {
    error(run, 48, {" *** ERROR *** TRYING TO OPEN A FILE."});
    return;
  }
  // Sized from IVB after the join, so each record holds the variables of both files.
  std::vector<double> row(static_cast<std::size_t>(run.SPECIFICATIONS.IVB));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= run.SPECIFICATIONS.IVB; ++j) row[static_cast<std::size_t>(j) - 1] = at(i, j);
    run.units.write_unformatted(unit, row.data(), row.size() * sizeof(double));
  }
  // The next reader must start at the first case. IFMT = 3 then selects unformatted reading, where
  // a record is IVB doubles, and KNNN gives the number of records.
  run.units.rewind(unit);
  run.SPECIFICATIONS.IFMT = 3;
  run.SPECIFICATIONS.KNNN = n;
}

}  // namespace zav
