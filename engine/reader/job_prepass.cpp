// The job pre-pass in full: every group of the next job is read into the
// statement store and the directory, its /SPECIFICATIONS parsed in the
// pre-pass form, its label table built, /FACTOR, /MODEL and /RELIABILITY
// expanded into generated sections, and its variable lists filed; group 1
// is copied for replicated groups (GROUPS=nR). The start of the interface
// file and the program banner are written first.
#include <cstring>
#include <string>

#include "base/base.h"
#include "datain/data_sheet_input.h"
#include "missing/missing.h"
#include "platform/edits.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "report/report.h"

namespace zav {

namespace {

constexpr const char* kVersion = "6.3";
constexpr int kBuild = 1;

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
// presence set, counts, label table and variable lists. Groups
// 1..NGRDEF-1 then read group 1's block and the last group the copy.
// 1 when done; 0 when the copies do not fit in the store or the
// directory; -1 when the lists do not fit in the numeric area.
int REPCOPY(Run& run, int block1, int text1, int text_limit) {
  const int n = run.NGRDEF;
  const int len1 = dir_word(run, 1);
  const int ndir1 = dir_word(run, block1);
  if (static_cast<std::int64_t>(text1) + 2LL * len1 > text_limit ||
      static_cast<std::int64_t>(block1) + 2LL * ndir1 - 1 > run.NDIRW)
    return 0;
  const int listpos = run.LISTPOS;
  if (static_cast<std::int64_t>(n) * listpos > run.NUMW) return -1;
  std::memmove(run.CMDTXT.data() + text1 + len1, run.CMDTXT.data() + text1, static_cast<std::size_t>(len1));
  std::int32_t* b = &dir_word(run, block1);
  std::memmove(b + ndir1, b, static_cast<std::size_t>(ndir1) * 4);
  for (int g = 2; g <= n; ++g) {
    dir_word(run, g) = len1;
    run.GroupOptionWords[g - 1] = run.GroupOptionWords[0];
    run.CTLNAM.SECSET[g - 1][0] = run.CTLNAM.SECSET[0][0];
    run.CTLNAM.SECSET[g - 1][1] = run.CTLNAM.SECSET[0][1];
    for (int i = 0; i < kGroupCountItems; ++i) run.GroupCounts[g - 1][i] = run.GroupCounts[0][i];
    run.GroupAuxCounts[g - 1] = run.GroupAuxCounts[0];
    run.LabelTableChars[g - 1] = run.LabelTableChars[0];
    run.LabelTableEntries[g - 1] = run.LabelTableEntries[0];
    if (listpos > 0)
      std::memmove(run.WORK.IP(1 + static_cast<std::int64_t>(g - 1) * listpos), run.WORK.IP(1),
                   static_cast<std::size_t>(listpos) * 4);
  }
  run.LISTPOS = n * listpos;
  return 1;
}

// The second call of an ML or MUML job: each group's /SPECIFICATIONS
// again and its data file opened (ERROR 133 when it cannot be; the even
// group of an ML pair reads its odd group's), its clusters, under MUML its
// matrices, and with a /MODEL or /FACTOR section its part of the
// generated model file. Without such a section an ML job visits only the
// even group of each pair.
void multilevel_setup(Run& run) {
  const bool generated = GOTSEC(run, SEC_MODEL, 0) || GOTSEC(run, SEC_FACTOR, 0);
  const bool ml = run.SPECIFICATIONS.MultilevelMode == kMultilevelML;
  int block = kFirstBlockWord, text = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    const GroupBlockView view{&dir_word(run, block), run.CMDTXT.data() + text};
    block += dir_word(run, block);
    text += dir_word(run, g);
    run.IGROUP = g;
    if (run.NGRDEF > 1) RECVAR(run, g, run.WORK.IP(1), 1);
    if (!(ml && g % 2 == 0)) {
      double kappa = 0.0;
      SUBSPE(run, section_statements(view, SLOT_SPECIFICATION), kappa, true, false, nullptr, nullptr, 0, 0);
      if (run.NERR > 0) return;
      const std::string& data = run.SPECIFICATIONS.DataFileName[static_cast<std::size_t>(g - 1)];
      int kind = -2;
      if (!data.empty() && data[0] != ' ') {
        const std::int64_t word = static_cast<std::int64_t>(run.LISTPOS) + run.NRESERVE + 1;
        int maxwrd = static_cast<int>(std::max<std::int64_t>(0, run.NUMW - word));
        int ipos = run.WORK.LEN();
        OPENDA(run, kind, run.WORK.R(word), maxwrd, false, ipos, nullptr);
      }
      if (kind < 0) {
        if (SHOWMSG(run, 1, 133)) {
          report_blank(run);
          report(run, " *** ERROR *** CANNOT OPEN DATA FILE.  PLEASE CHECK FILE NAME.");
          report_name_matches(run, data.substr(0, static_cast<std::size_t>(LENSTR(data))));
        }
        run.NERR += 1;
        return;
      }
    }
    if (ml && !generated && g % 2 == 1) continue;
    MultilevelClusters clusters;
    if (!MUPREP1(run, generated, clusters)) return;
    run.count(g, GC_NCASES) = run.SPECIFICATIONS.KNNN;
    if (ml && g > 1) run.count(g - 1, GC_NCASES) = run.SPECIFICATIONS.KNNN;
    MumlMatrices muml;
    if (!MUPREP2(run, clusters, g, generated, muml)) return;
  }
}

}  // namespace

// PRZAV: `call` 1 starts a job; `call` 2 is the multilevel set-up of an
// ML or MUML job (its clusters and generated model file). Returns the words of the numeric
// area still free (negative: the variable lists do not fit).
int PRZAV(Run& run, int call) {
  if (call != 1) {
    if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
        run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML)
      multilevel_setup(run);
    return run.NUMW - run.LISTPOS;
  }

  run.NLPAGE = 8;
  run.NRESERVE = 0;
  run.LabelCount = 0;
  run.ReliabilityFlag = 0;
  run.LongestVLabel = 8;
  run.LongestFLabel = 8;
  run.LabelsDiffer = false;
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
  int listpos_room = run.NUMW;
  int within_nv = 0;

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
    LIST80(run, nchar, ndir, GroupStore{b + 1, b + kBlockHeaderWords, run.CMDTXT.data() + text}, namesflag,
           nreserve, dirroom, labelsflag, textroom);
    run.NRESERVE = nreserve;
    b[0] = ndir;
    dir_word(run, g) = nchar;
    if (textroom < 0) {
      error_136(run);
      return run.NUMW - run.LISTPOS;
    }
    if (run.NERR > 0) return run.NUMW - run.LISTPOS;

    PrepassGroup grp;
    grp.g = g;
    grp.block = b;
    grp.text = run.CMDTXT.data() + text;
    grp.text_room = text_limit - text;
    grp.entry_room = dirroom;
    grp.gtext = nchar;
    const bool ok = prepass_group_models(run, grp);
    dir_word(run, g) = grp.gtext;
    if (!ok || run.NERR > 0) return run.NUMW - run.LISTPOS;
    // A covariate-based /RELIABILITY section asks for the rho coefficients
    // of the lower-bound loadings.
    if (run.RELINF.COVBASED) run.ReliabilityFlag = 1;

    // Step 6: the group's lists and settings. Under MULTILEVEL=ML each
    // within-variable (odd group) must be in the between model (even group).
    if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) {
      const int nv = run.BWVARS.NDV + run.BWVARS.NIV;
      if (g % 2 == 1) {
        within_nv = nv;
      } else if (nv < within_nv) {
        if (SHOWMSG(run, 1, 135)) {
          report_blank(run);
          report(run, " *** ERROR *** THERE ARE" + edit_I(within_nv, 4) + " VARIABLES IN THE WITHIN  MODEL,");
          report(run, std::string(15, ' ') + "BUT ONLY" + edit_I(nv, 5) + " VARIABLES IN THE BETWEEN MODEL.");
          report(run, std::string(15, ' ') + "EACH WITHIN-VARIABLE MUST ALSO BE IN THE BETWEEN MODEL.");
        }
        run.NERR += 1;
        return run.NUMW - run.LISTPOS;
      }
    }
    if (run.LISTPOS + run.BWVARS.M + run.BWVARS.N + run.BWVARS.NAUX > listpos_room) return -1;
    // Incomplete data by ML or TS analyse the covariances (the note comes
    // with the section's second reading): the model is decoded as a
    // covariance structure's, with no variance held at 1 for the
    // correlation metric, and the job analyses no correlation structure.
    // So do the patterns a VS= variable gives, which the rules after the
    // pre-pass's turn it into MISSING=ML.
    const int missing = run.SPECIFICATIONS.MissingMode;
    if ((missing == kMissingML || missing == kMissingTS || patterns_by_variable(run)) &&
        run.BWVARS.CategoricalList[kMaxListVariables] == 0 && run.SPECIFICATIONS.IANALY > 1)
      run.SPECIFICATIONS.IANALY = 0;
    CLEAR(run, g, run.WORK.IP(1));
    run.count(g, GC_NCASES) = run.SPECIFICATIONS.KNNN;
    run.count(g, GC_IANALY) = run.SPECIFICATIONS.IANALY;
    run.count(g, GC_IADF) = run.SPECIFICATIONS.IADF;
    run.count(g, GC_IVB) = run.SPECIFICATIONS.IVB;
    run.GroupOptionWords[g - 1] = 4 * run.SPECIFICATIONS.JROBST + 8 * run.SPECIFICATIONS.INDATA;
    if (run.SPECIFICATIONS.IANALY != 2 && run.SPECIFICATIONS.IANALY != 3) run.CorrelationStructureCount = 0;

    if (run.REPGRP) {
      const int copied = REPCOPY(run, block, text, text_limit);
      if (copied == 0) error_136(run);
      if (copied < 0) return -1;
      break;
    }
    text += grp.gtext;
    block += b[0];
    if (g >= run.NGRDEF) {
      if (GOTSEC(run, SEC_DEFINE, g) && !namesflag && run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0 &&
          run.CvRmSettings.CvForm == 0 && run.CvRmSettings.RmForm == 0 && !GOTSEC(run, SEC_FUNCTION, g)) {
        if (SHOWMSG(run, 1, 132)) {
          report_blank(run);
          report(run, std::string(" *** ERROR *** ") +
                          "THE DEFINE SECTION CANNOT BE INTERPRETED BECAUSE PARAMETER");
          report(run, std::string(17, ' ') + "NAMES FROM A PREVIOUS RUN ARE NOT AVAILABLE, AND NONLINEAR");
          report(run, std::string(17, ' ') + "WAS NOT SPECIFIED.");
        }
        run.NERR += 1;
      }
      break;
    }
  }
  if (run.ReliabilityFlag != 0 && run.NGRDEF > 1 && SHOWMSG(run, 3, 59)) {
    report_blank(run);
    report(run,
           std::string(" *** NOTE *** ") + "RELIABILITY COEFFICIENTS RHO BASED ON GLB AND BLB LOADINGS ARE");
    report(run, std::string(14, ' ') + "NOT CALCULATED IN MULTI-SAMPLE MODELS.");
  }
  return run.NUMW - run.LISTPOS;
}

}  // namespace zav
