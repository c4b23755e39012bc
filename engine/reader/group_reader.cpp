// LIST80, the reader of one group's sections up to /END, and VERGRP, the
// pre-scan of the /SPECIFICATIONS keywords that must be known while the
// group is still being read (groups, multilevel mode, methods).
#include <string>

#include "base/base.h"
#include "platform/edits.h"
#include "reader/phase1_sections.h"
#include "reader/reader.h"
#include "reader/section_table.h"

namespace zav {

namespace {

const std::string k15(15, ' ');

// Writes the message only. The caller sets NERR itself, because this returns early when message
// 233 is suppressed.
void error_233(Run& run) {
  if (!SHOWMSG(run, 1, 233)) return;
  report_blank(run);
  report(run, " *** ERROR *** IN GROUP" + edit_I(run.IGROUP, 3) + " THERE ARE MORE THAN 999" + " COMMANDS");
  report(run, k15 + " BEFORE THIS SECTION.  TO RUN THIS MODEL,");
  report(run, k15 + " 1. MOVE THE LARGEST SECTION (MOST SEMICOLONS) TO JUST BEFORE" + " /END.");
  report(run, k15 + " 2. USE SHORTCUTS IN THE VARIANCE AND COVARIANCE" + " SECTIONS.");
  report(run, k15 + " (E.G. V1 TO V20 = *;");
}

// SECTAB is indexed from section number 1. No blank is added between the name and "SECTION", so
// the blanks that pad the table entry do the separating.
void note_override(Run& run, int section) {
  if (!SHOWMSG(run, 3, 38)) return;
  std::string name = run.CTLNAM.SECTAB[section - 1].substr(0, 10);
  report_blank(run);
  report(run, " *** NOTE THAT THE " + name + "SECTION ABOVE WILL OVERRIDE");
  report(run, "     THE " + name + "SECTION IN A PREVIOUS GROUP.");
}

// Looks at groups 1 to IGROUP - 1 only, so it is false in the first group.
bool earlier_group_has(Run& run, int section) {
  for (int g = 1; g < run.IGROUP; ++g)
    if (GOTSEC(run, section, g)) return true;
  return false;
}

}  // namespace

// LIST80: reads the sections of group IGROUP up to /END (or a header that
// names no section, or the end of the file), stores the storable ones in
// the group's part of the statement store (`where.text`, `textroom`
// characters) and directory (`where.stmdir`, the group's entry words,
// `dirroom` of them), sets the group's 22 section pointers `where.secptr`
// (secptr[slot-1]), parses /PRINT, /TECHNICAL and /OUTPUT at once, and
// enforces the per-group section rules. `nchar` and `ndir` return the characters and entry words
// used; `textroom` is set to -1 when the store overflowed.
void LIST80(Run& run, int& nchar, int& ndir, const GroupStore& where, bool& namesflag, int& nreserve,
            int dirroom, bool& labelsflag, int& textroom) {
  std::int32_t *secptr = where.secptr, *stmdir = where.stmdir;
  char* text = where.text;
  const int g = run.IGROUP;
  // Absence needs a negative mark because 0 is a real pointer: the first section stored has no
  // characters and no entry words before it.
  for (int s = 0; s < kSectionSlots; ++s) secptr[s] = -1;
  bool marks[kSectionCount] = {};
  // Cleared at the start because the final set_section_set is reached only by a group that passes
  // the rules at the end; any earlier return leaves the group with an empty set.
  run.CTLNAM.SECSET[g - 1][0] = 0;
  run.CTLNAM.SECSET[g - 1][1] = 0;
  nchar = 0;
  ndir = 0;
  labelsflag = false;
  bool title_read = false, print_override = false, tech_override = false, define = false;
  run.DIAGSW = false;
  const int nrec_at_entry = run.NREC;

  READIN(run);
  // An unchanged record count after READIN is how the end of the file is recognised. NREC still 0
  // means there was no input at all; otherwise earlier jobs or groups were read. NERR is set here
  // too, and NoMoreInput tells this end from a real error.
  if (run.NREC == nrec_at_entry) {
    // The file ended before any record: the normal end of the job loop.
    bool none = run.NREC == 0;
    if (SHOWMSG(run, 3, none ? 32 : 33)) {
      report_blank(run);
      report(run, none ? " *** NOTE *** NO PROGRAM INPUT WAS FOUND, SO THE PROGRAM STOPS."
                       : " *** NOTE *** NO MORE PROGRAM INPUT WAS FOUND, SO THE PROGRAM STOPS.");
    }
    run.NERR = 1;
    run.NoMoreInput = true;
    return;
  }

  // Stores the section whose header was just read; false when LIST80 must
  // return (error or store full).
  auto store = [&](int section, bool set_slot) -> bool {
    const SectionEntry& e = section_entry(section);
    // Packs both offsets into one word: 250 characters and 12 entry words give 250012, and
    // section_statements gets the 12 back with % 1000. The entry offset must therefore stay within
    // three digits, which the next test enforces. Without set_slot the section is still read and
    // stored, but its pointer is left alone, so a section refused by the rules stays out of reach.
    if (set_slot) secptr[e.slot - 1] = nchar * 1000 + ndir;
    if (ndir > kMaxEntriesBeforeSection) {
      error_233(run);
      run.NERR = 1;
      return false;
    }
    const int chars_before = nchar;
    // The section's first entry word holds its statement count and the lengths follow from the
    // next word, the layout section_statements relies on. The address is taken before the store
    // call because ndir moves on during it, and `*count` is read afterwards.
    std::int32_t* count = stmdir + ndir;
    int room = textroom - nchar;
    if (e.handling == SectionHandling::Constraint)
      STOCON(run, nchar, ndir, count, count + 1, text + nchar, dirroom - ndir, room);
    else
      STOGEN(run, nchar, ndir, count, count + 1, text + nchar, dirroom - ndir, room);
    if (room < 0) {
      textroom = -1;
      return false;
    }
    // The directory was full: the section's header is still current.
    if (run.ISEC == section && !run.AtEndOfFile) return false;
    // The caller raises labelsflag before calling `store`, so a /LABELS section that added no
    // characters can lower it again here. Raising it after the call would undo this.
    if (section == SEC_LABELS && nchar == chars_before) labelsflag = false;
    if (section == SEC_CONSTRAINTS) run.BWVARS.NCONST = *count;
    if (section == SEC_INEQUALITIES) run.BWVARS.NINEQ = *count;
    // Adds to the caller's total, which is not cleared here: three statements add 4 * 3 + 1 = 13.
    // DEISGB reads interaction records of four words each.
    if (section == SEC_INTERACTION) nreserve += 4 * *count + 1;
    return true;
  };

  // Every pass handles the header now held in ISEC. Each branch that continues must first have
  // moved the reader on, by SKIP, by `store`, by the section's own parser or by READIN, or the
  // same section would be handled again without end.
  for (;;) {
    const int k = run.ISEC;
    if (k >= 1 && k <= kSectionCount) {
      // The later section wins for stored sections because its pointer overwrites the earlier one.
      // The earlier text is not removed and still takes up room in the store.
      if (marks[k - 1] && SHOWMSG(run, 2, 27)) {
        report_blank(run);
        report(run, " *** WARNING *** THE FOLLOWING SECTION APPEARS MORE THAN ONCE IN THIS GROUP");
        report(run, std::string(17, ' ') + "ONLY THE LAST SECTION IS USED: " + run.CTLNAM.SECTAB[k - 1]);
      }
      marks[k - 1] = true;
    }
    if (k < 1) {  // text before the first header of the file
      SKIP(run);
      continue;
    }
    if (k == SEC_END || k == kNoSection) break;

    switch (k) {
      case SEC_TITLE:
        // Only the first line of the first title that has one is kept. If READIN meets a header at
        // once, the loop must go straight back to it; a SKIP here would pass over that section.
        // title_read then stays false, so a later /TITLE can still supply the text.
        if (!title_read) {
          READIN(run);
          if (run.HeaderRead || run.AtEndOfFile) continue;  // an empty title
          run.CTLNAM.TITLE60[g - 1] = run.LINBUF.CARD.substr(0, kTitleLength);
          title_read = true;
        }
        SKIP(run);
        continue;

      case SEC_SPECIFICATION:
        // Mode 2 is MULTILEVEL = ML, which VERGRP sets ahead of the full parse. The section is
        // passed over without being stored, so its slot in the second group stays -1.
        if (run.SPECIFICATIONS.MultilevelMode == 2 && g == 2) {
          if (SHOWMSG(run, 3, 34)) {
            report_blank(run);
            report(run, " *** NOTE *** SPECIFICATION SECTION IS IGNORED IN THE SECOND SAMPLE");
            report(run, std::string(14, ' ') + "WHEN MULTILEVEL = ML.");
          }
          SKIP(run);
          continue;
        }
        if (!store(k, true)) return;
        continue;

      case SEC_WTEST:
      case SEC_LMTEST:
      case SEC_DTEST: {
        // With GROUPS=3 the test sections are refused in groups 1 and 2 and accepted in group 3.
        // REPGRP lifts the restriction and allows them in any group.
        bool ok = !(g < run.NGRDEF && !run.REPGRP);
        if (!ok) {
          int number = k == SEC_WTEST ? 226 : k == SEC_LMTEST ? 227 : 230;
          if (SHOWMSG(run, 1, number)) {
            report_blank(run);
            report(run, k == SEC_WTEST
                            ? " *** ERROR ***  WTEST SECTION MAY BE SPECIFIED IN THE LAST SAMPLE ONLY."
                        : k == SEC_LMTEST
                            ? " *** ERROR *** LMTEST SECTION MAY BE SPECIFIED IN THE LAST SAMPLE ONLY."
                            : " *** ERROR ***  DTEST SECTION MAY BE SPECIFIED IN THE LAST SAMPLE ONLY.");
          }
          run.NERR = 1;
        } else if (k == SEC_WTEST) {
          run.WLDON = true;
        } else if (k == SEC_LMTEST) {
          run.LMTON = true;
        }
        // `store` is called even after a refusal, since it also moves the reader to the next
        // header; passing false keeps the slot at -1.
        if (!store(k, ok)) return;
        continue;
      }

      case SEC_SIMULATION: {
        // A later group may have the section only if group 1 had one too.
        bool ok = g == 1 || GOTSEC(run, SEC_SIMULATION, 1);
        if (!ok) {
          if (SHOWMSG(run, 1, 228)) {
            report_blank(run);
            report(run, " *** ERROR *** THE SIMULATION SECTION MUST BE USED IN");
            report(run, k15 + "THE FIRST GROUP OF A MULTISAMPLE MODEL, OR NOT AT ALL.");
          }
          run.NERR = 1;
        }
        if (!store(k, ok)) return;
        continue;
      }

      case SEC_OUTPUT:
        // Group 1 parses /OUTPUT at once and nothing goes to the store. In a later group the
        // section is never parsed: it is ignored with a note if group 1 had one, and is an error
        // if not.
        if (g == 1) {
          run.OUTON = true;
          run.item(OUT_PRESENT) = 1;
          run.item(OUT_CODEBOOK) = 1;
          section_entry(k).parse(run);
          continue;
        }
        if (GOTSEC(run, SEC_OUTPUT, 1)) {
          if (SHOWMSG(run, 3, 35)) {
            report_blank(run);
            report(run, " *** NOTE *** OUTPUT SECTION IS IGNORED AFTER THE FIRST SAMPLE.");
          }
        } else {
          run.NERR = 1;
          if (SHOWMSG(run, 1, 229)) {
            report_blank(run);
            report(run, " *** ERROR *** " + run.CTLNAM.SECTAB[k - 1].substr(0, 7) +
                            " SECTION MAY BE SPECIFIED IN THE FIRST SAMPLE ONLY.");
          }
        }
        SKIP(run);
        continue;

      case SEC_GUTTMAN: {
        bool ok = g == 1;
        if (!ok) {
          report_blank(run);
          report(run, " *** ERROR *** " + run.CTLNAM.SECTAB[k - 1].substr(0, 7) +
                          " SECTION MAY BE SPECIFIED IN THE FIRST SAMPLE ONLY.");
          run.NERR = 1;
        }
        if (!store(k, ok)) return;
        continue;
      }

      case SEC_PRINT:
      case SEC_TECHNICAL:
      case SEC_REGRESSION:
        // The override is only remembered here. The notes are written after the closing checks, so
        // a group that fails those checks gets none.
        if (k == SEC_PRINT && g >= 2 && earlier_group_has(run, SEC_PRINT)) print_override = true;
        if (k == SEC_TECHNICAL && g >= 2 && earlier_group_has(run, SEC_TECHNICAL)) tech_override = true;
        section_entry(k).parse(run);
        continue;

      case SEC_MATRIX:
      case SEC_KURTOSIS:
        SKIP(run);
        continue;
      case SEC_MEANS:
        // IMNSD gathers which of the two sections were seen, in either order: 1 means, 2 standard
        // deviations, 3 both. Deviations followed by means go 0, 2, 3, and a repeated section
        // changes nothing.
        if (run.IMNSD == 0)
          run.IMNSD = 1;
        else if (run.IMNSD == 2)
          run.IMNSD = 3;
        SKIP(run);
        continue;
      case SEC_STANDARD_DEVIATIONS:
        if (run.IMNSD == 0)
          run.IMNSD = 2;
        else if (run.IMNSD == 1)
          run.IMNSD = 3;
        SKIP(run);
        continue;

      default:
        // These flags are raised before the store call, as `store` may lower labelsflag and may
        // also end the reading.
        if (k == SEC_COVARIANCES) run.COVON = true;
        if (k == SEC_DIAGRAM) run.DIAGSW = true;
        if (k == SEC_DEFINE) define = true;
        if (k == SEC_LABELS) labelsflag = true;
        if (!store(k, true)) return;
        continue;
    }
  }

  // End of the group.
  if (run.SPECIFICATIONS.MultilevelMode == 2) {
    if (!marks[SEC_MODEL - 1] && run.NGRDEF == 1) {
      if (SHOWMSG(run, 3, 36)) {
        report_blank(run);
        report(run, " *** NOTE *** WHEN MULTILEVEL = ML AND NO MODEL SECTION IS USED,");
        report(run, std::string(14, ' ') + "ZAV ASSUMES THAT THERE ARE TWO GROUPS.");
      }
      run.NGRDEF = 2;
    } else if (marks[SEC_MODEL - 1]) {
      if (run.NGRDEF > 1 && SHOWMSG(run, 3, 37)) {
        report_blank(run);
        report(run, " *** NOTE *** WHEN MULTILEVEL = ML AND A MODEL SECTION IS USED,");
        report(run, std::string(14, ' ') + "ZAV ASSUMES THAT THERE IS ONE GROUP.");
      }
      run.NGRDEF = 1;
    }
  }

  report_blank(run);
  report_blank(run);
  if (run.NGRDEF < 2)
    report(run, "     " + edit_I(run.NREC, 4) + " RECORDS OF INPUT MODEL FILE WERE READ");
  else
    report(run, "     " + edit_I(run.NREC, 4) + " CUMULATED RECORDS OF INPUT MODEL FILE WERE READ" +
                    " (GROUP" + edit_I(g, 4) + ")");

  // The checks below let a group pass only with exactly one way of stating the model: /MODEL or
  // /FACTOR, /RELIABILITY, or any of equations, variances and covariances. /FACTOR counts as a
  // model because FACMOD generates a /MODEL section from it.
  const bool has_model = marks[SEC_MODEL - 1] || marks[SEC_FACTOR - 1];
  const bool has_rel = marks[SEC_RELIABILITY - 1];
  const bool has_evc = marks[SEC_EQUATIONS - 1] || marks[SEC_VARIANCES - 1] || marks[SEC_COVARIANCES - 1];
  if (!has_model) {
    if (!has_rel && !has_evc) {
      if (SHOWMSG(run, 1, 231)) {
        report_blank(run);
        report(run, " *** ERROR *** PLEASE DECLARE YOUR MODEL IN THE");
        report(run, k15 + "/EQUATION, /VARIANCE, AND /COVARIANCE SECTIONS.");
        report(run, k15 + "PROGRAM TERMINATED.");
      }
      run.NERR = 1;
      return;
    }
    if (has_rel && has_evc) {
      if (SHOWMSG(run, 1, 232)) {
        report_blank(run);
        report(run, " *** ERROR *** WHEN THE RELIABILITY SECTION IS USED,");
        report(run, k15 + "EQUATIONS, VARIANCES AND COVARIANCES MUST NOT BE USED.");
      }
      run.NERR = 1;
      return;
    }
  } else if (has_evc || has_rel) {
    report_blank(run);
    report(run, " *** ERROR *** WHEN THE MODEL SECTION IS USED, RELIABILITY,");
    report(run, k15 + "EQUATIONS, VARIANCES AND COVARIANCES MUST NOT BE USED.");
    run.NERR = 1;
    return;
  }

  // namesflag is only ever lowered here: the caller's value survives when the group has a /DEFINE
  // section.
  if (!define) namesflag = false;
  // Reached only when the model checks have passed, so SECSET stays zero for a group refused
  // above.
  set_section_set(run, g, marks);
  if (print_override) note_override(run, SEC_PRINT);
  if (tech_override) note_override(run, SEC_TECHNICAL);
}

namespace {

// Scans a value list STMT(pos..last) of words separated by commas: a word
// beginning A sets IADF to 3, one beginning R sets JROBST to 1.
void scan_method_words(Run& run, int pos, int last) {
  const std::string& s = run.LINBUF.STMT;
  bool word_start = true;
  for (int p = pos; p <= last; ++p) {
    char c = s[p - 1];
    if (c == ';') break;
    if (c == ',') {
      word_start = true;
      continue;
    }
    // A blank neither starts nor ends a word; only a comma starts a new one. In "ML, ROBUST" the R
    // begins a word and sets JROBST, while in "ML ROBUST" it counts as the inside of the first
    // word.
    if (c == ' ') continue;
    if (word_start) {
      if (c == 'A') run.SPECIFICATIONS.IADF = 3;
      if (c == 'R') run.SPECIFICATIONS.JROBST = 1;
    }
    word_start = false;
  }
}

bool value_begins(const std::string& s, int pos, int last, const char* two) {
  // `pos` counts from 1, so the two characters are s[pos - 1] and s[pos]. The length test comes
  // first to keep both within the statement.
  return pos + 1 <= last && s[pos - 1] == two[0] && s[pos] == two[1];
}

}  // namespace

// VERGRP: the pre-scan of one /SPECIFICATIONS statement STMT(first..last)
// whose keyword `code` is 1 GROUPS, 2 MISSING, 3 ANALYSIS, 4 CATEGORY,
// 5 MULTILEVEL or 22 METHOD.
void VERGRP(Run& run, int first, int last, int code) {
  const std::string& s = run.LINBUF.STMT;
  int eq = 0;
  for (int p = first; p <= last; ++p)
    if (s[p - 1] == '=') {
      eq = p;
      break;
    }
  // A statement without "=" sets nothing and is passed over without a message.
  if (eq == 0) return;
  int pos = eq + 1;
  switch (code) {
    case 1: {
      std::int32_t ival = 0;
      double rval = 0.0;
      int term = 0;
      // The first count above 1 stands: once NGRDEF exceeds 1, later GROUPS statements are read
      // but not used. A count of 1 can still be replaced.
      if (!guarded_value(run, pos, last, ival, rval, s.data(), term, ValueStops{'R', ',', ';'}, 1000) ||
          run.NGRDEF > 1)
        break;
      if (ival > kMaxGroups) {
        // The per-group tables hold 100 groups: refuse more before any of
        // them is written.
        report_blank(run);
        report(run, " *** ERROR *** GROUPS=" + std::to_string(ival) + " EXCEEDS THE LIMIT OF" +
                        edit_I(kMaxGroups, 4) + " GROUPS.");
        run.NERR = 1;
        break;
      }
      // Zero or a negative count leaves NGRDEF alone. `term` 0 means the number ended at the first
      // stop character, here the R, so GROUPS=3R; sets NGRDEF to 3 and REPGRP to true, while
      // GROUPS=3; sets only the count.
      if (ival >= 1) {
        run.NGRDEF = ival;
        if (term == 0) run.REPGRP = true;
      }
      break;
    }
    case 22:
      // The reset must come before the scan, which may raise IADF to 3. METHOD=ML,ROBUST; ends
      // with IADF 1 and JROBST 1, and METHOD=AGLS; with IADF 3. MISSING uses the same scan without
      // the reset, so it keeps the IADF already chosen unless a word begins with A.
      run.SPECIFICATIONS.IADF = 1;
      scan_method_words(run, pos, last);
      break;
    case 2:
      scan_method_words(run, pos, last);
      break;
    case 3:
      // Any other value leaves IANALY as it was.
      if (value_begins(s, pos, last, "MO")) run.SPECIFICATIONS.IANALY = 1;
      break;
    case 4:
      // The keyword alone is enough; the list after "=" is not looked at in this scan.
      run.SPECIFICATIONS.IADF = 3;
      break;
    case 5:
      // LIST80 tests for mode 2 while reading the groups. A value beginning with neither pair
      // leaves the mode unchanged.
      if (value_begins(s, pos, last, "ML"))
        run.SPECIFICATIONS.MultilevelMode = 2;
      else if (value_begins(s, pos, last, "MU"))
        run.SPECIFICATIONS.MultilevelMode = 3;
      break;
    default:
      break;
  }
}

}  // namespace zav
