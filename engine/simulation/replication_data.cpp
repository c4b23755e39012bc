// The data of one replication for one group: the generator reseeded from
// SEED in replication 1 and checkpointed after it, the replication's data
// file opened by the saving rule, and then the jackknife's left-out case,
// the bootstrap sample drawn from the case copy, or the sample generated
// from the population. The data are left positioned at their first record
// for the pass's data input, which reads them as raw data. Also the case
// copy of the raw data (JAKBOO) and the per-replication file name.
//
// The data file's position is kept by offset: the first record the group
// wrote is found again by seeking back to the offset taken before writing.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/base.h"
#include "datain/case_readers.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

bool constant_analysis(int ianaly) { return ianaly == 1 || ianaly == 3 || ianaly == 9 || ianaly == 12; }

std::string prefix(const Run& run) {
  std::string p = run.SIMINF.DATA_PREFIX;
  p.erase(p.find_last_not_of(' ') + 1);
  return p;
}

// The replication's data file by the saving rule; false when it cannot be
// opened (the two lines of a file that cannot be opened, and NERR).
bool open_data_file(Run& run, int R) {
  const SimulationSettings& sim = run.SIMINF;
  const int unit = run.IOUNIT.simulation;
  std::string name;
  if (sim.SAVEDATA == 0) {
    name = run.units.private_path("SIMZAV.DAT");
  } else if (sim.SEPARATE != 0) {
    int length = static_cast<int>(prefix(run).size());
    name = prefix(run);
    SIMGEN(name, length, sim.REPLICATION, R);
  } else {
    if (R > 1 && run.units.is_open(unit)) return true;
    name = prefix(run).empty() ? "SIMDAT.DAT" : prefix(run) + ".DAT";
  }
  // Without SAVE the file is the run's own, read back in the same pass: a
  // scratch unit of that name (in memory while it is small).
  if (run.units.open(unit, name, sim.SAVEDATA == 0 ? UnitStatus::Scratch : UnitStatus::Unknown)) return true;
  report(run, " *** ERROR OPENING FILE:");
  report(run, " " + name.substr(0, 80));
  run.NERR += 1;
  return false;
}

void shortage(int& room) { room = -1; }

// Generation step 10.3: the normal and power-method blocks of the target
// correlation matrix, their skewness and kurtosis, and their factors.
bool prepare_blocks(Run& run, SimulationGroupState& s) {
  const int n = s.NG;
  std::vector<int> normal, power;
  for (int i = 0; i < n; ++i) (s.transformation[i] == 2 ? power : normal).push_back(i);
  s.u = static_cast<int>(normal.size());
  s.v = static_cast<int>(power.size());
  auto block = [&](const std::vector<int>& idx) {
    std::vector<double> b;
    for (std::size_t a = 0; a < idx.size(); ++a)
      for (std::size_t c = 0; c <= a; ++c) {
        const int i = std::max(idx[a], idx[c]), j = std::min(idx[a], idx[c]);
        b.push_back(s.correlation[static_cast<std::size_t>(i) * (i + 1) / 2 + j]);
      }
    return b;
  };
  std::vector<double> l1 = block(normal), l2 = block(power);
  std::vector<double> skew, kurt;
  for (int i : power) {
    skew.push_back(s.codes[4 * i] == 2 ? s.skewness[i] : 0.0);
    kurt.push_back(s.codes[4 * i] == 2 ? s.kurtosis[i] : 0.0);
  }
  s.coefficients.assign(3 * static_cast<std::size_t>(s.v), 0.0);
  if (s.u > 0) {
    DECMAT(run, s.u, l1.data(), nullptr, nullptr, s.coefficients.data(), true);
    if (run.NERR > 0) return false;
  }
  if (s.v > 0) {
    DECMAT(run, s.v, l2.data(), skew.data(), kurt.data(), s.coefficients.data(), false);
    if (run.NERR > 0) return false;
  }
  s.factors = l1;
  s.factors.insert(s.factors.end(), l2.begin(), l2.end());
  return true;
}

// Generation step 10.4: every written model variable through the
// independent ones, rows by variable number; the reduced form's column k
// holds the k-th dependent variable's coefficients.
void prepare_mapping(Run& run, const SimulationInputs& in, SimulationGroupState& s) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> measured;
  for (int i = 0; i < b.NDV; ++i) measured.push_back(b.DVLIST[i]);
  for (int i = 0; i < b.NIV; ++i) measured.push_back(b.IVLIST[i]);
  std::sort(measured.begin(), measured.end());
  s.r = b.N;
  s.T.assign(static_cast<std::size_t>(s.n) * s.r, 0.0);
  for (int j = 0; j < s.n; ++j) {
    double* t = s.T.data() + static_cast<std::size_t>(j) * s.r;
    const int v = measured[j];
    const int* dep = std::find(b.DVLIST, b.DVLIST + b.NDV, v);
    if (dep != b.DVLIST + b.NDV) {
      const double* a = in.reduced_form + static_cast<std::size_t>(dep - b.DVLIST) * s.r;
      std::copy(a, a + s.r, t);
    } else {
      t[std::find(b.IVLIST, b.IVLIST + b.NIV, v) - b.IVLIST] = 1.0;
    }
  }
  s.constant_position = constant_analysis(run.SPECIFICATIONS.IANALY) ? b.NIV : 0;
}

void generate(Run& run, const SimulationInputs& in, SimulationGroupState& s, int R, int& room) {
  const SimulationSettings& sim = run.SIMINF;
  const BWVarsRecord& b = run.BWVARS;
  const bool model = sim.POPULATION == kPopulationModel;
  // The Wald comparison's second round draws from the first round's
  // population: under POPULATION=MODEL the reduced model (its a priori
  // parameters fixed at zero) would be another population.
  if ((R < 2 && !run.WaldRound) || !s.prepared) {
    s.n = constant_analysis(run.SPECIFICATIONS.IANALY) ? b.NV - 1 : b.NV;
    if (!prepare_blocks(run, s)) return;
    if (model) prepare_mapping(run, in, s);
    const std::size_t ng = static_cast<std::size_t>(std::max(s.NG, s.n));
    s.work.assign(7 * ng + static_cast<std::size_t>(run.SPECIFICATIONS.KNNN), 0.0);
    s.integers.assign(ng, 0);
    s.prepared = true;
  }
  const int g = run.IGROUP;
  bool contaminate = sim.ContaminationProportion[g - 1] > 0.0;
  for (int t : s.transformation) contaminate = contaminate || t == 4;
  std::vector<double> sample;
  if (sim.MissingDataState == 2) sample.assign(static_cast<std::size_t>(s.n) * run.SPECIFICATIONS.KNNN, 0.0);
  if (s.work.size() <
      7 * static_cast<std::size_t>(std::max(s.NG, s.n)) + static_cast<std::size_t>(run.SPECIFICATIONS.KNNN))
    s.work.resize(7 * static_cast<std::size_t>(std::max(s.NG, s.n)) +
                  static_cast<std::size_t>(run.SPECIFICATIONS.KNNN));
  GenerationSettings gs;
  gs.NV = s.NG;
  gs.n = s.n;
  gs.ncases = run.SPECIFICATIONS.KNNN;
  gs.population = model ? kPopulationModel : kPopulationMatrix;
  gs.skewness = s.skewness.data();
  gs.kurtosis = s.kurtosis.data();
  gs.factors = s.factors.data();
  gs.coefficients = s.coefficients.data();
  gs.means_divisors = s.means_divisors.data();
  gs.scale = s.scale.data();
  gs.codes = s.codes.data();
  gs.transformation = s.transformation.data();
  gs.missing_field = s.missing_field.data();
  gs.mar_fraction = s.mar_fraction.data();
  gs.mar_constant = s.mar_constant.data();
  gs.sample = sample.data();
  gs.T = s.T.data();
  gs.r = s.r;
  gs.u = s.u;
  gs.v = s.v;
  gs.unit = run.IOUNIT.simulation;
  gs.mean_structure = s.constant_position > 0;
  gs.constant_position = s.constant_position;
  gs.missing_fraction = sim.MissingProportion[g - 1];
  gs.contaminate = contaminate;
  gs.contamination_percentile = sim.ContaminationProportion[g - 1];
  gs.contamination_factor = sim.ContaminationFactor[g - 1];
  if (in.categorization != nullptr) {
    gs.thresholds = in.thresholds;
    gs.categorization = in.categorization;
    gs.nthresholds = sim.NTHRESH;
  }
  const std::size_t ng = static_cast<std::size_t>(std::max(s.NG, s.n));
  double* w = s.work.data();
  GenerationWork gw{w,          w + ng,     w + 2 * ng, w + 3 * ng,       w + 4 * ng,
                    w + 5 * ng, w + 6 * ng, w + 7 * ng, s.integers.data()};
  GENDAT(run, gs, gw);
  (void)room;
}

}  // namespace

void SIMGEN(std::string& name, int& length, int replications, int R) {
  if (length == 0) {
    name = "SIM";
    length = 3;
  }
  int digits = 3;
  long long limit = 1000;
  while (digits < 9 && replications >= limit) {
    ++digits;
    limit *= 10;
  }
  std::string number = std::to_string(R);
  if (static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), '0');
  name = name.substr(0, length) + number;
  length += digits;
  name += ".DAT";
}

void SIMMIX(Run& run, int mode, int nmix, double* work) {
  (void)nmix;
  (void)work;
  const int G = run.NGRDEF;
  std::vector<double>& p = run.MixtureProportions;
  if (mode == 1) {
    run.MixtureTotal = 0;
    for (int g = 1; g <= G; ++g) run.MixtureTotal += run.count(g, GC_NCASES);
    p.assign(static_cast<std::size_t>(G), 0.0);
    for (int g = 1; g <= G && run.MixtureTotal > 0; ++g)
      p[static_cast<std::size_t>(g - 1)] = static_cast<double>(run.count(g, GC_NCASES)) / run.MixtureTotal;
    return;
  }
  if (static_cast<int>(p.size()) != G) return;
  std::vector<std::int32_t> n(static_cast<std::size_t>(G), 0);
  for (std::int64_t c = 0; c < run.MixtureTotal; ++c) {
    const double u = FMRGK(run);
    // The last group's share is never summed: what the others leave is its.
    int g = G;
    double cumulative = 0.0;
    for (int k = 1; k < G; ++k) {
      cumulative += p[static_cast<std::size_t>(k - 1)];
      if (cumulative >= u) {
        g = k;
        break;
      }
    }
    n[static_cast<std::size_t>(g - 1)] += 1;
  }
  for (int g = 1; g <= G; ++g) run.count(g, GC_NCASES) = n[static_cast<std::size_t>(g - 1)];
  // Estimation divides by n - 1.
  for (int g = 1; g <= G; ++g) {
    if (n[static_cast<std::size_t>(g - 1)] >= 2) continue;
    report_blank(run);
    report(run, " *** ERROR *** THE MIXTURE DRAW LEFT GROUP" + edit_I(g, 3) + " WITH FEWER THAN 2 CASES.");
    run.NERR += 1;
    return;
  }
}

void JACKNI(Run& run, int R) {
  run.SPECIFICATIONS.IUNIT = run.IOUNIT.scratch27;
  run.SPECIFICATIONS.NODEL = 1;
  run.SPECIFICATIONS.NDEL[0] = R;
}

void PARTIT(Run& run, int G, int n, std::int32_t* groups) {
  for (int i = 0; i < n; ++i) groups[i] = static_cast<std::int32_t>(G * FMRGK(run)) + 1;
}

void JAKBOO(Run& run, double* buffer, const std::int32_t* format, std::string& record) {
  const int v = run.SPECIFICATIONS.IVB;
  const int n = run.SPECIFICATIONS.KNNN;
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    int ieof = 0;
    if (run.SPECIFICATIONS.IFMT == 1) {
      REDFRE(run, buffer, v, run.SPECIFICATIONS.IUNIT, record, kRecordLimit, ieof);
    } else if (run.SPECIFICATIONS.IFMT == 2) {
      REDFMT(run, buffer, v, run.SPECIFICATIONS.IUNIT, record, format, ieof);
    } else {
      const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(v);
      const long long got = run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, buffer, bytes);
      ieof = got < static_cast<long long>(bytes) ? 1 : 0;
    }
    if (ieof != 0) {
      if (SHOWMSG(run, 1, 47)) {
        report_blank(run);
        report_blank(run);
        report_blank(run);
        report(run, " *** ERROR *** INPUT RAW DATA HAS NON-NUMERIC DATA IN CASE NO. " + edit_I(i, 7) + ".");
        report(run, std::string(15, ' ') + "CHECK THE FILE NAME AND CONTENTS.  PROGRAM WILL BE TERMINATED.");
      }
      run.NERR += 1;
      break;
    }
    if (std::find(run.SPECIFICATIONS.NDEL.begin(), run.SPECIFICATIONS.NDEL.begin() + run.SPECIFICATIONS.NODEL,
                  i) != run.SPECIFICATIONS.NDEL.begin() + run.SPECIFICATIONS.NODEL)
      continue;
    run.units.write_unformatted(run.IOUNIT.scratch27, buffer, sizeof(double) * static_cast<std::size_t>(v));
    ++count;
  }
  run.SPECIFICATIONS.KNNN = count;
}

void SIMUL(Run& run, const SimulationInputs& in, double* work, int& room) {
  SimulationSettings& sim = run.SIMINF;
  const int g = run.IGROUP;
  const int R = sim.CURREP;
  const bool F = g == 1 || sim.JACKKNIFE != 0;
  if (F && R <= 1)
    FMRGI(run, 0, sim.SEED);
  else
    FMRGI(run, 1, sim.SEED);
  if (sim.JACKKNIFE != 0) {
    JACKNI(run, R);
    return;
  }
  run.SPECIFICATIONS.NODEL = 0;
  report_blank(run);
  report(run, "  SIMULATION PROCEED IN REPLICATION " + edit_I(R, 5) + ", SEED IS " + edit_F(sim.SEED, 14, 2));
  if (sim.PARTITION) {
    // The first group draws the partition of the pooled cases (the run's
    // case total, which a group's own count no longer is after the first
    // replication); every group reads the pooled case file from its start
    // and keeps its own.
    const int n = std::max(run.RunTotals.RunCases, 0);
    if (F) {
      run.PartitionGroups.assign(static_cast<std::size_t>(n), 0);
      PARTIT(run, run.NGRDEF, n, run.PartitionGroups.data());
    }
    run.SPECIFICATIONS.KNNN = n;
    run.units.rewind(run.SPECIFICATIONS.IUNIT);
    return;
  }
  const int unit = run.IOUNIT.simulation;
  if (F && !open_data_file(run, R)) return;
  const bool rewound = sim.SAVEDATA == 0 || (F && (sim.SEPARATE != 0 || R == 1));
  if (rewound) {
    run.units.rewind(unit);
  } else {
    run.units.seek(unit, run.SimulationDataEnd);
  }
  const long long start = run.units.tell(unit);
  // Without SAVE= the records would go to the run's own file only to be
  // read back at once: the cases stay in memory instead (the file gets
  // them should anything else use it).
  const bool kept = sim.SAVEDATA == 0;
  if (sim.BOOTSTRAP > 0) {
    const int v = run.SPECIFICATIONS.IVB;
    if (static_cast<long long>(sim.BOOTSTRAP) + v > room / 2) {
      shortage(room);
      return;
    }
    // The case copy holds the groups' cases one after another: the pass
    // rewinds it once, and each group's draw reads its own cases to their
    // end, where the next group's begin.
    if (kept) start_case_store(run, unit);
    TRAP(run, run.SPECIFICATIONS.KNNN, sim.BOOTSTRAP, v, work + v, work, run.IOUNIT.scratch27, unit);
    run.SPECIFICATIONS.KNNN = sim.BOOTSTRAP;
  } else {
    // Every generating group has its definitions from replication 1's
    // set-up (SIMDEF); what is left is a population with no variable to
    // generate: POPULATION=MATRIX for a model whose only measured
    // variable is the constant V999, which is never generated. Its
    // replications would analyse cases without a value, the same
    // constant moments each time: nothing a simulation could show.
    if (static_cast<int>(run.SimulationGroups.size()) < g || run.SimulationGroups[g - 1].NG < 1) {
      not_available(run, "THIS POPULATION", Unavailable::Note, true);
      return;
    }
    if (kept) start_case_store(run, unit);
    generate(run, in, run.SimulationGroups[g - 1], R, room);
    if (run.NERR > 0) {
      // The records written so far, left where the writing ended.
      if (kept) end_case_store(run, false);
      return;
    }
  }
  run.SimulationDataEnd = run.units.tell(unit);
  if (rewound)
    run.units.rewind(unit);
  else
    run.units.seek(unit, start);
  if (kept) end_case_store(run, true);
  run.SPECIFICATIONS.IUNIT = unit;
}

}  // namespace zav
