// The reader's page-line accounting and its copy of records to the
// interface file.
#include "reader/reader.h"
#include "report/report.h"

namespace zav {

// Adds `lines` to the page line count NLPAGE; above 60 a new report page
// begins (GAJO, which starts the count again; the callers that list
// records then set it to 4).
bool reader_count_line(Run& run, int lines) {
  run.NLPAGE += lines;
  if (run.NLPAGE <= 60) return false;
  GAJO(run, 0, 0);
  return true;
}

// The interface file is written only while its unit is positive and open.
void write_interface_line(Run& run, std::string_view line) {
  int unit = run.IOUNIT.interface;
  if (unit > 0 && run.units.is_open(unit)) run.units.write_line(unit, line);
}

}  // namespace zav
