// /RELIABILITY, /FACTOR, the /STANDARD DEVIATIONS and /MEANS headings of a
// MUML group, and /SIMULATION. A code without its text writes no keyword, so
// zavcalc's default applies.
#include "documents/command_text_sections.h"

// Nothing is written for a group with reliability off, even if its scale list still holds
// variables.
void WriteReliability(CommandText& out, const GroupText& g) {
  if (!get(g.group.record, ReliabilityRecord::reliabilityOn)) return;
  out.line("/RELIABILITY");
  WriteVariableList(out, "SCALE=", g.group.scaleVariables);
}

// Writes how many factors to take, then extraction, rotation, loading threshold, CFA switches and
// variables. Each code is range-checked before it indexes its table.
void WriteFactor(CommandText& out, const GroupText& g) {
  using namespace EFARecord;
  const ModelGroupRecord& r = g.group.record;
  if (!get(r, efaOn)) return;
  out.line("/FACTOR");
  // The method decides which stored numbers count: 0 uses the cycles and percentile, 1 the
  // eigenvalue, 2 the factor count. Other codes write no COMPONENT line.
  switch (get(r, factorCountMethod)) {
    case 0: {
      static const char* const kDistributions[] = {"UNIFORM;", "NORMAL;", "BOOTSTRAP;"};
      const int d = get(r, paDistribution);
      out.item("COMPONENT=PA; ");
      // An unknown distribution drops only this item; COMPONENT, CYCLE and PERCENT still share the
      // line.
      if (d >= 0 && d <= 2) out.item(std::string("DISTRIBUTION=") + kDistributions[d]);
      out.item(" CYCLE=" + format_int(get(r, paCycles)) + ";");
      out.item(" PERCENT=" + format_fixed(get(r, paPercentile), 6, 2) + ";");
      out.end_line();
      break;
    }
    case 1:
      out.item("COMPONENT=K1;");
      out.item(" EIGENVALUE=" + format_fixed(get(r, eigenvalueThreshold), 6, 2) + ";");
      out.end_line();
      break;
    case 2:
      out.item("COMPONENT=FA;");
      out.item(" NFACTOR=" + format_int(get(r, aprioriFactorCount)) + ";");
      out.end_line();
      break;
    default:
      break;
  }
  static const char* const kMethods[] = {"PCA;", "LS;", "ML;", "LJIFFY;"};
  const int method = get(r, extractionMethod);
  if (method >= 0 && method <= 3) out.line(std::string("METHOD=") + kMethods[method]);
  static const char* const kRotations[] = {
      "VARIMAX;",
      "QUARTIMAX;",
      "EQUAMAX;",
      "ORTHO-BLIQUE;",
      "OBLISIM;",
      "DQ;  !Direct Quartmin",
      "DO;  !Direct Oblimin",
      "OS;  !Orthosim",
      "BCONCAVE;",
      "GEOMIN;",
      "BF;  !Bi-factor Orthogonal",
      "BO;  !Bi-factor Oblique",
      "LOWER;",
      "PPFP;",
      "NONE;",
  };
  const int rotation = get(r, rotationMethod);
  // The position in the table is the stored code, so entries must not be reordered. Code 5 gives
  // "ROTATE=DQ;  !Direct Quartmin", with the note after "!" going into the text as well.
  if (rotation >= 0 && rotation <= 14) out.line(std::string("ROTATE=") + kRotations[rotation]);
  out.line("LOADING=" + format_fixed(get(r, loadingThreshold), 6, 2) + ";");
  // CFA is written either way, while FCORR appears only when switched on; both go on one line,
  // closed by end_line.
  out.item(get(r, cfaOn) ? "CFA=YES; " : "CFA=NO; ");
  if (get(r, factorCorrOn)) out.item("FCORR=YES; ");
  out.end_line();
  WriteVariableList(out, "USE=", g.group.useVariables);
}

// Needs both the multilevel switch and the MUML bit in optionFlags. The cast to unsigned makes the
// mask test independent of the sign of the stored value.
void WriteMultilevelMoments(CommandText& out, const GroupText& g) {
  const ModelGroupRecord& r = g.group.record;
  if (!get(r, SpecificationsRecord::multilevelOn) ||
      !(static_cast<std::uint32_t>(get(r, SpecificationsRecord::optionFlags)) &
        SpecificationsRecord::kMultilevelMuml))
    return;
  out.line("/STANDARD DEVIATIONS");
  out.line("/MEANS");
}

// The type selects its own items first; replications, seed and save mode follow for every type,
// even an unknown one.
void WriteSimulation(CommandText& out, const GroupText& g) {
  using namespace SimulationRecord;
  const ModelGroupRecord& r = g.group.record;
  if (!get(r, simulationOn)) return;
  out.line("/SIMULATION");
  switch (get(r, simulationType)) {
    case 0: {
      // The population code matters only for type 0. A value other than 0 or 1 writes no
      // POPULATION item, but contamination and missing data are still handled.
      const int pop = get(r, population);
      if (pop == 0) out.line("POPULATION=MODEL;");
      if (pop == 1) out.line("POPULATION=MATRIX;");
      // zavcalc reads the proportion first, then the factor.
      if (get(r, contaminateOn))
        out.line("CONTAMINATE=" + format_fixed(get(r, contaminationPercent), 0, 2) + "," +
                 format_fixed(get(r, contaminationFactor), 0, 2) + ";");
      if (get(r, missingOn)) out.line("MISSING=" + format_fixed(get(r, missingRatio), 0, 2) + ";");
      break;
    }
    case 1:
      out.line("BOOTSTRAP=" + format_int(get(r, sampleSize)) + ";");
      break;
    case 2:
      out.line("JACKKNIFE;");
      break;
    case 3:
      // Uses the same sampleSize field as the bootstrap case, so with 200 stored, type 1 gives
      // "BOOTSTRAP=200;" and type 3 gives "MBB=200;".
      out.line("MBB=" + format_int(get(r, sampleSize)) + ";");
      break;
    default:
      break;
  }
  out.line("REPLICATIONS=" + format_int(get(r, replications)) + ";");
  out.line("SEED=" + format_fixed(get(r, seed), 0, 1) + ";");
  const int mode = get(r, saveMode);
  if (mode == 0) out.line("SAVE=NO;");
  if (mode == 1) out.line("SAVE=SEPARATE;");
  if (mode == 2) out.line("SAVE=CONCATENATE;");
  // Only the two modes that save data need a file prefix; mode 0 writes "SAVE=NO;" and no DATA
  // item.
  if (mode == 1 || mode == 2) {
    const std::string prefix = get(r, dataPrefix);
    // The stored prefix is checked as it is, and "SIM" replaces it only when it is empty: "run"
    // gives DATA='run'; and an empty one that passes gives DATA='SIM';.
    if (out.check(g.groupIndex, prefix, TextRole::kQuoted))
      out.line("DATA='" + (prefix.empty() ? std::string("SIM") : prefix) + "';");
  }
}
