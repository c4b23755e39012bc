// Scratch units and work-array transfers: the interface file's open and
// delete, block saves on scratch units, block copies, the Beta sign
// reversal between passes, and the re-spacing of per-group weight blocks.
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/base.h"
#include "driver/job_driver.h"

namespace zav {

void ZVIFIL(Run& run, int mode) {
  int& unit = run.IOUNIT.interface;
  if (mode == 1) {
    if (unit > 0) {
      run.units.close(unit, CloseStatus::Delete);
      unit = -unit;
    }
    return;
  }
  std::string listing = run.units.name(run.IOUNIT.report);
  std::string name = FILEXT(kFileNameLength, listing, "zvi");
  std::string path = name.substr(0, LENSTR(name));
  if (unit < 0) unit = -unit;
  // A report written to a device (the window, /dev/null) has no folder of
  // its own to hold an interface file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(run.units.current_path(run.IOUNIT.report), ec)) {
    unit = -unit;
    return;
  }
  if (!run.units.open(unit, path, UnitStatus::Unknown)) {
    report(run, " *** ERROR OPENING FILE:");
    report(run, " " + path.substr(0, 80));
    // No file is connected: the writers skip it, and the delete after the
    // pre-pass must not remove whatever stands at that path.
    unit = -unit;
  }
}

void SCRTCH(Run& run, int mode, int unit, int n, double* block) {
  run.units.rewind(unit);
  if (n < 0) n = 0;
  if (mode == 0) {
    run.units.write_unformatted(unit, block, static_cast<std::size_t>(n) * sizeof(double));
  } else if (mode == 1) {
    run.units.read_unformatted(unit, block, static_cast<std::size_t>(n) * sizeof(double));
  }
}

void MOVINT(const std::int32_t* src, std::int32_t* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = src[i];
}

void MOVDBL(const double* src, double* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = src[i];
}

// The new value is 0 - value, so that 0.0 stays 0.0 (not -0.0).
void RFIB(double* a, int na, double* b, int nb, int mode) {
  if (mode <= 0) return;
  for (int i = 0; i < nb; ++i) b[i] = 0.0 - b[i];
  if (mode == 2)
    for (int i = 0; i < na; ++i) a[i] = 0.0 - a[i];
}

void RFIBF(Run& run, int ng, const std::int32_t* lists, double* x) {
  int k = 1;
  for (int g = 1; g <= ng; ++g) {
    RECVAR(run, g, lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    k += b.NXPHI + b.NXGAM;
    RFIB(nullptr, 0, x + (k - 1), b.NXBET, 1);
    k += b.NXBET;
  }
}

void RFIB2(Run& run, int ng, const std::int32_t* lists, double* x, double* y) {
  int kx = 1, ky = 1;
  for (int g = 1; g <= ng; ++g) {
    RECVAR(run, g, lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    kx += b.NFPHI + b.NFGAM;
    ky += b.NXPHI + b.NXGAM;
    RFIB(x + (kx - 1), b.NFBET, y + (ky - 1), b.NXBET, 2);
    kx += b.NFBET;
    ky += b.NXBET;
  }
}

void UNPKWT(Run& run, int k, int p, double* x) {
  // x is 1-based in the description: X(i) is x[i - 1].
  for (int i = 1; i <= k; ++i) x[p - i] = x[k - i];
  int s = p - k + 1;
  int t = 1;
  const int w = run.WeightSize;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, run.WORK.data(), 0);
    const int q = run.BWVARS.NV2;
    const int count = (q + 2) * (q + 1) / 2;
    for (int i = 0; i < count; ++i) x[t - 1 + i] = x[s - 1 + i];
    s += count;
    t += (w + q + 2) * (w + q + 1) / 2;
  }
}

void DFTADD(Run& run, double* x, const double* y) {
  int k = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, run.WORK.data(), 0);
    for (int i = 1; i <= run.BWVARS.NV2; ++i) x[k + i - 1] += y[k + i - 1];
    k += run.BWVARS.NV2;
  }
}

}  // namespace zav
