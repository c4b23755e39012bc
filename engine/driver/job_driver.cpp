// The job driver ZAV: set-up of the run, the split of the work array, the job
// loop and the end of a job and of the run.
//
// Phases a job runs, in order (engine/driver/README.md keeps the table):
// the pre-pass of the command reader, then phase 0 (model decoding), the
// data passes with phase 1, phase 2 and the estimation passes. Only what the
// engine has today is called; a job ends after the last phase present.
#include "driver/job_driver.h"

#include <algorithm>
#include <ctime>

#include "driver/driver.h"
#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {

void finish_listing(Run& run) { run.units.close(run.IOUNIT.report, CloseStatus::Keep); }

void memory_error(Run& run, bool at_least) {
  if (SHOWMSG(run, 1, 110)) {
    report_blank(run);
    report(run, " *** ERROR ***" + edit_I(run.WORK.LEN(), 9) + " INTEGER WORDS OF MEMORY WERE ALLOCATED.");
    report(run, std::string(15, ' ') + (at_least ? "AT LEAST 10000 WORDS WILL BE NEEDED TO RUN THE MODEL."
                                                 : "MUCH MORE MEMORY WILL BE NEEDED TO RUN THE MODEL."));
  }
  run.NERR = 1;
}

namespace {

std::string run_date() {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::snprintf(b, sizeof b, "%02d-%s-%02d", tm.tm_mday, months[tm.tm_mon], tm.tm_year % 100);
  return b;
}

// Job-level settings back to their start values before each job.
void NXTLVL(Run& run) {
  run.SecondDataVariables = run.PreviousFreeTotal > 0 ? run.PreviousFreeTotal + 1 : 0;
  // Held parameter names: two words (8 characters) per name in WORK at the
  // names region, copied to the end of the statement store.
  if (run.NAMESHELD > 0 && run.NAMESPOS > 0) {
    const char* names = reinterpret_cast<const char*>(run.WORK.IP(run.NAMESREG));
    run.CMDTXT.replace(static_cast<std::size_t>(run.NAMESPOS - 1), static_cast<std::size_t>(8 * run.NAMESHELD),
                       names, static_cast<std::size_t>(8 * run.NAMESHELD));
  }
  run.IANALY = 0;
  run.ClusterVariable = -1;
  run.LoopCount = 1;
  run.DataPass = 0;
  run.MultilevelMode = 0;
  run.MissingMode = 1;
  run.CaseCodeVariable = 0;
  run.CorrelationStructureCount = 0;
  run.SAVOPT.SVCONT = 0;
  run.SAVOPT.SVFSCO = 0;
  // The simulation record: one replication of the model population, normal,
  // nothing saved, no contamination, no resampling.
  run.SIMINF.REPLICATION = 1;
  run.SIMINF.CURREP = 0;
  run.SIMINF.POPULATION = kPopulationModel;
  run.SIMINF.NORM = 1;
  run.SIMINF.SAVEDATA = 0;
  run.SIMINF.CONTAMINATE = 0;
  run.SIMINF.BOOTSTRAP = 0;
  run.SIMINF.JACKKNIFE = 0;
  static_cast<GroupTables&>(run) = GroupTables{};
  run.LISTPOS = 0;
  // The /OUTPUT switches: items 1-15 and 17 off, the listing switch on;
  // item 16 is kept.
  for (int item = 1; item <= kOutputItems; ++item) {
    if (item == OUT_EFFECTS || item > OUT_LISTING) continue;
    run.item(item) = item == OUT_LISTING ? 1 : 0;
  }
}

int largest_iteration_limit(const Run& run) {
  return std::max({run.TECH.ITENOR, run.TECH.ITRELP, run.TECH.ITRADF, run.TECH.ITRHET});
}

// End of a job. Returns true when the job loop goes on with another job.
bool end_of_job(Run& run) {
  if (run.item(OUT_LISTING) == 0 && run.MixtureCount == 0 && !run.LoopFlag && !run.SimPresent) {
    if (SHOWMSG(run, 3, 14)) {
      report_blank(run);
      report(run, " *** NOTE *** IF YOU WANT MODEL INFORMATION PRINTED,");
      report(run, std::string(14, ' ') + "YOU SHOULD ADD \"LISTING;\" IN THE /OUTPUT SECTION.");
    }
  }
  report(run, "1");
  run.units.close(run.IOUNIT.job_scratch, CloseStatus::Delete);
  if (run.units.is_open(run.IOUNIT.output_data)) run.units.close(run.IOUNIT.output_data, CloseStatus::Keep);
  if (run.NERR == 0 && run.LoopFlag && run.MultilevelMode != 2) return true;
  for (int unit : {run.IOUNIT.scratch11, run.IOUNIT.scratch29, run.IOUNIT.scratch28, run.IOUNIT.scratch27,
                   run.IOUNIT.model_state})
    run.units.close(unit, CloseStatus::Delete);
  return false;
}

}  // namespace

void ZAV(Run& run) {
  // Set-up of the run.
  run.MissingChar = '*';
  run.DTSTAGE = 0;
  run.TABCHR = 9;
  run.PRTINF.IRELPR = -2;
  run.RunDate = run_date();
  if (run.WORK.LEN() <= 9999) {
    memory_error(run, true);
    end_of_job(run);
    return;
  }
  for (int unit : {run.IOUNIT.scratch11, run.IOUNIT.scratch29, run.IOUNIT.scratch28, run.IOUNIT.scratch27})
    run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  ZVIFIL(run, 0);
  INITMSG(run);
  const int len = run.WORK.LEN();
  run.NDIRW = len / 10;
  run.NUMW = len - run.NDIRW;
  run.DIRPOS = run.NUMW + 1;
  run.WTOP = run.DIRPOS;
  run.NAMESHELD = 0;
  run.NAMESPOS = 0;

  // The job loop.
  for (;;) {
    run.NAMESPOS = run.NAMESHELD > 0 ? kStatementStoreSize - 8 * run.NAMESHELD + 1 : 0;
    NXTLVL(run);
    run.NGRDEF = 1;
    run.LoopFlag = false;
    run.SimPresent = false;

    int room = PRZAV(run, 1);
    run.MaxIter = largest_iteration_limit(run);
    if (run.PRTINF.KeepInterfaceFile == 0) ZVIFIL(run, 1);
    if (run.NERR > 0) {
      run.units.close(run.IOUNIT.command, CloseStatus::Keep);
      if (!end_of_job(run)) return;
      continue;
    }
    if (room < 0) {
      memory_error(run, false);
      if (!end_of_job(run)) return;
      continue;
    }
    run.SimPresent = GOTSEC(run, 9, 0);
    // The model phases come next; a job ends here until they are present.
    if (!end_of_job(run)) return;
  }
}

}  // namespace zav
