// The default bindings of the run's service table.
#include "driver/services.h"

#include "base/base.h"
#include "driver/passes.h"

namespace zav {

ServiceTable::ServiceTable() {
  SAVE1 = zav::SAVE1;
  SAVE2 = zav::SAVE2;
  INEQU = zav::INEQU;
  EICON = zav::EICON;
  FIXMDF = zav::FIXMDF;
  ADJBND = zav::ADJBND;
  CINDEX = zav::CINDEX;
  NU = zav::NU;
  FILLEQ = zav::FILLEQ;
  DOELIM = zav::DOELIM;
  MMANDS = zav::MMANDS;
  INITKD = zav::INITKD;
  OPENDA = zav::OPENDA;
  GETFMT = zav::GETFMT;
  RAWDAT = zav::RAWDAT;
  RDWEIG = zav::RDWEIG;
  WTCOV = zav::WTCOV;
  MOVECE = zav::MOVECE;
  DEFLCE = zav::DEFLCE;
  SAVE3S = zav::SAVE3S;
  SAVE3G = zav::SAVE3G;
  SAVE4 = zav::SAVE4;
  SAVE4G = zav::SAVE4G;
  NLPARS = zav::NLPARS;
  DBLAB = zav::DBLAB;
  SSLAB = zav::SSLAB;
  SAVPAR = zav::SAVPAR;
  RETEST = zav::RETEST;
  INDMDL = zav::INDMDL;
  BENWEE = zav::BENWEE;
  SELMAT = zav::SELMAT;
  TRANS4 = zav::TRANS4;
  CONSTR4 = zav::CONSTR4;
  RMCON = zav::RMCON;
  CVCON = zav::CVCON;
  CVCON2 = zav::CVCON2;
  CVDEFCN = zav::CVDEFCN;
  GUTCOR = zav::GUTCOR;
  PRTCON = zav::PRTCON;
  DEFLCV4 = zav::DEFLCV4;
  DEFLRM = zav::DEFLRM;
  DEFLCV = zav::DEFLCV;
  CLRCAT = zav::CLRCAT;
  POLY = zav::POLY;
  DFTMDL = zav::DFTMDL;
  INTCNT = zav::INTCNT;
  INTCON = zav::INTCON;
  INTPAT = zav::INTPAT;
  INTDIR = zav::INTDIR;
  INTPRP = zav::INTPRP;
  INTSIM1 = zav::INTSIM1;
  INTSIM2 = zav::INTSIM2;
  MDRCON2 = zav::MDRCON2;

  // The services of the categorical, missing-data, multilevel, mixture,
  // factor-analysis and simulation subsystems.
  BINCON2 = zav::BINCON2;
  TRINBIN = zav::TRINBIN;
  LVINFO = zav::LVINFO;
  KBUILD = zav::KBUILD;
  // The variable lists are checked; a MIXTURE= run of a route this
  // version does not estimate stops here. A run that only simulates a
  // mixture (its groups' sizes drawn anew in every replication) or
  // partitions its cases at random estimates no mixture model.
  SAMEVRS = [](Run& run, const std::int32_t* lists, std::int32_t* a, std::int32_t* b) {
    zav::SAMEVRS(run, lists, a, b);
    const bool groups_drawn =
        (run.SIMINF.MIXTURE || run.SIMINF.PARTITION) && run.SPECIFICATIONS.MixtureCount == 0;
    if (run.NERR == 0 && !groups_drawn && mixture_route_not_built(run) != nullptr)
      not_available(run, "MIXTURE MODELS", Unavailable::Note, true);
  };
  REASINE = zav::REASINE;
  MIXSMU = zav::MIXSMU;
  MIXSUM = zav::MIXSUM;
  MIXSGMA = zav::MIXSGMA;
  MIXRITE = zav::MIXRITE;
  MIXGAMA = static_cast<void (*)(Run&, double*, int)>(zav::MIXGAMA);
  FACSUB = zav::FACSUB;
  FACFINL = zav::FACFINL;
  REGSUB = zav::REGSUB;
  SIMDEF = zav::SIMDEF;
  SIMUL = zav::SIMUL;
  CHKINIT = zav::CHKINIT;
  JAKBOO = zav::JAKBOO;
  CRBDAT = zav::CRBDAT;
  MCSTEP = zav::MCSTEP;
  SIMMIX = zav::SIMMIX;
  REPSUM = zav::REPSUM;
}

ServiceTable& services(Run& run) {
  if (!run.Services) run.Services = std::make_shared<ServiceTable>();
  return *run.Services;
}

}  // namespace zav
