// The default bindings of the run's service table.
#include "driver/services.h"

#include <type_traits>
#include <utility>

#include "base/base.h"
#include "driver/passes.h"

namespace zav {

namespace {

// The run among a service's arguments (the first Run& it finds).
template <class T>
Run* find_run(Run* found, T&&) {
  return found;
}
inline Run* find_run(Run* found, Run& run) { return found != nullptr ? found : &run; }

// The stand-in of a service whose subsystem is not built yet: an unnumbered
// NOTE naming what is missing. `fatal` raises NERR, so the job ends after
// the phase that needed the service; a service that only adds a later part
// of the results is left out with the note alone.
template <class R, class... A>
void stand_in(std::function<R(A...)>& entry, const char* capability, bool fatal) {
  entry = [capability, fatal](A... args) -> R {
    Run* run = nullptr;
    ((run = find_run(run, args)), ...);
    if (run != nullptr) not_available(*run, capability, Unavailable::Note, fatal);
    if constexpr (!std::is_void_v<R>) return R{};
  };
}

}  // namespace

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

  // Services whose subsystems are still to come. Those that would give the
  // model its data, moments or estimates end the job; those that only add
  // a later part of the results are left out.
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
  stand_in(REASINE, "MIXTURE MODELS", true);
  stand_in(MIXSMU, "MIXTURE MODELS", true);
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
