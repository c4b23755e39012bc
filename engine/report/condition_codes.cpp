// CONDIT and OUTG.
#include "report/condition_codes.h"

#include <string>

#include "base/base.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "robust/fit_summary.h"

namespace zav {

namespace {

constexpr const char* kInOrder =
    "  PARAMETER ESTIMATES APPEAR IN ORDER.  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING OPTIMIZATION.";

}  // namespace

// The status arrays are read only when ConditionCodeSwitch is 0. Otherwise the flag keeps the
// value the caller passed in, that value alone decides between the GAJO call and the in-order
// message, and the constraint notes are skipped.
void CONDIT(Run& run, const std::int32_t* status, const std::int32_t* constraint_status, const char* names,
            std::int32_t& flag, int t, int c) {
  const BWVarsRecord& b = run.BWVARS;
  const int q = b.NFREE;
  const int k = b.NCONST;
  const bool examine = run.ConditionCodeSwitch == 0;
  bool all_imposed = true;
  int nn = 0, nd = 0;
  // Tests InterfaceSwitch at each call, so it follows the value refreshed just below when the
  // codes are examined.
  auto both = [&](const std::string& line) {
    report(run, line);
    if (run.InterfaceSwitch) zvi_line(run, line);
  };
  if (examine) {
    run.InterfaceSwitch = interface_on(run);
    flag = 0;
    int printed = 0;
    // Parameters run phi, gamma, then beta, counted from 1. With NFPHI 3 and NFGAM 2 the first
    // beta is 6, so status 21 prints as the lower bound for parameter 5 but as the upper bound for
    // parameter 6.
    const int first_beta = b.NFPHI + b.NFGAM + 1;
    if (run.InterfaceSwitch) zvi_header(run, "CONDITION CODE INFORMATION", "C132", -1, 1);
    for (int j = 1; j <= q; ++j) {
      const int s = status[j - 1];
      if (s == -20) continue;
      // The heading waits for the first parameter with a code, so a solution without codes prints
      // no empty table. The flag doubles as the marker that the heading is out.
      if (flag == 0) {
        HTMWRI(run, 9);
        both("");
        both("  PARAMETER        CONDITION CODE");
        flag = 1;
      }
      const char* lower = "CONSTRAINED AT LOWER BOUND";
      const char* upper = "CONSTRAINED AT UPPER BOUND";
      std::string text;
      if (s == 21)
        text = j < first_beta ? lower : upper;
      else if (s >= 22 && s != 50)
        text = j < first_beta ? upper : lower;
      else
        text = "LINEARLY DEPENDENT ON OTHER PARAMETERS";
      // The names are packed without terminators, hence the explicit lengths: parameter 3 starts
      // at offset 16, with its second name at offset 20.
      const char* pair = names + static_cast<std::size_t>(j - 1) * 8;
      both("  " + std::string(pair, 4) + "," + std::string(pair + 4, 4) + std::string(8, ' ') + text);
      ++printed;
      // Counts parameter lines only, not the headings, so GAJO is called after the 56th, the 112th
      // and so on.
      if (printed % 56 == 0) GAJO(run, c, t);
    }
    if (run.OptimizerSwitch == 0) {
      for (int i = 1; i <= k; ++i) {
        const int cs = constraint_status[i - 1];
        if (cs == -30) continue;
        // A dependent constraint neither raises the flag nor clears all_imposed, so the in-order
        // message and the note on dependent constraints can appear together. It is counted only
        // while EliminatedConstraints is below 1.
        if (cs == 30) {
          if (run.EliminatedConstraints < 1) ++nd;
        } else {
          all_imposed = false;
          flag = 1;
          ++nn;
        }
      }
    }
  }
  if (flag != 0) {
    GAJO(run, c, t);
  } else {
    if (run.InterfaceSwitch) {
      zvi_line(run, "");
      zvi_line(run, kInOrder);
    }
    report_blank(run);
    // Only the report splits the sentence over two lines when JPROUT is 1; the interface file gets
    // it whole.
    if (run.PRTINF.JPROUT == 1) {
      report(run, "  PARAMETER ESTIMATES APPEAR IN ORDER,");
      report(run, "  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING OPTIMIZATION.");
    } else {
      report(run, kInOrder);
    }
  }
  // Without this exit a group with no equality constraints would be told that all of them were
  // imposed.
  if (!examine || k <= 0) return;
  if (nn > 0) both("   " + edit_I(nn, 4) + std::string(8, ' ') + "EQUALITY CONSTRAINTS COULD NOT BE IMPOSED");
  if (all_imposed) {
    both("");
    both("  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED");
  }
  if (nd > 0) {
    const std::string note = "  NOTE:" + edit_I(nd, 4) + " CONSTRAINTS APPEAR TO BE LINEARLY DEPENDENT.";
    const std::string adjusted = std::string(12, ' ') + "THE DEGREES OF FREEDOM HAVE BEEN ADJUSTED.";
    if (SHOWMSG(run, 3, 3)) {
      report_blank(run);
      report(run, note);
      report(run, adjusted);
    }
    if (run.InterfaceSwitch && SHOWMSG(run, 3, 3)) {
      zvi_line(run, "");
      zvi_line(run, note);
      zvi_line(run, adjusted);
    }
  }
}

// Takes its constraint counts ready-made from the caller. The texts are gathered in vectors
// because the report gets them at once, while the interface file needs its own header first.
void OUTG(Run& run, const PstatArguments& statistics, int t, int nd, int nn, int c, int total_constraints) {
  GAJO(run, c, t);
  report_blank(run);
  report(run, "  STATISTICS FOR MULTIPLE POPULATION ANALYSIS");
  std::vector<std::string> lines;
  if (total_constraints > 0 && nn == 0) {
    lines.push_back("");
    lines.push_back("  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED");
  }
  if (nn > 0) {
    lines.push_back("");
    lines.push_back(" " + edit_I(nn, 4) + " EQUALITY CONSTRAINTS CANNOT BE IMPOSED");
  }
  for (const std::string& l : lines) report(run, l);
  std::vector<std::string> note;
  if (nd > 0) {
    note.push_back("");
    note.push_back("  NOTE: CONSTRAINTS APPEAR TO BE LINEARLY DEPENDENT.");
    note.push_back(" " + edit_I(nd, 5) + " DEGREE(S) OF FREEDOM ADJUSTED");
    for (const std::string& l : note) report(run, l);
  }
  if (interface_on(run)) {
    zvi_header(run, "STATISTICS FOR MULTIPLE POPULATION ANALYSIS", "C132", -1, 1);
    for (const std::string& l : lines) zvi_line(run, l);
    // The report shows the dependency note whenever nd is positive; the interface file also needs
    // SHOWMSG to agree.
    if (nd > 0 && SHOWMSG(run, 3, 3))
      for (const std::string& l : note) zvi_line(run, l);
  }
  if (run.MixtureState != 1) {
    // The caller's statistics are const, so the run's condition flag and the c and t codes are set
    // on a copy.
    PstatArguments args = statistics;
    args.condition_flag = run.ConditionFlag;
    args.method_code = c;
    args.elliptical = t;
    PSTAT(run, args);
  }
}

void zero_variance_lines(Run& run, int unit, const char* names, const std::vector<int>& zeroed) {
  for (int i : zeroed) {
    std::string line = "  ";
    if (names) {
      line.append(names + 8L * (i - 1), 4);
      line += ",";
      line.append(names + 8L * (i - 1) + 4, 4);
    } else {
      // Keeps the nine columns of a name pair, so the message starts in the same column with or
      // without names.
      line += "    ,    ";
    }
    line += std::string(8, ' ') + "VARIANCE OF PARAMETER ESTIMATE IS SET TO ZERO.";
    run.units.write_line(unit, line);
  }
}

}  // namespace zav
