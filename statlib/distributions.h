// The library's internal distribution helpers, shared by its routines.
#pragma once

#include "zavstat.h"

namespace zavstat {

double ERFCAP(double X);
double LOGGAM(double X);
double BETINC(double X, double P, double Q, int IFLAG);

}  // namespace zavstat
