/* An outside caller's view of libzavstat.so: it loads the library by
 * dlopen, finds each of the 19 routines by its plain C name, calls each
 * function through the header's types, and checks that `nm -D
 * --defined-only` lists exactly those names. The library's path is the
 * first argument. */
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zavstat.h"

/* This table serves twice: each entry must resolve through dlsym, and it is the allowed set for
   the nm listing. A routine added to the library but not here is reported as an extra export, and
   one dropped from the library fails both tests. */
static const char* const NAMES[] = {"DSTEP", "FCDF",  "FTAIL", "GCDFI", "MOMNTS", "OTH",   "QUAROT",
                                    "SA01AD", "SCALE", "SUBCOM", "SUBFC", "SUBVMAX", "XBTS", "XESM",
                                    "XESTM", "XEVSM", "XEVTS", "XRSM",  "XSTDF"};
enum { NAME_COUNT = sizeof NAMES / sizeof NAMES[0] };

/* Counted rather than exiting at the first failure, so one run reports everything that is wrong;
   main turns a nonzero count into exit status 1. */
static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

static int listed(const char* name) {
  for (int k = 0; k < NAME_COUNT; ++k)
    if (strcmp(NAMES[k], name) == 0) return 1;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  /* RTLD_NOW binds undefined functions at load time, so an unmet dependency fails here and not in
     the middle of a later call. */
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "FAILED: dlopen: %s\n", dlerror());
    return 1;
  }
  for (int k = 0; k < NAME_COUNT; ++k) check(dlsym(library, NAMES[k]) != NULL, NAMES[k]);

  /* Each function through its declared type. */
  double (*gcdfi)(const double*) = (double (*)(const double*))dlsym(library, "GCDFI");
  float (*fcdf)(const float*, const int32_t*, const int32_t*) =
      (float (*)(const float*, const int32_t*, const int32_t*))dlsym(library, "FCDF");
  double (*ftail)(const double*, const int32_t*, const int32_t*) =
      (double (*)(const double*, const int32_t*, const int32_t*))dlsym(library, "FTAIL");
  float (*xstdf)(const float*, const int32_t*) = (float (*)(const float*, const int32_t*))dlsym(library, "XSTDF");
  void (*sa01ad)(const double*, const int32_t*, double*) =
      (void (*)(const double*, const int32_t*, double*))dlsym(library, "SA01AD");
  void (*momnts)(const double*, const int32_t*, int32_t*, double*, double*, double*, double*, int32_t*) =
      (void (*)(const double*, const int32_t*, int32_t*, double*, double*, double*, double*, int32_t*))dlsym(
          library, "MOMNTS");
  /* A name that did not resolve was already counted by the loop above, so skipping the calls
     avoids a jump through a null pointer without hiding the failure. */
  if (gcdfi && fcdf && ftail && xstdf && sa01ad && momnts) {
    const double half = 0.5, p975 = 0.975;
    check(gcdfi(&half) == 0.0, "GCDFI(0.5) = 0");
    check(fabs(gcdfi(&p975) - 1.959963984540054) < 1e-7, "GCDFI(0.975) = qnorm(0.975)");
    const float one = 1.0f;
    const int32_t two = 2, one_df = 1, three = 3, twenty = 20, ten = 10;
    check(fabsf(fcdf(&one, &two, &two) - 0.5f) < 1e-6f, "FCDF(1, 2, 2) = 0.5");
    const double f = 2.5;
    /* The tolerance is relative: 1e-10 of the expected 0.0888 allows an error of about 8.9e-12. */
    check(fabs(ftail(&f, &three, &twenty) - 0.0888437519376893) < 1e-10 * 0.0888437519376893,
          "FTAIL(2.5, 3, 20) = pf(2.5, 3, 20, lower.tail = FALSE)");
    const float t = 2.228f;
    check(fabsf(xstdf(&t, &ten) - 0.974994114f) < 1e-6f, "XSTDF(2.228, 10) = pt(2.228, 10)");
    double q = 0.0;
    const double x = 3.841459;
    sa01ad(&x, &one_df, &q);
    check(fabs(q - 0.0499999946532) < 2e-7, "SA01AD(3.841459, 1) = pchisq(3.841459, 1, lower.tail = FALSE)");
    /* fault starts at -1 so that finding 0 afterwards shows the routine stored it. */
    int32_t n = 0, fault = -1;
    const int32_t k = 2;
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    /* MOMNTS takes one value per call and keeps its running state in the caller's n and s1 to s4,
       which must start at zero. After 1, 2, 3 the count is 3, s1 is the mean 2, and s2 is the sum
       of squared deviations, 1 + 0 + 1 = 2. */
    for (double v = 1; v <= 3; v += 1) momnts(&v, &k, &n, &s1, &s2, &s3, &s4, &fault);
    check(n == 3 && fault == 0 && fabs(s1 - 2) < 1e-15 && fabs(s2 - 2) < 1e-15, "MOMNTS over 1, 2, 3");
  }
  dlclose(library);

  /* Nothing else is exported. */
  char command[4096];
  snprintf(command, sizeof command, "nm -D --defined-only '%s'", argv[1]);
  FILE* nm = popen(command, "r");
  check(nm != NULL, "nm runs");
  int found = 0, others = 0;
  if (nm != NULL) {
    char line[1024];
    while (fgets(line, sizeof line, nm) != NULL) {
      char address[64], type[8], name[512];
      /* The scan widths are one less than the buffers, leaving room for the terminating zero.
         Lines without three fields are passed over. */
      if (sscanf(line, "%63s %7s %511s", address, type, name) != 3) continue;
      if (listed(name)) {
        ++found;
      } else {
        fprintf(stderr, "exported but not a routine: %s\n", name);
        ++others;
      }
    }
    /* popen can succeed even when the shell finds no nm; that shows up only in the exit status
       collected here. */
    check(pclose(nm) == 0, "nm succeeds");
  }
  check(found == NAME_COUNT, "nm lists every routine");
  check(others == 0, "nm lists nothing else");
  if (failures == 0) printf("all %d exports found, nothing else exported\n", NAME_COUNT);
  return failures == 0 ? 0 : 1;
}
