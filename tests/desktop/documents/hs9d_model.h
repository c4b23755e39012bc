// HS9D: the nine ability tests with three correlated factors, as a path
// diagram gives them: V1..V9, F1..F3 (variances fixed at 1), E1..E9 (free
// variances), free loadings F1 -> V1..V3, F2 -> V4..V6, F3 -> V7..V9, errors
// fixed at 1, free covariances of the factors. The tables are laid out as
// the diagram build lays them: factors in term columns 1..3, measured
// variables 4..12, errors in column 13; independent indices F1..F3 then
// E1..E9.
#pragma once

#include <array>
#include <cstring>
#include <string>

#include "documents/model_contents.h"

namespace hs9d {

inline const char* const kNames[9] = {"VISPERC",  "CUBES",    "LOZENGES", "PARCOMP", "SENCOMP",
                                      "WORDMEAN", "SPEEDADD", "SPEEDDOT", "SPEEDCAP"};

inline TermCell term(std::int32_t dKind, std::int32_t dNumber, std::int32_t pKind, std::int32_t pNumber,
                     std::int32_t state, double value) {
  TermCell c;
  c.dependentKind = dKind;
  c.dependentNumber = dNumber;
  c.predictorKind = pKind;
  c.predictorNumber = pNumber;
  c.state = state;
  c.value = value;
  c.marked = 1;
  c.cleared20 = 0;
  return c;
}

inline LabelEntry label(const std::string& labelText, const std::string& code, std::int16_t number,
                        std::int32_t kind) {
  LabelEntry e;
  e.set_label(labelText);
  e.set_code_name(code);
  e.number = number;
  e.kind = kind;
  return e;
}

inline ModelContents model() {
  ModelContents m;
  ModelGroup g;
  ModelGroupRecord& r = g.record;
  set(r, SpecificationsRecord::title, "Nine ability tests, three correlated factors");
  set(r, SpecificationsRecord::dataFile, "hs9.dat");
  set(r, SpecificationsRecord::variableCount, 9);
  set(r, SpecificationsRecord::caseCount, 301);
  set(r, SpecificationsRecord::inputKind, 3);
  set(r, SpecificationsRecord::methodFamily, 2);
  set(r, TechnicalRecord::technicalOn, 1);
  set(r, TechnicalRecord::convOn, 1);
  set(r, TechnicalRecord::conv, 0.000001);
  set(r, GroupRecordHeader::groupModelDone, 1);
  GroupDataHeader h;
  h.bytes[120] = 9;
  for (const char* n : kNames) {
    std::array<char, kNameSlotSize> slot{};
    std::memcpy(slot.data(), n, std::strlen(n));
    h.names.push_back(slot);
  }
  g.set_data_header(h);
  m.groupList.push_back(std::move(g));

  GroupEquationTable& t = m.equationTables[0];
  t.rebuilt = 1;
  t.make_tables(9, 3, 0);  // R = W = 13
  for (int i = 1; i <= 9; ++i) {
    const int f = (i - 1) / 3 + 1;
    *t.term(i, f) = term(kKindV, i, kKindF, f, kStateFree, kNoValue);
    *t.term(i, 13) = term(kKindV, i, kKindE, i, kStateFixed, 1.0);
    t.term(i, 1)->dependentNumber = i;
  }
  for (int f = 1; f <= 3; ++f) {
    *t.variance(f, f) = term(kKindF, f, kKindF, f, kStateFixed, 1.0);
    t.independentLabels[static_cast<std::size_t>(f - 1)] =
        label("F" + std::to_string(f), "F" + std::to_string(f), static_cast<std::int16_t>(f), kKindF);
  }
  t.independentLabels[0].set_label("VISUAL");
  for (int e = 1; e <= 9; ++e) {
    *t.variance(3 + e, 3 + e) = term(kKindE, e, kKindE, e, kStateFree, kNoValue);
    t.independentLabels[static_cast<std::size_t>(2 + e)] =
        label("E" + std::to_string(e), "E" + std::to_string(e), static_cast<std::int16_t>(e), kKindE);
  }
  // Covariance links F1 -> F2, F1 -> F3, F2 -> F3: the head first.
  *t.variance(2, 1) = term(kKindF, 2, kKindF, 1, kStateFree, kNoValue);
  *t.variance(3, 1) = term(kKindF, 3, kKindF, 1, kStateFree, kNoValue);
  *t.variance(3, 2) = term(kKindF, 3, kKindF, 2, kStateFree, kNoValue);
  // Codes: loadings numbered row-major in Gamma, error positions left 0.
  t.gammaRows = t.betaRows = t.betaColumns = 9;
  t.gammaCodes.assign(9 * 12, 0);
  for (int i = 1; i <= 9; ++i) t.gammaCodes[static_cast<std::size_t>((i - 1) * 12 + (i - 1) / 3)] = i;
  t.betaCodes.assign(81, 0);
  for (int i = 1; i <= 9; ++i) {
    const std::string v = "V" + std::to_string(i);
    t.dependentRowLabels[static_cast<std::size_t>(i - 1)] = label(v, v, 0, 0);
    t.dependentColumnLabels[static_cast<std::size_t>(i - 1)] = label(v, v, 0, 0);
    t.variableNumbers[static_cast<std::size_t>(i - 1)] = i;
  }
  GroupCovarianceTable& c = m.covarianceTables[0];
  c.dependentFlags = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
  c.dependentMeasured = 9;
  c.independentFactors = 3;
  c.freeGammaCount = 9;
  c.freePhiCount = 12;
  c.variancesWanted = 1;
  m.variableMap.selectedVariables = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  m.variableMap.factorNumbers = {1, 2, 3};
  return m;
}

}  // namespace hs9d
