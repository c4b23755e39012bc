// The model of a path diagram. Variables are numbered by kind (V's and F's
// by ascending number, V999 the last V), dependent ones (those with the
// diagram's dependent mark) get a dependent index (V's, then F's), the
// others an independent index (V's with V999 last, F's, E's, D's). Paths
// become terms of the term table, variances and covariances cells of the
// triangle; then the free parameters are numbered in Phi, Beta and Gamma.
// One number is given per free place: every link or symbol at that place
// gets it, so two links at one place share their parameter.
#include "documents/model_from_diagram.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>

namespace {

// Passes null on for a link end without a component; callers test the result before using it.
CZAVDgmVarianceSpec* spec_of(DiagramComponent* c) { return c ? c->GetVarianceSpec() : nullptr; }

// Link types 0 and 2 are paths, 1 and 3 covariances; a link of any other type is passed over by
// both passes. The link spec is not tested here, so callers check GetLinkSpec() first.
bool is_path(DiagramComponent* link) {
  const std::int32_t t = link->GetLinkSpec()->GetLinkType();
  return t == 0 || t == 2;
}

bool is_covariance(DiagramComponent* link) {
  const std::int32_t t = link->GetLinkSpec()->GetLinkType();
  return t == 1 || t == 3;
}

// The start text's value: "*" is no value; otherwise its leading number (0
// when there is none), read in the C locale.
double start_value(const std::string& text) {
  if (text == "*") return kNoValue;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  while (first < last && *first == ' ') ++first;
  // std::from_chars accepts no leading plus sign, so it is stepped over. "+0.5" gives 0.5 and
  // "1.5x" gives 1.5, while "abc" and a number out of range give 0.
  if (first < last && *first == '+') ++first;
  double v = 0.0;
  const auto r = std::from_chars(first, last, v);
  return r.ec == std::errc() ? v : 0.0;
}

// Fills a cell for a path, a covariance or a variance. Clearing `next` cuts off whatever was
// chained to the cell, so a further term of the same place goes into a cell of its own, as the
// path loop does. The mark is what tells that loop that a cell is taken.
void set_term(TermCell& cell, const CZAVDgmVarianceSpec& tail, const CZAVDgmVarianceSpec& head, double value,
              std::int32_t state, std::int32_t dependentKind) {
  cell.marked = 1;
  cell.cleared20 = 0;
  cell.cleared32 = kNoValue;
  cell.next.reset();
  cell.predictorNumber = tail.GetNumber();
  cell.dependentNumber = head.GetNumber();
  cell.value = value;
  cell.predictorKind = tail.GetKind();
  cell.dependentKind = dependentKind;
  cell.state = state;
}

// A null symbol counts as not dependent, so a link end can be passed without a test.
bool dependent(const CZAVDgmVarianceSpec* s) { return s && s->GetDependentFlag() != 0; }

// The 1-based position of `number` in the sorted list.
int position(const std::vector<std::int32_t>& sorted, std::int32_t number) {
  // lower_bound needs the list sorted. A number that is not in it gives 0, and a repeated number
  // gives its first place: in {1, 3, 3, 7} the 3 is at 2 and the 7 at 4.
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), number);
  return it != sorted.end() && *it == number ? static_cast<int>(it - sorted.begin()) + 1 : 0;
}

// The pointers stay owned by the diagram; the indices and free numbers set through them are stored
// in its symbols.
std::vector<CZAVDgmVarianceSpec*> symbols_of(const DgmComponentList& list) {
  std::vector<CZAVDgmVarianceSpec*> out;
  for (DiagramComponent* c : list)
    if (c->IsSymbol() && c->GetVarianceSpec()) out.push_back(c->GetVarianceSpec());
  return out;
}

// The term-table row of a dependent V or F head; 0 for any other head.
int row_of(const CZAVDgmVarianceSpec& head, int nV) {
  // Relies on the kind indices that BuildModelFromDiagram sets beforehand. With nV = 3, the second
  // F gets row 3 + 2 = 5.
  if (head.GetKind() == kKindV && head.GetNumber() != kConstantNumber) return head.GetKindIndex();
  if (head.GetKind() == kKindF) return nV + head.GetKindIndex();
  return 0;
}

}  // namespace

// Flattens nested groups depth first, in child order. A group itself is not listed, only what it
// contains; labels are left out, and null children are skipped.
void CollectGroupComponents(const DiagramComponent& group, DgmComponentList& list) {
  for (int k = 0; k < group.GetChildCount(); ++k) {
    DiagramComponent* child = group.GetChild(k);
    if (!child) continue;
    const std::string type = child->GetTypeName();
    if (type == "Group")
      CollectGroupComponents(*child, list);
    else if (type != "Label")
      list.push_back(child);
  }
}

void CollectDgmComponents(const DiagramComponent& container, DgmComponentList& list) {
  CollectGroupComponents(container, list);
}

// Works in two passes over the symbols, since an index can be given only when all numbers of its
// kind are collected and sorted. Then come the tables, and last the free numbers, which read both
// the indices and the tables. Only slot 0 of the tables and the first group's record are filled.
void BuildModelFromDiagram(ModelContents& contents, DiagramComponent* model,
                           std::optional<int> sheetVariables) {
  if (!model || contents.groupList.empty()) return;
  DgmComponentList components;
  CollectDgmComponents(*model, components);
  ModelVariableMap& map = contents.variableMap;
  map.selectedVariables.clear();
  map.factorNumbers.clear();
  // Without a sheet count the map keeps the number of available variables it had.
  if (sheetVariables) map.availableVariables = *sheetVariables;

  // Numbers by kind, each list sorted.
  std::vector<std::int32_t> vs, fs, dv, iv, df, inf, es, ds;
  bool constant = false;
  for (CZAVDgmVarianceSpec* s : symbols_of(components)) {
    const bool dep = dependent(s);
    switch (s->GetKind()) {
      case kKindV:
        vs.push_back(s->GetNumber());
        (dep ? dv : iv).push_back(s->GetNumber());
        // The constant takes part in the equations only as an independent variable, so a V999 with
        // the dependent mark does not turn it on.
        if (!dep && s->GetNumber() == kConstantNumber) constant = true;
        break;
      case kKindF:
        fs.push_back(s->GetNumber());
        (dep ? df : inf).push_back(s->GetNumber());
        break;
      case kKindE:
        es.push_back(s->GetNumber());
        break;
      case kKindD:
        ds.push_back(s->GetNumber());
        break;
      default:
        break;
    }
  }
  for (auto* list : {&vs, &fs, &dv, &iv, &df, &inf, &es, &ds}) std::sort(list->begin(), list->end());
  // Sizes of the blocks of indices that come before the later kinds. With independent V1, V2 and
  // V999, one independent F, and E1 and E2, IV is 3, IF is 1 and NE is 2: V999 gets 3, the F 4, E2
  // gets 3 + 1 + 2 = 6 and the first D 3 + 1 + 2 + 1 = 7.
  const int DV = static_cast<int>(dv.size()), IV = static_cast<int>(iv.size());
  const int IF = static_cast<int>(inf.size()), NE = static_cast<int>(es.size());
  for (CZAVDgmVarianceSpec* s : symbols_of(components)) {
    const bool dep = dependent(s);
    const std::int32_t n = s->GetNumber();
    switch (s->GetKind()) {
      case kKindV:
        s->SetKindIndex(position(vs, n));
        if (dep)
          s->SetDependentIndex(position(dv, n));
        else
          s->SetIndependentIndex(position(iv, n));
        break;
      case kKindF:
        s->SetKindIndex(position(fs, n));
        // Dependent F's continue after the dependent V's: with 2 dependent V's, the first
        // dependent F has index 3.
        if (dep)
          s->SetDependentIndex(DV + position(df, n));
        else
          s->SetIndependentIndex(IV + position(inf, n));
        break;
      case kKindE:
        s->SetIndependentIndex(IV + IF + position(es, n));
        break;
      case kKindD:
        s->SetIndependentIndex(IV + IF + NE + position(ds, n));
        break;
      default:
        break;
    }
  }
  const int c = constant ? 1 : 0;
  // V999 is at the end of the sorted list, so leaving off the last element removes the constant:
  // {1, 2, 5, 999} gives the selected variables {1, 2, 5}.
  const int selected = static_cast<int>(vs.size()) - c;
  map.selectedVariables.assign(vs.begin(), vs.begin() + selected);
  map.factorNumbers = fs;

  // Must come before the numbering, which looks for its free places in the cells and dependent
  // flags that this call sets.
  BuildTablesFromDiagram(contents, components, c);
  NumberFreeParameters(contents, components, c);

  contents.equationTables[0].variableNumbers = map.selectedVariables;
  contents.covarianceTables[0].variancesWanted = 1;
  ModelGroupRecord& first = contents.groupList.front().record;
  set(first, GroupRecordHeader::groupModelDone, 1);
  set(first, EquationBuildSettings::modelVariableCount, selected);
  set(first, EquationBuildSettings::modelFactorCount, static_cast<std::int32_t>(fs.size()));
  // Turned on when the model does not use as many variables as are available; the switch is not
  // turned off here in the other case.
  if (map.availableVariables != selected) set(first, EquationBuildSettings::chooseVariables, 1);
  if (contents.covarianceTables[0].hasConstant == 1) set(first, SpecificationsRecord::analysisKind, 4);
}

// Expects the variable map and the symbols' indices to be ready. The paths come first, because the
// dependent flags are derived from the finished term table.
void BuildTablesFromDiagram(ModelContents& contents, const DgmComponentList& components, int c) {
  const int nV = static_cast<int>(contents.variableMap.selectedVariables.size());
  const int nF = static_cast<int>(contents.variableMap.factorNumbers.size());
  GroupEquationTable& t = contents.equationTables[0];
  t.workBuffer.clear();
  t.rebuilt = 1;
  // Has to come before any term() or variance() call below, since it lays out the table for these
  // counts.
  t.make_tables(nV, nF, c);
  const int W = t.stride();

  // Paths: a term of the head's equation in the tail's column.
  for (DiagramComponent* link : components) {
    if (!link->IsLink() || !link->GetLinkSpec() || !is_path(link)) continue;
    const CZAVDgmVarianceSpec* T = spec_of(link->GetLinkEnd(0));
    const CZAVDgmVarianceSpec* H = spec_of(link->GetLinkEnd(1));
    if (!T || !H) continue;
    // Column order: the constant if there is one, the F's, the V's, then one shared column W for
    // errors and disturbances. With c = 1, nF = 2 and nV = 3, V999 is in column 1, the F's in 2
    // and 3, the V's in 4 to 6, and W is 7. Column 0 stands for no column.
    int column = 0;
    if (T->GetKind() == kKindV) column = T->GetNumber() == kConstantNumber ? 1 : c + nF + T->GetKindIndex();
    if (T->GetKind() == kKindF) column = c + T->GetKindIndex();
    if (T->GetKind() == kKindE || T->GetKind() == kKindD) column = W;
    const int row = row_of(*H, nV);
    TermCell* cell = t.term(row, column);
    if (row < 1 || column < 1 || column > W || !cell) continue;  // no row or column for it
    // Several terms can fall on one place, above all in column W, where E1 and E2 of the same
    // equation meet. The first uses the table's cell; each later one is appended at the end of its
    // chain, so none is overwritten.
    if (cell->marked) {
      TermCell* last = cell;
      while (last->next) last = last->next.get();
      last->next = std::make_unique<TermCell>();
      cell = last->next.get();
    }
    const CZAVDgmLinkSpec& s = *link->GetLinkSpec();
    set_term(*cell, *T, *H, start_value(s.GetStartValue()), s.GetFreeFlag() ? kStateFree : kStateFixed,
             H->GetKind() == kKindV ? 0 : 1);
    // The row's first cell carries the number of the dependent variable even when the equation has
    // no term in column 1.
    t.term(row, 1)->dependentNumber = H->GetNumber();
  }

  // Which rows are dependent.
  GroupCovarianceTable& cov = contents.covarianceTables[0];
  cov = GroupCovarianceTable{};
  cov.dependentFlags.assign(static_cast<std::size_t>(nV + nF + c), 0);
  cov.hasConstant = c;
  cov.variancesWanted = 1;
  // A row counts as dependent when one of its cells is a parameter, whatever the symbol's mark
  // says. Rows 1 to nV are V's, the later ones F's; with c = 1 the last flag, the constant's,
  // stays 0.
  for (int i = 1; i <= nV + nF; ++i) {
    bool any = false;
    for (int j = 1; j <= W && !any; ++j) any = t.term(i, j)->is_parameter();
    if (!any) continue;
    cov.dependentFlags[static_cast<std::size_t>(i - 1)] = 1;
    (i <= nV ? cov.dependentMeasured : cov.dependentFactors) += 1;
  }
  cov.independentMeasured = nV - cov.dependentMeasured;
  cov.independentFactors = nF - cov.dependentFactors;

  // Variances of the independent variables and their labels.
  for (CZAVDgmVarianceSpec* s : symbols_of(components)) {
    if (s->GetDependentFlag() != 0) continue;
    const int i = s->GetIndependentIndex();
    TermCell* cell = t.variance(i, i);
    if (!cell) continue;
    // Modes 1 and 2 make the variance fixed and mode 3 free; any other mode leaves the cell with
    // no parameter.
    const std::int32_t mode = s->GetVarianceMode();
    set_term(*cell, *s, *s, start_value(s->GetStartValue()),
             mode == 1 || mode == 2 ? kStateFixed
             : mode == 3            ? kStateFree
                                    : kStateNone,
             s->GetKind());
    if (static_cast<std::size_t>(i - 1) < t.independentLabels.size()) {
      LabelEntry& label = t.independentLabels[static_cast<std::size_t>(i - 1)];
      label.kind = s->GetKind();
      // Narrowed to 16 bits, the width that a label's number also has in the model file.
      label.number = static_cast<std::int16_t>(s->GetNumber());
      label.set_label(s->GetLabel());
      label.set_code_name(s->GetCodeName());
    }
  }
  // Covariances: the head first.
  for (DiagramComponent* link : components) {
    if (!link->IsLink() || !link->GetLinkSpec() || !is_covariance(link)) continue;
    const CZAVDgmVarianceSpec* T = spec_of(link->GetLinkEnd(0));
    const CZAVDgmVarianceSpec* H = spec_of(link->GetLinkEnd(1));
    if (!T || !H) continue;
    const int a = T->GetIndependentIndex(), b = H->GetIndependentIndex();
    // A dependent symbol gets no independent index, and two ends with the same index would land on
    // the diagonal, where the variance is kept.
    if (dependent(T) || dependent(H) || a == b) continue;  // no cell for it
    // Only the lower triangle is used, so the larger index is the row: indices 2 and 5 meet at (5,
    // 2) whichever end is the tail.
    TermCell* cell = t.variance(std::max(a, b), std::min(a, b));
    if (!cell) continue;
    const CZAVDgmLinkSpec& s = *link->GetLinkSpec();
    set_term(*cell, *T, *H, start_value(s.GetStartValue()), s.GetFreeFlag() ? kStateFree : kStateFixed,
             H->GetKind());
  }
}

// Numbers each matrix from 1 with a counter of its own. It reads the cells' states and the
// dependent flags, so it has to run after BuildTablesFromDiagram, and it writes the results both
// to the code tables and back to the diagram's symbols and links.
void NumberFreeParameters(ModelContents& contents, const DgmComponentList& components, int c) {
  const ModelVariableMap& map = contents.variableMap;
  const int nV = static_cast<int>(map.selectedVariables.size());
  const int nF = static_cast<int>(map.factorNumbers.size());
  GroupEquationTable& t = contents.equationTables[0];
  GroupCovarianceTable& cov = contents.covarianceTables[0];
  const std::vector<CZAVDgmVarianceSpec*> symbols = symbols_of(components);
  std::vector<DiagramComponent*> links;
  for (DiagramComponent* k : components)
    if (k->IsLink() && k->GetLinkSpec()) links.push_back(k);

  // 1. Phi, in packed order.
  const int n = c + nV + nF + 1;
  int phi = 0;
  // Goes row by row through the lower triangle. If (1,1), (2,1) and (2,2) are all free they get 1,
  // 2 and 3, so the covariance is numbered between the two variances.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      const TermCell* cell = t.variance(i, j);
      if (!cell || cell->state != kStateFree) continue;
      // Counted once for the cell and not for each link, which is what lets several links at this
      // place share the number.
      ++phi;
      if (i == j) {
        for (CZAVDgmVarianceSpec* s : symbols)
          if (!dependent(s) && s->GetIndependentIndex() == i) s->SetFreeNumber(phi);
      } else {
        for (DiagramComponent* link : links) {
          if (!is_covariance(link) || !link->GetLinkSpec()->GetFreeFlag()) continue;
          const CZAVDgmVarianceSpec* T = spec_of(link->GetLinkEnd(0));
          const CZAVDgmVarianceSpec* H = spec_of(link->GetLinkEnd(1));
          if (!T || !H) continue;
          const int a = T->GetIndependentIndex(), b = H->GetIndependentIndex();
          if (std::max(a, b) == i && std::min(a, b) == j) {
            link->GetLinkSpec()->SetFreeNumber(phi);
            link->GetLinkSpec()->SetMatrixCode(0);
          }
        }
      }
    }
  }
  cov.freePhiCount = phi;

  // 2. Sizes.
  const int M = cov.dependentMeasured + cov.dependentFactors;
  t.gammaRows = t.betaRows = t.betaColumns = M;
  // Together with the square Beta this is the shape that the model file reader insists on:
  // variables plus factors plus constant columns, and as many rows as there are dependent
  // variables.
  t.gammaColumns = c + nV + nF;
  t.gammaCodes.assign(static_cast<std::size_t>(M * t.gammaColumns), 0);
  t.betaCodes.assign(static_cast<std::size_t>(M * M), 0);
  // Sized for all variables and factors although only the first M entries get a text, because the
  // file stores that many labels.
  t.dependentRowLabels.assign(static_cast<std::size_t>(nV + nF), LabelEntry{});
  t.dependentColumnLabels.assign(static_cast<std::size_t>(nV + nF), LabelEntry{});

  // The dependent rows in order, and each one's term column.
  std::vector<int> rows;
  // Ascending order puts the dependent V's before the dependent F's, and the list has M entries,
  // as M was counted from the same flags.
  for (int i = 1; i <= nV + nF; ++i)
    if (cov.dependentFlags[static_cast<std::size_t>(i - 1)] == 1) rows.push_back(i);
  // The column in which a row's own variable appears as a predictor. With c = 1, nF = 2 and nV =
  // 3, row 2 (a V) is column 5 and row 5 (the second F) is column 3.
  const auto column_of_row = [&](int i) { return i <= nV ? c + nF + i : c + (i - nV); };
  // A free cell takes the next number, a fixed one gives -1 and anything else 0. As the counter
  // moves on each free cell, the order of the calls is the numbering, and calling it twice for one
  // cell would use up a number.
  const auto code_of = [](const TermCell* cell, int& counter) {
    if (!cell) return 0;
    if (cell->state == kStateFree) return ++counter;
    return cell->state == kStateFixed ? -1 : 0;
  };

  // 3. Beta codes and the dependent labels.
  int beta = 0;
  for (int r = 1; r <= M; ++r) {
    const int i = rows[static_cast<std::size_t>(r - 1)];
    for (int q = 1; q <= M; ++q)
      t.betaCodes[static_cast<std::size_t>((r - 1) * M + q - 1)] =
          code_of(t.term(i, column_of_row(rows[static_cast<std::size_t>(q - 1)])), beta);
    // The first dependentMeasured rows are V's, so `i` indexes the selected variables directly;
    // for F's, nV is taken off first. With selected variables {2, 5, 7}, row 2 is named "V5".
    const std::string name =
        r <= cov.dependentMeasured
            ? "V" + std::to_string(map.selectedVariables[static_cast<std::size_t>(i - 1)])
            : "F" + std::to_string(map.factorNumbers[static_cast<std::size_t>(i - nV - 1)]);
    for (auto* labels : {&t.dependentRowLabels, &t.dependentColumnLabels}) {
      (*labels)[static_cast<std::size_t>(r - 1)].set_label(name);
      (*labels)[static_cast<std::size_t>(r - 1)].set_code_name(name);
    }
  }
  cov.freeBetaCount = beta;

  // 5. Gamma codes: independent V's (V999 in column 1), then independent F's.
  std::vector<int> gammaColumns;  // term column of Gamma column q
  // The order must equal that of the independent indices, since paths later look up their code by
  // the tail's index. With nV = 3, nF = 1, c = 1 and only V1 dependent, the list is 4, 5, 1, 2 for
  // V2, V3, V999 and the F, whose indices are 1 to 4.
  for (int v = 1; v <= nV; ++v)
    if (cov.dependentFlags[static_cast<std::size_t>(v - 1)] == 0) gammaColumns.push_back(c + nF + v);
  if (c) gammaColumns.push_back(1);
  for (int f = 1; f <= nF; ++f)
    if (cov.dependentFlags[static_cast<std::size_t>(nV + f - 1)] == 0) gammaColumns.push_back(c + f);
  // Each equation's free error and disturbance terms follow its other
  // terms, in the order of their independent indices (E's, then D's, by
  // number), as zavcalc numbers its free parameters; the first one's code
  // stands at the equation's error position.
  std::map<std::tuple<int, int, int>, int> errorNumbers;  // (row, kind, number) -> free number
  int gamma = 0;
  for (int r = 1; r <= M; ++r) {
    const int row = rows[static_cast<std::size_t>(r - 1)];
    for (std::size_t q = 0; q < gammaColumns.size() && static_cast<int>(q) < t.gammaColumns; ++q)
      t.gammaCodes[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(t.gammaColumns) + q] =
          code_of(t.term(row, gammaColumns[q]), gamma);
    std::vector<const TermCell*> errors;
    // Follows the whole chain of the shared column, as one equation can have several error terms.
    // Fixed ones are left out and take no number.
    for (const TermCell* cell = t.term(row, t.stride()); cell; cell = cell->next.get())
      if (cell->marked && cell->state == kStateFree &&
          (cell->predictorKind == kKindE || cell->predictorKind == kKindD))
        errors.push_back(cell);
    std::sort(errors.begin(), errors.end(), [](const TermCell* a, const TermCell* b) {
      return std::pair(a->predictorKind, a->predictorNumber) <
             std::pair(b->predictorKind, b->predictorNumber);
    });
    for (std::size_t k = 0; k < errors.size(); ++k) {
      errorNumbers[{r, errors[k]->predictorKind, errors[k]->predictorNumber}] = ++gamma;
      // Each equation has an error position of its own behind the independent columns: with 4 of
      // them, equation 2 uses offset 5 in its row. Independent and dependent variables together
      // make up gammaColumns, so the position of the last equation is the last column.
      const std::size_t at = gammaColumns.size() + static_cast<std::size_t>(r - 1);
      if (k == 0 && static_cast<int>(at) < t.gammaColumns)
        t.gammaCodes[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(t.gammaColumns) + at] = gamma;
    }
  }
  cov.freeGammaCount = gamma;

  // 4. and 6. The matrix code and free number of every path: the number of
  // its place.
  for (DiagramComponent* link : links) {
    if (!is_path(link)) continue;
    const CZAVDgmVarianceSpec* T = spec_of(link->GetLinkEnd(0));
    const CZAVDgmVarianceSpec* H = spec_of(link->GetLinkEnd(1));
    // Only a path into a dependent symbol belongs to an equation; `r` is that symbol's dependent
    // index and has to match the row order used for the codes above.
    if (!T || !dependent(H)) continue;
    const int r = H->GetDependentIndex();
    CZAVDgmLinkSpec& s = *link->GetLinkSpec();
    if (r < 1 || r > M) continue;
    if (dependent(T)) {
      const int q = T->GetDependentIndex();
      // Matrix codes: 0 is Phi, 1 Gamma and 2 Beta. The code is set for fixed paths too; a free
      // number goes only to links that are free.
      s.SetMatrixCode(2);
      if (q >= 1 && q <= M) {
        const std::int32_t code = t.betaCodes[static_cast<std::size_t>((r - 1) * M + q - 1)];
        // Codes of -1 and 0 mark fixed and empty places and are not numbers, so only a positive
        // code is handed on.
        if (s.GetFreeFlag() && code > 0) s.SetFreeNumber(code);
      }
    } else if (T->GetKind() == kKindE || T->GetKind() == kKindD) {
      s.SetMatrixCode(1);
      // Error paths are looked up by equation, kind and number, because the code table holds only
      // the first free error term of each equation.
      const auto n = errorNumbers.find({r, T->GetKind(), T->GetNumber()});
      if (s.GetFreeFlag() && n != errorNumbers.end()) s.SetFreeNumber(n->second);
    } else {
      const int q = T->GetIndependentIndex();
      s.SetMatrixCode(1);
      if (q >= 1 && q <= t.gammaColumns) {
        const std::int32_t code =
            t.gammaCodes[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(t.gammaColumns) +
                         static_cast<std::size_t>(q - 1)];
        if (s.GetFreeFlag() && code > 0) s.SetFreeNumber(code);
      }
    }
  }
}
