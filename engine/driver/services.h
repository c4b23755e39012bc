// The services of the other engine subsystems that the job driver and its
// phases 1 and 2 call, bound per run. Each entry holds the real routine by
// default (see services.cpp). A test may replace any
// entry (a double that logs its calls, fails, or reports a shortage), so
// the order of the phases can be checked without the real services.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "categorical/categorical.h"
#include "common/run.h"
#include "datain/datain.h"
#include "estimation/estimation.h"
#include "factor/factor.h"
#include "missing/missing.h"
#include "model/model.h"
#include "numerics/numerics.h"
#include "report/labels.h"
#include "report/result_files.h"
#include "report/retest_file.h"
#include "robust/case_robust_bootstrap.h"
#include "robust/independence_model.h"
#include "simulation/simulation.h"
#include "tests/tests.h"

namespace zav {

struct Phase1Arguments;
struct Phase2Arguments;

template <class F>
using Service = std::function<F>;

struct ServiceTable {
  // Phases 1 and 2 of the driver itself.
  Service<void(Run&, Phase1Arguments&)> SAVE1;
  Service<void(Run&, Phase2Arguments&)> SAVE2;

  // Model structure.
  Service<decltype(zav::INEQU)> INEQU;
  Service<decltype(zav::EICON)> EICON;
  Service<decltype(zav::FIXMDF)> FIXMDF;
  Service<decltype(zav::ADJBND)> ADJBND;
  Service<decltype(zav::CINDEX)> CINDEX;
  Service<decltype(zav::NU)> NU;
  Service<decltype(zav::FILLEQ)> FILLEQ;
  Service<decltype(zav::BENWEE)> BENWEE;
  Service<decltype(zav::BINCON2)> BINCON2;
  Service<decltype(zav::CONSTR4)> CONSTR4;
  Service<decltype(zav::RMCON)> RMCON;
  Service<decltype(zav::CVCON)> CVCON;
  Service<decltype(zav::CVCON2)> CVCON2;
  Service<decltype(zav::CVDEFCN)> CVDEFCN;
  Service<decltype(zav::PRTCON)> PRTCON;
  Service<decltype(zav::DEFLCV4)> DEFLCV4;
  Service<decltype(zav::DEFLRM)> DEFLRM;
  Service<decltype(zav::DEFLCV)> DEFLCV;
  Service<decltype(zav::DOELIM)> DOELIM;

  // Numerical routines.
  Service<decltype(zav::MMANDS)> MMANDS;
  Service<decltype(zav::INITKD)> INITKD;

  // Data input.
  Service<decltype(zav::OPENDA)> OPENDA;
  Service<decltype(zav::GETFMT)> GETFMT;
  Service<decltype(zav::SELMAT)> SELMAT;
  Service<decltype(zav::RAWDAT)> RAWDAT;
  Service<decltype(zav::RDWEIG)> RDWEIG;
  Service<decltype(zav::WTCOV)> WTCOV;
  Service<decltype(zav::TRANS4)> TRANS4;

  // Estimation.
  Service<decltype(zav::MOVECE)> MOVECE;
  Service<decltype(zav::DEFLCE)> DEFLCE;
  Service<decltype(zav::SAVE3S)> SAVE3S;
  Service<decltype(zav::SAVE3G)> SAVE3G;

  // Report and result files.
  Service<decltype(zav::DBLAB)> DBLAB;
  Service<decltype(zav::SSLAB)> SSLAB;
  Service<decltype(zav::SAVPAR)> SAVPAR;
  Service<decltype(zav::RETEST)> RETEST;

  // Robust statistics and fit indices.
  Service<decltype(zav::INDMDL)> INDMDL;

  // Model tests and constraints.
  Service<decltype(zav::DFTMDL)> DFTMDL;
  Service<decltype(zav::INTCNT)> INTCNT;
  Service<decltype(zav::INTPAT)> INTPAT;
  Service<decltype(zav::INTDIR)> INTDIR;
  Service<decltype(zav::INTPRP)> INTPRP;
  Service<decltype(zav::INTCON)> INTCON;
  Service<decltype(zav::INTSIM1)> INTSIM1;
  Service<decltype(zav::INTSIM2)> INTSIM2;
  Service<decltype(zav::MDRCON2)> MDRCON2;
  Service<decltype(zav::NLPARS)> NLPARS;
  Service<decltype(zav::SAVE4)> SAVE4;
  Service<decltype(zav::SAVE4G)> SAVE4G;

  // Categorical variables.
  Service<decltype(zav::CLRCAT)> CLRCAT;
  Service<decltype(zav::POLY)> POLY;
  Service<decltype(zav::TRINBIN)> TRINBIN;

  // Missing data, multilevel and mixture models.
  Service<decltype(zav::LVINFO)> LVINFO;
  Service<decltype(zav::KBUILD)> KBUILD;
  Service<decltype(zav::SAMEVRS)> SAMEVRS;
  Service<decltype(zav::REASINE)> REASINE;
  Service<decltype(zav::MIXSMU)> MIXSMU;
  Service<decltype(zav::MIXSUM)> MIXSUM;
  Service<decltype(zav::MIXSGMA)> MIXSGMA;
  Service<decltype(zav::MIXRITE)> MIXRITE;
  // The mixture start's call site of the information matrix (MIXGAMA of
  // missing.h takes the cases and the components).
  Service<void(Run&, double*, int)> MIXGAMA;

  // Factor analysis, reliability and regression.
  Service<decltype(zav::FACSUB)> FACSUB;
  Service<decltype(zav::FACFINL)> FACFINL;
  Service<decltype(zav::GUTCOR)> GUTCOR;
  Service<decltype(zav::REGSUB)> REGSUB;

  // Simulation and resampling.
  Service<decltype(zav::SIMDEF)> SIMDEF;
  Service<decltype(zav::SIMUL)> SIMUL;
  Service<decltype(zav::CHKINIT)> CHKINIT;
  Service<decltype(zav::JAKBOO)> JAKBOO;
  Service<decltype(zav::CRBDAT)> CRBDAT;
  Service<decltype(zav::MCSTEP)> MCSTEP;
  Service<decltype(zav::SIMMIX)> SIMMIX;
  Service<decltype(zav::REPSUM)> REPSUM;

  ServiceTable();
};

// The run's table, made with the real routines on first use.
ServiceTable& services(Run& run);

}  // namespace zav
