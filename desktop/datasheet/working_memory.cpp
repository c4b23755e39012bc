#include "datasheet/working_memory.h"

namespace {

// The claims left before the one that fails; negative: none fails.
int granted_claims = -1;

}  // namespace

void claim_working_area() {
  if (granted_claims < 0) return;
  if (granted_claims-- == 0) throw std::bad_alloc();
}

void fail_working_area(int granted) { granted_claims = granted; }

bool working_area_failure_pending() { return granted_claims >= 0; }
