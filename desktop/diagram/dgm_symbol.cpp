/*
 * Builds the symbols that stand for model variables in a diagram and keeps their text and colour
 * in step with their role. CreateFromTemplate looks up a template, sets type, shape and label,
 * then asks GetNextNumber for the highest number in use and attaches a variance spec. From then on
 * the type name decides the kind, while the spec supplies the label, start value or estimate that
 * the Show methods pass to SetDisplayText. The connect hooks refuse a second link to the same peer
 * and recolour the symbol as links come and go.
 */
#include "diagram/dgm_symbol.h"

#include "common/dgm_settings_record.h"
#include "common/preference_set.h"
#include "platform/diagram_kit/od_model.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"

namespace {

struct TemplateShape {
  int id;
  int kind;
  CODSymbolComponent::Shape shape;
  int width, height, fontSize;
};
constexpr TemplateShape kTemplates[] = {
    {kTemplateV, 0, CODSymbolComponent::kRectangle, 108, 60, 10},
    {kTemplateF, 1, CODSymbolComponent::kEllipse, 60, 36, 8},
    {kTemplateE, 2, CODSymbolComponent::kNoShape, 0, 0, 8},
    {kTemplateD, 3, CODSymbolComponent::kNoShape, 0, 0, 8},
};

// OnConnect uses this to decide whether the symbol at a link's head turns into a dependent
// variable.
bool is_one_headed_tool(int toolKind) {
  return toolKind == 1 || toolKind == 3 || toolKind == 5 || toolKind == 6;
}

}  // namespace

// An unknown kind falls back to V_Variable. GetKind compares type names against these strings, so
// the two must stay in step.
const char* dgm_type_name(int kind) {
  switch (kind) {
    case 1:
      return "F_Variable";
    case 2:
      return "E_Variable";
    case 3:
      return "D_Variable";
    default:
      return "V_Variable";
  }
}

char dgm_kind_letter(int kind) { return "VFED"[kind >= 0 && kind <= 3 ? kind : 0]; }

// Without loaded preferences, or for a word outside 9 to 13, the result is 0.
COLORREF_OD dgm_preference_colour(int word) {
  if (!thePreferences || !thePreferences->diagrammer) return 0;
  const DiagrammerPreferences& d = *thePreferences->diagrammer;
  switch (word) {
    case 9:
      return d.dependentColor;
    case 10:
      return d.fixedVarianceColor;
    case 11:
      return d.freeVarianceColor;
    case 12:
      return d.freeParameterColor;
    case 13:
      return d.fixedParameterColor;
    default:
      return 0;
  }
}

CZAVDgmSym::CZAVDgmSym(CODModel* diagram) : m_diagram(diagram) {}

void CZAVDgmSym::RegisterClasses() {
  CODModel::RegisterClass(kClassName, [] { return std::make_unique<CZAVDgmSym>(); });
}

bool CZAVDgmSym::CreateFromTemplate(int templateId) {
  const TemplateShape* t = nullptr;
  for (const auto& k : kTemplates)
    if (k.id == templateId) t = &k;
  if (!t) return false;
  SetType(dgm_type_name(t->kind));
  SetShape(t->shape);
  SetFilled(t->shape != kNoShape);
  auto label = std::make_unique<CODTextComponent>();
  label->SetFontName("Times New Roman");
  label->SetFontSize(t->fontSize);
  label->SetProperty(OD_PROP_TEXT_ALIGN, 4);
  SetLabel(std::move(label));
  SetProperty(OD_PROP_SYMBOL_FLAG, 1);

  // The type must be set by now, since GetNextNumber and GetKind read it. The spec is attached
  // later, so this symbol cannot count itself. With V3 as the highest, n is 4, the code name V4
  // and the variance name (V4,V4).
  const int n = GetNextNumber(GetType()) + 1;
  auto spec = std::make_unique<CZAVDgmVarianceSpec>(n, GetType());
  const std::string code = std::string(1, dgm_kind_letter(GetKind())) + std::to_string(n);
  spec->SetLabel(code);
  spec->SetCodeName(code);
  spec->SetNumber(n);
  spec->SetVarianceName("(" + spec->GetCodeName() + "," + spec->GetCodeName() + ")");
  spec->SetShowFlag(1);
  spec->SetKind(GetKind());
  SetSpec(std::move(spec));
  GetLabel()->SetText(code);
  if (t->shape != kNoShape) {
    SetBounds({0, 0, t->width, t->height});
    GetLabel()->SetBounds({0, 0, t->width, t->height});
    GetLabel()->SizeToText(8);
  } else {
    // E and D are their text.
    const CODSize s = measure_text(code, "Times New Roman", t->fontSize);
    SetBounds({0, 0, s.cx, s.cy});
    GetLabel()->SetBounds({0, 0, s.cx, s.cy});
  }
  // Has no effect on E and D, because SetShapeColor skips symbols without a shape.
  SetShapeColor(dgm_preference_colour(11));
  for (CODPort& port : ports()) port.setting = 0;
  SetProperty(OD_PROP_PORTS_FLAG, 1);
  return true;
}

int CZAVDgmSym::GetKind() const {
  const std::string& t = GetType();
  for (int k = 0; k < 4; ++k)
    if (t == dgm_type_name(k)) return k;
  message_box(str::kUnsupportedSymbol);
  return 0;
}

void CZAVDgmSym::SetLabelText(const std::string& text) {
  if (CODTextComponent* l = GetLabel()) l->SetText(text);
}

// "V1;age" becomes two lines parted by a carriage return, while ";age" stays one line with its
// semicolon shown. SizeToText runs last because it has to fit the new text.
void CZAVDgmSym::SetDisplayText(const std::string& text) {
  CODTextComponent* l = GetLabel();
  if (!l) return;
  const auto semi = text.find(';');
  std::string shown = text;
  if (semi == std::string::npos || semi == 0) {
    l->SetProperty(OD_PROP_TEXT_MULTILINE, 0);
    l->SetProperty(OD_PROP_TEXT_WORDBREAK, 0);
    l->SetProperty(OD_PROP_TEXT_ALIGN, 4);
  } else {
    l->SetProperty(OD_PROP_TEXT_MULTILINE, 1);
    l->SetProperty(OD_PROP_TEXT_WORDBREAK, 1);
    for (char& c : shown)
      if (c == ';') c = '\r';
  }
  l->SetText(shown);
  l->SizeToText(8);
}

void CZAVDgmSym::SetShapeColor(COLORREF_OD colour) {
  if (GetShape() == kNoShape) return;
  SetFillColor(colour);
}

void CZAVDgmSym::SetLabelFontSize(int points) {
  if (CODTextComponent* l = GetLabel()) l->SetFontSize(points);
}

bool CZAVDgmSym::HasCodeName(const std::string& text) const {
  const CZAVDgmVarianceSpec* s = Spec();
  return s && s->GetCodeName() == text;
}

// Both ends of a link are tried, tail first, and one of them is this symbol, so asking for its own
// kind can return itself. An end that is missing or not a CZAVDgmSym stops the whole search.
CZAVDgmSym* CZAVDgmSym::FindConnectedSymbol(int kind) {
  for (CODLinkComponent* l : links()) {
    for (CODSymbolComponent* end : {l->GetTailSymbol(), l->GetHeadSymbol()}) {
      auto* s = dynamic_cast<CZAVDgmSym*>(end);
      if (!s) return nullptr;
      if (s->GetKind() == kind) return s;
    }
  }
  return nullptr;
}

void CZAVDgmSym::ShowStartValue(bool on) {
  const CZAVDgmVarianceSpec* s = Spec();
  if (!s || s->GetDependentFlag() != 0) return;
  std::string text = s->GetLabel();
  // Label V1 gives "V1*" for the start value "*", and V1, a line feed and the value for another
  // one.
  if (on) text += s->GetStartValue() == "*" ? std::string("*") : "\n" + s->GetStartValue();
  SetDisplayText(text);
}

void CZAVDgmSym::ShowEstimate(bool on) {
  const CZAVDgmVarianceSpec* s = Spec();
  if (!s || s->GetDependentFlag() != 0) return;
  std::string text = s->GetLabel();
  // No value yet: the label alone, never the marker.
  if (on && s->GetEstimate() != kDgmNoValue) {
    const int kind = GetKind();
    // V and F keep their label, as in "V1--" followed by the estimate; E and D show the number
    // alone.
    text = kind <= 1 ? text + "--" + dgm_fixed2(s->GetEstimate()) : dgm_fixed2(s->GetEstimate());
  }
  SetDisplayText(text);
}

// Returns the highest number in use, not the next free one, so CreateFromTemplate adds 1. Symbols
// without a spec are passed over.
int CZAVDgmSym::GetNextNumber(const std::string& typeName) const {
  const CODModel* model = m_diagram ? m_diagram : GetModel();
  if (!model) return 0;
  int highest = 0;
  const auto consider = [&](const CODComponent* c) {
    const auto* s = dynamic_cast<const CZAVDgmSym*>(c);
    if (s && s->GetType() == typeName && s->Spec()) highest = std::max(highest, s->Spec()->GetNumber());
    return s && s->GetType() == typeName;
  };
  for (int i = 0; i < model->ComponentCount(); ++i) {
    const CODComponent* c = model->Component(i);
    // A match at top level is not searched for children.
    if (consider(c)) continue;
    for (int k = 0; k < c->ChildCount(); ++k) consider(c->Child(k));
  }
  return highest;
}

// An unknown peer is allowed; a peer already linked to this symbol is refused, whichever way that
// link points.
bool CZAVDgmSym::CanConnect(CODPort*, CODPort* other) {
  CODSymbolComponent* peer = other ? other->owner : nullptr;
  if (!peer) return true;
  for (CODLinkComponent* l : links())
    if (l->GetOtherSymbol(this) == peer) return false;
  return true;
}

// Only the head of a one-headed link is recoloured; the tail keeps its colour.
void CZAVDgmSym::OnConnect(CODPort*, CODLinkComponent* link) {
  const CZAVDgmLinkSpec* spec = link->GetLinkSpec();
  if (link->GetHeadSymbol() == this && spec && is_one_headed_tool(spec->GetToolKind()))
    SetShapeColor(dgm_preference_colour(9));
}

// The colour goes back to free variance only when no link is left, so a variable that keeps any
// link also keeps its colour.
void CZAVDgmSym::OnDisconnect(CODPort*, CODLinkComponent*) {
  const int kind = GetKind();
  if ((kind == 0 || kind == 1) && links().empty()) SetShapeColor(dgm_preference_colour(11));
}
