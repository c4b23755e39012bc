// READIN and SKIP: the lexical rules of one command-file record.
//
// A record is listed in the report (and copied to the interface file), then
// classified: blank or comment records are passed over; a "/" in the first
// non-blank column makes a section header, matched on the next three
// non-blank letters; any other record becomes statement text: blanks and
// tabs dropped, lower-case letters upper-cased, "!" ending the record,
// except inside apostrophes, where everything is kept as typed. A copy of
// the statement text keeps the letters in the case typed, for the file
// names read without quotes. A double
// quote reads as an apostrophe. Records of the data sections (TITLE,
// MATRIX, MEANS, STANDARD DEVIATIONS, KURTOSIS) yield no statement text.
#include <string>

#include "base/base.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "reader/section_table.h"

namespace zav {

namespace {

bool is_blank(char c, char tab) { return c == ' ' || c == tab; }

bool is_data_section(int isec) {
  return isec == SEC_TITLE || isec == SEC_MATRIX || isec == SEC_MEANS || isec == SEC_STANDARD_DEVIATIONS ||
         isec == SEC_KURTOSIS;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void invalid_control_statement(Run& run) {
  if (SHOWMSG(run, 3, 68)) {
    reader_count_line(run);
    report(run, " NOTE: INVALID CONTROL STATEMENT FOUND");
  }
}

// A record with text beyond column 80 is not cut silently. The warning is
// unnumbered (the gate's warning numbers are all taken), so it is written
// for every such record and names it.
void long_record_warning(Run& run) {
  report_blank(run);
  report(run, " *** WARNING *** RECORD" + edit_I(run.NREC, 6) +
                  " OF THE INPUT MODEL FILE IS LONGER THAN 80 COLUMNS.");
  report(run, std::string(17, ' ') + "THE TEXT AFTER COLUMN 80 WAS IGNORED.");
  reader_count_line(run, 3);
}

}  // namespace

void READIN(Run& run) {
  LinbufRecord& lb = run.LINBUF;
  const char tab = run.TABCHR;
  run.HeaderRead = false;
  for (;;) {
    std::string line;
    if (run.units.read_line(run.IOUNIT.command, line) != RecordRead::Ok) {
      run.ISEC = kEndSection;
      run.INQUOT = false;
      run.AtEndOfFile = true;
      // An unstructured mixture run reads its command file again from the
      // top; a file that gave no record since the last rewind ends it.
      if (run.SPECIFICATIONS.UnstructuredMixture && run.RecordsSinceRewind > 0) {
        run.units.rewind(run.IOUNIT.command);
        run.RecordsSinceRewind = 0;
        run.AtEndOfFile = false;
        continue;
      }
      return;
    }
    run.AtEndOfFile = false;
    ++run.RecordsSinceRewind;
    bool beyond = line.size() > static_cast<std::size_t>(kRecordWidth) &&
                  line.find_first_not_of(' ', kRecordWidth) != std::string::npos;
    lb.CARD = line.substr(0, std::min<std::size_t>(line.size(), kRecordWidth));
    lb.CARD.resize(kRecordWidth, ' ');

    // Step 2: count and list the record.
    ++run.NREC;
    if (run.LISTON) {
      if (reader_count_line(run)) run.NLPAGE = 4;
      write_interface_line(run, lb.CARD);
      report(run, "  " + edit_I(run.NREC, 4) + "  " + lb.CARD);
    }
    if (beyond) long_record_warning(run);

    // Step 3.
    lb.STMT.assign(kRecordWidth, ' ');
    lb.TypedSTMT.assign(kRecordWidth, ' ');
    run.LSTMT = 0;
    int last = kRecordWidth;  // length without trailing blanks
    while (last > 0 && lb.CARD[last - 1] == ' ') --last;

    int first = 1;
    if (!run.INQUOT) {
      // Step 5: blank records are passed over. Tabs count as blanks here
      // too, so that an indented header is still a header.
      while (first <= last && is_blank(lb.CARD[first - 1], tab)) ++first;
      if (first > last) continue;
      char c = lb.CARD[first - 1];
      if (c == '/') {
        // Step 6: a section header.
        run.HeaderRead = true;
        std::string three;
        for (int k = first + 1; k <= last && three.size() < 3; ++k) {
          char h = lb.CARD[k - 1];
          if (is_blank(h, tab)) continue;
          three += upper(h);
        }
        if (three.size() < 3) {
          invalid_control_statement(run);
          return;
        }
        run.ISEC = match_section(three);
        if (run.ISEC == kNoSection) invalid_control_statement(run);
        return;
      }
      if (c == '!') continue;  // Step 7: a comment record.
    }

    // Step 8: statement text.
    if (is_data_section(run.ISEC)) return;
    int n = 0;
    for (int k = first; k <= last; ++k) {
      char c = lb.CARD[k - 1];
      if (c == '"') {
        c = '\'';
        lb.CARD[k - 1] = c;
      }
      if (c == '\'') {
        run.INQUOT = !run.INQUOT;
        lb.TypedSTMT[n] = c;
        lb.STMT[n++] = c;
        continue;
      }
      if (run.INQUOT) {
        lb.TypedSTMT[n] = c;
        lb.STMT[n++] = c;
        continue;
      }
      if (c == ' ' || c == tab) continue;
      if (c == '!') break;
      lb.TypedSTMT[n] = c;
      lb.STMT[n++] = upper(c);
    }
    run.LSTMT = n;

    // Step 9: records that end inside quotes.
    if (run.INQUOT) {
      if (++run.NQLINE >= 11) {
        if (SHOWMSG(run, 2, 20)) {
          report_blank(run);
          report(run, " *** WARNING *** MORE THAN TEN LINES ARE INSIDE QUOTES.");
          report(run, std::string(17, ' ') + "A QUOTE MAY BE MISSING.");
          reader_count_line(run, 3);
        }
        run.NQLINE = 0;
      }
    } else {
      run.NQLINE = 0;
    }
    return;
  }
}

void SKIP(Run& run) {
  const int entry = run.ISEC;
  do {
    READIN(run);
  } while (run.ISEC == entry && !run.AtEndOfFile);
}

}  // namespace zav
