// Total and indirect effects of one solution: the records that hold their
// values, standardized values and delta-method standard errors (computed
// by the estimation's EFFCALC and SE4EFF), the labels of the effect list
// (EFFLAB) and the report section in equation form (EFFECT) or as a table
// (EFFCTS).
//
// Storage, column-major: T = (I - B)^-1 (M x M, identity included) and G =
// the total effects of the independent variables, N x M, element (j, i)
// for independent j and dependent i. B is read from the code matrix and
// the value blocks in the printed sign (the coefficient in the equation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"
#include "report/parameter_printers.h"

namespace zav {

// The effect arrays and their standard errors. dd: M x M x 4 and di:
// M x N x 4, slabs total, indirect, standardized total, standardized
// indirect, element (i, j, k) the effect of j on dependent i. Standard
// errors: entry (i - 1)M + j (dd) or (i - 1)N + j (di), 0-based here.
struct EffectArrays {
  std::vector<double> dd, di;
  std::vector<double> se_total_dd, se_total_di, se_indirect_dd, se_indirect_di;
  std::vector<double> rse_total_dd, rse_total_di, rse_indirect_dd, rse_indirect_di;
};

// The values the effect routines read: the model's codes and values (Beta
// in the printed sign), T and G, the standard deviations.
struct EffectModel {
  const std::int32_t* isg = nullptr;
  const std::int32_t* isb = nullptr;
  const double* gamr = nullptr;
  const double* gamr1 = nullptr;
  const double* betr = nullptr;
  const double* betr1 = nullptr;
  std::vector<double> T, G;
  const double* sd_dep = nullptr;
  const double* sd_ind = nullptr;
};

// EFFLAB without its print form: the two 4-character cells (dependent
// right-aligned, source left-aligned) of effects first..last, numbered per
// dependent i: its M dependent sources, then its N independent sources.
void EFFLAB(Run& run, int first, int last, std::vector<std::string>& cells);
// EFFLAB with its print flag: the cells of every effect written to the
// report through `format`, a record format of the run-time library (the
// codebook's "(8(1X,A4,',',A4))" or "((10X,8(3X,A4,',',A4)))", where a
// pair reads as the two names joined by a comma): a record whenever 16
// cells are filled, and the cells left of each dependent variable as a
// record of their own.
void EFFLAB(Run& run, const std::string& format);

// EFFECT: the decomposition of effects in equation form. `in` gives the
// labels and lists (Part of the parameter printers' input), `in.p` the
// integer places q of the numbers, `in.robust` the robust columns.
void EFFECT(Run& run, const ParameterPrintInput& in, const EffectArrays& e);

// EFFCTS: the same as a table, one line per effect (TABLE=COMPACT), with
// the compact tables' widths (z and robust z at most 3 places).
void EFFCTS(Run& run, const ParameterPrintInput& in, const EffectArrays& e, const CompactWidths& widths);

}  // namespace zav
