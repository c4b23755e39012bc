// The job driver and its services inside engine/driver.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// The job driver: set-up of the run, the job loop and the end of the run.
void ZAV(Run& run);
// NXTLVL: the job-level settings back to their start values before each
// job (the reliability request and settings among them).
void NXTLVL(Run& run);
// Stage 1, phase 0 and the checks after it; false when the job ends.
bool model_phases(Run& run);
// Closes the listing and keeps it (the HTML copy, when there is one, is
// finished by the report subsystem).
void finish_listing(Run& run);
// ERROR 110: the memory error, with its second line for a too small LEN
// (`at_least` true) or for a region that does not fit.
void memory_error(Run& run, bool at_least);

// Seconds between two "hh:mm:ss" texts, digit by digit.
float elapsed_seconds(const std::string& start, const std::string& end);

// Interface file: MODE 1 closes and deletes it, any other value opens it.
void ZVIFIL(Run& run, int mode);
// Rewinds UNIT; MODE 0 writes BLOCK(1..N) as one record, MODE 1 reads it back.
void SCRTCH(Run& run, int mode, int unit, int n, double* block);
void MOVINT(const std::int32_t* src, std::int32_t* dst, int n);
void MOVDBL(const double* src, double* dst, int n);
void RFIB(double* a, int na, double* b, int nb, int mode);
void RFIBF(Run& run, int ng, const std::int32_t* lists, double* x);
void RFIB2(Run& run, int ng, const std::int32_t* lists, double* x, double* y);
void UNPKWT(Run& run, int k, int p, double* x);
void DFTADD(Run& run, double* x, const double* y);

}  // namespace zav
