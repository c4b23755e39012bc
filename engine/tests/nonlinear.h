// The expression language of the FUNCTION section and the nonlinear
// constraints: the compiler into the postfix code of DONLC2 and the
// evaluator of that code (records in common/nonlinear_records.h).
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {

// --- Compiler (expression_compiler.cpp) ------------------------------------
// The /DEFINE names the compiler reads tokens against: `nnames` entries of
// 8 characters in `names`, the parameter number of each in `places`.
struct DefinedNames {
  const char* names = nullptr;
  const std::int32_t* places = nullptr;
  int nnames = 0;
};
// NLPARS: compiles `count` statements (text back to back, statement k of
// `lengths[k-1]` characters ending with ";", upper case without blanks) over
// the /DEFINE names (`names`: `nnames` entries of 8 characters; `places`:
// the parameter number of each) into DONLC2, NLNH and NLNG. The first error
// is reported through NLPERR and sets NERR to 1. `by_statement`, when
// given, holds `count` name tables, statement k read against entry k-1 in
// place of `names`: the N letter's groups each name their own parameters
// with the same names.
void NLPARS(Run& run, int count, const std::int32_t* lengths, const char* text, const char* names,
            const std::int32_t* places, int nnames, const DefinedNames* by_statement = nullptr);
// NLCARG: reads the token at `pos` (1-based in `text`, `send` the position
// of the statement's ";", `tlen` the text's length) and moves `pos` past it.
// status 0, 9 when the constant table is full, 11 when no token is there.
void NLCARG(Run& run, const char* text, int tlen, int send, const DefinedNames& defined, int& nconst,
            int limit, int& token, int& pos, int& status);
// NLPERR: one error report of the compiler (code, the call's error count,
// the statement's text and length).
void NLPERR(Run& run, int code, int& errors, const char* statement, int length);
// NLGENR: the code of the reliability coefficient rho of a one-factor model
// of p measured variables (factor variance, p error variances, the p - 1
// free loadings).
void NLGENR(Run& run, int p);

// --- Evaluator (expression_evaluator.cpp) ----------------------------------
// NLCALC: the value of the expression whose code starts at NLCODE(`first`)
// for the parameter vector x (x[k-1] is parameter k). `number` and `kind`
// (0 equality or function, 1 inequality) name it in the domain-error lines;
// at most `limit` words are read. A failure gives 1.0E30.
double NLCALC(Run& run, const double* x, int number, int kind, int limit, int first);

// --- Optimizer binding (optimizer_binding.cpp) -------------------------------
// SETUPN: NLNPAR = n, NLNPAK = n(n+1)/2.
void SETUPN(Run& run, int n);
// DONLP1: one optimizer run for the n = NLNPAR estimates x0, with H the
// packed n x n matrix and g n values. Mode 1: out = the constrained step.
// Mode 2: out[0] = the user function at x0 and g its gradient, both with
// the Beta parameters in the user's (printed) sign (x0 is left as it was). `lists` is the group
// count store for `ngroups` > 1 (nullptr for one group).
void DONLP1(Run& run, double* x0, double* out, const double* H, double* g, int ngroups,
            const std::int32_t* lists);
// DPNLTY: NLNPAR times the largest violation of the compiled constraints
// at x.
double DPNLTY(Run& run, const double* x);
// The routines the optimizer calls by name (x and grad: NLNPAR values).
// EF is the user function in mode 2 and otherwise the quadratic model
// 1/2 d'Hd - g'd, d = x - x0, of the call's copies; EGRADF is Hd - g.
struct OptimizerState;
// The engine's optimizer settings (numerical gradients, problem "ZAVPROG",
// no linear constraints) for n variables, nh equalities, ng inequalities.
void o8_zav_settings(OptimizerState& o, int n, int nh, int ng);
void SETUP0(Run& run, OptimizerState& o);
void SETUP(OptimizerState& o);
double EF(Run& run, const double* x);
void EGRADF(Run& run, const double* x, double* grad);
double EH(Run& run, int i, const double* x);
double EG(Run& run, int i, const double* x);
// ESGRADH: the gradient of compiled equality constraint i at x (NLNPAR
// values), by the optimizer's differences.
void ESGRADH(Run& run, int i, const double* x, double* grad);
// The first `count` equality constraints linearised at x (np values,
// SETUPN made for np): C column i the gradient of constraint i (4-byte
// reals, np x count), CC[i] its product with x, so that the linear rows
// C'y = CC hold at y = x.
void linearised_constraints(Run& run, const double* x, int np, int count, std::vector<float>& C,
                            std::vector<float>& CC);

}  // namespace zav
