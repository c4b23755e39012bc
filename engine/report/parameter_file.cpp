/*
 * Guards the run's own files against being overwritten and saves the parameter estimates of
 * repeated passes as a data sheet. The guard compares a path with the command, report, technical
 * data, model and data files and tells the user when it refuses one. The saver puts the names on a
 * scratch unit, reads each pass's estimates back from the technical data file into a table, and
 * writes that table with one variable per parameter and one case per pass. A pass that cannot be
 * read stays in the table as missing values.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"
#include "report/data_sheet_writer.h"
#include "report/result_files.h"

namespace zav {

namespace {

// What `name` is to the run: "" when none of its files, else the end of the
// window line that says why it is not written.
std::string run_file_kind(Run& run, const std::string& name) {
  const std::string input = " IS AN INPUT OF THIS RUN.", result = " IS ANOTHER RESULT FILE OF THIS RUN.";
  if (run.units.is_open(run.IOUNIT.command) && UnitTable::same_file(name, run.units.name(run.IOUNIT.command)))
    return input;
  for (int u : {run.IOUNIT.report, run.IOUNIT.output_data})
    if (run.units.is_open(u) && UnitTable::same_file(name, run.units.name(u))) return result;
  // Stored names are cut at LENSTR, as IS_RUN_FILE cuts the path, so that both sides are compared
  // in the same form.
  auto trimmed = [](const std::string& s) { return s.substr(0, static_cast<std::size_t>(LENSTR(s))); };
  if (UnitTable::same_file(name, trimmed(run.ModelFileName))) return input;
  for (const std::string& d : run.SPECIFICATIONS.DataFileName)
    if (UnitTable::same_file(name, trimmed(d))) return input;
  return "";
}

}  // namespace

// True tells the caller not to write; the reason has then already been drawn in the window. An
// empty name is no run file.
bool IS_RUN_FILE(Run& run, const std::string& path) {
  const std::string name = path.substr(0, static_cast<std::size_t>(LENSTR(path)));
  if (name.empty()) return false;
  const std::string kind = run_file_kind(run, name);
  if (kind.empty()) return false;
  // The report says which writer failed; the window says why.
  DRAW(run, 0, 0, "*** THE FILE IS NOT WRITTEN: " + name + kind);
  return true;
}

namespace {

// One pass's set: NPAR estimates and the sample size, 8 fields of 16
// columns a line. False on a field that is not a number (blank fields and
// short lines read as zero, as a formatted read pads them).
bool parse_set(const std::vector<std::string>& lines, int npar, std::vector<double>& row) {
  // The loop includes k = npar, the sample size: it must be readable too but is not stored. With
  // npar = 8 it is the first field of the second line.
  for (int k = 0; k <= npar; ++k) {
    const std::string& line = lines[static_cast<std::size_t>(k / 8)];
    const std::size_t at = static_cast<std::size_t>(k % 8) * 16;
    std::string field = at < line.size() ? line.substr(at, 16) : std::string();
    double v = 0.0;
    if (field.find_first_not_of(' ') != std::string::npos) {
      // Exponents may be written with D, as in 1.5D+02, and are turned into the E form before
      // parsing.
      std::replace(field.begin(), field.end(), 'D', 'E');
      std::replace(field.begin(), field.end(), 'd', 'e');
      if (!parse_real(field, v)) return false;
    }
    if (k < npar) row[static_cast<std::size_t>(k)] = v;
  }
  return true;
}

}  // namespace

void SAVPAR(Run& run, const char* names, double* area, int NPAR, int passes, std::int64_t first_line) {
  UnitTable& units = run.units;
  const int tech = run.IOUNIT.output_data;
  if (NPAR < 0) NPAR = 0;
  if (passes < 0) passes = 0;

  units.open(kLabelScratchUnit, "", UnitStatus::Scratch);
  units.rewind(tech);
  for (int k = 0; k < NPAR; ++k)
    units.write_line(kLabelScratchUnit,
                     std::string(names + 8 * static_cast<std::size_t>(k), 8) + std::string(24, ' '));

  const std::string& padded = run.SaveFileName[0];
  if (!OPEN_SAVE_FILE(run, padded, UnitForm::Unformatted, 12)) return;
  SAVE_FILE_BANNER(run, padded, "ZAV");
  report(run, " CONTENT = PARAMETERS");
  report(run, " THERE ARE" + edit_I(NPAR, 6) + " VARIABLES ON THE FILE.");

  // This job's records begin at first_line.
  std::string line;
  bool at_end = false;
  for (std::int64_t k = 1; k < first_line && !at_end; ++k)
    at_end = units.read_line(tech, line) == RecordRead::End;

  // NPAR + 1 fields at 8 a line: 7 parameters fit on one line, 8 need two.
  const int lines_per_set = NPAR / 8 + 1;
  // Filled beforehand so that passes with a bad field, or cut off by the end of the file, keep the
  // missing code.
  std::fill(area, area + static_cast<std::size_t>(passes) * static_cast<std::size_t>(NPAR),
            kSavedMissingCode);
  for (int i = 0; i < passes && !at_end; ++i) {
    std::vector<std::string> set;
    for (int l = 0; l < lines_per_set; ++l) {
      if (units.read_line(tech, line) == RecordRead::End) {
        at_end = true;
        break;
      }
      set.push_back(line);
    }
    if (at_end) break;
    std::vector<double> row(static_cast<std::size_t>(NPAR));
    // The row is copied only when the whole set parses, so no pass is half filled. Each parameter
    // is contiguous: with 100 passes, k = 2 and i = 5 go to element 205.
    if (parse_set(set, NPAR, row))
      for (int k = 0; k < NPAR; ++k)
        area[static_cast<std::size_t>(k) * static_cast<std::size_t>(passes) + static_cast<std::size_t>(i)] =
            row[static_cast<std::size_t>(k)];
  }

  int status = 0;
  // The parts are written in this order, and the first non-zero status stops the rest.
  ZVDHED(run, NPAR, passes, passes, false, status);
  if (status == 0) ZVDLBL(run, NPAR, status);
  if (status == 0) ZVDCAT(run, status);
  for (int k = 0; k < NPAR && status == 0; ++k)
    ZVDVAR(run, nullptr, area + static_cast<std::size_t>(k) * static_cast<std::size_t>(passes), nullptr, 0,
           false, 0, passes, kSavedMissingCode, status);
  if (status != 0) {
    if (SHOWMSG(run, 1, 13)) {
      report_blank(run);
      report(run, " *** ERROR *** I/O ERROR WRITING ON SAVE FILE");
    }
    // The error is counted even when SHOWMSG holds the message back.
    ++run.NERR;
  }
  units.close(kSaveUnit, CloseStatus::Keep);
  units.close(kLabelScratchUnit, CloseStatus::Delete);
}

}  // namespace zav
