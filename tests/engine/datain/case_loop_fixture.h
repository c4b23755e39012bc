// A complete-data case loop over a few lines of free-format text, with
// every slice of CaseLoopData held in vectors of the sizes RAWDAT needs.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "datain/sample_moments.h"
#include "datain_fixture.h"
#include "platform/units.h"

namespace zav::test {

// Building a Loop sets the variable counts and input options in the run, opens the text as unit 9
// and sizes the buffers, so that d is ready for a case loop. The vectors own the storage and d
// only points into it. A test that then changes NV, NCASEV or IVB must call size again.
inline const char* kD10 = "2 3 1\n4 5 3\n3 4 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 4\n3 4 2\n6 6 5\n";

// A group of `dv` dependent V's (V1..Vdv) read from `text` in free format.
struct Loop : ListingRun {
  // Holds raw pointers into the vectors below, so a copied Loop would still point at the
  // original's storage.
  CaseLoopData d;
  std::vector<double> cases, input, moments, means, means2, var, sd, skew, kurt, work, wsums, fourth, table;
  std::vector<std::int32_t> caseno, skip, sel, counts, iwork;
  Loop(const std::string& text, int ivb, int dv, int cases_wanted, int width = 0, int capacity = 200) {
    BWVarsRecord& b = run.BWVARS;
    b.NDV = dv;
    for (int i = 0; i < dv; ++i) b.DVLIST[i] = i + 1;
    b.NV = dv;
    b.NVOBS = dv;
    // A width of 0 means one column per dependent variable.
    b.NCASEV = width > 0 ? width : dv;
    run.SPECIFICATIONS.IVB = ivb;
    run.SPECIFICATIONS.KNNN = cases_wanted;
    run.SPECIFICATIONS.IUNIT = 9;
    run.SPECIFICATIONS.IFMT = 1;
    EXPECT_TRUE(run.units.open(9, text_file("data.dat", text), UnitStatus::Old));
    size(capacity);
  }
  // Reads its dimensions from the run, so those must be set first. Every call zeroes the buffers
  // and takes the pointers again, since assign may move the storage.
  void size(int capacity) {
    const int nvt = run.BWVARS.NV, nv = run.BWVARS.NCASEV, nvt2 = nvt * (nvt + 1) / 2;
    cases.assign(static_cast<std::size_t>(capacity) * nv, 0.0);
    input.assign(std::max(run.SPECIFICATIONS.IVB, nv) + 1, 0.0);
    moments.assign(nvt2, 0.0);
    means.assign(nvt, 0.0);
    means2.assign(nvt, 0.0);
    var.assign(nvt, 0.0);
    sd.assign(nvt, 0.0);
    skew.assign(nvt, 0.0);
    kurt.assign(nvt, 0.0);
    work.assign(3 * nvt + nv + nvt2 + 2 * nvt + 8, 0.0);
    wsums.assign(nvt2, 0.0);
    // One entry per pair of moments: 3 variables give nvt2 = 6 and 6 * 7 / 2 = 21 entries.
    fourth.assign(nvt2 * (nvt2 + 1) / 2, 0.0);
    table.assign(5 * nvt, 0.0);
    caseno.assign(capacity, 0);
    skip.assign(capacity, 0);
    sel.assign(nvt, 0);
    counts.assign(nvt2, 0);
    iwork.assign(2 * nvt, 0);
    d.CaseMatrix = cases.data();
    // Must equal the row count used to size cases.
    d.LD = capacity;
    d.CaseNumbers = caseno.data();
    d.SkipList = skip.data();
    d.SelectionList = sel.data();
    d.Input = input.data();
    d.Moments = moments.data();
    d.Means = means.data();
    d.Means2 = means2.data();
    d.Variances = var.data();
    d.SD = sd.data();
    d.Skewness = skew.data();
    d.Kurtosis = kurt.data();
    d.Work = work.data();
    d.Counts = counts.data();
    d.WeightSums = wsums.data();
    d.IntWork = iwork.data();
    d.Fourth = fourth.data();
    d.UnivariateTable = table.data();
  }
  // The whole line must match, trailing blanks included.
  bool has(const std::string& line) {
    for (const std::string& l : lines())
      if (l == line) return true;
    return false;
  }
};

}  // namespace zav::test
