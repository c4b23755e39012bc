// SAVE0, phase 0 of a job: group by group the model sections (/INTERACTION,
// /VARIANCES, /COVARIANCES, the auxiliary-variable terms, /EQUATIONS) are
// decoded into the group's code block (ISP, ISG, ISB) and value block, the
// free and fixed parameters are counted (items 7-14 of GroupCounts), and the
// totals that size the later regions are summed.
//
// Code block of a group: ISP (N(N+1)/2 words, packed lower triangle by
// rows), then ISG (M x N, column-major), then ISB (M x M, column-major).
// Value block: free Phi, fixed Phi, free Gamma, fixed Gamma, free Beta,
// fixed Beta values (8-byte reals at any word, written through the work
// array's memcpy accessors).
#include "driver/phase0.h"

#include <algorithm>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/edits.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav {

namespace {

std::int32_t& dir_word(Run& run, std::int64_t k) { return run.WORK.I(static_cast<std::int64_t>(run.DIRPOS) + k - 1); }

}  // namespace

void SAVE0(Run& run, const Phase0Regions& r, Phase0Totals& t) {
  t = Phase0Totals{};
  const bool inter = GOTSEC(run, SEC_INTERACTION, 0);
  std::int64_t block = kFirstBlockWord;  // word of STMDIR
  std::int64_t text = 0;                 // characters of CMDTXT before the group's text
  std::int64_t interaction_word = r.interactions;
  std::int64_t interaction_value = r.intvalues;
  BWVarsRecord& b = run.BWVARS;

  for (int g = 1; g <= run.NGRDEF; ++g) {
    run.IGROUP = g;
    RECVAR(run, g, run.WORK.IP(1), 1);
    // The decoders read the group's own analysis code (a mean structure, a
    // correlation structure).
    run.IANALY = b.IANALY;
    run.MaxNV = g == 1 ? b.NV : std::max(run.MaxNV, b.NV);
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
    run.FProductCount = run.VProductCount = run.ThirdOrderCount = 0;
    int nrecords = 0;
    if (c > 0) {
      std::vector<double> coefficients(static_cast<std::size_t>(4 * c + 2));
      nrecords = INTSYN(run, interaction, records, coefficients.data(), labels.count, labels.labels, run.IVB);
      for (int k = 0; k < 2 * nrecords; ++k) run.WORK.setD(interaction_value + 2 * k, coefficients[static_cast<std::size_t>(k)]);
      DCISGB(run, equations, labels.labels, labels.count, nrecords, records, marks);
      const int products = run.FProductCount + run.VProductCount + run.ThirdOrderCount;
      if (products > 0 && run.INDATA != 3) {
        if (SHOWMSG(run, 1, 144)) {
          report_blank(run);
          report(run, " *** ERROR *** INTERACTIONS REQUIRE RAW DATA INPUT.");
        }
        run.NERR += 1;
        return;
      }
    } else if (run.IANALY == 2) {
      DCRSGB(run, equations, labels.labels, labels.count, marks);
    }

    // Variances, covariances, auxiliary terms.
    PhiDecoding phi;
    phi.value_room = value_room;
    DEISP(run, isp, values.data(), section_statements(view, SLOT_VARIANCES), 0, labels.labels, labels.count, marks,
          nrecords, nullptr, phi);
    if (b.HASCOV == 1 && !phi.overflow)
      DEISP(run, isp, values.data(), section_statements(view, SLOT_COVARIANCES), 1, labels.labels, labels.count,
            marks, nrecords, nullptr, phi);
    if (!phi.overflow) AUXISP(run, isp, values.data(), phi);
    if (phi.overflow) {
      t.overflow = true;
      return;
    }
    ARISP(run, isp, values.data(), marks, nrecords, phi);

    // Equations.
    const int nphi = b.NFPHI + b.NXPHI;
    if (!DEISGB(run, isg, isb, values.data() + nphi, value_room - nphi, equations, labels.labels, labels.count,
                nrecords, records, marks, nullptr, nullptr)) {
      t.overflow = true;
      return;
    }
    if (c > 0) run.WORK.I(interaction_word) = nrecords;

    // Counts and the value block.
    b.NFREE = b.NFPHI + b.NFGAM + b.NFBET;
    b.NFIXED = b.NXPHI + b.NXGAM + b.NXBET;
    const std::int32_t counts[8] = {b.NFPHI, b.NFGAM, b.NFBET, b.NXPHI, b.NXGAM, b.NXBET, b.NFREE, b.NFIXED};
    for (int i = 0; i < 8; ++i) run.count(g, GC_NFPHI + i) = counts[i];
    // The value block: Phi (free, fixed) as ARISP packed them, then Gamma
    // and Beta as ARISGB packed them.
    const int nvalues = b.NFREE + b.NFIXED;
    for (int k = 0; k < nvalues; ++k)
      run.WORK.setD(r.values + 2 * static_cast<std::int64_t>(t.nvalues + k), values[static_cast<std::size_t>(k)]);
    if (run.NGRDEF > 1) b.NFPHI = b.NFGAM = b.NFBET = b.NXPHI = b.NXGAM = b.NXBET = 0;
    // The SET commands of the last group's /CONSTRAINTS are expanded by
    // the constraint generator of the model structure once it exists.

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
    if (b.IADF > 1 || run.JROBST > 0 || run.CorrelationStructureCount > 0 || run.CaseWeighting < 0 ||
        run.MissingMode == kMissingTS || inter) {
      if (run.IANALY >= 10 && run.IANALY <= 12) b.NV2 += b.NV + 1;
      int k = run.ThirdOrderCount + b.NV2 + 1;
      if (r.thrflag) k = std::max(k, run.ThresholdTotal + b.NV2);
      run.GroupWeightSizes[g - 1] = k * (k + 1) / 2;
      t.sumweight += run.GroupWeightSizes[g - 1];
    }
  }
  t.textused = static_cast<int>(text) + 1;
}

}  // namespace zav
