// The pre-pass steps of one group after its sections are stored: the
// pre-pass form of /SPECIFICATIONS, the label table, the generated
// sections of /FACTOR, /MODEL and /RELIABILITY, and the group's variable
// lists. Generated sections follow the group's own text and entries; the
// slot of each is set to (characters before it) x 1000 + (entry words before
// its count word) just before its generator runs.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/data_sheet_input.h"
#include "factor/factor.h"
#include "missing/missing.h"
#include "model/model.h"
#include "platform/edits.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "tests/tests.h"

namespace zav {

namespace {

// A generated section in `slot`: its writer gets the free text after the
// group's text and the free entry words after its entries.
class GeneratedSection {
 public:
  GeneratedSection(PrepassGroup& grp, int slot) : grp_(grp) {
    std::int32_t* entries = grp.block + kBlockHeaderWords;
    const int ndir = grp.block[0];
    grp.block[slot] = grp.gtext * 1000 + ndir;
    out.buffer = grp.text + grp.gtext;
    out.room = std::max(0, grp.text_room - grp.gtext);
    out.lengths = entries + ndir + 1;
    out.length_room = std::max(0, grp.entry_room - ndir - 1);
  }
  // Files the count word and raises GTEXT and NDIR; false after an
  // overflow.
  bool finish() {
    if (!out.ok()) return false;
    std::int32_t* entries = grp_.block + kBlockHeaderWords;
    entries[grp_.block[0]] = out.count;
    grp_.gtext += out.used;
    grp_.block[0] += out.count + 1;
    return true;
  }
  GeneratedText out;

 private:
  PrepassGroup& grp_;
};

void error_136(Run& run) {
  if (SHOWMSG(run, 1, 136)) {
    report_blank(run);
    report(run, " *** ERROR *** YOUR MODEL FILE (PLUS GENERATED COMMANDS)");
    report(run, std::string(15, ' ') + "HAS MORE THAN" + edit_I(kStatementStoreSize, 7) +
                    " CHARACTERS.  YOU MUST REDUCE ITS SIZE.");
  }
  run.NERR += 1;
}

// The 999-commands error, given before a generated slot would be packed
// with 1000 or more entry words.
bool too_many_entries(Run& run, PrepassGroup& grp) {
  if (grp.block[0] < 1000) return false;
  report_blank(run);
  report(run, " *** ERROR *** IN GROUP" + edit_I(grp.g, 3) + " THERE ARE MORE THAN 999" + " COMMANDS.");
  std::string line = std::string(13, ' ') + " TO RUN THIS MODEL, USE THE GENERATED SECTIONS ABOVE INSTEAD OF";
  if (GOTSEC(run, SEC_RELIABILITY, grp.g)) line += " /RELIABILITY";
  if (GOTSEC(run, SEC_MODEL, grp.g)) line += " /MODEL";
  report(run, line);
  run.NERR += 1;
  return true;
}

void mark_section(Run& run, int g, int section) {
  if (section <= 30)
    run.CTLNAM.SECSET[g - 1][1] |= 1 << (section - 1);
  else
    run.CTLNAM.SECSET[g - 1][0] |= 1 << (section - 31);
}

// The NCONST generated CONSTRAINTS statements of a binary or moderation
// model, written by `writer` (BINCON1 or MDRCON1) into the group's
// generated text; false after ERROR 136 or a full directory.
using ConstraintWriter = void (*)(Run&, int&, int&, std::int32_t&, std::int32_t*, char*, int&);
bool generated_constraints(Run& run, PrepassGroup& grp, ConstraintWriter writer) {
  if (too_many_entries(run, grp)) return false;
  GeneratedSection constraints(grp, SLOT_CONSTRAINTS);
  GeneratedText& out = constraints.out;
  int entries = 0;
  std::int32_t count = 0;
  int room = out.room;
  if (run.BWVARS.NCONST > out.length_room)
    room = -1;
  else
    writer(run, out.used, entries, count, out.lengths, out.buffer, room);
  out.count = count;
  if (room < 0) out.room = -1;
  if (!constraints.finish()) {
    error_136(run);
    return false;
  }
  return true;
}

}  // namespace

bool prepass_group_models(Run& run, PrepassGroup& grp) {
  const int g = grp.g;
  BWVarsRecord& b = run.BWVARS;
  GroupBlockView view{grp.block, grp.text};
  const int u = grp.gtext;

  // Step 3: /SPECIFICATIONS, pre-pass form.
  if (!(run.SPECIFICATIONS.MultilevelMode == kMultilevelML && g % 2 == 0)) {
    double kappa = 0.0;
    SUBSPE(run, section_statements(view, SLOT_SPECIFICATION), kappa, true, false, nullptr, nullptr, 0, 0);
    if (run.REPGRP && (run.SPECIFICATIONS.MultilevelMode == kMultilevelHLM ||
                       run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML ||
                       (run.SPECIFICATIONS.MultilevelMode == kMultilevelML &&
                        (GOTSEC(run, SEC_MODEL, 1) || run.NGRDEF > 2)))) {
      if (SHOWMSG(run, 1, 129)) {
        report_blank(run);
        report(run, std::string(" *** ERROR *** ") +
                        "MODEL REPLICATION CANNOT BE USED IN A MULTILEVEL RUN EXCEPT FOR");
        report(run, std::string(15, ' ') + "MULTILEVEL=ML WITH GROUPS=2R AND NO MODEL SECTION.");
      }
      run.NERR += 1;
      return false;
    }
    // A data file named by DATA= adds its variable names (a data sheet's;
    // a text data file has none) as the first entries of the label table.
    const std::string& data = run.SPECIFICATIONS.DataFileName[static_cast<std::size_t>(g - 1)];
    if (!data.empty() && data[0] != ' ') {
      int kind = -2;
      int room = grp.text_room - grp.gtext;
      int used = grp.gtext;
      OPENDA(run, kind, RealPtr(), room, true, used, grp.text);
      if (room < 0) {
        error_136(run);
        return false;
      }
      grp.gtext = used;
    }
  }
  if (run.NERR > 0) return false;

  // Step 4.1-4.3: the label table.
  int nlabels = (grp.gtext - u) / 8;
  run.NVLAB = run.SPECIFICATIONS.IVB + run.SPECIFICATIONS.SecondDataVariables;
  const SectionStatements labels_section = section_statements(view, SLOT_LABELS);
  if (labels_section.count > 0) {
    int capacity = (grp.text_room - u) / 8;
    LABSYN(run, labels_section, grp.text + u, nlabels, capacity);
    if (capacity < 0) {
      error_136(run);
      return false;
    }
    grp.gtext = 8 * nlabels + u;
  }
  grp.block[SLOT_LABELS] = u * 1000 + std::min(nlabels, 999);
  run.LabelTableChars[g - 1] = u;
  run.LabelTableEntries[g - 1] = nlabels;
  run.LabelCount = nlabels;
  const char* labels = nlabels > 0 ? grp.text + u : nullptr;
  DUPLBL(run, grp.text + u, nlabels);
  if (run.NERR > 0) return false;

  const bool has_factor = GOTSEC(run, SEC_FACTOR, g);
  const bool has_model = GOTSEC(run, SEC_MODEL, g);
  // Step 4.4: /FACTOR writes a /MODEL section.
  if (has_factor) {
    if (too_many_entries(run, grp)) return false;
    GeneratedSection model(grp, SLOT_MODEL);
    FACMOD(run, section_statements(view, SLOT_FACTOR), labels, nlabels, model.out);
    if (!model.finish()) {
      error_136(run);
      return false;
    }
  }
  // Step 4.5: /MODEL (or /FACTOR). An RM analysis generates its
  // constraints over the group's statement store with or without a /MODEL
  // section (its intercepts tied to its variances), writing over a
  // /CONSTRAINTS section of the user's own model: refused there too.
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  if ((((has_model || has_factor) && (cv.CvForm == 1 || cv.RmForm == 1)) ||
       run.SPECIFICATIONS.IANALY == 12) &&
      b.NCONST > 0) {
    if (SHOWMSG(run, 1, 130)) {
      report_blank(run);
      report(run, std::string(" *** ERROR *** CONSTRAINTS CANNOT BE SUPPLIED FOR CV1 OR RAW1") + " MODELS,");
      report(run, std::string(15, ' ') + "OR WHEN ANALYSIS=RMM.  ALL CONSTRAINTS ARE GENERATED BY ZAV.");
    }
    run.NERR += 1;
    return false;
  }
  if (has_model || has_factor) {
    if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
        run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML)
      grp.mlgen = true;
    const SectionStatements model = section_statements(view, SLOT_MODEL);
    std::vector<std::int32_t> fixed, marks;
    ModelPassState state;
    {
      if (too_many_entries(run, grp)) return false;
      GeneratedSection variances(grp, SLOT_VARIANCES);
      MODVAR(run, labels, nlabels, model, variances.out, fixed, state);
      if (!variances.finish()) {
        error_136(run);
        return false;
      }
    }
    {
      if (too_many_entries(run, grp)) return false;
      GeneratedSection equations(grp, SLOT_EQUATIONS);
      MODEQU(run, labels, nlabels, model, marks, equations.out, fixed, state);
      if (!equations.finish()) {
        error_136(run);
        return false;
      }
    }
    const int nif = b.NIF;
    if (run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0) {
      if (run.SPECIFICATIONS.IANALY == 12 || cv.CvForm == 4 || cv.RmForm == 4)
        b.NCONST = nif;
      else if (run.SPECIFICATIONS.IANALY == 10 || run.SPECIFICATIONS.IANALY == 11)
        b.NCONST = 0;
    } else {
      b.NCONST = (cv.QSuffix ? 3 : 2) * nif;
    }
    if (cv.CvForm == 1 || cv.RmForm == 1) b.NCONST += nif * (nif - 1) / 2 + cv.ProductTerms;
    if (cv.QSuffix && cv.CvForm != 4 && cv.RmForm != 4 && run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0)
      b.NCONST += 1;
    {
      if (too_many_entries(run, grp)) return false;
      GeneratedSection covariances(grp, SLOT_COVARIANCES);
      MODCOV(run, labels, nlabels, model, marks, covariances.out, state);
      const int n = covariances.out.count;
      if (!covariances.finish()) {
        error_136(run);
        return false;
      }
      if (n > 0) {
        run.COVON = true;
        mark_section(run, g, SEC_COVARIANCES);
      }
    }
    // The generated CONSTRAINTS of the CV/RM forms: blank templates that
    // phase 1 fills along the fitting order, and with the N letter the
    // DEFINE templates naming the parameters those constraints use.
    // NONLINEAR alone, without a CV or RM statement, leaves the user's
    // sections as they are.
    const bool cvrm_form = cv.CvForm != 0 || cv.RmForm != 0;
    if (cv.CvForm == 1 || cv.RmForm == 1 || cv.CvForm == 4 || cv.RmForm == 4 ||
        (run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0 && cvrm_form) || cv.QSuffix ||
        run.SPECIFICATIONS.IANALY == 12) {
      if (too_many_entries(run, grp)) return false;
      GeneratedSection constraints(grp, SLOT_CONSTRAINTS);
      GeneratedText& out = constraints.out;
      int count = 0, statements = 0;
      int room = out.room;
      if (b.NCONST > out.length_room)
        room = -1;
      else
        MODCON(run, out.used, statements, count, out.lengths, out.buffer, nif, room);
      out.count = count;
      if (room < 0) out.room = -1;
      if (!constraints.finish()) {
        error_136(run);
        return false;
      }
      if (run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0 && cvrm_form) {
        if (too_many_entries(run, grp)) return false;
        GeneratedSection definitions(grp, SLOT_DEFINE);
        if (b.NCONST > definitions.out.length_room)
          definitions.out.room = -1;
        else
          MODDEF(run, definitions.out, b.NCONST, nif);
        if (!definitions.finish()) {
          error_136(run);
          return false;
        }
      }
    }
    if (has_factor && SHOWMSG(run, 3, 58)) {
      report_blank(run);
      report(run, " *** NOTE *** THIS MODEL WILL BE REVISED BASED ON RESULTS OF FACTOR ANALYSIS.");
      report_blank(run);
    }
  } else if (GOTSEC(run, SEC_RELIABILITY, g) && !GOTSEC(run, SEC_EQUATIONS, g) &&
             !GOTSEC(run, SEC_VARIANCES, g) && !GOTSEC(run, SEC_COVARIANCES, g)) {
    // Step 4.6: /RELIABILITY.
    const SectionStatements rel = section_statements(view, SLOT_RELIABILITY);
    {
      if (too_many_entries(run, grp)) return false;
      GeneratedSection equations(grp, SLOT_EQUATIONS);
      RELEQU(run, labels, nlabels, rel, equations.out);
      if (!equations.finish()) {
        error_136(run);
        return false;
      }
    }
    if (run.NERR > 0) return false;
    if (b.NIV == 0 || run.RELINF.TWOSTAGE == 1) {
      if (too_many_entries(run, grp)) return false;
      GeneratedSection variances(grp, SLOT_VARIANCES);
      RELVAR(run, variances.out);
      if (!variances.finish()) {
        error_136(run);
        return false;
      }
    }
    if (b.NIV > 1) {
      if (too_many_entries(run, grp)) return false;
      GeneratedSection covariances(grp, SLOT_COVARIANCES);
      RELCOV(run, covariances.out);
      const int n = covariances.out.count;
      if (!covariances.finish()) {
        error_136(run);
        return false;
      }
      if (n > 0) {
        run.COVON = true;
        mark_section(run, g, SEC_COVARIANCES);
      }
    }
    if (run.RELINF.TWOSTAGE == 1) b.NIV = 0;
    // The generated equations name the covariates again.
    std::fill(b.IVLIST, b.IVLIST + kMaxListVariables, 0);
    b.NIV = 0;
  }

  // Step 4.7: the group's variable lists.
  if (run.NERR == 0) {
    b.NDV = b.NDF = b.NIV = b.NIF = b.NE = b.ND = 0;
    GETIND(run, GroupBlockView{grp.block, grp.text});
    if (run.NERR == 0 && (run.IBINTR > 0 || run.TECH.MODERA != 0) && b.NCONST > 0) {
      if (SHOWMSG(run, 1, 131)) {
        report_blank(run);
        report(run, std::string(" *** ERROR *** CONSTRAINTS CANNOT BE SUPPLIED FOR BINARY OR") +
                        " TRINARY MODELS, OR");
        report(run, std::string(15, ' ') + "FOR MODERATION ANALYSIS.  ALL CONSTRAINTS ARE GENERATED BY ZAV.");
      }
      run.NERR += 1;
    } else if (run.NERR == 0 && run.IBINTR > 0) {
      // One equality between each neighbouring pair of regressors; phase 2
      // completes them once the regressions are known. A model with fewer
      // than two regressors has none.
      b.NCONST = std::max(0, b.NV - 2);
      if (!generated_constraints(run, grp, BINCON1)) return false;
    }
    // A moderation model ties each dependent V's error variance to the
    // disturbance variance of its intercept's moderator equation; phase 2
    // writes the names.
    if (run.NERR == 0 && run.IBINTR <= 0 && run.TECH.MODERA != 0) {
      b.NCONST = b.NDV;
      if (!generated_constraints(run, grp, MDRCON1)) return false;
    }
  }
  // Step 4.8.
  grp.block[0] += kBlockHeaderWords;
  return run.NERR == 0;
}

}  // namespace zav
