// DONLP2, the sequential quadratic programming optimizer: its records
// (O8DIM ... O8QP, STEPINF), the problem seam through which it reaches the
// functions it minimises, and its routines. One optimizer run at a time per
// Run: the records are run.Optimizer, made at the first run and grown when a
// later run needs more room. Vectors and matrices are indexed as their
// elements are numbered (from 1, or from 0 where index 0 is the objective);
// matrices are stored by columns.
//
// Problem: minimise f(x) subject to h_i(x) = 0, i = 1..NH, and
// g_i(x) >= 0, i = NH+1..NH+NG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav {

inline constexpr int NVMAX = 1000;
inline constexpr int NCMAX = 2000;
inline constexpr int MAXIT = 4000;

// A matrix stored by columns with rows 1..rows and columns from 0.
struct O8Matrix {
  int ld = 0;
  int cols = 0;
  std::vector<double> v;
  void resize(int rows, int columns) {
    ld = rows;
    cols = columns;
    v.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns + 1), 0.0);
  }
  double& operator()(int i, int j) { return v[static_cast<std::size_t>(j) * ld + (i - 1)]; }
  double operator()(int i, int j) const { return v[static_cast<std::size_t>(j) * ld + (i - 1)]; }
  // Elements 1..rows of column j, contiguous.
  double* col(int j) { return v.data() + static_cast<std::size_t>(j) * ld; }
  const double* col(int j) const { return v.data() + static_cast<std::size_t>(j) * ld; }
};

using O8Vector = std::vector<double>;
using O8Ints = std::vector<std::int32_t>;
using O8Flags = std::vector<char>;

struct OptimizerState;

// The problem seam: the routines the optimizer calls by name. Points are
// N values (x[0] is variable 1); gradients are written to N values. The
// binding fills it in zavcalc; tests fill it with published problems.
struct OptimizerProblem {
  std::function<void(OptimizerState&)> SETUP0;
  std::function<void(OptimizerState&)> SETUP;
  std::function<double(const double* x)> EF;
  std::function<void(const double* x, double* grad)> EGRADF;
  std::function<double(int i, const double* x)> EH;
  std::function<double(int i, const double* x)> EG;
  std::function<void(int i, const double* x, double* grad)> EGRADH;
  std::function<void(int i, const double* x, double* grad)> EGRADG;
  std::function<void()> SOLCHK;
  std::function<void(const double* x, int level)> USER_EVAL;
  std::function<void(int unit)> O8TIDA;
  std::function<float()> O8CPU;
};

struct OptimizerState {
  Run* run = nullptr;
  OptimizerProblem* problem = nullptr;
  // Allocated room: variables and constraints.
  int nv = 0;
  int nc = 0;

  // O8DIM
  int N = 0, NH = 0, NG = 0, NR = 0, NHNG = 0, NHNGQ = 0;

  // O8SET
  std::string NAME = std::string(40, ' ');
  bool SILENT = false, ANALYT = true, COLD = true, BLOC = false, VALID = false;
  int DIFFTYPE = 3;
  double EPSFCN = 1e-16, TAUBND = 1.0, EPSDIF = 1e-8, TAU0 = 0.0, TAU = 0.1, DEL0 = 0.0, DEL1 = 0.0,
         DEL = 0.0, DELMIN = 0.0, SD = 0.1, SW = 0.0, RHO = 1e-6, RHO1 = 1e-10, ETA = 0.0, ETAFAC = 2.0,
         EPSX = 1e-5, EPSFX = 2.3e-13, C1D = 0.01, SCFM = 1e4, TAUQP = 1.0, SCFFAC = 10.0, SCFM2 = 1e8,
         SIGSM = 0.0, SIGLA = 2048.0, STPB = 4.0, STPC = 0.9, STPD = 0.001, STPE = 0.9;
  int ITERMA = 4000, NRESET = 4, NUPMAX = 10;
  int UNITPRO = 10, UNITMES = 20;
  bool TOSTD = false, SHORTLOG = false, HISTLOG = false, INFOLOG = false, MATLOG = false;
  double DELDIF = 0.0;
  double BIG = 1e292;
  // The file stem of the protocol and message files; the units they are
  // open on in the run's unit table (0 when not open).
  std::string stem;
  int pro_unit = 0, mes_unit = 0;

  // O8PNT
  O8Vector X, XSTART, XSC, XUNSC, XLOW, XUPP, X0, DX, D, D0, DD, XTRY, XBEST;
  O8Flags HASLOW, HASUPP;
  O8Ints PERM, PERM1;

  // O8RES
  O8Ints GLIN;  // 3 per function 0..nc: GLIN[3*i + k - 1], k = 1..3
  O8Flags GFIXED, GVALID, EVALERR;
  O8Vector GRADF;
  double GFN = 0.0;
  O8Matrix GRES;
  O8Vector GRESN, RES, RESBEG, RESPREV, RESTRY, RESBEST, DELFAC, U, U0, SCALRES, SCALNEW;
  O8Ints BINDS, BINDS0, ACTLST, HITLST, RESORD;
  O8Vector FUVAL;
  O8Matrix FUGRAD;

  // O8QN
  O8Matrix A;
  double MATSC = 1.0;
  O8Matrix R;
  O8Vector DIAG, QRW1, QRW2, QRW3;
  O8Ints QRW4;
  int RANKR = 0;
  O8Vector GLAG0, GLAG1, SOLVEC;

  // O8STEP
  double FX = 0, FXST = 0, FX0 = 0, FXTRY = 0, FXBEST = 0;
  double PSI = 0, PSIST = 0, PSI0 = 0, PSITRY = 0, PSIBEST = 0;
  double UPSI = 0, UPSI0 = 0, UPSITRY = 0, UPSIBEST = 0;
  double PHI = 0, PHITRY = 0, PHIBEST = 0;
  double SIG = 0, SIGBEST = 0, STPRES = 0, SMAX = 0, XNORM = 0, XNORM0 = 0, DNORM = 0, D0NORM = 0,
         SIGPREV = 0, DSCAL = 0, DIRDER = 0, COSPHI = 0, B2N = 0, B2N0 = 0, SCF = 1, SCF0 = 1, UPSIQP = 0;
  int CLOW = 1, LASTW = 0, LASTD = 0, LASTU = 0;
  double DECLEV = 1.0;
  int PHASE = 0;
  float OPTITE = 0.0f;
  int NSTEP = 0;
  float RUNTIME = 0.0f;
  bool SINGUL = false, RESTART = false, SAMEWS = false;

  // O8CNT
  int NEVF = 0, NEVGF = 0;
  O8Ints NEVRES, NEVGRS;

  // O8LOG: rows 0..MAXIT, columns 1..32.
  std::vector<double> STEPINF_ = std::vector<double>(static_cast<std::size_t>(MAXIT + 1) * 33, 0.0);
  double& STEPINF(int row, int col) { return STEPINF_[static_cast<std::size_t>(row) * 33 + col]; }

  // O8QP
  int QPTERM = 0, QPADD = 0;
  double QPPFV = 0, RII = 0;
  O8Ints QPWSET;
  O8Vector QPVEC;
  // The binding's copies of x0, H (packed) and g for the current DONLP1
  // call.
  O8Vector EXX0, EXH, EXG;
  // The dual QP's factors J and Rq (NQ x NQ, NQ = NR + N), kept to be
  // reused by later calls.
  O8Matrix QPJ, QPRQ, QPJSAVE, QPRQSAVE;

  // O8OPTI's own state across the iterations of one run.
  double FTOL = 0, UPSIREL = 0, UMI = 0, UMIREL = 0, COMPVIO = 0, DELOLD = 0;
  O8Ints DELLST;
  int NRSAVE = 0;
  O8Ints BINDSV;
  bool ETAINI = false, WRESET = false, OVERSHT = false;
  int NSMALL = 0, NSMSTEP = 0, NMOD = 0, NSMX = 0, NNOCH = 0;
  int CLOW0 = 0;
  double TAUQP0 = 0;

  int glin(int k, int i) const { return GLIN[static_cast<std::size_t>(3 * i + k - 1)]; }
  int& glin(int k, int i) { return GLIN[static_cast<std::size_t>(3 * i + k - 1)]; }
};

// --- Entry and start (optimizer_entry.cpp) ---------------------------------
// DONLP2: one optimizer run of `problem` on the run's records (made or grown
// here). In binding mode 2 only the set-up is done.
void DONLP2(Run& run, OptimizerProblem& problem);
// The records, made or grown for n variables and m constraints; the entry
// defaults applied.
OptimizerState& optimizer_records(Run& run, int n, int m);
void O8ST(OptimizerState& o);
// The entry's initial values; SETUP0 calls o8_dimensions first, which sets
// N, NH, NG and grows the records for them.
void o8_entry_values(OptimizerState& o);
void o8_dimensions(OptimizerState& o, int n, int nh, int ng);
// The 8-character file stem of a problem name.
std::string optimizer_file_stem(const std::string& name);
// Stops the engine with the text (rt_stop).
[[noreturn]] void o8_stop(OptimizerState& o, const std::string& text);

// --- Evaluation wrappers (engine/tests/evaluation_wrappers.cpp) -------------
// x is the optimizer's point (1-based vector data), results in its scale.
double ESF(OptimizerState& o, const O8Vector& x);
void ESGRADF(OptimizerState& o, const O8Vector& x, double* grad);
double ESH(OptimizerState& o, int i, const O8Vector& x);
void ESGRADH(OptimizerState& o, int i, const O8Vector& x, double* grad);
double ESG(OptimizerState& o, int i, const O8Vector& x);
void ESGRADG(OptimizerState& o, int i, const O8Vector& x, double* grad);

// --- Decomposition and triangular solves (working_set_decomposition.cpp) ---
void O8DEC(OptimizerState& o, int first, int last);
void O8HT(int direction, int offset, int from, int to, int m, const O8Matrix& a, const O8Vector& beta,
          const double* b, double* c);
void O8SOL(OptimizerState& o, int from, int to, const double* b, double* x);
void O8SOLT(OptimizerState& o, int from, int to, const double* b, double* x);
void O8RGHT(const O8Matrix& a, const double* b, double* y, double& s, int n);
void O8LEFT(const O8Matrix& a, const double* b, double* y, double& s, int n);
double O8DSQ1(double a, double b);

// --- Quasi-Newton update (quasi_newton_update.cpp) --------------------------
void O8BFGS(OptimizerState& o);
void O8UPD(OptimizerState& o, O8Matrix& r, const double* z, const double* y, int n, bool& fail);
void O8INIM(OptimizerState& o);

// --- Step-size search (step_size_search.cpp) --------------------------------
void O8UNIM(OptimizerState& o, double& sig1);
void O8EVAL(OptimizerState& o, double sig, double& sigcut, bool& reject, bool& error);
void O8SAVE(OptimizerState& o);
void O8REST(OptimizerState& o);
void O8SMAX(OptimizerState& o);

// --- Penalty weights and scaling (penalty_weights.cpp) ----------------------
void O8SCE(OptimizerState& o);
// Rules A and B of the objective rescaling.
void o8_rescale_objective(OptimizerState& o, bool full_sqp);
void o8_first_eta(OptimizerState& o);

// --- Messages and progress output (optimizer_messages.cpp) ------------------
void O8MSG(OptimizerState& o, int number);
void O8INFO(OptimizerState& o, int icase);
void O8SHMS(OptimizerState& o);
void O8MDRU(OptimizerState& o, const O8Matrix& a, int rows, int cols, const std::string& head, int unit);
// Free-format (list-directed) records of gfortran.
std::string o8_list(int value);
std::string o8_list(double value);

// --- Dual QP (dual_qp.cpp) --------------------------------------------------
void O8QPDU(OptimizerState& o);
void O8CUTD(OptimizerState& o);
void O8DIRD(OptimizerState& o);
// The inverse of the upper triangular n x n matrix a into rows and columns
// nq-n+1..nq of x.
void O8RINV(int n, const O8Matrix& a, O8Matrix& x, int nq);

// --- Main iteration (sqp_iteration.cpp) -------------------------------------
void O8OPTI(OptimizerState& o);
void O8EGPH(OptimizerState& o, double* g);
// The step stage's test of D by DIRDER: true for a descent direction to
// search along; otherwise it sets SIG, STPRES and, when D is negligible,
// OPTITE.
bool o8_direction_test(OptimizerState& o);

// --- Final report (final_report.cpp) ----------------------------------------
void O8FIN(OptimizerState& o);
// The termination text of an OPTITE value.
std::string o8_termination_text(float optite);

}  // namespace zav
