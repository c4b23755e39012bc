// The multilevel pre-pass of a MUML run: one reading of a group's data
// keeps the usable cases and splits them into clusters (MUPREP1), whose
// size tables and MUML matrices then give the generated two-group model
// file (MUPREP2).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/case_readers.h"
#include "datain/data_format.h"
#include "missing/missing.h"
#include "platform/edits.h"

namespace zav {

namespace {

// One pass over a group's data unit collects the usable cases, and runs of equal cluster values
// among them become the clusters. MUPREP1 fills the MultilevelClusters that MUPREP2 consumes, so
// MUPREP2 needs a set from an MUPREP1 call that returned true. The mode decides what travels
// between them: ML keeps cluster values and identifiers and ends in records on a scratch unit,
// while MUML also keeps the model variables' data, from which MUTHEN forms the matrices. Errors
// add up in run.NERR, which also decides whether GENMOD runs.
constexpr int kMaxClusters = 5000;

// A warning, error or note of the pre-pass: an empty line (three before
// `spaced` ones), then the lines, when the gate lets the number through.
void message(Run& run, int kind, int number, const std::vector<std::string>& lines, bool spaced = false) {
  // Counted before the gate is asked, so an error whose text is held back still fails the run.
  if (kind == 1) run.NERR += 1;
  if (!SHOWMSG(run, kind, number)) return;
  for (int k = 0; k < (spaced ? 3 : 1); ++k) report_blank(run);
  for (const std::string& line : lines) report(run, line);
}

// One case record from the group's data unit: 0 read, 1 end of data, 2 a
// faulty record.
int read_case(Run& run, std::vector<double>& record, std::string& rec,
              const std::vector<std::int32_t>& format) {
  const int unit = run.SPECIFICATIONS.IUNIT;
  const int nvar = static_cast<int>(record.size());
  int ieof = 0;
  if (run.SPECIFICATIONS.IFMT == 1) {
    REDFRE(run, record.data(), nvar, unit, rec, kRecordLimit, ieof);
  } else if (run.SPECIFICATIONS.IFMT == 2) {
    REDFMT(run, record.data(), nvar, unit, rec, format.data(), ieof);
  } else {
    // The byte count gives the status: negative is the end of the data, and a short record is
    // faulty. With 6 variables 48 bytes are wanted, so 40 give status 2.
    const long long got = run.units.read_unformatted(unit, record.data(), record.size() * sizeof(double));
    if (got < 0) return 1;
    if (got < static_cast<long long>(record.size() * sizeof(double))) return 2;
  }
  return ieof;
}

}  // namespace

// Each false return has raised run.NERR first. The result is reset at the start and may be partly
// filled when false comes back.
bool MUPREP1(Run& run, bool generated, MultilevelClusters& out) {
  const bool ml = run.SPECIFICATIONS.MultilevelMode == kMultilevelML;
  const BWVarsRecord& b = run.BWVARS;
  // 1. The model's measured variables: dependent V's, then independent V's,
  // without the constant V999.
  out = MultilevelClusters{};
  for (int k = 0; k < b.NDV; ++k) out.variables.push_back(std::abs(b.DVLIST[k]));
  for (int k = 0; k < b.NIV; ++k) out.variables.push_back(b.IVLIST[k]);
  // Only the last entry is tested, so the constant has to stand at the end of the lists.
  if (!out.variables.empty() && out.variables.back() == 999) out.variables.pop_back();
  const int nv = static_cast<int>(out.variables.size());
  // 3.
  if (run.SPECIFICATIONS.IVB < 1) {
    message(run, 1, 51, {" *** ERROR *** NUMBER OF VARIABLES NOT SPECIFIED."});
    return false;
  }
  // A cluster or model variable beyond the case record is never read.
  const int width = run.SPECIFICATIONS.IVB + run.SPECIFICATIONS.SecondDataVariables;
  const bool beyond = std::any_of(out.variables.begin(), out.variables.end(),
                                  [&](int v) { return v > run.SPECIFICATIONS.IVB; });
  if (run.SPECIFICATIONS.ClusterVariable > width || beyond) {
    message(run, 1, 134,
            {std::string(" *** ERROR *** THE CLUSTER VARIABLE EXCEEDS THE NUMBER") + " OF VARIABLES READ."});
    return false;
  }
  // 4.
  std::vector<std::int32_t> format;
  if (run.SPECIFICATIONS.IFMT == 2) {
    format.assign(5 * (static_cast<std::size_t>(run.SPECIFICATIONS.IVB) + 1), 0);
    int ierr = 0;
    GETFMT(run, run.SPECIFICATIONS.DataFormat, run.SPECIFICATIONS.IVB, kRecordLimit, format.data(), ierr);
    if (ierr != 0) {
      run.NERR += 1;
      return false;
    }
  }
  // 6. The case loop.
  std::vector<double> record(static_cast<std::size_t>(run.SPECIFICATIONS.IVB));
  std::vector<int> skipped;
  std::string rec;
  // With a case count of zero or less the loop runs to the end of the data.
  const bool counted = run.SPECIFICATIONS.KNNN > 0;
  int i = 0;
  bool wide = false, too_large = false;
  for (;;) {
    if (counted && i >= run.SPECIFICATIONS.KNNN) break;
    const int status = read_case(run, record, rec, format);
    if (status == 1) break;
    // Counts every record read, faulty, deleted and incomplete ones too, so the case numbers in
    // NDEL and in the warnings are positions in the data. The end of the data is tested first and
    // is not counted.
    ++i;
    if (status == 2) {
      message(run, 2, 32,
              {" *** WARNING *** INVALID DATA IN CASE # " + edit_I(i, 5) + ", THIS" + " CASE IS SKIPPED."});
      continue;
    }
    // A case deleted by number does not enter the skipped list, so warning 33 does not name it.
    if (std::find(run.SPECIFICATIONS.NDEL.begin(), run.SPECIFICATIONS.NDEL.begin() + run.SPECIFICATIONS.NODEL,
                  i) != run.SPECIFICATIONS.NDEL.begin() + run.SPECIFICATIONS.NODEL)
      continue;
    const double x = record[static_cast<std::size_t>(run.SPECIFICATIONS.ClusterVariable) - 1];
    // Only the cluster variable and the model's variables can cost a case; a missing value
    // elsewhere in the record does not matter.
    bool missing = std::fabs(x) >= MissingDataMark;
    for (int k = 0; k < nv && !missing; ++k)
      missing = std::fabs(record[static_cast<std::size_t>(out.variables[k]) - 1]) >= MissingDataMark;
    if (missing) {
      skipped.push_back(i);
      continue;
    }
    // ML compares the cluster values as read, MUML truncated toward zero.
    if (ml) {
      // The limit keeps the truncated identifier within 32 bits, whose largest value is
      // 2147483647. The flag lets the error be given once, after the loop.
      if (std::fabs(x) > 2.0e9) too_large = true;
      out.cluster_values.push_back(x);
      continue;
    }
    // Neighbouring values 12.2 and 12.7 both become 12 and share a cluster here; under ML they
    // stay two.
    const double t = std::trunc(x);
    if (t >= 1000000.0 || t <= -100000.0) wide = true;
    out.cluster_values.push_back(t);
    // Cases lie one after another, nv values each in the order of out.variables, so kept case c
    // starts at c * nv.
    for (int k = 0; k < nv; ++k) out.cases.push_back(record[static_cast<std::size_t>(out.variables[k]) - 1]);
  }
  const int kept = static_cast<int>(out.cluster_values.size());
  // 7.
  if (counted && i < run.SPECIFICATIONS.KNNN) {
    const std::string k17(17, ' ');
    message(run, 2, 31,
            {" *** WARNING *** USER SPECIFIED" + edit_count(run.SPECIFICATIONS.KNNN, 7) +
                 " INPUT CASES, BUT ONLY" + edit_count(kept, 6),
             k17 + "CASES WERE FOUND IN DATA FILE.",
             k17 + "THE LATTER" + " NUMBER WILL BE USED TO COMPUTE CHI-SQUARES."});
  }
  // 8-11.
  if (too_large) {
    message(run, 1, 52, {" *** ERROR *** VALUE(S) OF THE CLUSTER VARIABLE EXCEED 2.E9."});
    return false;
  }
  if (wide)
    message(run, 2, 34,
            {" *** WARNING *** VALUE(S) OF THE CLUSTER VARIABLE EXCEED 999999",
             std::string(17, ' ') + "OR ARE LESS THAN -99999.  SOME TABLES WILL BE HARD TO READ."});
  run.units.close(run.SPECIFICATIONS.IUNIT, CloseStatus::Keep);
  // Must follow the comparison above, which needs the user's count. A generated ML run leaves that
  // count alone, and out.kept carries the number instead.
  if (!ml || !generated) run.SPECIFICATIONS.KNNN = kept;
  out.kept = kept;
  // 13-14.
  if (!skipped.empty()) {
    std::vector<std::string> lines{std::string(" *** WARNING *** THESE CASES ARE SKIPPED BECAUSE") +
                                   " A VARIABLE IS MISSING--"};
    for (std::size_t k = 0; k < skipped.size(); k += 10) {
      std::string line = " ";
      for (std::size_t j = k; j < std::min(skipped.size(), k + 10); ++j) line += edit_I(skipped[j], 6);
      lines.push_back(line);
    }
    message(run, 2, 33, lines);
  }
  if (kept == 0) {
    message(run, 1, 54, {" *** ERROR *** NO USABLE CASES WERE FOUND."}, true);
    return false;
  }
  // 15-17. A cluster is a run of equal values.
  for (int c = 0; c < kept; ++c) {
    // Only the preceding case is compared: values 1 1 2 2 2 1 give sizes 2, 3, 1, the returning 1
    // opening a new cluster. Hence the data must be ordered on the cluster variable.
    if (c > 0 && out.cluster_values[c] == out.cluster_values[c - 1]) {
      ++out.sizes.back();
      continue;
    }
    // Tested before a cluster is added, so 5000 clusters pass and the 5001st fails.
    if (static_cast<int>(out.sizes.size()) == kMaxClusters) {
      const std::string k15(15, ' ');
      message(run, 1, 55,
              {" *** ERROR *** MORE THAN" + edit_I(kMaxClusters, 6) + " CLUSTERS WERE FOUND.",
               k15 + "CHECK THAT THE CLUSTER VARIABLE IS SPECIFIED CORRECTLY,",
               k15 + "AND THAT THE DATA IS ORDERED ON THAT VARIABLE."},
              true);
      return false;
    }
    out.sizes.push_back(1);
    if (ml) out.ids.push_back(static_cast<std::int32_t>(std::trunc(out.cluster_values[c])));
  }
  // The different sizes in ascending order: 3, 2, 3 gives 2, 3.
  out.distinct = out.sizes;
  std::sort(out.distinct.begin(), out.distinct.end());
  out.distinct.erase(std::unique(out.distinct.begin(), out.distinct.end()), out.distinct.end());
  return true;
}

// The result reflects run.NERR as a whole, so an error counted before this call also gives false.
bool MUPREP2(Run& run, MultilevelClusters& clusters, int g, bool generated, MumlMatrices& out) {
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) {
    // The clusters by ascending size, identifiers ascending within a size.
    std::vector<int> order(clusters.sizes.size());
    // Indices are sorted instead of the sizes, so that each identifier stays with its size.
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return clusters.sizes[a] < clusters.sizes[b]; });
    std::vector<int> sizes;
    std::vector<std::int32_t> ids;
    for (int k : order) {
      sizes.push_back(clusters.sizes[k]);
      ids.push_back(clusters.ids[k]);
    }
    // Each stretch of equal sizes has its identifiers sorted alone, which cannot break the
    // pairing. Sizes 5, 3, 5 with identifiers 9, 7, 4 become 3, 5, 5 with 7, 4, 9.
    for (std::size_t a = 0; a < sizes.size();) {
      std::size_t b = a;
      while (b < sizes.size() && sizes[b] == sizes[a]) ++b;
      std::sort(ids.begin() + static_cast<std::ptrdiff_t>(a), ids.begin() + static_cast<std::ptrdiff_t>(b));
      a = b;
    }
    clusters.sizes = sizes;
    clusters.ids = ids;
    const int dropped = MUCOUNT(run, sizes, ids, clusters.kept);
    // One cluster record for each group of the pair.
    std::vector<std::int32_t> record{run.SPECIFICATIONS.ClusterVariable, dropped,
                                     static_cast<std::int32_t>(ids.size())};
    // Three leading integers, the last being the number of identifiers, tell a reader how long the
    // rest of the record is.
    record.insert(record.end(), ids.begin(), ids.end());
    for (int k = 0; k < 2; ++k)
      run.units.write_unformatted(run.IOUNIT.scratch28, record.data(), record.size() * sizeof(std::int32_t));
  } else {
    const int P = static_cast<int>(clusters.variables.size());
    // A failure leaves before the scale and dispersion tables are touched and before a model is
    // generated.
    if (!MUTHEN(run, clusters.cases.data(), P, clusters.sizes, out)) return false;
    run.MumlScaleTable[2 * g] = out.scale;
    run.MumlDispersionTable[2 * g] = out.dispersion;
  }
  if (generated && run.NERR == 0) GENMOD(run, g, clusters, out);
  return run.NERR == 0;
}

}  // namespace zav
