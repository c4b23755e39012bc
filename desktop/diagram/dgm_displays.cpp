/*
 * Carries out the diagram view's display commands by flipping words kept in the document and
 * applying the result to its symbols and links. RunDisplayCommand handles variable kinds and
 * labels itself, sends path and covariance visibility to toggle_link_words, and sends the number
 * displays to apply_number_display. The components are gathered from the model again for each
 * command, so no pointers are held between calls. RefreshNumberDisplay applies the stored number
 * words again without flipping them.
 */
#include "diagram/dgm_displays.h"

#include <cmath>
#include <limits>
#include <vector>

#include "common/dgm_settings_record.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_symbol.h"
#include "platform/resource_ids.h"

namespace {

using W = DgmDisplayWords;

// The pointers are borrowed from the model, so a Parts is good only until components are removed.
struct Parts {
  std::vector<CZAVDgmSym*> symbols;
  std::vector<CODLinkComponent*> links;
};

// Sorts a component into symbols or links and descends into groups, however deeply nested. Label
// children of a group are passed over.
void collect(CODComponent* c, Parts& parts) {
  if (auto* s = dynamic_cast<CZAVDgmSym*>(c)) {
    parts.symbols.push_back(s);
  } else if (auto* l = dynamic_cast<CODLinkComponent*>(c)) {
    // Links without a spec are dropped here, which is why the functions below can dereference
    // GetLinkSpec() unchecked.
    if (l->GetLinkSpec()) parts.links.push_back(l);
  } else if (c->GetType() == "Group") {
    for (int k = 0; k < c->ChildCount(); ++k)
      if (c->Child(k)->GetType() != "Label") collect(c->Child(k), parts);
  }
}

Parts parts_of(CZAVDgmDoc& doc) {
  Parts parts;
  CODModel& m = *doc.GetModel();
  for (int i = 0; i < m.ComponentCount(); ++i) collect(m.Component(i), parts);
  return parts;
}

// Link types 0 and 2 count as paths; every other type is treated as a covariance.
bool one_headed(const CODLinkComponent* l) {
  const int t = const_cast<CODLinkComponent*>(l)->GetLinkSpec()->GetLinkType();
  return t == 0 || t == 2;
}

int category(CODLinkComponent* l) { return CZAVDgmLinkSpec::GetLinkCategory(l); }

// The path kinds' categories are 0-5; the covariance kinds' are these.
bool covariance_kind_has(int kind, int cat) {
  // Kind 1 takes two categories, 1 and 2, so five kinds cover the six categories 0-3, 6 and 7.
  switch (kind) {
    case 0:
      return cat == 0;
    case 1:
      return cat == 1 || cat == 2;
    case 2:
      return cat == 3;
    case 3:
      return cat == 6;
    default:
      return cat == 7;
  }
}

// Shows or hides one kind of path or covariance, or with a negative kind all of that side. Links
// outside the selection keep their visibility.
void set_links(Parts& parts, bool paths, int kind, bool on) {
  for (CODLinkComponent* l : parts.links) {
    // Paths and covariances share the category numbers 0-3, so the two must be separated before
    // the category is compared.
    if (one_headed(l) != paths) continue;
    const int cat = category(l);
    const bool member = kind < 0 ? (paths ? cat <= 5 : cat <= 3 || cat == 6 || cat == 7)
                                 : (paths ? cat == kind : covariance_kind_has(kind, cat));
    if (member) l->SetVisible(on);
  }
}

// Show all, hide all and one kind, for paths (6 kinds) or covariances (5).
void toggle_link_words(CZAVDgmDoc& doc, bool paths, int which) {
  W& w = doc.GetDisplayWords();
  const int showAll = paths ? W::kShowAllPaths : W::kShowAllCovariances;
  const int hideAll = paths ? W::kHideAllPaths : W::kHideAllCovariances;
  const int first = paths ? W::kPathKinds : W::kCovarianceKinds;
  const int count = paths ? 6 : 5;
  Parts parts = parts_of(doc);
  // -1 flips Show all and -2 flips Hide all, and the other is forced to the opposite. Choosing
  // Hide all while it is on therefore shows everything, and the kind words follow.
  if (which == -1 || which == -2) {
    if (which == -1) {
      w[showAll] = !w[showAll];
      w[hideAll] = !w[showAll];
    } else {
      w[hideAll] = !w[hideAll];
      w[showAll] = !w[hideAll];
    }
    for (int k = 0; k < count; ++k) w[first + k] = w[showAll];
    set_links(parts, paths, -1, w[showAll] != 0);
    return;
  }
  const int word = first + which;
  w[word] = !w[word];
  // Counts the kinds that are on after the flip, to keep the two "all" words in step. Starting
  // with all six paths shown, the first one turned off leaves 5 and clears Show all; the sixth
  // leaves 0 and sets Hide all. Turning one back on clears Hide all.
  int on = 0;
  for (int k = 0; k < count; ++k) on += w[first + k] != 0;
  if (w[word]) {
    w[hideAll] = 0;
    if (on == count) w[showAll] = 1;
  } else if (on == 0) {
    w[hideAll] = 1;
  } else {
    w[showAll] = 0;
  }
  set_links(parts, paths, which, w[word] != 0);
}

// A fixed value: an integral value within int range as that integer.
std::string fixed_value_text(double v) {
  // The range test comes before the cast because converting an out-of-range double to int is
  // undefined. 1.0 gives "1", while 0.5, infinity and NaN go to dgm_fixed2.
  if (std::floor(v) == v && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
    return std::to_string(static_cast<int>(v));
  return dgm_fixed2(v);
}

// Puts the text for one number word on every link, or removes it when on is false. Symbols take
// part in the first three displays; parameter labels concern links only.
void apply_number_display(CZAVDgmDoc& doc, int word, bool on) {
  Parts parts = parts_of(doc);
  for (CZAVDgmSym* s : parts.symbols) {
    if (word == W::kStartValues) s->ShowStartValue(on);
    if (word == W::kEstimates) s->ShowEstimate(on);
    if (word == W::kStandardized) s->ShowStartValue(true);
  }
  for (CODLinkComponent* l : parts.links) {
    const std::string text = on ? LinkDisplayText(*l->GetLinkSpec(), word) : std::string();
    // Empty text means the display is off or this link has no value for it. Either way an old
    // label is removed, so no number from another display lingers.
    if (text.empty()) {
      if (l->GetLinkLabel()) l->SetLinkLabel(nullptr);
      continue;
    }
    // Start values are drawn at size 10, estimates at 8, and standardized values and parameter
    // labels at 7.
    const int reduce = word == W::kStartValues ? 0 : word == W::kEstimates ? 2 : 3;
    // The size is compared too, because two displays can give the same text: a start value "1" at
    // size 10 and a fixed estimate "1" at size 8.
    if (l->GetLinkLabel() && l->GetLinkLabel()->GetText() == text &&
        l->GetLinkLabel()->GetFontSize() == 10 - reduce)
      continue;  // already shown: no change
    auto label = std::make_unique<CODLabelComponent>();
    label->SetFontName("Times New Roman");
    label->SetFontSize(10 - reduce);
    label->SetText(text);
    const CODPoint c = control_point(l->GetBounds(), 8);
    // The label starts as an empty box at the link's control point and SizeToText then sizes it,
    // so font and text are set first.
    label->SetBounds({c.x, c.y, c.x, c.y});
    label->SizeToText(8);
    l->SetLinkLabel(std::move(label));
  }
}

}  // namespace

std::string LinkDisplayText(const CZAVDgmLinkSpec& spec, int word) {
  const bool free = spec.GetFree() == 1;
  switch (word) {
    case W::kStartValues:
      return spec.GetStartValue();
    case W::kEstimates:
      if (spec.GetValue() == kDgmNoValue) return {};
      // Only fixed parameters drop the decimals of a whole number; a free estimate keeps the
      // dgm_fixed2 form.
      return free ? dgm_fixed2(spec.GetValue()) : fixed_value_text(spec.GetValue());
    case W::kStandardized:
      // No value yet, or the fixed link's -9.0 that the import leaves.
      if (spec.GetStandardized() == kDgmNoValue || (!free && spec.GetStandardized() == -9.0)) return {};
      // The star marks a free parameter.
      return dgm_fixed2(spec.GetStandardized()) + (free ? "*" : "");
    case W::kParameterLabels:
      return spec.GetName();
    default:
      return {};
  }
}

int DisplayWordOf(int id) {
  switch (id) {
    case cmd::kViewStartValues:
      return W::kStartValues;
    case cmd::kViewEstimates:
      return W::kEstimates;
    case cmd::kViewStandardized:
      return W::kStandardized;
    case cmd::kViewParameterLabels:
      return W::kParameterLabels;
    case cmd::kViewLabels:
      return W::kLabels;
    case cmd::kViewShowAllPaths:
      return W::kShowAllPaths;
    case cmd::kViewHideAllPaths:
      return W::kHideAllPaths;
    case cmd::kViewShowAllCovariances:
      return W::kShowAllCovariances;
    case cmd::kViewHideAllCovariances:
      return W::kHideAllCovariances;
    case cmd::kViewPathVv:
      return W::kPathKinds + 0;
    case cmd::kViewPathVf:
      return W::kPathKinds + 1;
    case cmd::kViewPathFv:
      return W::kPathKinds + 2;
    case cmd::kViewPathFf:
      return W::kPathKinds + 3;
    case cmd::kViewPathEdv:
      return W::kPathKinds + 4;
    case cmd::kViewPathEdf:
      return W::kPathKinds + 5;
    default:
      break;
  }
  // These ranges rely on the command ids and the display words being consecutive and in the same
  // order: four variable kinds here, five covariance kinds below.
  if (id >= cmd::kViewVariables && id <= cmd::kViewVariables + 3)
    return W::kShowV + (id - cmd::kViewVariables);
  if (id >= cmd::kViewCovVv && id <= cmd::kViewCovVv + 4) return W::kCovarianceKinds + (id - cmd::kViewCovVv);
  return -1;
}

bool RunDisplayCommand(CZAVDgmDoc& doc, int id) {
  W& w = doc.GetDisplayWords();
  if (id >= cmd::kViewVariables && id <= cmd::kViewVariables + 3) {
    const int kind = id - cmd::kViewVariables;
    int& word = w[W::kShowV + kind];
    word = !word;
    // The loop iterates a data member of the returned temporary, which keeps the whole Parts alive
    // until the loop ends.
    for (CZAVDgmSym* s : parts_of(doc).symbols)
      if (s->GetKind() == kind) s->SetVisible(word != 0);
    return true;
  }
  switch (id) {
    case cmd::kViewShowAllPaths:
      toggle_link_words(doc, true, -1);
      return true;
    case cmd::kViewHideAllPaths:
      toggle_link_words(doc, true, -2);
      return true;
    case cmd::kViewShowAllCovariances:
      toggle_link_words(doc, false, -1);
      return true;
    case cmd::kViewHideAllCovariances:
      toggle_link_words(doc, false, -2);
      return true;
    case cmd::kViewPathVv:
    case cmd::kViewPathVf:
    case cmd::kViewPathFv:
    case cmd::kViewPathFf:
    case cmd::kViewPathEdv:
    case cmd::kViewPathEdf:
      // Subtracting the first path word turns the command into a kind 0-5; kViewPathFv gives 2.
      toggle_link_words(doc, true, DisplayWordOf(id) - W::kPathKinds);
      return true;
    case cmd::kViewLabels: {
      w[W::kLabels] = !w[W::kLabels];
      for (CZAVDgmSym* s : parts_of(doc).symbols) {
        const int kind = s->GetKind();
        // Only kinds 0 and 1 switch between label and code name; the others keep their text.
        if (kind > 1) continue;
        s->SetDisplayText(w[W::kLabels] ? s->Spec()->GetLabel() : s->Spec()->GetCodeName());
      }
      return true;
    }
    case cmd::kViewStartValues:
    case cmd::kViewEstimates:
    case cmd::kViewStandardized:
    case cmd::kViewParameterLabels: {
      const int word = DisplayWordOf(id);
      w[word] = !w[word];
      // A link has room for one number label, so switching one of words 0-3 on clears the other
      // three. Switching it off leaves none in force.
      if (w[word])
        for (int k = 0; k < 4; ++k)
          if (k != word) w[k] = 0;
      apply_number_display(doc, word, w[word] != 0);
      return true;
    }
    default:
      break;
  }
  if (id >= cmd::kViewCovVv && id <= cmd::kViewCovVv + 4) {
    toggle_link_words(doc, false, id - cmd::kViewCovVv);
    return true;
  }
  return false;
}

// Commands leave at most one of the four words set. If a file brings several, they are applied in
// order and the last one decides the link labels.
void RefreshNumberDisplay(CZAVDgmDoc& doc) {
  const W& w = doc.GetDisplayWords();
  for (int k = 0; k < 4; ++k)
    if (w[k]) apply_number_display(doc, k, true);
}
