// LAPACK's error routine, in place of the library's own: LAPACK calls
// xerbla_ when a routine is given an illegal argument, and a program may
// supply its own. The library's writes its line through the Fortran
// run-time and then stops with exit status 0, so a failed run looked like a
// good one, and a program that links LAPACK statically had to carry the
// whole Fortran run-time for this one line.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {

// Writes the library's line (" ** On entry to DSYEV parameter number  4
// had an illegal value": the routine's name without trailing blanks, the
// argument's number in two columns) to the standard output and ends the
// process with status 1.
[[noreturn]] void xerbla_(const char* name, const int* argument, std::size_t name_length) {
  std::size_t length = name_length;
  while (length > 0 && name[length - 1] == ' ') --length;
  std::printf(" ** On entry to %.*s parameter number %2d had an illegal value\n", static_cast<int>(length),
              name, *argument);
  std::fflush(stdout);
  std::exit(EXIT_FAILURE);
}

}  // extern "C"
