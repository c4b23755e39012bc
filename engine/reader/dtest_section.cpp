// DFTSYN, DFTERR and DFTCPY: the /DTEST section of a nesting and
// equivalence test, and the difference-test model file <command file>.dft,
// the command file of the second model when the section holds constraints.
#include <string>

#include "reader/keyword_tables.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"
#include "reader/section_table.h"

namespace zav {

using namespace phase1;

namespace {

constexpr int kDftUnit = 31;

// The reader's state, kept across the re-reading of the command file.
struct ReaderSnapshot {
  ReaderState state;
  std::string card, stmt;
  bool mixture;

  explicit ReaderSnapshot(const Run& run)
      : state(run),
        card(run.LINBUF.CARD),
        stmt(run.LINBUF.STMT),
        mixture(run.SPECIFICATIONS.UnstructuredMixture) {}
  void restore(Run& run) const {
    static_cast<ReaderState&>(run) = state;
    run.LINBUF.CARD = card;
    run.LINBUF.STMT = stmt;
    run.SPECIFICATIONS.UnstructuredMixture = mixture;
  }
};

}  // namespace

void DFTERR(Run& run, int n, int& count, const char* text, int length) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 163 + n)) return;
  run.NLPAGE += 1;
  if (count == 1) {
    report_blank(run);
    report(run, std::string(" *** ERROR IN DFTEST") + " SECTION");
  }
  echo_statement(run, 1, text, length);
  reader_count_line(run, 0);
  report(run, n == 2 ? " ERROR: \"NEST\" REQUIRES A FILE NAME" : " ERROR: \"=\" NOT FOUND AFTER A KEYWORD");
}

// DFTCPY: the records of the current job, from its first record through
// the /END of its last group (blank and comment records are not copied,
// trailing blanks are dropped), with the last group's /DTEST header
// written as "/CONSTRAINT"; next to a /CONSTRAINTS section the second
// header is left out, so both sets of statements stand under one header.
// The command file is read again without listing; the reader's state is
// restored afterwards.
void DFTCPY(Run& run) {
  run.DFTINF.DTFILE = FILEXT(kDtFileLength, run.ModelFileName, "dft");
  const std::string path = trimmed(run.DFTINF.DTFILE);
  if (!run.units.open(kDftUnit, path, UnitStatus::Unknown)) {
    run.NERR += 1;
    gated(run, 1, 167, {" *** ERROR OPENING FILE", " " + path});
    return;
  }
  const ReaderSnapshot snapshot(run);
  const int command = run.IOUNIT.command;
  run.units.rewind(command);
  run.RecordsSinceRewind = 0;
  run.LISTON = false;
  run.SPECIFICATIONS.UnstructuredMixture = false;
  run.INQUOT = false;
  run.NQLINE = 0;
  run.ISEC = 0;
  for (int i = 0; i < run.DtJobStartRecords; ++i) {
    std::string skipped;
    if (run.units.read_line(command, skipped) != RecordRead::Ok) break;
    ++run.RecordsSinceRewind;
  }

  const int last_group = run.REPGRP ? 1 : run.NGRDEF;
  int group = 1, previous = 0;
  bool constraints_seen = false, dtest_seen = false;
  for (;;) {
    READIN(run);
    if (run.AtEndOfFile) break;
    const int section = run.ISEC;
    std::string record = trimmed(run.LINBUF.CARD);
    bool write = true;
    if (section != previous) {
      if (section == SEC_END) {
        ++group;
      } else if (group == last_group && (section == SEC_CONSTRAINTS || section == SEC_DTEST)) {
        const bool other_seen = section == SEC_CONSTRAINTS ? dtest_seen : constraints_seen;
        (section == SEC_CONSTRAINTS ? constraints_seen : dtest_seen) = true;
        if (other_seen) {
          const int other = section == SEC_CONSTRAINTS ? SEC_DTEST : SEC_CONSTRAINTS;
          if (previous != other) {
            run.NERR += 1;
            if (SHOWMSG(run, 1, 166)) {
              report_blank(run);
              report(run, std::string(" *** ERROR *** WHEN THE DTEST AND CONSTRAINTS SECTIONS") +
                              " ARE BOTH USED,");
              report(run,
                     std::string(" ") + "THEY MUST BE PLACED ONE AFTER THE" + " OTHER IN THE LAST GROUP.");
            }
            // A half-written model file must not be read as the second model.
            run.units.close(kDftUnit, CloseStatus::Delete);
            snapshot.restore(run);
            return;
          }
          write = false;
        } else if (section == SEC_DTEST) {
          record = std::string("/CONSTRAINTS").substr(0, 11);
        }
      }
    }
    previous = section;
    if (!write) continue;
    run.units.write_line(kDftUnit, record);
    if (group > last_group) break;
  }
  run.units.close(kDftUnit, CloseStatus::Keep);
  snapshot.restore(run);
}

// DFTSYN: FILE= names the second model's file (a later FILE= replaces the
// name); NEST asks for nothing; any other statement makes the section a
// set of constraints, and the .dft file (written at once) is then the
// second model. Writes the announcement of the runs.
void DFTSYN(Run& run, const SectionStatements& s) {
  run.DFTINF.DTSECOND = 1;
  run.DFTINF.DTSTAGE = 0;
  run.DFTINF.DTFILE.assign(kDtFileLength, ' ');
  int errors = 0;
  bool file_given = false, constraints = false;
  const char* text = s.text;
  for (int st = 0; st < s.count; text += s.lengths[st], ++st) {
    const int end = s.lengths[st];
    const std::string key = two_at(text, 1, end);
    if (key == kDtestKeywords[0]) {
      const int eq = find_char(text, 3, end, '=');
      if (eq == 0) {
        DFTERR(run, 1, errors, text, end);
        return;
      }
      int b = eq + 1;
      if (b <= end && text[b - 1] == '\'') ++b;
      int e = b;
      while (e <= end && text[e - 1] != '\'' && !(e == end && text[e - 1] == ';')) ++e;
      // The name as typed, also without quotes.
      const std::string typed = run.CMDTXT.as_typed(text, static_cast<std::size_t>(end));
      std::string name = typed.substr(static_cast<std::size_t>(b - 1),
                                      static_cast<std::size_t>(std::min(e - b, kDtFileLength)));
      name.resize(kDtFileLength, ' ');
      run.DFTINF.DTFILE = name;
      run.DFTINF.DTSTAGE = 1;
      file_given = true;
    } else if (key == kDtestKeywords[1]) {
      // NEST: the nesting check needs nothing more.
    } else {
      DFTCPY(run);
      run.DFTINF.DTSTAGE = 1;
      constraints = true;
      break;
    }
  }

  report_blank(run);
  report_blank(run);
  report(run, " A DTEST SECTION WAS ENCOUNTERED.  THESE RUN(S) WILL BE MADE:");
  report(run, " 1. THE MODEL ABOVE,");
  run.DFTINF.DTRUNS = 3;
  if (constraints) {
    report(run, " 2. THE MODEL AFTER ADDING CONSTRAINTS FROM THE DTEST SECTION.");
    report(run, "    THIS MODEL IS WRITTEN ONTO SCRATCH FILE");
    report(run, " " + trimmed(run.DFTINF.DTFILE));
    report(run, " 3. THE NESTING AND EQUIVALENCE TEST.");
  } else if (file_given) {
    report(run, " 2. THE MODEL ON: " + trimmed(run.DFTINF.DTFILE));
    report(run, " 3. THE NESTING AND EQUIVALENCE TEST.");
  } else {
    run.DFTINF.DTSECOND = -1;
    run.DFTINF.DTSTAGE = 1;
    run.DFTINF.DTRUNS = 2;
    report(run, std::string(" AT THE END, ZAV WILL CHECK THE NESTING OF THE INDEPENDENCE") + " MODEL.");
  }
}

}  // namespace zav
