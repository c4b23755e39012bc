// Phase 1: the data pass of a group, after its section pass. It settles
// the group's output-file default, opens the group's data, checks them
// against the settings, lays out the data area of the phase's work region
// for the data routines, reads the data and computes the sample moments,
// and keeps the cases on the case file JUNK&&&.DAT (NUFILE1) where later
// steps need them.
//
// The data area begins after the `nsave` reserved and the `used` words of
// `work`. Its regions are carved with the sizes the memory check uses;
// each region that holds 8-byte reals starts at a real boundary, so the
// carved area may be a few words longer than the sum of the sizes. The
// memory message names the sum of the sizes; a shortage that only the
// boundaries cause is reported the same way with the carved end.
#include <algorithm>
#include <vector>

#include "base/base.h"
#include "driver/phase1_internal.h"
#include "missing/missing.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "tests/interactions.h"

namespace zav {

namespace phase1_detail {

namespace {

// Carves consecutive regions from word `from` of `work`: `sum` is the end
// as the sizes add up, `end` the end with real boundaries.
struct Carver {
  Phase1Context& c;
  std::int64_t sum;
  std::int64_t end;
  Carver(Phase1Context& ctx, std::int64_t from) : c(ctx), sum(from), end(from) {}
  std::int64_t take(std::int64_t words) {
    const std::int64_t start = c.real_word(end);
    sum += words;
    end = start + words;
    return start;
  }
  // True when the carved regions fit in `room`; otherwise the memory
  // message with the end the sizes give (or the carved end).
  bool fits() {
    if (sum > c.a.room) {
      memory_message(c, sum);
      return false;
    }
    if (end > c.a.room) {
      memory_message(c, end);
      return false;
    }
    return true;
  }
};

std::string trimmed_name(const std::string& s) { return s.substr(0, static_cast<std::size_t>(LENSTR(s))); }

int ncat(const Run& run) { return run.BWVARS.CategoricalList[kMaxListVariables]; }

// Step 3: the output file of a cluster run.
void output_default(Run& run) {
  if (run.SPECIFICATIONS.ClusterVariable > 0 && run.SPECIFICATIONS.MultilevelMode < 2 &&
      run.item(OUT_PRESENT) != 1 && run.WTSWC == 0) {
    run.item(OUT_PRESENT) = 1;
    run.item(OUT_LISTING) = 0;
  }
  if (run.item(OUT_PRESENT) == 1 && run.OutputDataFile.compare(0, 3, "   ") == 0) {
    run.OutputDataFile = "ZAVOUT.DAT";
    run.OutputDataFile.resize(256, ' ');
    run.item(OUT_CODEBOOK) = 1;
  }
}

// The group's FORMAT compiled into the data area (IFMT 2).
Flow compile_data_format(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  int n = run.SPECIFICATIONS.IVB;
  if (run.SPECIFICATIONS.INDATA != 3 && run.SPECIFICATIONS.IFIELD > 0)
    n = std::min(run.SPECIFICATIONS.IFIELD, run.SPECIFICATIONS.IVB);
  const std::int64_t words = 5 * (static_cast<std::int64_t>(n) + 1);
  if (a.room < words + c.pos + 1) {
    a.room = -1;
    return Flow::EndPhase;
  }
  int ierr = 0;
  c.format = c.work_at(c.pos);
  c.svc.GETFMT(run, run.SPECIFICATIONS.DataFormat, n, static_cast<int>(a.recbuf.size()), c.format, ierr);
  if (ierr != 0) {
    run.NERR += 1;
    return Flow::EndPhase;
  }
  c.pos += words;
  return Flow::Next;
}

// Step 5: opening the data of the group.
Flow open_data(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  Phase1State& s = run.Phase1;
  // The between group of an ML pair reads the within group's data unit,
  // rewound at its section pass.
  if (s.ML2) {
    run.SPECIFICATIONS.IFMT = 3;
  } else if ((run.SPECIFICATIONS.ClusterVariable < 0 || run.DataPass == 1) &&
             !(run.SPECIFICATIONS.MultilevelMode == kMultilevelML && c.g % 2 == 0)) {
    if (run.SPECIFICATIONS.DataGiven == 1) {
      int kind = -2;
      int maxwrd = static_cast<int>(std::clamp<std::int64_t>(a.room - c.pos, -1, 2000000000));
      int ipos = run.WORK.LEN();
      c.svc.OPENDA(run, kind, run.WORK.R(a.work_word + c.real_word(c.pos)), maxwrd, false, ipos, nullptr);
      // The later data sets of a looping job are read with the same
      // number of variables (the second pass of /SPECIFICATIONS does not
      // give it again).
      s.DataIVB = run.SPECIFICATIONS.IVB;
      if (s.SIM) store_simulation_word3(run, c.g);
      if (run.NERR > 0) return Flow::EndPhase;
      if (kind < 0) {
        run.NERR += 1;
        if (SHOWMSG(run, 1, 75)) {
          report_blank(run);
          report_blank(run);
          report(run, "  INPUT FILE OPEN ERROR, PLEASE CHECK YOUR INPUT FILE NAME");
          // Why the system refused it (a FIFO or a device is never read).
          if (!run.units.last_error().empty())
            report(run, "  " + trimmed_name(run.SPECIFICATIONS.DataFileName[run.IGROUP - 1]) + ": " +
                            run.units.last_error());
          report_name_matches(run, trimmed_name(run.SPECIFICATIONS.DataFileName[run.IGROUP - 1]));
        }
        return Flow::EndPhase;
      }
    }
    if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) s.KeptKNNN = run.SPECIFICATIONS.KNNN;
  } else {
    run.SPECIFICATIONS.IVB = s.DataIVB;
  }
  // Every data pass compiles the FORMAT again into its own phase's work
  // region: the compiled form of an earlier pass lived in a region that
  // has been carved anew since.
  if (!s.ML2 && run.SPECIFICATIONS.IFMT == 2) {
    const Flow f = compile_data_format(c);
    if (f != Flow::Next) return f;
  }
  if (run.SPECIFICATIONS.KNNN < 1) {
    run.SPECIFICATIONS.KNNN = 100000;
    if (SHOWMSG(run, 3, 76))
      report(run, " *** NOTE *** THE NUMBER OF CASES WAS NOT SPECIFIED, SO" + edit_I(100000, 7) +
                      " CASES WILL BE READ.");
  }
  const int v = run.SPECIFICATIONS.SecondDataVariables + run.SPECIFICATIONS.IVB;
  const int nc = ncat(run);
  if (run.SPECIFICATIONS.ClusterVariable > v) {
    phase_error(run, 80, {" *** ERROR *** THE CLUSTER VARIABLE EXCEEDS THE NUMBER OF VARIABLES READ."});
    return Flow::EndPhase;
  }
  if (run.SPECIFICATIONS.CaseWeighting > v) {
    phase_error(run, 81, {" *** ERROR *** THE WEIGHT VARIABLE EXCEEDS THE NUMBER OF VARIABLES READ."});
    return Flow::EndPhase;
  }
  if (nc > 0 && run.BWVARS.CategoricalList[std::min(nc, kMaxListVariables) - 1] > v) {
    phase_error(run, 82, {" *** ERROR *** CATEGORICAL VARIABLE(S) EXCEED THE NUMBER OF VARIABLES READ."});
    return Flow::EndPhase;
  }
  return Flow::Next;
}

// Step 6: the matrix input of the group (and the /KURTOSIS values).
Flow matrix_input(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  BWVarsRecord& b = run.BWVARS;
  Carver k(c, c.pos);
  const std::int64_t row = k.take(2 * static_cast<std::int64_t>(run.SPECIFICATIONS.IVB));
  const std::int64_t mean = k.take(2 * static_cast<std::int64_t>(b.NV));
  const std::int64_t sd = k.take(2 * static_cast<std::int64_t>(b.NV));
  // One offset more than the selected variables, which may be all NV.
  const std::int64_t kd = k.take(static_cast<std::int64_t>(b.NV) + 1);
  if (!k.fits()) return Flow::EndPhase;
  const std::int32_t kept_unit = run.SPECIFICATIONS.IUNIT, kept_format = run.SPECIFICATIONS.IFMT,
                     kept_input = run.SPECIFICATIONS.INDATA;
  if (a.popmatrix) {
    if (!GOTSEC(run, SEC_MATRIX, c.g)) {
      phase_error(run, 78,
                  {" *** ERROR *** WHEN POPULATION=MATRIX WITH MODEL-BASED",
                   std::string(15, ' ') + "BOOTSTRAP, A MATRIX SECTION MUST BE PRESENT."});
      return Flow::EndPhase;
    }
    // The population is the covariance matrix of the /MATRIX section,
    // whatever the data are: raw data read no matrix.
    run.SPECIFICATIONS.IUNIT = run.IOUNIT.command;
    run.SPECIFICATIONS.IFMT = 1;
    run.SPECIFICATIONS.INDATA = 1;
  }
  int ierr = 0;
  double* kurt = a.statistics[1] != nullptr ? a.statistics[1] + c.statistic : nullptr;
  double* means = c.reals_in_work(mean);
  double* sds = c.reals_in_work(sd);
  c.svc.SELMAT(
      run, MatrixInputArrays{c.reals_in_work(row), c.group_moments(), means, sds, c.work_at(kd), kurt},
      !c.matrix_read, ierr, a.recbuf, static_cast<int>(a.recbuf.size()), c.kurtosis_section, c.format);
  c.matrix_read = true;
  run.SPECIFICATIONS.INDATA = kept_input;
  if (ierr < 0) {
    report_blank(run);
    report_blank(run);
    report(run, "  INCORRECT INPUT MATRIX, PROGRAM TERMINATED");
    run.NERR += 1;
    return Flow::EndPhase;
  }
  // The standard deviations and means go to the statistics vectors.
  if (a.statistics[0] != nullptr) std::copy(sds, sds + b.NV, a.statistics[0] + c.statistic);
  if (a.statistics[2] != nullptr) std::copy(means, means + b.NV, a.statistics[2] + c.statistic);
  if (a.popmatrix) {
    run.SPECIFICATIONS.IUNIT = kept_unit;
    run.SPECIFICATIONS.IFMT = kept_format;
    const int unit = run.IOUNIT.block_save;
    run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
    run.units.write_unformatted(unit, c.group_moments(), sizeof(double) * static_cast<std::size_t>(b.NV2));
  }
  return Flow::Next;
}

// Step 7: the group's interaction records.
Flow interactions(Phase1Context& c) {
  Run& run = c.run;
  std::int32_t* records = c.a.interactions + c.interaction + 1;
  int count = c.nrecords;
  if (count <= 0) return Flow::Next;
  c.svc.INTCNT(run, count, records);
  run.INTCOM.InteractionProductTotal += run.INTCOM.FProductCount + run.INTCOM.ThirdOrderCount;
  if (run.INTCOM.FProductCount > 0) {
    // IPAIR has two words per independent variable.
    const std::int64_t need = c.pos + 2 * static_cast<std::int64_t>(run.BWVARS.N) + run.BWVARS.NFREE + 1;
    if (need > c.a.room) {
      memory_message(c, need);
      return Flow::EndPhase;
    }
    std::int32_t* pairs = c.work_at(c.pos);
    c.svc.INTPAT(run, records, count, c.isg, pairs);
    c.pos += 2 * static_cast<std::int64_t>(run.BWVARS.N);
    std::int32_t* flags = c.work_at(c.pos);
    std::fill(flags, flags + run.BWVARS.NFREE + 1, 0);
    c.svc.INTDIR(run, pairs, c.isp, flags, true);
    c.pos += run.BWVARS.NFREE + 1;
  }
  return run.NERR > 0 ? Flow::EndPhase : Flow::Next;
}

// The third-order records of the group's F products: the triples chosen
// when the job gave none (INT3FL), and the sample moments (1/N) sum d_i d_j
// d_l of every record from the cases read, the first of its two values.
Flow third_order_moments(Phase1Context& c, const CaseLoopData& d) {
  Run& run = c.run;
  if (run.INTCOM.ThirdOrderCount <= 0 || c.nrecords <= 0 || c.a.intvalues == nullptr || d.Used < 1)
    return Flow::Next;
  std::int32_t* records = c.a.interactions + c.interaction + 1;
  double* values = c.a.intvalues + c.intvalue;
  const int first = run.INTCOM.FProductCount + run.INTCOM.VProductCount;
  const int n = d.Used;
  std::vector<double> mean(static_cast<std::size_t>(run.BWVARS.NDV), 0.0);
  auto x = [&](int v, int k) { return d.CaseMatrix[static_cast<std::int64_t>(v - 1) * d.LD + k]; };
  for (int v = 1; v <= run.BWVARS.NDV; ++v) {
    for (int k = 0; k < n; ++k) mean[v - 1] += x(v, k);
    mean[v - 1] /= n;
  }
  auto covariance = [&](int i, int j) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += (x(i, k) - mean[i - 1]) * (x(j, k) - mean[j - 1]);
    return n > 1 ? s / (n - 1) : 0.0;
  };
  if (run.INTCOM.FProductCount > 0 &&
      INT3FL(run, records, records + 4 * first, c.isg, c.isb, covariance) != 0) {
    run.NERR += 1;
    return Flow::EndPhase;
  }
  for (int r = 0; r < run.INTCOM.ThirdOrderCount; ++r) {
    const std::int32_t* t = records + 4 * (first + r);
    if (t[0] < 1 || t[1] < 1 || t[2] < 1) continue;
    double s = 0.0;
    for (int k = 0; k < n; ++k)
      s += (x(t[0], k) - mean[t[0] - 1]) * (x(t[1], k) - mean[t[1] - 1]) * (x(t[2], k) - mean[t[2] - 1]);
    values[2 * (first + r)] = s / n;
  }
  return Flow::Next;
}

// The regions of the raw data (step 10) from `pos`.
void raw_regions(Phase1Context& c, Carver& k) {
  Run& run = c.run;
  const BWVarsRecord& b = run.BWVARS;
  const std::int64_t p = c.p, P2 = c.P2, K = run.SPECIFICATIONS.KNNN;
  const std::int64_t W = std::max<std::int64_t>(b.NCASEV, p);
  const bool missing = run.SPECIFICATIONS.MissingMode != kMissingComplete;
  const bool vproducts = run.INTCOM.VProductCount > 0;
  std::int64_t* r = c.area.region;
  r[1] = k.take(W);
  r[2] = k.take(p);
  r[3] = k.take(p);
  r[4] = k.take(std::max(K, P2));
  r[5] = k.take(vproducts ? std::max(2 * p, 2 * static_cast<std::int64_t>(run.SPECIFICATIONS.IVB)) : 2 * p);
  for (int i = 6; i <= 8; ++i) r[i] = k.take(2 * p);
  r[9] = k.take(missing ? 10 * p : 8 * p);
  for (int i = 10; i <= 13; ++i) r[i] = k.take(2 * p);
  r[14] = k.take(2 * std::max({P2, static_cast<std::int64_t>(b.M) * b.M,
                               vproducts ? static_cast<std::int64_t>(run.INTCOM.LargestVProduct) : 0,
                               static_cast<std::int64_t>(run.SPECIFICATIONS.IVB)}));
  r[15] = k.take(2 * W);
  r[16] = k.take(2 * P2);
  r[17] = k.take(run.SPECIFICATIONS.CaseWeighting < 0 ? 2 * P2 : (missing ? P2 : 0));
  r[18] = k.take(20);
  r[19] = k.take(20);
  r[20] = k.take(
      2 * K *
      std::max<std::int64_t>(b.NCASEV, static_cast<std::int64_t>(run.SPECIFICATIONS.SecondDataVariables) +
                                           run.SPECIFICATIONS.IVB + 1));
  std::int64_t s21 = 0;
  if (run.SPECIFICATIONS.MissingMode >= kMissingML && run.SAVOPT.SVLISW != 0)
    s21 = 2 * K * (b.NCASEV + 2);
  else if (missing || ncat(run) > 0)
    s21 = 2 * K * b.NCASEV;
  r[21] = k.take(s21);
  r[22] = k.take(run.SPECIFICATIONS.CaseWeighting != 0 ? 2 * P2 : 0);
  r[23] = k.take(run.SPECIFICATIONS.CaseWeighting == -2 || run.WTSWC != 0 ? 2 * K : 0);
  r[24] = k.take(missing ? static_cast<std::int64_t>(b.NCASEB) * K
                         : (run.SPECIFICATIONS.MultilevelMode == kMultilevelML ? p : 0));
  const bool wide = missing || run.SPECIFICATIONS.MultilevelMode == kMultilevelML || run.WTSWC != 0;
  r[25] = k.take(wide ? std::max(2 * static_cast<std::int64_t>(b.NV2), K) : 0);
  r[26] = k.take(wide ? K : 0);
  r[27] = k.take(missing ? 10 * P2 : 0);
  k.take(missing ? 4 * p : 0);
  r[28] = k.end;
}

}  // namespace

Flow data_pass(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  Phase1State& s = run.Phase1;
  SimulationSettings& sim = run.SIMINF;
  const int g = c.g;

  // 1-4.
  if (s.SIM) {
    store_simulation_word3(run, g);
    if (g == 1) s.JACKCAP = sim.REPLICATION;
  }
  if (ncat(run) > 0) c.svc.CLRCAT(run, g, a.lists);
  output_default(run);
  RECVAR(run, g, a.lists, 1);
  c.pos = a.used + a.nsave;

  // 5. Opening the data.
  if (!((run.WTSWM != 0 || s.ONEDATA) && g > 1)) {
    if (open_data(c) == Flow::EndPhase) return Flow::EndPhase;
  }

  // 6. Matrix input.
  c.kurtosis_section = GOTSEC(run, SEC_KURTOSIS, g);
  if (run.DataPass == 1 &&
      (a.popmatrix || c.kurtosis_section ||
       (run.SPECIFICATIONS.INDATA != 3 && (!s.SIM || sim.POPULATION != kPopulationModel)))) {
    if (matrix_input(c) == Flow::EndPhase) return Flow::EndPhase;
  }

  // 7. Interactions.
  if (interactions(c) == Flow::EndPhase) return Flow::EndPhase;

  // 8. Simulation without data.
  if (s.SIM && sim.MBB == 0 && !c.crb) {
    if (sim.JACKKNIFE != 0 || sim.BOOTSTRAP > 0) {
      // A mixture run's groups have no cases of their own to resample
      // (mixture_route_not_built says why): the run stops before the
      // first group's copy.
      if (run.SPECIFICATIONS.MixtureCount > 0 && mixture_route_not_built(run) != nullptr) {
        not_available(run, "MIXTURE MODELS", Unavailable::Note, true);
        return Flow::EndPhase;
      }
      const std::int64_t start = c.real_word(c.pos);
      if (a.room < start + 2 * static_cast<std::int64_t>(run.SPECIFICATIONS.IVB)) {
        a.room = -1;
        return Flow::EndPhase;
      }
      c.svc.JAKBOO(run, c.reals_in_work(start), c.format, a.recbuf);
      // The jackknife runs at most as many replications as there are
      // cases; the cases are those JAKBOO copied, never an unknown count.
      if (sim.JACKKNIFE != 0 && run.SPECIFICATIONS.KNNN >= 1)
        s.JACKCAP = std::min(s.JACKCAP, run.SPECIFICATIONS.KNNN);
      run.JackknifeCopyCases[static_cast<std::size_t>(g - 1)] = run.SPECIFICATIONS.KNNN;
      if (run.NERR > 0) return Flow::EndPhase;
      return Flow::ItemSave;
    }
    if (sim.POPULATION == kPopulationModel && !s.ONEDATA) return Flow::Tables;
  }

  // 9. Matrix input goes to the model tables.
  if (run.SPECIFICATIONS.INDATA != 3) {
    Carver k(c, c.pos);
    const BWVarsRecord& b = run.BWVARS;
    std::int64_t* r = c.area.region;
    r[1] = k.take(b.NV);
    r[2] = k.take(2 * static_cast<std::int64_t>(b.NV));
    r[3] = k.take(2 * static_cast<std::int64_t>(b.NV));
    r[4] = k.take(2 * static_cast<std::int64_t>(b.NV));
    r[5] = k.take(2 * std::max({2 * static_cast<std::int64_t>(b.NV), static_cast<std::int64_t>(b.NV2),
                                static_cast<std::int64_t>(run.SPECIFICATIONS.IVB)}));
    r[6] = k.take(2 * static_cast<std::int64_t>(b.NV2));
    r[7] = k.take(10);
    r[8] = k.take(20);
    for (int i = 9; i <= 28; ++i) r[i] = k.end;
    c.matrix_layout = true;
    if (!k.fits()) return Flow::EndPhase;
    return Flow::Tables;
  }
  if ((run.WTSWM != 0 || s.ONEDATA) && g > 1) return Flow::ItemSave;

  // 10. Raw data.
  Carver k(c, c.pos);
  raw_regions(c, k);
  if (!k.fits()) return Flow::EndPhase;
  // The group's copy with V products is read unformatted; the next group's
  // data file in the job's format again.
  const std::int32_t data_format = run.SPECIFICATIONS.IFMT;
  bool copied = false;
  if (level_passes(run) || run.SPECIFICATIONS.SecondDataVariables > 0) {
    if (run.DataPass == 1) {
      c.svc.LVINFO(run, c.reals_in_work(c.area.start(20)), run.SPECIFICATIONS.KNNN, a.recbuf.data(),
                   static_cast<int>(a.recbuf.size()), a.heldvars);
      if (run.NERR > 0) return Flow::EndPhase;
      // One data pass a level; every later pass reads all the cases of the
      // joined file, since its level may lie anywhere in it.
      if (level_passes(run)) {
        run.SPECIFICATIONS.LoopCount = std::max(run.LevelCount, 1);
        s.DataCases = run.SPECIFICATIONS.KNNN;
      }
    }
    run.SPECIFICATIONS.IFMT = 3;
  } else if (run.INTCOM.VProductCount > 0) {
    c.svc.INTPRP(run, c.format);
    if (run.NERR > 0) return Flow::EndPhase;
    copied = true;
  }

  // 11. The reading loop.
  if (ncat(run) > 0) RECVAR(run, g, a.lists, -1);
  if (run.CvRmSettings.CvL || run.CvRmSettings.RmL) s.CvRmTwoPass = 1;
  const Flow f = reading_loop(c);
  if (copied) run.SPECIFICATIONS.IFMT = data_format;
  if (f != Flow::Next) return f;
  return item_save(c);
}

Flow reading_loop(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  Phase1State& s = run.Phase1;
  BWVarsRecord& b = run.BWVARS;
  const int g = c.g;
  const std::int64_t p = c.p;
  const bool fourth = run.SPECIFICATIONS.JROBST != 0 || b.IADF > 1 || run.SPECIFICATIONS.CaseWeighting < 0 ||
                      run.SPECIFICATIONS.MissingMode == kMissingTS || s.INTER;

  // The case loop's slices: the cases in region 20, the moments and the
  // fourth-order moments in the group's parts of `moments` and `weights`,
  // the per-variable results in regions 5 to 13 (11p reals and 2p words,
  // which is exactly their size), the selection list in region 2, the case
  // numbers in region 4, pair counts in region 14 and weight sums in region
  // 16. Pure scratch of the loop lives outside WORK.
  const DataArea& r = c.area;
  CaseLoopData d;
  d.FMTKOD = c.format;
  d.LD = run.SPECIFICATIONS.KNNN;
  d.CaseMatrix = c.reals_in_work(r.start(20));
  d.CaseNumbers = c.work_at(r.start(4));
  d.SelectionList = c.work_at(r.start(2));
  d.Moments = c.group_moments();
  double* pool = c.reals_in_work(r.start(5));
  d.Means = pool;
  d.Means2 = pool + p;
  d.Variances = pool + 2 * p;
  d.SD = pool + 3 * p;
  d.Skewness = pool + 4 * p;
  d.Kurtosis = pool + 5 * p;
  d.UnivariateTable = pool + 6 * p;
  d.Labels = c.label_list();
  if (run.INTCOM.VProductCount > 0 && c.nrecords > 0 && a.intvalues != nullptr) {
    d.VProducts =
        a.interactions + c.interaction + 1 + 4 * static_cast<std::int64_t>(run.INTCOM.FProductCount);
    d.VProductWeights = a.intvalues + c.intvalue + 2 * static_cast<std::int64_t>(run.INTCOM.FProductCount);
  }
  d.IntWork = reinterpret_cast<std::int32_t*>(pool + 11 * p);
  d.Counts = c.work_at(r.start(14));
  d.WeightSums = c.reals_in_work(r.start(16));
  d.Fourth = fourth ? c.group_weights() : nullptr;
  d.FourthWanted = fourth;
  // The case loop picks the model's V's out of the input record by number.
  // A V beyond the variables read is reported by OKVARS after this pass, so
  // the record has room for it (its value stays 0).
  int largest_v = 1;
  for (int i = 0; i < b.NDV; ++i) largest_v = std::max(largest_v, static_cast<int>(b.DVLIST[i]));
  for (int i = 0; i < b.NIV; ++i)
    if (b.IVLIST[i] != 999) largest_v = std::max(largest_v, static_cast<int>(b.IVLIST[i]));
  for (int i = 0; i < b.AuxiliaryList[kMaxListVariables]; ++i)
    largest_v = std::max(largest_v, static_cast<int>(b.AuxiliaryList[i]));
  std::vector<double> input(
      static_cast<std::size_t>(std::max({run.SPECIFICATIONS.IVB, b.NCASEV, largest_v})));
  std::vector<double> work(static_cast<std::size_t>(5 * p + b.NCASEV + c.P2 + 1));
  std::vector<std::int32_t> skip(static_cast<std::size_t>(std::max(run.SPECIFICATIONS.KNNN, 1)));
  d.Input = input.data();
  d.Work = work.data();
  d.SkipList = skip.data();
  // MISSING=TS: the two-stage information (TSINFO, called by the case
  // loop, which holds the incomplete data) gets half the words left after
  // region 25; a shortage ends the phase.
  const bool two_stage = run.SPECIFICATIONS.MissingMode == kMissingTS && fourth;
  if (two_stage) d.TwoStageRoom = std::max<std::int64_t>((a.room - c.real_word(r.start(26))) / 2, 0);
  d.KeepSorted = s.SIM && run.SIMINF.MBB == -1;
  d.ReuseCases = s.CvRmTwoPass == 2;
  d.RobustRequested = c.crb || (d.KeepSorted && !a.popmatrix &&
                                run.SIMINF.CaseRobustPair[static_cast<std::size_t>(g - 1)][0] > 0);
  c.svc.RAWDAT(run, d);
  c.cases = d;
  if (two_stage && d.TwoStageRoom < 0) {
    run.NERR += 1;
    return Flow::EndPhase;
  }
  if (run.NERR > 0) return Flow::EndPhase;
  if (s.SIM && run.SIMINF.MBB == -1 && !a.popmatrix) {
    if (g == 1) run.MbbSamples.clear();
    if (keep_model_bootstrap_sample(run, d, g) != 0) return Flow::EndPhase;
  }
  if (third_order_moments(c, d) == Flow::EndPhase) return Flow::EndPhase;
  if (s.CvRmTwoPass == 2) return Flow::Tables;
  // The standard deviations and means go to the statistics vectors. A CV
  // or RA group reads one column more than its variables, but its slot
  // holds its variables alone: the extra value would overwrite the next
  // group's first value (with two CV groups group 2's last standard
  // deviation became group 1's first mean).
  const std::int64_t slot = (b.IANALY == 10 || b.IANALY == 11) ? p - 1 : p;
  if (a.statistics[0] != nullptr) std::copy(d.SD, d.SD + slot, a.statistics[0] + c.statistic);
  if (a.statistics[2] != nullptr) std::copy(d.Means, d.Means + slot, a.statistics[2] + c.statistic);
  // The cases that observed each variable (column 5 of the univariate
  // table, whose columns hold the model's V's) outlive the data area for
  // the estimation's check.
  if (run.SPECIFICATIONS.MissingMode > 1 && a.sample_sizes != nullptr)
    std::copy(d.UnivariateTable + 4 * b.NV, d.UnivariateTable + 5 * b.NV, a.sample_sizes + c.statistic);

  // 11.1 The two-stage moments came with the case loop.
  // 11.2 The thresholds of every group must match group 1's.
  if (g == 1) {
    c.first_thresholds = run.ThresholdTotal;
  } else if (a.thrflag && run.ThresholdTotal != c.first_thresholds) {
    phase_error(
        run, 83,
        {" *** ERROR *** IN GROUP" + edit_I(g, 3) + " A VARIABLE HAS A DIFFERENT NUMBER OF CATEGORIES",
         std::string(15, ' ') + " THAN IN GROUP 1.  THIS IS DISALLOWED WHEN METHOD=AGLS IS USED",
         std::string(15, ' ') + " WITH GCM."});
  }
  // 11.3 The cases of a mixture or partition run on the case file (the
  // case matrix has the capacity as its leading dimension, the file the
  // cases read).
  if (s.ONEDATA && (run.SIMINF.PARTITION || !s.SIM)) {
    const std::int64_t n = std::max(run.SPECIFICATIONS.KNNN, 0), ld = std::max(d.LD, 0);
    std::vector<double> cases(static_cast<std::size_t>(std::max<std::int64_t>(n * b.NCASEV, 1)));
    for (std::int64_t j = 0; j < b.NCASEV; ++j)
      for (std::int64_t i = 0; i < std::min(n, ld); ++i)
        cases[static_cast<std::size_t>(j * n + i)] = d.CaseMatrix[j * ld + i];
    NUFILE1(run, b.NCASEV, run.IOUNIT.report, cases.data());
    if (run.NERR > 0) return Flow::EndPhase;
    run.SPECIFICATIONS.IFMT = 3;
  }
  // 11.4: the elliptical methods take the kappa the reader chose from the
  // group's data, unless KAPPA was given.
  b.NCASES = run.SPECIFICATIONS.KNNN;
  if (c.kappa == 0.0) run.EllipticalKappa[static_cast<std::size_t>(g - 1)] = c.cases.KappaUsed;
  return Flow::Next;
}

Flow item_save(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  BWVarsRecord& b = run.BWVARS;
  const int g = c.g;

  // 12.
  run.count(g, GC_NCASES) = run.SPECIFICATIONS.KNNN;
  run.count(g, GC_IANALY) = run.SPECIFICATIONS.IANALY;
  // The between group of an ML pair counts its clusters.
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML && g % 2 == 0) {
    const std::size_t pair = static_cast<std::size_t>((g - 1) / 2);
    run.count(g, GC_NCASES) = pair < run.TwoLevelPairs.size()
                                  ? static_cast<std::int32_t>(run.TwoLevelPairs[pair].sizes.size())
                                  : run.RunTotals.RunCases;
  }

  const std::int64_t after25 = c.area.start(26);
  // 13. The case-robust bootstrap.
  if (c.crb) {
    Carver k(c, after25);
    k.take(2 * static_cast<std::int64_t>(b.NV));
    k.take(2 * static_cast<std::int64_t>(run.SPECIFICATIONS.IVB));
    if (!k.fits()) return Flow::EndPhase;
    c.svc.CRBDAT(run, c.cases);
    return Flow::Accounting;
  }
  // 14. The model-based bootstrap of a matrix population: the sample's
  // cases carried to the population matrix kept on the scratch unit.
  if (a.popmatrix) {
    const int unit = run.IOUNIT.block_save;
    const CaseLoopData& d = c.cases;
    const char* refused = d.CaseMatrix == nullptr ? "THE MODEL-BASED BOOTSTRAP OF MATRIX INPUT"
                                                  : model_bootstrap_refusal(run, d, b.NV);
    if (refused != nullptr) {
      not_available(run, refused, Unavailable::Note, true);
      run.units.close(unit, CloseStatus::Delete);
      return Flow::EndPhase;
    }
    std::vector<double> target(static_cast<std::size_t>(b.NV2));
    const std::size_t bytes = sizeof(double) * target.size();
    bool read = run.units.is_open(unit);
    if (read) {
      run.units.rewind(unit);
      read = run.units.read_unformatted(unit, target.data(), bytes) == static_cast<long long>(bytes);
    }
    run.units.close(unit, CloseStatus::Delete);
    const int status = read ? model_bootstrap_population(run, d, g, b.NV, target.data()) : 1;
    if (status != 0) {
      run.NERR += 1;
      return Flow::EndPhase;
    }
  }
  return Flow::Tables;
}

}  // namespace phase1_detail

void NUFILE1(Run& run, int nval, int unit, const double* data) {
  run.units.close(run.SPECIFICATIONS.IUNIT);
  if (!run.units.open(run.SPECIFICATIONS.IUNIT, run.units.private_path("JUNK&&&.DAT"), UnitStatus::Unknown,
                      UnitForm::Unformatted)) {
    // The later reads would expect the case file: the job ends after the
    // phase.
    run.NERR += 1;
    if (SHOWMSG(run, 1, 89)) run.units.write_line(unit, " *** ERROR *** TRYING TO OPEN A SCRATCH FILE.");
    return;
  }
  run.units.rewind(run.SPECIFICATIONS.IUNIT);
  const int k = std::max(run.SPECIFICATIONS.KNNN, 0);
  std::vector<double> record(static_cast<std::size_t>(std::max(nval, 0)));
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < nval; ++j)
      record[static_cast<std::size_t>(j)] =
          data[static_cast<std::size_t>(j) * static_cast<std::size_t>(k) + i];
    run.units.write_unformatted(run.SPECIFICATIONS.IUNIT, record.data(), sizeof(double) * record.size());
  }
}

}  // namespace zav
