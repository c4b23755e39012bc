// The records of the expression language and of the constraint optimizer's
// binding: DONLC1 (dimensions and binding mode), DONLC2 (the compiled
// expressions), the binding's work area NLWORK and the sign-reversal flags
// BETFLG of the parameters. Arrays are indexed from 1 as their words are
// numbered (element 0 is unused).
//
// Code words of NLCODE: -k (k <= 10000) parameter k of the vector handed to
// the evaluation; -(10000 + k) constant NLCON(k); 1..6 the two-operand
// operators + - * / ** MOD; 17..29 the functions LN LOG SQRT EXP ABS INT
// SIGN SIN COS TAN ASIN ACOS ATAN; 33 unary minus; 34, 35, 38 the relations
// GE > = (passed over by the evaluation); 39 the end of one expression.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zav {

// The constraint optimizer's records (engine/tests/optimizer/), made at its
// first run.
struct OptimizerState;

inline constexpr int kNlConstants = 10000;
inline constexpr int kNlCodeWords = 20000;
inline constexpr int kNlStatements = 2000;
inline constexpr int kNlParameters = 1000;

struct DONLC1Record {
  // n, the free parameters handed to the optimizer, and n(n+1)/2.
  std::int32_t NLNPAR = 0;
  std::int32_t NLNPAK = 0;
  // Compiled equality and inequality constraints (a FUNCTION statement
  // without relation counts as an inequality).
  std::int32_t NLNH = 0;
  std::int32_t NLNG = 0;
  // 0 no optimizer use, 1 nonlinear constraints, 2 user function.
  std::int32_t NLMODE = 0;
};

struct DONLC2Record {
  // Constant table; NLCON(1) is 0.0 after every compilation, entries are
  // distinct by value.
  std::vector<double> NLCON = std::vector<double>(kNlConstants + 1, 0.0);
  // Postfix code of all expressions, one after another; during compilation
  // its top words are also the operator stack (entry j at word 20001 - j).
  std::vector<std::int32_t> NLCODE = std::vector<std::int32_t>(kNlCodeWords + 1, 0);
  // First word of expression k: the equalities, then the inequalities.
  std::vector<std::int32_t> NLBEG = std::vector<std::int32_t>(kNlStatements + 1, 0);
};

struct NonlinearRecords {
  DONLC1Record DONLC1;
  DONLC2Record DONLC2;
  // The binding's work area: the evaluation stack, and in mode 1 the step,
  // the packed matrix and the product of the objective.
  std::vector<double> NLWORK;
  // -1 for a parameter whose value enters an expression with its sign
  // reversed (a free Beta parameter while nonlinear constraints are used).
  std::vector<std::int32_t> BETFLG = std::vector<std::int32_t>(kNlParameters + 1, 0);
  std::shared_ptr<OptimizerState> Optimizer;
  // Linear equalities the estimation adds to the compiled ones while a
  // pass steps with the optimizer (the thresholds' constraints on their
  // route): row k's NLNPAR coefficients at LinearRows[k * NLNPAR], its
  // right-hand side LinearValues[k]; the optimizer's equalities NLNH + 1 ..
  // NLNH + LinearValues.size(). Empty outside such a pass.
  std::vector<double> LinearRows;
  std::vector<double> LinearValues;
  // Where the compiled code's parameter k stands in the optimizer's vector
  // (0-based, element k - 1), when that vector holds other values among
  // them (several groups' thresholds after each group's parameters);
  // empty when parameter k is element k - 1.
  std::vector<int> ParameterPositions;
};

}  // namespace zav
