// SAVE0, phase 0 of a job: group by group the model sections (/INTERACTION,
// /VARIANCES, /COVARIANCES, the auxiliary-variable terms, /EQUATIONS) are
// decoded into the group's code block (ISP, ISG, ISB) and value block, the
// free and fixed parameters are counted (items 7-14 of GroupCounts), and the
// totals that size the later regions are summed. In a multi-group job the
// SET commands of the last group's /CONSTRAINTS are expanded into explicit
// cross-group equalities.
//
// Code block of a group: ISP (N(N+1)/2 words, packed lower triangle by
// rows), then ISG (M x N, column-major), then ISB (M x M, column-major).
// Value block: free Phi, fixed Phi, free Gamma, fixed Gamma, free Beta,
// fixed Beta values (8-byte reals at any word, written through the work
// array's memcpy accessors).
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "base/base.h"
#include "driver/passes.h"
#include "driver/phase0.h"
#include "estimation/estimation.h"
#include "model/cross_group_constraints.h"
#include "platform/edits.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "tests/interactions.h"
#include "tests/tests.h"

namespace zav {

namespace {

std::int32_t& dir_word(Run& run, std::int64_t k) {
  return run.WORK.I(static_cast<std::int64_t>(run.DIRPOS) + k - 1);
}

enum class ConstraintExpansion { Done, Error, Overflow };

// The SET commands of the last group's /CONSTRAINTS: the section is
// rewritten (kept statements, then the generated equalities) after the
// group's text and directory entries, and its slot points there. `block`
// is the group's directory block, `text` the characters of CMDTXT before
// the group's text, `nvalues` the values of all groups.
ConstraintExpansion expand_set_commands(Run& run, const Phase0Regions& r, int nvalues, std::int64_t block,
                                        std::int64_t text, const LabelTableView& labels) {
  const int g = run.NGRDEF;
  std::int32_t* head = &dir_word(run, block);
  const int E = head[0];
  const bool toomany = E >= 1000;
  const int gtext = dir_word(run, g);
  // Generated text may not reach the names kept from an earlier analysis.
  const std::int64_t limit = run.NAMESPOS > 0 ? run.NAMESPOS : kStatementStoreSize + 1;
  const std::int64_t room = limit - (text + gtext + 1);
  int capacity = room < 0 ? -1 : static_cast<int>(room);

  const std::int32_t slot = head[SLOT_CONSTRAINTS];
  std::int32_t* lengths = head + kBlockHeaderWords + slot % 1000 + 1;
  const int nstmt = std::max(0, lengths[-1]);
  char* stmts = run.CMDTXT.data() + text + slot / 1000;
  char* newtext = run.CMDTXT.data() + text + gtext;
  std::vector<std::int32_t> newlengths(static_cast<std::size_t>(std::max(capacity, 0)) + 1);
  std::vector<std::int32_t> exempt(static_cast<std::size_t>(std::max(nvalues, 0)) + 1);
  std::vector<double> values(static_cast<std::size_t>(std::max(nvalues, 1)));
  RealPtr stored = run.WORK.R(r.values);
  for (int k = 0; k < nvalues; ++k) values[static_cast<std::size_t>(k)] = stored.get(k);
  int nnew = 0, newlen = 0, nexempt = 0, nkept = nstmt;
  bool generated = false;
  {
    ConstraintStatements in{nstmt, lengths, stmts, nkept};
    GeneratedConstraints out{newlengths.data(), newtext,       nnew,    newlen,
                             capacity,          exempt.data(), nexempt, generated};
    XPNCON(run, in, out, run.WORK.IP(1), run.WORK.IP(r.codes), values.data(), run.REPGRP, labels.labels,
           labels.count);
    nkept = in.NKEPT;
    std::tie(nnew, newlen, capacity, nexempt, generated) =
        std::tie(out.NNEW, out.NEWLEN, out.CAPACITY, out.NEXEMPT, out.GENERATED);
  }
  for (int k = 0; k < nvalues; ++k) stored.set(k, values[static_cast<std::size_t>(k)]);
  if (run.REPGRP)
    for (int h = 1; h < g; ++h) run.count(h, GC_NCONST) = std::min(run.count(h, GC_NCONST), nkept);
  // A shortage of text is reported even when it struck before the first
  // SET command: the section would otherwise be cut silently.
  if (capacity < 0) {
    if (SHOWMSG(run, 1, 146)) {
      report_blank(run);
      report(run, " *** ERROR *** YOUR MODEL FILE (PLUS GENERATED COMMANDS)");
      report(run, std::string(15, ' ') + "HAS MORE THAN" + edit_I(kStatementStoreSize, 6) +
                      " CHARACTERS.  YOU MUST REDUCE ITS SIZE.");
    }
    run.NERR += 1;
    return ConstraintExpansion::Error;
  }
  if (!generated) return ConstraintExpansion::Done;
  if (toomany) {
    if (SHOWMSG(run, 1, 145)) {
      report_blank(run);
      report(run, " *** ERROR *** IN GROUP" + edit_I(g, 3) + " THERE ARE MORE THAN 999" + " COMMANDS.");
      report(run, std::string(15, ' ') + "TO RUN THIS MODEL, USE THE GENERATED" + " CONSTRAINTS");
      report(run, std::string(15, ' ') + "INSTEAD OF HAVING ZAV GENERATE THEM.");
    }
    run.NERR += 1;
    return ConstraintExpansion::Error;
  }
  // The rewritten section's count and length words follow the block.
  const std::int64_t first_entry = block + kBlockHeaderWords + E;
  if (first_entry + nnew > run.NDIRW) return ConstraintExpansion::Overflow;
  std::int32_t* entries = head + kBlockHeaderWords + E;
  entries[0] = nnew;
  std::copy(newlengths.begin(), newlengths.begin() + nnew, entries + 1);
  head[SLOT_CONSTRAINTS] = gtext * 1000 + E;
  head[0] = kBlockHeaderWords + E + 1 + nnew;
  dir_word(run, g) = gtext + newlen;
  run.count(g, GC_NCONST) = nnew;
  return ConstraintExpansion::Done;
}

}  // namespace

void SAVE0(Run& run, const Phase0Regions& r, Phase0Totals& t) {
  t = Phase0Totals{};
  run.INTCOM.NINCON = 0;
  const bool inter = GOTSEC(run, SEC_INTERACTION, 0);
  std::int64_t block = kFirstBlockWord;  // word of STMDIR
  std::int64_t text = 0;                 // characters of CMDTXT before the group's text
  std::int64_t interaction_word = r.interactions;
  // The values are 8-byte reals where the phases after this one read them.
  std::int64_t interaction_value = real_start(r.intvalues);
  BWVarsRecord& b = run.BWVARS;
  std::size_t first_stage = 0;  // the group's first-stage values in FirstStage

  for (int g = 1; g <= run.NGRDEF; ++g) {
    run.IGROUP = g;
    RECVAR(run, g, run.WORK.IP(1), 1);
    // The second stage of a two-stage reliability model fixes the first
    // stage's loadings and error variances of the dependent V's.
    const double* loadings = nullptr;
    const double* error_variances = nullptr;
    if (run.RELSTG == 2 && first_stage + 2 * static_cast<std::size_t>(b.NDV) <= run.FirstStage.size()) {
      loadings = run.FirstStage.data() + first_stage;
      error_variances = loadings + b.NDV;
      first_stage += 2 * static_cast<std::size_t>(b.NDV);
    }
    // The decoders read the group's own analysis code (a mean structure, a
    // correlation structure).
    run.SPECIFICATIONS.IANALY = b.IANALY;
    run.RunTotals.MaxNV = g == 1 ? b.NV : std::max(run.RunTotals.MaxNV, b.NV);
    const GroupBlockView view{&dir_word(run, block), run.CMDTXT.data() + text};
    const LabelTableView labels = label_table(run, g, view);

    // The group's code block and value room.
    const std::int64_t isp_word = r.codes + t.ncodes;
    const std::int64_t code_words = static_cast<std::int64_t>(b.N2) + static_cast<std::int64_t>(b.N) * b.M +
                                    static_cast<std::int64_t>(b.M) * b.M;
    if (t.ncodes + code_words > r.code_words) {
      t.overflow = true;
      return;
    }
    std::int32_t* isp = run.WORK.IP(isp_word);
    std::int32_t* isg = isp + b.N2;
    std::int32_t* isb = isg + static_cast<std::size_t>(b.N) * b.M;
    const int value_room = static_cast<int>(std::max<std::int64_t>(0, r.value_count - t.nvalues));
    std::vector<double> values(static_cast<std::size_t>(std::max(value_room, 1)));
    std::int32_t* marks = run.WORK.IP(r.marks);
    if (b.N > r.marks_words) {
      t.overflow = true;
      return;
    }
    std::fill(marks, marks + std::max(b.N, 0), 0);

    // Interactions.
    const SectionStatements equations = section_statements(view, SLOT_EQUATIONS);
    const SectionStatements interaction = section_statements(view, SLOT_INTERACTION);
    const int c = std::max(0, interaction.count);
    std::int32_t* records = run.WORK.IP(interaction_word + 1);
    run.WORK.I(interaction_word) = c;
    run.INTCOM.FProductCount = run.INTCOM.VProductCount = run.INTCOM.ThirdOrderCount = 0;
    int nrecords = 0;
    if (c > 0) {
      std::vector<double> coefficients(static_cast<std::size_t>(4 * c + 2));
      nrecords = INTSYN(run, interaction, records, coefficients.data(), labels.count, labels.labels,
                        run.SPECIFICATIONS.IVB);
      for (int k = 0; k < 2 * nrecords; ++k)
        run.WORK.setD(interaction_value + 2 * k, coefficients[static_cast<std::size_t>(k)]);
      DCISGB(run, equations, labels.labels, labels.count, nrecords, records, marks);
      const int products = run.INTCOM.FProductCount + run.INTCOM.VProductCount + run.INTCOM.ThirdOrderCount;
      if (products > 0 && run.SPECIFICATIONS.INDATA != 3) {
        if (SHOWMSG(run, 1, 144)) {
          report_blank(run);
          report(run, " *** ERROR *** INTERACTIONS REQUIRE RAW DATA INPUT.");
        }
        run.NERR += 1;
        return;
      }
    } else if (run.SPECIFICATIONS.IANALY == 2) {
      DCRSGB(run, equations, labels.labels, labels.count, marks);
    }

    // Variances, covariances, auxiliary terms.
    PhiDecoding phi;
    phi.value_room = value_room;
    DEISP(run, isp, values.data(), section_statements(view, SLOT_VARIANCES), 0, labels, marks, nrecords,
          error_variances, phi);
    if (b.HASCOV == 1 && !phi.overflow)
      DEISP(run, isp, values.data(), section_statements(view, SLOT_COVARIANCES), 1, labels, marks, nrecords,
            nullptr, phi);
    if (!phi.overflow) AUXISP(run, isp, values.data(), phi);
    if (phi.overflow) {
      t.overflow = true;
      return;
    }
    ARISP(run, isp, values.data(), marks, nrecords, phi);

    // Equations.
    const int nphi = b.NFPHI + b.NXPHI;
    if (g == 1) run.ModerationPairs.assign(static_cast<std::size_t>(std::max(run.NGRDEF, 1)), {});
    std::vector<std::int32_t>& pairs = run.ModerationPairs[static_cast<std::size_t>(g - 1)];
    pairs.assign(2 * static_cast<std::size_t>(std::max(b.NDF, 0)) + 2, 0);
    if (!DEISGB(run, isg, isb, ValueArea{values.data() + nphi, value_room - nphi}, equations, labels,
                InteractionTerms{records, nrecords}, marks, loadings, pairs.data())) {
      t.overflow = true;
      return;
    }
    if (c > 0) run.WORK.I(interaction_word) = nrecords;
    // The constraints that the product factors generate are counted now,
    // and F products refused unless V999 is the only independent V.
    if (nrecords > 0) {
      int count = nrecords;
      INTCNT(run, count, records);
      std::vector<std::int32_t> pairs(2 * static_cast<std::size_t>(std::max(b.N, 1)));
      INTCON(run, 1, records, count, pairs.data(), isp, isg, nullptr, {});
      if (run.NERR > 0) return;
    }
    // A moderation model is checked and counted on its group's codes.
    if (run.TECH.MODERA != 0 && run.NERR == 0) {
      MODRTR1(run, pairs.data(), isg);
      MODRTR3(run, isp);
    }
    // The PLS methods need each V to be the indicator of one F; a broken
    // rule ends the job after the set-up.
    if (run.TECH.PLSMOD > 0) CHKPLS(run, isp, isg, isb);

    // Counts and the value block.
    b.NFREE = b.NFPHI + b.NFGAM + b.NFBET;
    b.NFIXED = b.NXPHI + b.NXGAM + b.NXBET;
    const std::int32_t counts[8] = {b.NFPHI, b.NFGAM, b.NFBET, b.NXPHI, b.NXGAM, b.NXBET, b.NFREE, b.NFIXED};
    for (int i = 0; i < 8; ++i) run.count(g, GC_NFPHI + i) = counts[i];
    // The value block: Phi (free, fixed) as ARISP packed them, then Gamma
    // and Beta as ARISGB packed them.
    const int nvalues = b.NFREE + b.NFIXED;
    for (int k = 0; k < nvalues; ++k)
      run.WORK.setD(r.values + 2 * static_cast<std::int64_t>(t.nvalues + k),
                    values[static_cast<std::size_t>(k)]);
    if (run.NGRDEF > 1) b.NFPHI = b.NFGAM = b.NFBET = b.NXPHI = b.NXGAM = b.NXBET = 0;
    if (run.NGRDEF > 1 && g == run.NGRDEF && view.has(SLOT_CONSTRAINTS)) {
      const ConstraintExpansion x = expand_set_commands(run, r, t.nvalues + nvalues, block, text, labels);
      if (x != ConstraintExpansion::Done) {
        if (x == ConstraintExpansion::Overflow) t.overflow = true;
        return;
      }
    }

    // The next group's block and text.
    const std::int64_t ndir = dir_word(run, block);
    if (!run.REPGRP || g == run.NGRDEF) {
      block += ndir;
      text += dir_word(run, g);
    } else if (g == run.NGRDEF - 1) {
      block += ndir;
      text += dir_word(run, 1);
    }
    t.ncodes += static_cast<int>(code_words);
    t.nvalues += nvalues;
    interaction_word += 1 + 4 * static_cast<std::int64_t>(nrecords);
    interaction_value += 4 * static_cast<std::int64_t>(nrecords);
    t.summom += b.NV2;
    t.sumcase += b.NAUX + b.NV;
    t.sumcasecov += (b.NAUX + b.NV) * (b.NAUX + b.NV + 1) / 2;

    // The weight matrix of the sample moments.
    run.GroupWeightSizes[g - 1] = 0;
    if (b.IADF > 1 || run.SPECIFICATIONS.JROBST > 0 || run.CorrelationStructureCount > 0 ||
        run.SPECIFICATIONS.CaseWeighting < 0 || run.SPECIFICATIONS.MissingMode == kMissingTS || inter) {
      if (run.SPECIFICATIONS.IANALY >= 10 && run.SPECIFICATIONS.IANALY <= 12) b.NV2 += b.NV + 1;
      int k = run.INTCOM.ThirdOrderCount + b.NV2 + 1;
      if (r.thrflag) k = std::max(k, run.ThresholdTotal + b.NV2);
      run.GroupWeightSizes[g - 1] = k * (k + 1) / 2;
      t.sumweight += run.GroupWeightSizes[g - 1];
    }
  }
  t.textused = static_cast<int>(text) + 1;
}

}  // namespace zav
