// PRZAV, the first phase of a job, in its first form: it reads every group
// of the next job from the command file into the statement store and the
// directory, lists the records, writes the start of the interface file and
// the banner, files the per-group words known at this point, and copies
// group 1 for replicated groups (GROUPS=nR). Parsing /SPECIFICATIONS, the
// label table, the variable names of the data and the expansion of
// /MODEL, /RELIABILITY and /FACTOR come with the sections that need them.
#include <cstring>
#include <string>

#include "driver/driver.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "report/report.h"

namespace zav {

namespace {

constexpr const char* kVersion = "6.3";
constexpr int kBuild = 1;

// Word k (from 1) of STMDIR.
std::int32_t& dir_word(Run& run, int k) { return run.WORK.I(static_cast<std::int64_t>(run.DIRPOS) + k - 1); }

void error_136(Run& run) {
  if (SHOWMSG(run, 1, 136)) {
    report_blank(run);
    report(run, " *** ERROR *** YOUR MODEL FILE (PLUS GENERATED COMMANDS)");
    report(run, std::string(15, ' ') + "HAS MORE THAN" + edit_I(kStatementStoreSize, 7) +
                    " CHARACTERS.  YOU MUST REDUCE ITS SIZE.");
  }
  run.NERR += 1;
}

// REPCOPY: group 1's text and directory block are copied once, right after
// themselves; groups 2..NGRDEF take group 1's text length, option word,
// presence set, counts and variable lists. Groups 1..NGRDEF-1 then read
// group 1's block and the last group the copy.
// False when the copies do not fit in the store or the directory.
bool REPCOPY(Run& run, int block1, int text1, int text_limit) {
  const int n = run.NGRDEF;
  const int len1 = dir_word(run, 1);
  const int ndir1 = dir_word(run, block1);  // the length of group 1's block
  if (text1 + 2 * len1 > text_limit || block1 + 2 * ndir1 - 1 > run.NDIRW) return false;
  std::memmove(run.CMDTXT.data() + text1 + len1, run.CMDTXT.data() + text1, static_cast<std::size_t>(len1));
  std::int32_t* b = &dir_word(run, block1);
  std::memmove(b + ndir1, b, static_cast<std::size_t>(ndir1) * 4);
  const int listpos = run.LISTPOS;
  for (int g = 2; g <= n; ++g) {
    dir_word(run, g) = len1;
    run.GroupOptionWords[g - 1] = run.GroupOptionWords[0];
    run.CTLNAM.SECSET[g - 1][0] = run.CTLNAM.SECSET[0][0];
    run.CTLNAM.SECSET[g - 1][1] = run.CTLNAM.SECSET[0][1];
    for (int i = 0; i < kGroupCountItems; ++i) run.GroupCounts[g - 1][i] = run.GroupCounts[0][i];
    if (listpos > 0)
      std::memmove(run.WORK.IP(1 + static_cast<std::int64_t>(g - 1) * listpos), run.WORK.IP(1),
                   static_cast<std::size_t>(listpos) * 4);
  }
  run.LISTPOS = n * listpos;
  return true;
}

}  // namespace

// PRZAV: `call` 1 starts a job; `call` 2 (the multilevel set-up of a
// generated model) has nothing to do until multilevel models are built.
// Returns the words of the numeric area still free.
int PRZAV(Run& run, int call) {
  if (call != 1) return run.NUMW - run.LISTPOS;

  run.NLPAGE = 8;
  run.NRESERVE = 0;
  run.CorrelationStructureCount = 1;
  const std::string banner1 = "  ZAV, A STRUCTURAL EQUATION PROGRAM";
  const std::string banner2 = std::string("VERSION ") + kVersion + " (" + std::to_string(kBuild) + ")";
  write_interface_line(run, ">ZVI START");
  write_interface_line(run, "C80" + std::string(12, ' ') + "2" + std::string(7, ' ') + "1");
  write_interface_line(run, banner1);
  write_interface_line(run, banner2);
  report(run, banner1);
  report(run, banner2);

  // The text may use CMDTXT up to the parameter names held from the
  // previous job.
  const int text_limit = run.NAMESPOS > 0 ? run.NAMESPOS - 1 : kStatementStoreSize;
  bool namesflag = run.NAMESPOS > 0;
  int block = kFirstBlockWord;  // the group's block, a word of STMDIR
  int text = 0;                 // characters of CMDTXT before the group's text
  for (int k = 1; k <= kMaxGroups; ++k) dir_word(run, k) = 0;

  for (int g = 1;; ++g) {
    run.IGROUP = g;
    run.NRESERVE += 1;
    if (g >= 2) GAJO(run, 0, 0);
    write_interface_line(run, ">PROGRAM CONTROL INFORMATION");
    write_interface_line(run, "C80" + std::string(11, ' ') + "-1" + std::string(7, ' ') + "1");
    report_blank(run);
    report_blank(run);
    report(run, "    PROGRAM CONTROL INFORMATION");
    report_blank(run);

    const int dirroom = run.NDIRW - (block + kBlockHeaderWords) + 1;
    if (dirroom < 1) {
      error_136(run);
      return run.NUMW - run.LISTPOS;
    }
    std::int32_t* b = &dir_word(run, block);
    int nchar = 0, ndir = 0, nreserve = run.NRESERVE;
    int textroom = text_limit - text;
    bool labelsflag = false;
    LIST80(run, nchar, ndir, b + 1, b + kBlockHeaderWords, run.CMDTXT.data() + text, namesflag,
           nreserve, dirroom, labelsflag, textroom);
    run.NRESERVE = nreserve;
    b[0] = ndir;
    dir_word(run, g) = nchar;
    if (textroom < 0) {
      error_136(run);
      return run.NUMW - run.LISTPOS;
    }
    if (run.NERR > 0) return run.NUMW - run.LISTPOS;

    // The label table follows the group's own text; its entries come from
    // the data's variable names and /LABELS, which are not read yet, so it
    // is empty.
    run.NVLAB = run.IVB + run.SecondDataVariables;
    run.LabelCount = 0;
    b[SLOT_LABELS] = nchar * 1000 + run.LabelCount;
    b[0] += kBlockHeaderWords;

    // The per-group words known after reading the group.
    run.count(g, GC_NCASES) = run.KNNN;
    run.count(g, GC_IANALY) = run.IANALY;
    run.count(g, GC_IADF) = run.IADF;
    run.count(g, GC_IVB) = run.IVB;
    run.count(g, GC_NCONST) = run.BWVARS.NCONST;
    run.count(g, GC_NINEQ) = run.BWVARS.NINEQ;
    run.GroupOptionWords[g - 1] = 4 * run.JROBST + 8 * run.INDATA;
    run.BWVARS.NCONST = 0;
    run.BWVARS.NINEQ = 0;

    if (run.REPGRP) {
      if (!REPCOPY(run, block, text, text_limit)) error_136(run);
      break;
    }
    text += nchar;
    block += b[0];
    if (g >= run.NGRDEF) break;
  }
  return run.NUMW - run.LISTPOS;
}

}  // namespace zav
