#include "diagram/dgm_controller.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/dgm_settings_record.h"
#include "common/preference_set.h"
#include "datasheet/grid_doc.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_growth_curve.h"
#include "diagram/dgm_symbol.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"

namespace {

// How far from a link's line a click still hits it.
constexpr double kLinkHitDistance = 4.0;
constexpr int kConstantNumber = 999;

bool is_path_type(int t) { return t == 0 || t == 2; }

CZAVDgmSym* sym_of(CODPort* p) { return p ? dynamic_cast<CZAVDgmSym*>(p->owner) : nullptr; }

// Every symbol, depth first.
void all_symbols(CODComponent* c, std::vector<CZAVDgmSym*>& out) {
  if (auto* s = dynamic_cast<CZAVDgmSym*>(c)) {
    out.push_back(s);
    return;
  }
  if (dynamic_cast<CODGroupComponent*>(c))
    for (int k = 0; k < c->ChildCount(); ++k) all_symbols(c->Child(k), out);
}

// Makes the last segment horizontal or vertical: the larger distance stays
// (a tie keeps the vertical one).
CODPoint align(CODPoint previous, CODPoint p) {
  const int dx = std::abs(p.x - previous.x);
  const int dy = std::abs(p.y - previous.y);
  if (dx > dy) return {p.x, previous.y};
  return {previous.x, p.y};
}

// The integer after the first character, read as a decimal integer is read
// from the front of a text (blanks and a sign first; nothing readable is 0),
// held to the int range.
long long code_name_tag(const std::string& code) {
  if (code.size() < 2) return 0;
  const char* p = code.c_str() + 1;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = std::min<long long>(n * 10 + (*p - '0'), 2147483648LL);
  return negative ? -n : std::min<long long>(n, 2147483647LL);
}

double segment_distance(double ax, double ay, double bx, double by, double px, double py) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

// Whether a click at p touches the link's line (a curve through its four
// control points as drawn).
bool link_contains(const CODLinkComponent& link, CODPoint p) {
  const std::vector<CODPoint>& pts = link.GetPoints();
  if (pts.size() < 2) return false;
  std::vector<std::pair<double, double>> line;
  if (link.IsCurved() && pts.size() == 4) {
    for (int k = 0; k <= 32; ++k) {
      const double t = k / 32.0, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      line.emplace_back(a * pts[0].x + b * pts[1].x + c * pts[2].x + d * pts[3].x,
                        a * pts[0].y + b * pts[1].y + c * pts[2].y + d * pts[3].y);
    }
  } else {
    for (const CODPoint& q : pts) line.emplace_back(q.x, q.y);
  }
  for (std::size_t k = 1; k < line.size(); ++k)
    if (segment_distance(line[k - 1].first, line[k - 1].second, line[k].first, line[k].second, p.x, p.y) <=
        kLinkHitDistance)
      return true;
  return false;
}

// The visible symbol at p, the topmost first, group members depth first.
CZAVDgmSym* symbol_at(CODComponent* c, CODPoint p) {
  if (!c->IsVisible()) return nullptr;
  if (auto* s = dynamic_cast<CZAVDgmSym*>(c)) return s->GetBounds().Contains(p) ? s : nullptr;
  if (dynamic_cast<CODGroupComponent*>(c))
    for (int k = c->ChildCount() - 1; k >= 0; --k)
      if (CZAVDgmSym* s = symbol_at(c->Child(k), p)) return s;
  return nullptr;
}

CODLinkComponent* link_at(CODComponent* c, CODPoint p) {
  if (!c->IsVisible()) return nullptr;
  if (auto* l = dynamic_cast<CODLinkComponent*>(c)) return link_contains(*l, p) ? l : nullptr;
  if (dynamic_cast<CODGroupComponent*>(c))
    for (int k = c->ChildCount() - 1; k >= 0; --k)
      if (CODLinkComponent* l = link_at(c->Child(k), p)) return l;
  return nullptr;
}

// A builder's busy time: told at its start and at every way out.
class BusyScope {
 public:
  explicit BusyScope(const std::function<void(bool)>& tell) : m_tell(tell) {
    if (m_tell) m_tell(true);
  }
  ~BusyScope() {
    if (m_tell) m_tell(false);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  const std::function<void(bool)>& m_tell;
};

}  // namespace

std::string& CZAVDgmControler::CurrentStartValueText() {
  static std::string text;
  return text;
}

CZAVDgmControler::CZAVDgmControler(CZAVDgmDoc* doc) : m_doc(doc) {
  if (thePreferences && thePreferences->diagrammer)
    m_nParamDocking = thePreferences->diagrammer->parameterDocking;
  CurrentStartValueText() = "1.0";
}

CZAVDgmControler::~CZAVDgmControler() = default;

CODModel& CZAVDgmControler::Model() const { return *m_doc->GetModel(); }

void CZAVDgmControler::Redraw() const {
  if (on_redraw) on_redraw();
}

bool CZAVDgmControler::IsCommand(int id) const {
  return (id >= cmd::kToolPathsToOne && id <= cmd::kToolFactorStructure) || id == cmd::kToolPath ||
         id == cmd::kToolCovariance || id == cmd::kToolSelect || id == cmd::kToolText ||
         id == cmd::kEditClear || id == cmd::kEditCut || id == cmd::kEditDeselectAll ||
         (id >= cmd::kSelectAllObjects && id <= cmd::kSelectAllDisturbances) ||
         id == cmd::kEditHorizontalFlip || id == cmd::kEditCopy || id == cmd::kEditRotate ||
         id == cmd::kEditGroup || id == cmd::kEditUngroup;
}

bool CZAVDgmControler::OnCommand(int id) {
  CancelLink();
  m_pickedSymbols.clear();
  switch (id) {
    case cmd::kToolVariable:
      SetState(kStatePlaceV);
      return true;
    case cmd::kToolFactor:
      SetState(kStatePlaceF);
      return true;
    case cmd::kToolError:
      SetState(kStatePlaceE);
      return true;
    case cmd::kToolDisturbance:
      SetState(kStatePlaceD);
      return true;
    case cmd::kToolFactorStructure:
      SetState(kStateFactorStructure);
      return true;
    case cmd::kToolConstant:
      SetState(kStatePlaceConstant);
      return true;
    case cmd::kToolPathsToOne:
      SetState(kStatePathsToOne);
      return true;
    case cmd::kToolPathsFromOne:
      SetState(kStatePathsFromOne);
      return true;
    case cmd::kToolCovariances:
      SetState(kStateCovariances);
      return true;
    case cmd::kToolPath:
    case cmd::kToolCovariance:
    case cmd::kToolCurvedPath:
    case cmd::kToolCurvedCovariance:
      StartLinkTool(id);
      return true;
    case cmd::kToolSelect:
      SetState(kStateIdle);
      return true;
    case cmd::kToolText:
      SetState(kStateInsertText);
      return true;
    case cmd::kEditClear:
    case cmd::kEditCut:
      DeleteSelection();
      return true;
    case cmd::kEditDeselectAll:
      m_selection.clear();
      SetState(kStateIdle);
      Redraw();
      return true;
    case cmd::kEditRotate:
      OnEditRotate();
      return true;
    case cmd::kEditCopy:
      CopySelection();
      return true;
    case cmd::kEditHorizontalFlip:
      OnEditHorizontalFlip();
      return true;
    case cmd::kEditGroup:
      GroupSelection();
      return true;
    case cmd::kEditUngroup:
      UngroupSelection();
      return true;
    default:
      break;
  }
  if (id >= cmd::kSelectAllObjects && id <= cmd::kSelectAllDisturbances) {
    SelectWhere(id);
    return true;
  }
  return false;
}

void CZAVDgmControler::SelectWhere(int id) {
  CODModel& m = Model();
  for (int i = 0; i < m.ComponentCount(); ++i) {
    CODComponent* c = m.Component(i);
    auto* s = dynamic_cast<CZAVDgmSym*>(c);
    auto* l = dynamic_cast<CODLinkComponent*>(c);
    const int kind = s ? s->GetKind() : -1;
    bool take = false;
    switch (id) {
      case cmd::kSelectAllObjects:
        take = true;
        break;
      case cmd::kSelectAllPaths:
        take = l != nullptr;
        break;
      case cmd::kSelectAllVariables:
        take = s != nullptr;
        break;
      case cmd::kSelectAllFactors:
        take = kind == 1;
        break;
      case cmd::kSelectAllMeasured:
        take = kind == 0;
        break;
      case cmd::kSelectAllErrors:
        take = kind == 2;
        break;
      case cmd::kSelectAllDisturbances:
        take = kind == 3;
        break;
      case cmd::kSelectFreePaths:
        take = l && l->GetLinkSpec() && l->GetLinkSpec()->GetFree() != 0;
        break;
      case cmd::kSelectFixedPaths:
        take = l && l->GetLinkSpec() && l->GetLinkSpec()->GetFree() == 0;
        break;
      default:
        break;
    }
    if (take && std::find(m_selection.begin(), m_selection.end(), c) == m_selection.end())
      m_selection.push_back(c);
  }
  SetState(kStateIdle);
  Redraw();
}

namespace {

// The united bounds of components.
CODRect bounds_of(const std::vector<CODComponent*>& set) {
  CODRect r;
  bool first = true;
  for (CODComponent* c : set) {
    r = first ? c->GetBounds() : r.United(c->GetBounds());
    first = false;
  }
  return r;
}

// Moves every symbol of `c` (a group's members included) so that its
// centre goes where `map` sends it; sizes swap when `swap` (a quarter
// turn). Texts move but are never turned or mirrored.
void place_symbols(CODComponent* c, const CODTransform& map, bool swap, int turn) {
  if (auto* s = dynamic_cast<CODSymbolComponent*>(c)) {
    const CODRect b = s->GetBounds();
    const CODPoint centre = map.Map(b.Center());
    const int w = swap ? b.Height() : b.Width();
    const int h = swap ? b.Width() : b.Height();
    s->SetBounds({centre.x - w / 2, centre.y - h / 2, centre.x - w / 2 + w, centre.y - h / 2 + h});
    if (turn) s->SetRotation(s->GetRotation() + turn);
    return;
  }
  if (auto* t = dynamic_cast<CODTextComponent*>(c)) {
    t->MoveCenterTo(map.Map(t->GetBounds().Center()));
    return;
  }
  if (auto* l = dynamic_cast<CODLinkComponent*>(c)) {
    std::vector<CODPoint> pts = l->GetPoints();
    for (CODPoint& p : pts) p = map.Map(p);
    l->SetPoints(std::move(pts));
    l->FollowPorts();
    return;
  }
  for (int k = 0; k < c->ChildCount(); ++k) place_symbols(c->Child(k), map, swap, turn);
  if (auto* g = dynamic_cast<CODGroupComponent*>(c)) g->UpdateBounds();
}

int clamped_size(std::int32_t DiagrammerPreferences::*field) {
  if (!thePreferences || !thePreferences->diagrammer) return 0;
  return std::clamp<std::int32_t>(thePreferences->diagrammer.get()->*field, 0, 15);
}

}  // namespace

void CZAVDgmControler::OnEditRotate() {
  if (m_selection.empty()) return;
  Model().BeginEdit();
  const CODTransform turn = CODTransform::QuarterTurn(bounds_of(m_selection).Center());
  for (CODComponent* c : m_selection) place_symbols(c, turn, true, 900);
  for (CODComponent* c : m_selection)
    if (auto* l = dynamic_cast<CODLinkComponent*>(c)) l->FollowPorts();
  Redraw();
}

void CZAVDgmControler::OnEditHorizontalFlip() {
  if (m_selection.empty()) return;
  for (CODComponent* c : m_selection)
    if (c->GetType() != "Group") {
      message_box(str::kFlipMixture);
      return;
    }
  Model().BeginEdit();
  const CODTransform mirror = CODTransform::MirrorX(bounds_of(m_selection).Center());
  for (CODComponent* c : m_selection) place_symbols(c, mirror, false, 0);
  Redraw();
}

void CZAVDgmControler::EnlargeCanvas(int n) {
  CODPageSettings page = Model().GetPageSettings();
  page.canvasWidth = static_cast<std::int32_t>(static_cast<float>(page.canvasWidth) * static_cast<float>(n));
  page.canvasHeight =
      static_cast<std::int32_t>(static_cast<float>(page.canvasHeight) * (0.75f * static_cast<float>(n)));
  Model().SetPageSettings(page);
}

void CZAVDgmControler::GroupSelection() {
  std::vector<CODComponent*> top;
  for (CODComponent* c : m_selection)
    if (Model().IndexOf(c) >= 0) top.push_back(c);
  if (top.size() < 2) return;
  Model().BeginEdit();
  auto group = std::make_unique<CODGroupComponent>();
  for (CODComponent* c : top) group->AddChild(Model().Take(c));
  m_selection = {Model().Add(std::move(group))};
  Redraw();
}

void CZAVDgmControler::UngroupSelection() {
  std::vector<CODComponent*> members;
  bool edited = false;
  for (CODComponent* c : m_selection) {
    auto* g = dynamic_cast<CODGroupComponent*>(c);
    if (!g || Model().IndexOf(g) < 0) continue;
    if (!edited) Model().BeginEdit();
    edited = true;
    while (g->ChildCount() > 0) members.push_back(Model().Add(g->TakeChild(g->Child(0))));
    Model().Remove(g);
  }
  if (edited) m_selection = members;
  Redraw();
}

int CZAVDgmControler::VariableWidth() const {
  return 10 * clamped_size(&DiagrammerPreferences::variableWidth) + 20;
}
int CZAVDgmControler::VariableHeight() const {
  return 10 * clamped_size(&DiagrammerPreferences::variableHeight) + 20;
}
int CZAVDgmControler::FactorWidth() const {
  return 10 * clamped_size(&DiagrammerPreferences::factorWidth) + 20;
}
int CZAVDgmControler::IndicatorGap() const {
  return 5 * clamped_size(&DiagrammerPreferences::horizontalSpace) + 10;
}
int CZAVDgmControler::FactorIndicatorDistance() const {
  return 10 * clamped_size(&DiagrammerPreferences::horizontalSpace) + 40;
}

void CZAVDgmControler::StartLinkTool(int id) {
  m_linkTool = id;
  const int type = id == cmd::kToolPath         ? 0
                   : id == cmd::kToolCovariance ? 1
                   : id == cmd::kToolCurvedPath ? 2
                                                : 3;
  m_bCurved = type >= 2;
  m_pendingLink = std::make_unique<CODLinkComponent>();
  m_pendingLink->SetHeadArrow(true);
  m_pendingLink->SetTailArrow(type == 1 || type == 3);
  m_pendingLink->SetCurved(m_bCurved);
  auto spec = std::make_unique<CZAVDgmLinkSpec>(type + 1);
  spec->SetLinkType(type);
  spec->SetFree(1);
  m_pendingLink->SetSpec(std::move(spec));
  m_trackPoints.clear();
  m_startPort = nullptr;
  SetState(kStateLinkReady);
}

void CZAVDgmControler::CancelLink() {
  m_pendingLink.reset();
  m_trackPoints.clear();
  m_startPort = nullptr;
  if (m_nState == kStateLinkReady || m_nState == kStateLinkDrawing) SetState(kStateIdle);
}

CODPort* CZAVDgmControler::FindPortAt(CODPoint p) const {
  CODModel& m = Model();
  for (int i = 0; i < m.ComponentCount(); ++i) {
    CODComponent* c = m.Component(i);
    if (auto* s = dynamic_cast<CZAVDgmSym*>(c)) {
      if (CODPort* port = s->FindPortAt(p)) return port;
    } else if (dynamic_cast<CODGroupComponent*>(c)) {
      for (int k = 0; k < c->ChildCount(); ++k)
        if (auto* s = dynamic_cast<CZAVDgmSym*>(c->Child(k)))
          if (CODPort* port = s->FindPortAt(p)) return port;
    }
  }
  return nullptr;
}

void CZAVDgmControler::OnLButtonDown(int flags, CODPoint window) {
  const CODPoint p = ToLogical(window);
  if (m_nState == kStateLinkReady)
    BeginLink(flags, p);
  else if (m_nState == kStateLinkDrawing)
    EndLink(flags, p);
}

void CZAVDgmControler::BeginLink(int, CODPoint p) {
  if (!m_pendingLink) return;
  CODPort* port = FindPortAt(p);
  if (!port) return;
  m_startPort = port;
  m_trackPoints = {port->GetLocation()};
  SetState(kStateLinkDrawing);
  Redraw();
}

void CZAVDgmControler::AddBend(int flags, CODPoint p) {
  if ((flags & MK_SHIFT) && !m_trackPoints.empty()) p = align(m_trackPoints.back(), p);
  m_trackPoints.push_back(p);
  Redraw();
}

void CZAVDgmControler::EndLink(int flags, CODPoint p) {
  CODPort* target = FindPortAt(p);
  // A press on the start symbol adds a bend.
  if (!target || !m_startPort || target->owner == m_startPort->owner) {
    AddBend(flags, p);
    return;
  }
  const CZAVDgmLinkSpec* spec = m_pendingLink->GetLinkSpec();
  CZAVDgmSym* head = sym_of(target);
  CZAVDgmSym* tail = sym_of(m_startPort);
  const bool twoHeaded = !is_path_type(spec->GetLinkType());
  const bool dependent =
      (head && head->Spec()->GetDependentFlag()) || (tail && tail->Spec()->GetDependentFlag());
  if (dependent && (flags & MK_LBUTTON) && twoHeaded) {
    message_box(str::kDependentCorrelates);
    CancelLink();
    Redraw();
    return;
  }
  if (head && head->Spec()->GetNumber() == kConstantNumber && !twoHeaded) {
    message_box(str::kConstantDependent);
    CancelLink();
    Redraw();
    return;
  }
  CODPoint at = target->GetLocation();
  if ((flags & MK_SHIFT) && m_trackPoints.size() >= 2) m_trackPoints.back() = align(at, m_trackPoints.back());
  m_trackPoints.push_back(at);
  FinishLink(flags, at);
  (void)target;
}

void CZAVDgmControler::FinishLink(int flags, CODPoint p) {
  CODPort* end = m_trackPoints.empty() ? nullptr : FindPortAt(p);
  if (end && m_startPort && end->owner == m_startPort->owner) end = nullptr;
  if (!m_pendingLink || !m_startPort || !end) {
    CancelLink();
    message_box(str::kCompleteBothEnds);
    Redraw();
    return;
  }
  CZAVDgmSym* tail = sym_of(m_startPort);
  CZAVDgmSym* head = sym_of(end);
  if (!tail || !head || !head->CanConnect(end, m_startPort)) {
    message_box(str::kParameterExists);
    CancelLink();
    Redraw();
    return;
  }
  if (m_trackPoints.size() < 2 || m_trackPoints.back() != end->GetLocation())
    m_trackPoints.push_back(end->GetLocation());
  if (m_bCurved) {
    if (flags & MK_SHIFT)
      SetCurvePointsFlipped(m_trackPoints);
    else
      SetCurvePoints(m_trackPoints);
    m_pendingLink->SetCurveFlipped((flags & MK_SHIFT) != 0);
  }
  Model().BeginEdit();
  std::unique_ptr<CODLinkComponent> link = std::move(m_pendingLink);
  link->SetPoints(m_trackPoints);
  CZAVDgmLinkSpec* spec = link->GetLinkSpec();
  spec->SetDrawingWord(flags);
  spec->SetName("(" + head->Spec()->GetCodeName() + "," + tail->Spec()->GetCodeName() + ")");
  auto* inserted = static_cast<CODLinkComponent*>(Model().Add(std::move(link)));
  inserted->Connect(m_startPort, end);
  m_trackPoints.clear();
  m_startPort = nullptr;
  SetState(kStateIdle);
  if (spec->GetToolKind() == 1 || spec->GetToolKind() == 3) {
    head->Spec()->SetDependentFlag(1);
    AddResidual(head);
  }
  Redraw();
  StartLinkTool(m_linkTool);
}

void CZAVDgmControler::OnLButtonDblClk(int flags, CODPoint window) {
  const CODPoint p = ToLogical(window);
  if (m_nState == kStateLinkDrawing || m_nState == kStateLinkReady) {
    if (m_nState == kStateLinkReady) m_trackPoints.clear();
    FinishLink(flags, p);
    return;
  }
  if (m_nState != kStateIdle) return;
  if (!(flags & MK_SHIFT)) {
    if (CZAVDgmSym* s = HitTestSymbol(p))
      EditVariable(s);
    else if (CODLinkComponent* l = HitTestLink(p))
      EditLink(l);
    return;
  }
  // Shift: only the clicked variable, its links and their other ends are
  // shown; on empty space everything is shown again.
  std::vector<CZAVDgmSym*> symbols;
  CODModel& m = Model();
  for (int i = 0; i < m.ComponentCount(); ++i) all_symbols(m.Component(i), symbols);
  CZAVDgmSym* hit = nullptr;
  for (CZAVDgmSym* s : symbols)
    if (s->GetBounds().Contains(p)) hit = s;
  std::vector<CODLinkComponent*> links;
  for (int i = 0; i < m.ComponentCount(); ++i)
    if (auto* l = dynamic_cast<CODLinkComponent*>(m.Component(i))) links.push_back(l);
  for (CZAVDgmSym* s : symbols) s->SetVisible(!hit || s == hit);
  for (CODLinkComponent* l : links) {
    const bool touches = hit && (l->GetTailSymbol() == hit || l->GetHeadSymbol() == hit);
    l->SetVisible(!hit || touches);
    if (touches)
      if (CODSymbolComponent* other = l->GetOtherSymbol(hit)) other->SetVisible(true);
  }
  Redraw();
}

void CZAVDgmControler::OnLButtonUp(int flags, CODPoint window) {
  switch (m_nState) {
    case kStatePlaceV:
      PlaceMeasuredVariables(flags, window);
      break;
    case kStatePlaceF:
      CreateVariable(kTemplateF, {}, {}, flags, window, false);
      break;
    case kStatePlaceE:
      CreateVariable(kTemplateE, {}, {}, flags, window, false);
      break;
    case kStatePlaceD:
      CreateVariable(kTemplateD, {}, {}, flags, window, false);
      break;
    case kStatePlaceConstant:
      PlaceConstant(flags, window);
      break;
    case kStateInsertText:
      InsertText(window);
      break;
    case kStateFactorStructure:
      BuildFactorStructure(flags, window);
      break;
    case kStatePathsToOne:
    case kStatePathsFromOne:
    case kStateCovariances:
      PickFirstVariable(flags, window);
      break;
    case kStatePathsToOneNext:
    case kStatePathsFromOneNext:
    case kStateCovariancesNext:
      PickNextVariable(flags, window);
      break;
    default:
      break;
  }
}

void CZAVDgmControler::OnRButtonUp(int, CODPoint) {
  switch (m_nState) {
    case kStateFactorStructure:
      CancelFactorStructureTool();
      break;
    case kStatePathsToOne:
    case kStatePathsToOneNext:
    case kStatePathsFromOne:
    case kStatePathsFromOneNext:
    case kStateCovariances:
    case kStateCovariancesNext:
      EndPickTool();
      break;
    default:
      CancelLink();
      SetState(kStateIdle);
      break;
  }
  Redraw();
}

void CZAVDgmControler::CancelFactorStructureTool() { SetState(kStateIdle); }

// ---- the factor model ---------------------------------------------------------

namespace {

std::string code_part(const std::string& entry) { return entry.substr(0, entry.find('-')); }

// Whether a link already joins the two symbols.
bool joined(CZAVDgmSym* a, CZAVDgmSym* b) {
  for (CODLinkComponent* l : a->links())
    if (l->GetOtherSymbol(a) == b) return true;
  return false;
}

}  // namespace

int CZAVDgmControler::ParseFactorNumber(const std::string& entry) {
  std::string digits = code_part(entry);
  if (!digits.empty() && (digits[0] == 'F' || digits[0] == 'f')) digits.erase(0, 1);
  return static_cast<int>(
      std::clamp<long long>(std::strtoll(digits.c_str(), nullptr, 10), -2147483647LL, 2147483647LL));
}

CZAVDgmSym* CZAVDgmControler::FindFactorSymbol(const std::string& entry) const {
  const int number = ParseFactorNumber(entry);
  return number > 0 ? FindVariableByNumber(number, "F_Variable") : nullptr;
}

void CZAVDgmControler::CloseDiagramDocument() {
  // Queued: the document owns the view, viewport and this controller, and
  // the builder that asks is still running on them.
  CZAVDgmDoc* doc = m_doc;
  QMetaObject::invokeMethod(
      doc,
      [doc] {
        if (doc->CanCloseFrame()) doc->OnCloseDocument();
      },
      Qt::QueuedConnection);
}

bool CZAVDgmControler::BuildFactorModel() {
  CODPageSettings page = Model().GetPageSettings();
  page.snapToGrid = 0;
  Model().SetPageSettings(page);
  FactorModelRequest request;
  if (!run_factor_wizard || !run_factor_wizard(request)) {
    CloseDiagramDocument();
    return false;
  }
  std::size_t total = 0;
  for (const auto& set : request.indicators) total += set.size();
  if (total > 16) EnlargeCanvas(static_cast<int>((total + 15) / 16));
  const BusyScope busy(on_busy);
  LayoutFactorModel(request);
  return true;
}

CZAVDgmSym* CZAVDgmControler::BuildFactorStructure(const FactorModelRequest& request, std::size_t factor,
                                                   CODPoint& factorPoint, CODPoint& indicatorPoint) {
  const std::string& entry = request.factors[factor];
  if (FindFactorSymbol(entry)) return nullptr;
  const int w0 = visible_width ? visible_width() : Model().GetPageSettings().canvasWidth;
  const int d = FactorIndicatorDistance(), g = IndicatorGap();
  indicatorPoint.x = w0 / 2 + d / 2;
  const auto* sheet = dynamic_cast<const CZAVGridDoc*>(m_dataSheet.data());
  std::vector<CZAVDgmSym*> existing, added;
  CZAVDgmSym* last = nullptr;
  const std::vector<int> none;
  for (int p : factor < request.indicators.size() ? request.indicators[factor] : none) {
    if (CZAVDgmSym* v = FindVariableByNumber(p + 1, "V_Variable")) {
      existing.push_back(v);
      last = v;
      continue;
    }
    const std::string name =
        sheet && p >= 0 && p < sheet->GetVariableCount() ? sheet->GetVariableNameText(p).toStdString() : "";
    CZAVDgmSym* v = CreateVariableAt(kTemplateV, "V" + std::to_string(p + 1), name, 0, indicatorPoint, true);
    if (!v) continue;
    added.push_back(v);
    last = v;
    indicatorPoint.y += v->GetBounds().Height() + g;
  }
  const int w = last ? last->GetBounds().Width() : 108;
  CODPoint at{indicatorPoint.x - d - w, 0};
  if (!added.empty()) {
    const int h = added.back()->GetBounds().Height();
    const int n = static_cast<int>(added.size());
    at.y = indicatorPoint.y - g - h / 2 - (n * h + (n - 1) * g) / 2;
  } else {
    // Nothing new to centre on: one indicator step down.
    factorPoint.y += 60 + g;
    at.y = factorPoint.y;
  }
  const std::size_t dash = entry.find('-');
  const std::string code = code_part(entry);
  const std::string label = dash == std::string::npos ? std::string() : entry.substr(dash + 1);
  CZAVDgmSym* f =
      CreateVariableAt(kTemplateF, code.empty() ? code : "F" + code.substr(1), label, 0, at, true);
  if (!f) return nullptr;
  bool first = true;
  for (const std::vector<CZAVDgmSym*>* list : {&existing, &added})
    for (CZAVDgmSym* v : *list) {
      CreateLink(f, v, 0, first ? 0 : 1, 8, 7);
      first = false;
      AddResidual(v);
      if (list == &added) v->Spec()->SetDependentFlag(1);
    }
  return f;
}

CZAVDgmSym* CZAVDgmControler::TakeFactor(const FactorModelRequest& request, std::size_t factor,
                                         CODPoint& factorPoint, CODPoint& indicatorPoint) {
  if (CZAVDgmSym* present = FindFactorSymbol(request.factors[factor])) return present;
  CZAVDgmSym* f = BuildFactorStructure(request, factor, factorPoint, indicatorPoint);
  if (f) {
    indicatorPoint.y += f->GetBounds().Height() / 2;
    factorPoint.y = indicatorPoint.y;
  }
  return f;
}

void CZAVDgmControler::PlaceFactorCorrelations(const FactorModelRequest& request, CODPoint& factorPoint,
                                               CODPoint& indicatorPoint) {
  const auto index_of = [&](const std::string& code) -> std::size_t {
    for (std::size_t k = 0; k < request.factors.size(); ++k)
      if (code_part(request.factors[k]) == code) return k;
    return request.factors.size();
  };
  for (const std::string& pair : request.correlations) {
    std::string inner = pair;
    if (!inner.empty() && inner.front() == '(') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == ')') inner.pop_back();
    const std::size_t comma = inner.find(',');
    if (comma == std::string::npos) continue;
    const std::size_t a = index_of(inner.substr(0, comma)), b = index_of(inner.substr(comma + 1));
    // A code the factor list lacks names nothing to correlate.
    if (a == request.factors.size() || b == request.factors.size()) continue;
    CZAVDgmSym* fa = TakeFactor(request, a, factorPoint, indicatorPoint);
    CZAVDgmSym* fb = TakeFactor(request, b, factorPoint, indicatorPoint);
    if (fa && fb && fa != fb) CreateLink(fb, fa, 3, 1, 8, 8);
  }
}

void CZAVDgmControler::LayoutFactorModel(const FactorModelRequest& request) {
  const int w = visible_width ? visible_width() : Model().GetPageSettings().canvasWidth;
  CODPoint factorPoint{w / 2, 100}, indicatorPoint{w / 2, 100};
  const auto index_of = [&](const std::string& entry) {
    return static_cast<std::size_t>(std::find(request.factors.begin(), request.factors.end(), entry) -
                                    request.factors.begin());
  };
  const auto take = [&](const std::string& entry) -> CZAVDgmSym* {
    const std::size_t k = index_of(entry);
    return k < request.factors.size() ? TakeFactor(request, k, factorPoint, indicatorPoint)
                                      : FindFactorSymbol(entry);
  };
  for (const std::string& entry : request.predicted) take(entry);
  for (std::size_t i = 0; i < request.predicted.size() && i < request.predictors.size(); ++i)
    for (const std::string& entry : request.predictors[i]) take(entry);
  // Each path goes to the symbol of its predicted factor's number: an
  // entry of a number already placed (F2-B, F02-C) is that one factor.
  CZAVDgmSym* lastPredicted = nullptr;
  for (std::size_t i = 0; i < request.predicted.size() && i < request.predictors.size(); ++i) {
    CZAVDgmSym* target = FindFactorSymbol(request.predicted[i]);
    if (target) lastPredicted = target;
    for (const std::string& entry : request.predictors[i]) {
      CZAVDgmSym* source = FindFactorSymbol(entry);
      if (!source || !target || source == target || joined(source, target)) continue;
      CreateLink(source, target, 2, 1, 8, 8);
      target->Spec()->SetDependentFlag(1);
      AddResidual(target);
    }
  }
  if (!request.correlations.empty()) {
    if (lastPredicted) {
      indicatorPoint.y += lastPredicted->GetBounds().Height() / 2;
      factorPoint.y = indicatorPoint.y;
    }
    PlaceFactorCorrelations(request, factorPoint, indicatorPoint);
  }
  for (std::size_t k = 0; k < request.factors.size(); ++k)
    TakeFactor(request, k, factorPoint, indicatorPoint);
  std::vector<CODComponent*> all;
  for (int i = 0; i < Model().ComponentCount(); ++i) all.push_back(Model().Component(i));
  m_selection = all;
  GroupSelection();
  m_selection.clear();
  Redraw();
}

bool CZAVDgmControler::BuildGrowthCurveModel(const GrowthCurveRequest& request) {
  const auto* sheet = dynamic_cast<const CZAVGridDoc*>(m_dataSheet.data());
  const int factors = growth_factor_count(request.growthType);
  const int n = request.Count();
  if (!sheet || factors == 0 || n == 0) return false;
  for (std::size_t p = 1; p < 5; ++p)
    if (request.basis[p].size() < static_cast<std::size_t>(n)) return false;
  const BusyScope busy(on_busy);
  CODPageSettings page = Model().GetPageSettings();
  page.snapToGrid = 0;
  Model().SetPageSettings(page);
  const int w0 = visible_width ? visible_width() : page.canvasWidth;
  const int d = FactorIndicatorDistance(), g = IndicatorGap();
  // A factor's width counts at least its box's 60.
  const int fw = std::max(FactorWidth(), 60);
  CODPoint at{w0 / 2 + d / 2, 100};
  std::vector<CZAVDgmSym*> measures;
  for (int v : request.variables) {
    const std::string name =
        v >= 1 && v <= sheet->GetVariableCount() ? sheet->GetVariableNameText(v - 1).toStdString() : "";
    CZAVDgmSym* s = CreateNumberedVariableAt(kTemplateV, v, name, 0, at, "*", true);
    if (!s) return false;
    s->Spec()->SetDependentFlag(1);
    measures.push_back(s);
    at.y += s->GetBounds().Height() + g;
  }
  const int w = measures.back()->GetBounds().Width();
  const int h = measures.back()->GetBounds().Height();
  const int x = w0 / 2 - (d + fw / 2);
  const int gap = (at.y - 100 - h * factors) / (factors + 1);
  static const char* const kLabels[] = {"Intercept", "Linear", "Quadratic", "Cubic", "Quartic"};
  std::vector<CZAVDgmSym*> growth;
  for (int k = 0; k < factors; ++k) {
    CZAVDgmSym* f = CreateVariableAt(kTemplateF, "F" + std::to_string(k + 1), kLabels[k], 0,
                                     {x, 100 + gap + k * (gap + h)}, true);
    if (!f) return false;
    growth.push_back(f);
  }
  for (int k = 0; k < factors; ++k)
    for (int i = 0; i < n; ++i) {
      CODLinkComponent* l =
          CreateLink(growth[static_cast<std::size_t>(k)], measures[static_cast<std::size_t>(i)], 0, 0, 7, 7);
      if (!l) continue;
      // Every slope's loadings are the scores of basis column k (the
      // spline's are in column 1 too).
      const double value =
          k == 0 ? 1.0 : request.basis[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
      l->GetLinkSpec()->SetValue(value);
      l->GetLinkSpec()->SetStartValue(k == 0 ? std::string("1") : dgm_fixed2(value));
      if (k == 0) {
        AddResidual(measures[static_cast<std::size_t>(i)]);
        measures[static_cast<std::size_t>(i)]->Spec()->SetDependentFlag(1);
      }
    }
  const int below = 100 + gap + (factors - 1) * (gap + h) + gap + h;
  CZAVDgmSym* constant =
      CreateNumberedVariableAt(kTemplateV, kConstantNumber, "Constant", 0,
                               {x - 2 * w, 100 + h + (below - 100 - h * factors) / 2}, "1", true);
  if (!constant) return false;
  constant->Spec()->SetDependentFlag(0);
  constant->Spec()->SetVarianceMode(1);
  constant->SetShapeColor(dgm_preference_colour(10));
  for (CZAVDgmSym* f : growth) {
    if (CODLinkComponent* l = CreateLink(constant, f, 0, 1, 8, 7)) l->GetLinkSpec()->SetStartValue("*");
    AddResidual(f);
    f->Spec()->SetDependentFlag(1);
  }
  std::vector<CODComponent*> all;
  for (int i = 0; i < Model().ComponentCount(); ++i) all.push_back(Model().Component(i));
  m_selection = all;
  GroupSelection();
  m_selection.clear();
  Redraw();
  return true;
}

void CZAVDgmControler::BuildFactorStructure(int flags, CODPoint window) {
  FactorStructureRequest request;
  request.fromSheet = dynamic_cast<const CZAVGridDoc*>(m_dataSheet.data()) != nullptr;
  if (!ask_factor_structure || !ask_factor_structure(request)) return;
  const std::size_t n = request.indicators.size();
  // No indicator gives nothing to place the factor beside.
  if (n == 0 || request.fixed.size() != n || request.starts.size() != n) return;
  const BusyScope busy(on_busy);
  if (request.fromSheet && n > 16) EnlargeCanvas(static_cast<int>((n + 15) / 16));
  const int g = IndicatorGap();
  const CODPoint click = ToLogical(window);
  int y = click.y;
  std::vector<CZAVDgmSym*> indicators;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& name = request.indicators[i];
    CZAVDgmSym* s = request.fromSheet
                        ? CreateNumberedVariableAt(kTemplateV, GetDataVariableNumber(name), name, flags,
                                                   {click.x, y}, request.starts[i], true)
                        : CreateVariableAt(kTemplateV, name, name, flags, {click.x, y}, true);
    if (!s) return;
    y += s->GetBounds().Height() + g;
    s->Spec()->SetDependentFlag(1);
    indicators.push_back(s);
  }
  const int w = indicators.back()->GetBounds().Width();
  const int h = indicators.back()->GetBounds().Height();
  const int count = static_cast<int>(n);
  const CODPoint at{click.x - FactorIndicatorDistance() - w,
                    (y - g) - h / 2 - (count * h + (count - 1) * g) / 2};
  CZAVDgmSym* factor = CreateVariableAt(kTemplateF, request.factorName, request.factorLabel, flags, at, true);
  if (!factor) return;
  for (std::size_t i = 0; i < n; ++i) {
    const int free = request.fixed[i] ? 0 : 1;
    CODLinkComponent* loading = CreateLink(factor, indicators[i], 0, free, 8, 7);
    if (!loading) return;
    AddResidual(indicators[i]);
    loading->GetLinkSpec()->SetStartValue(request.starts[i]);
    if (request.fromSheet) loading->GetLinkSpec()->SetFree(free);
  }
  const std::vector<CODLinkComponent*> links = indicators.back()->links();
  m_selection.assign(links.begin(), links.end());
  m_selection.push_back(factor);
  GroupSelection();
  m_selection.clear();
  Redraw();
}

// ---- the multi-click tools ---------------------------------------------------

CZAVDgmSym* CZAVDgmControler::PickAt(CODPoint window) const { return HitTestSymbol(ToLogical(window)); }

void CZAVDgmControler::PickFirstVariable(int, CODPoint window) {
  CZAVDgmSym* s = PickAt(window);
  if (!s) return;
  m_pickedSymbols.clear();
  m_pickedSymbols.push_back(s);
  SetState(m_nState + 1);
}

void CZAVDgmControler::PickNextVariable(int, CODPoint window) {
  CZAVDgmSym* s = PickAt(window);
  if (!s) return;
  if (m_pickedSymbols.empty() || s != m_pickedSymbols.front()) {
    m_pickedSymbols.push_back(s);
    return;
  }
  switch (m_nState) {
    case kStatePathsToOneNext:
      ConnectPickedToFirst();
      break;
    case kStatePathsFromOneNext:
      ConnectFirstToPicked();
      break;
    case kStateCovariancesNext:
      CorrelatePicked();
      SetState(kStateIdle);
      break;
    default:
      break;
  }
  Redraw();
}

// Keeps the picks still in the diagram (an undo may have taken one); false,
// ending the tool, when fewer than two are left.
bool CZAVDgmControler::FinishPicks() {
  std::vector<CZAVDgmSym*> present;
  CODModel& m = Model();
  for (int i = 0; i < m.ComponentCount(); ++i) all_symbols(m.Component(i), present);
  std::vector<CZAVDgmSym*> kept;
  for (CZAVDgmSym* s : m_pickedSymbols)
    if (std::find(present.begin(), present.end(), s) != present.end()) kept.push_back(s);
  m_pickedSymbols = std::move(kept);
  if (m_pickedSymbols.size() >= 2) return true;
  EndPickTool();
  return false;
}

void CZAVDgmControler::ConnectPickedToFirst() {
  if (!FinishPicks()) return;
  CZAVDgmSym* target = m_pickedSymbols.front();
  for (std::size_t k = 1; k < m_pickedSymbols.size(); ++k) CreateLink(m_pickedSymbols[k], target, 0, 1, 8, 8);
  target->Spec()->SetDependentFlag(1);
  AddResidual(target);
  m_pickedSymbols.clear();
  SetState(kStateIdle);
}

void CZAVDgmControler::ConnectFirstToPicked() {
  if (!FinishPicks()) return;
  StartValueSpec& settings = m_startValueSettings;
  const bool asked = settings.repeatWithoutAsking != 0 || !ask_start_values || ask_start_values(settings);
  if (asked) {
    CZAVDgmSym* source = m_pickedSymbols.front();
    const int mode = settings.pathType;
    for (std::size_t i = 1; i < m_pickedSymbols.size(); ++i) {
      CZAVDgmSym* target = m_pickedSymbols[i];
      const int free = mode == 0 || (mode == 1 && i > 1) ? 1 : 0;
      if (mode == 2)
        CurrentStartValueText() = dgm_fixed2(settings.startValue);
      else if (mode == 3)
        CurrentStartValueText() =
            dgm_fixed2(static_cast<double>(i - 1) * settings.increment + settings.startValue);
      CreateLink(source, target, 0, free, 8, 8);
      target->Spec()->SetDependentFlag(1);
      CurrentStartValueText() = "1.0";
      AddResidual(target);
    }
  }
  m_pickedSymbols.clear();
  SetState(kStateIdle);
}

void CZAVDgmControler::CorrelatePicked() {
  if (!FinishPicks()) return;
  for (std::size_t i = 0; i < m_pickedSymbols.size(); ++i)
    for (std::size_t j = i + 1; j < m_pickedSymbols.size(); ++j)
      CreateLink(m_pickedSymbols[i], m_pickedSymbols[j], 1, 1, 8, 8);
  m_pickedSymbols.clear();
  SetState(kStateIdle);
}

void CZAVDgmControler::EndPickTool() { SetState(kStateIdle); }

// ---- specification dialogs -------------------------------------------------------

CZAVDgmSym* CZAVDgmControler::HitTestSymbol(CODPoint p) const {
  CODModel& m = Model();
  for (int i = m.ComponentCount() - 1; i >= 0; --i)
    if (CZAVDgmSym* s = symbol_at(m.Component(i), p)) return s;
  return nullptr;
}

CODLinkComponent* CZAVDgmControler::HitTestLink(CODPoint p) const {
  CODModel& m = Model();
  for (int i = m.ComponentCount() - 1; i >= 0; --i)
    if (CODLinkComponent* l = link_at(m.Component(i), p)) return l;
  return nullptr;
}

long long CZAVDgmControler::CodeNameTag(const std::string& code) { return code_name_tag(code); }

int CZAVDgmControler::CheckCodeName(const std::string& code, const CZAVDgmSym* editing) const {
  if (code_name_tag(code) <= 0) return str::kTagNotPositive;
  const CZAVDgmSym* other = FindVariableByCode(code);
  if (other && other != editing) return str::kVariableExists;
  return 0;
}

void CZAVDgmControler::EditVariable(CZAVDgmSym* symbol) {
  CZAVDgmVarianceSpec* spec = symbol ? symbol->Spec() : nullptr;
  if (!spec || !edit_variable) return;
  DgmVariableEdit edit;
  const bool dependent = spec->GetDependentFlag() != 0;
  if (dependent) {
    if (spec->GetKind() == 0)
      edit.dialog = kMeasuredVariableDialog;
    else if (spec->GetKind() == 1)
      edit.dialog = kFactorDialog;
    else
      return;
  }
  edit.label = spec->GetLabel();
  edit.code = spec->GetCodeName();
  edit.show = spec->GetShowFlag();
  edit.fixed = spec->GetVarianceMode() == 3 ? 0 : 1;
  edit.start = spec->GetStartValue();
  if (!edit_variable(*symbol, edit)) return;
  Model().BeginEdit();
  spec->SetLabel(edit.label);
  symbol->SetLabelText(edit.label);
  spec->SetCodeName(edit.code);
  spec->SetShowFlag(edit.show);
  if (dependent) {
    symbol->SetShapeColor(dgm_preference_colour(9));
  } else {
    spec->SetVarianceMode(edit.fixed ? 1 : 3);
    symbol->SetShapeColor(dgm_preference_colour(edit.fixed ? 10 : 11));
    spec->SetStartValue(edit.start);
  }
  Model().SetModified(true);
  Redraw();
}

void CZAVDgmControler::EditPathParameter(CODLinkComponent* link) { EditLink(link); }
void CZAVDgmControler::EditCovariance(CODLinkComponent* link) { EditLink(link); }

void CZAVDgmControler::EditLink(CODLinkComponent* link) {
  CZAVDgmLinkSpec* spec = link ? link->GetLinkSpec() : nullptr;
  if (!spec || !edit_link) return;
  DgmLinkEdit edit;
  edit.covariance = !is_path_type(spec->GetLinkType());
  edit.name = spec->GetName();
  edit.show = spec->GetShowFlag();
  edit.fixed = spec->GetFree() ? 0 : 1;
  edit.start = spec->GetStartValue();
  if (!edit_link(edit)) return;
  Model().BeginEdit();
  spec->SetFree(edit.fixed ? 0 : 1);
  spec->SetStartValue(edit.start);
  spec->SetShowFlag(edit.show);
  link->SetLineColor(dgm_preference_colour(edit.fixed ? 13 : 12));
  Model().SetModified(true);
  Redraw();
}

// ---- building ------------------------------------------------------------------

CZAVDgmSym* CZAVDgmControler::NewSymbol(int templateId) {
  auto sym = std::make_unique<CZAVDgmSym>(&Model());
  if (!sym->CreateFromTemplate(templateId)) return nullptr;
  return sym.release();
}

void CZAVDgmControler::SnapToGrid(CODComponent& c) const {
  const CODPageSettings& page = Model().GetPageSettings();
  if (!page.snapToGrid || page.gridSpacing <= 0) return;
  const CODRect b = c.GetBounds();
  const int g = page.gridSpacing;
  const auto snap = [g](int v) { return (v >= 0 ? v + g / 2 : v - g / 2) / g * g; };
  c.Translate(snap(b.left) - b.left, snap(b.top) - b.top);
}

void CZAVDgmControler::InsertPendingSymbol(std::unique_ptr<CZAVDgmSym> sym, CODPoint window) {
  InsertPendingSymbolAt(std::move(sym), ToLogical(window));
}

void CZAVDgmControler::InsertPendingSymbolAt(std::unique_ptr<CZAVDgmSym> sym, CODPoint logical) {
  sym->MoveCenterTo(logical);
  SnapToGrid(*sym);
  Model().Add(std::move(sym));
  Redraw();
}

CZAVDgmSym* CZAVDgmControler::InsertNewVariable(int templateId,
                                                const std::function<void(CZAVDgmVarianceSpec&)>& fill,
                                                CODPoint logical, bool smallLabel) {
  std::unique_ptr<CZAVDgmSym> sym(NewSymbol(templateId));
  if (!sym) {
    message_box(str::kCannotCreateVariable);
    return nullptr;
  }
  CZAVDgmVarianceSpec* spec = sym->Spec();
  fill(*spec);
  sym->SetLabelText(spec->GetLabel());
  if (smallLabel) sym->ResetLabelFont();
  Model().BeginEdit();
  CZAVDgmSym* raw = sym.get();
  InsertPendingSymbolAt(std::move(sym), logical);
  return raw;
}

CZAVDgmSym* CZAVDgmControler::CreateVariable(int templateId, const std::string& code,
                                             const std::string& label, int flags, CODPoint window,
                                             bool smallLabel) {
  return CreateVariableAt(templateId, code, label, flags, ToLogical(window), smallLabel);
}

CZAVDgmSym* CZAVDgmControler::CreateNumberedVariable(int templateId, int number, const std::string& label,
                                                     int flags, CODPoint window, const std::string& start,
                                                     bool smallLabel) {
  return CreateNumberedVariableAt(templateId, number, label, flags, ToLogical(window), start, smallLabel);
}

CZAVDgmSym* CZAVDgmControler::CreateVariableAt(int templateId, const std::string& code,
                                               const std::string& label, int, CODPoint logical,
                                               bool smallLabel) {
  return InsertNewVariable(
      templateId,
      [&](CZAVDgmVarianceSpec& spec) {
        if (!code.empty()) spec.SetCodeName(code);
        if (!label.empty()) spec.SetLabel(label);
      },
      logical, smallLabel);
}

CZAVDgmSym* CZAVDgmControler::CreateNumberedVariableAt(int templateId, int number, const std::string& label,
                                                       int, CODPoint logical, const std::string& start,
                                                       bool smallLabel) {
  return InsertNewVariable(
      templateId,
      [&](CZAVDgmVarianceSpec& spec) {
        spec.SetNumber(number);
        spec.SetLabel(label);
        spec.SetStartValue(start);
      },
      logical, smallLabel);
}

int CZAVDgmControler::BuildPathModel(std::vector<int>& dependents,
                                     std::vector<std::vector<int>>& predictors) {
  const auto* sheet = dynamic_cast<const CZAVGridDoc*>(m_dataSheet.data());
  const auto done = [&](int result) {
    dependents.clear();
    predictors.clear();
    Redraw();
    return result;
  };
  if (!sheet || predictors.size() != dependents.size()) return done(0);
  const BusyScope busy(on_busy);
  const int n = sheet->GetVariableCount();
  const auto column = [n](int c) { return c >= 0 && c < n; };
  for (std::size_t k = 0; k < dependents.size(); ++k) {
    if (!column(dependents[k])) return done(0);
    for (int p : predictors[k])
      if (!column(p)) return done(0);
  }
  // Layers: predicted variables 1, predictors only 0; one pass puts each
  // predicted variable one layer right of its rightmost predicted predictor.
  std::vector<int> layer(static_cast<std::size_t>(n), -1);
  for (int d : dependents) layer[d] = 1;
  for (const auto& list : predictors)
    for (int p : list)
      if (layer[p] == -1) layer[p] = 0;
  for (std::size_t k = 0; k < dependents.size(); ++k)
    for (int p : predictors[k])
      if (layer[p] > 0 && layer[p] + 1 > layer[dependents[k]]) layer[dependents[k]] = layer[p] + 1;
  int top = -1;
  for (int l : layer) top = std::max(top, l);
  std::vector<int> count(static_cast<std::size_t>(top + 1), 0);
  for (int l : layer)
    if (l >= 0) ++count[l];
  int longest = 0;
  for (int c : count) longest = std::max(longest, c);

  // A box is never lower than its template's 60, so none covers the next.
  const int step = std::max(VariableHeight(), 60) + IndicatorGap();
  std::vector<CZAVDgmSym*> symbol(static_cast<std::size_t>(n), nullptr);
  std::vector<CZAVDgmSym*> placed;
  for (int l = 0; l <= top; ++l) {
    const int x = 200 + 120 * l;
    int y = step * (longest - count[l]) / 2 + 50;
    for (int c = 0; c < n; ++c) {
      if (layer[c] != l) continue;
      CZAVDgmSym* s = CreateNumberedVariableAt(kTemplateV, c + 1, sheet->GetVariableNameText(c).toStdString(),
                                               0, {x, y}, "*", true);
      if (!s) return done(0);
      symbol[c] = s;
      placed.push_back(s);
      y += step;
    }
  }
  if (placed.size() < 2) return done(0);
  for (int b = 0; b < n; ++b)
    for (int a = 0; a < b; ++a)
      if (layer[a] == 0 && layer[b] == 0) CreateLink(symbol[b], symbol[a], 3, 1, 8, 7);
  for (int l = 1; l <= top; ++l)
    for (int d = 0; d < n; ++d) {
      if (layer[d] != l) continue;
      for (std::size_t k = 0; k < dependents.size(); ++k) {
        if (dependents[k] != d) continue;
        for (int p : predictors[k]) {
          CreateLink(symbol[p], symbol[d], 0, 1, 8, 7);
          if (symbol[d]->Spec()->GetDependentFlag() == 0) {
            AddErrorTo(symbol[d]);
            symbol[d]->Spec()->SetDependentFlag(1);
          }
        }
      }
    }
  const std::vector<CODLinkComponent*> links = placed.front()->links();
  m_selection.assign(links.begin(), links.end());
  GroupSelection();
  m_selection.clear();
  return done(1);
}

void CZAVDgmControler::PlaceConstant(int, CODPoint window) {
  std::unique_ptr<CZAVDgmSym> sym(NewSymbol(kTemplateV));
  if (!sym) {
    message_box(str::kCannotCreateConstant);
    return;
  }
  CZAVDgmVarianceSpec* spec = sym->Spec();
  spec->SetCodeName("V999");
  spec->SetLabel("CONSTANT");
  spec->SetVarianceMode(1);
  spec->SetStartValue("1.0");
  spec->SetNumber(kConstantNumber);
  spec->SetDependentFlag(0);
  sym->SetDisplayText("CONSTANT");
  sym->SetShapeColor(dgm_preference_colour(10));
  Model().BeginEdit();
  InsertPendingSymbol(std::move(sym), window);
}

void CZAVDgmControler::SetCurvePoints(std::vector<CODPoint>& points) {
  if (points.size() < 2) return;
  points = curve_points(points.front(), points.back(), false);
}

void CZAVDgmControler::SetCurvePointsFlipped(std::vector<CODPoint>& points) {
  if (points.size() < 2) return;
  points = curve_points(points.front(), points.back(), true);
}

CODLinkComponent* CZAVDgmControler::CreateLink(CZAVDgmSym* source, CZAVDgmSym* target, int linkType, int free,
                                               int sourceCode, int targetCode) {
  m_bCurved = linkType == 2 || linkType == 3;
  if (linkType < 0 || linkType > 3) return nullptr;
  if (!source || !target) {
    message_box(str::kCannotCreateParameter);
    return nullptr;
  }
  auto link = std::make_unique<CODLinkComponent>();
  link->SetCurved(m_bCurved);
  link->SetCreationValue(targetCode);
  CODPort* from = m_nParamDocking ? source->GetCenterPort() : source->GetPort(sourceCode);
  CODPort* to = m_nParamDocking ? target->GetCenterPort() : target->GetPort(targetCode);
  if (!from || !to) {
    message_box(str::kCannotCreateParameter);
    return nullptr;
  }
  from->setting = 1;
  to->setting = 1;
  std::vector<CODPoint> points = {from->GetLocation(), to->GetLocation()};
  if (m_bCurved) SetCurvePoints(points);
  link->SetHeadArrow(true);
  link->SetTailArrow(linkType == 1 || linkType == 3);
  auto spec = std::make_unique<CZAVDgmLinkSpec>(linkType + 1);
  spec->SetLinkType(linkType);
  spec->SetFree(free);
  if (free == 0 && !m_bCurved) {
    link->SetLineColor(dgm_preference_colour(13));
    spec->SetStartValue(CurrentStartValueText());
  }
  spec->SetName("(" + target->Spec()->GetCodeName() + "," + source->Spec()->GetCodeName() + ")");
  link->SetSpec(std::move(spec));
  link->SetPoints(std::move(points));
  Model().BeginEdit();
  auto* inserted = static_cast<CODLinkComponent*>(Model().Add(std::move(link)));
  inserted->Connect(from, to);
  if (m_bCurved) inserted->SetPoints(curve_points(from->GetLocation(), to->GetLocation(), false));
  Redraw();
  return inserted;
}

CZAVDgmSym* CZAVDgmControler::AddResidual(CZAVDgmSym* x) {
  if (!x) return nullptr;
  const int kind = x->GetKind();
  if (kind == 0 && !x->FindConnectedSymbol(2)) return AddErrorTo(x);
  if (kind == 1 && !x->FindConnectedSymbol(3)) return AddDisturbanceTo(x);
  return nullptr;
}

CZAVDgmSym* CZAVDgmControler::AddResidualOf(CZAVDgmSym* x, int templateId) {
  std::unique_ptr<CZAVDgmSym> r(NewSymbol(templateId));
  if (!r) return nullptr;
  r->ResetLabelFont();
  r->Spec()->SetNumber(x->Spec()->GetNumber());
  r->Spec()->SetLabel(r->Spec()->GetCodeName());
  r->SetDisplayText(r->Spec()->GetLabel());
  CZAVDgmSym* raw = r.get();
  Model().BeginEdit();
  InsertPendingSymbolAt(std::move(r), ResidualPointAt(x));
  return CreateLink(raw, x, 0, 0, 8, 8) ? raw : nullptr;
}

CODPoint CZAVDgmControler::GetResidualPoint(CZAVDgmSym* x) const { return ToWindow(ResidualPointAt(x)); }

// In logical units: no round trip through the window moves it.
CODPoint CZAVDgmControler::ResidualPointAt(CZAVDgmSym* x) const {
  const CODPoint centre = x->GetCenterPort()->GetLocation();
  CODPoint offset{0, 0};
  // Without a link to follow: the window's corner.
  if (x->links().empty() || !x->links().back()->GetTailSymbol()) return ToLogical(offset);
  CODSymbolComponent* s = x->links().back()->GetTailSymbol();
  const CODPoint sc = s->GetBounds().Center();
  const int d = (3 * x->GetWidth()) / 2;
  if (sc.x > centre.x)
    offset = {-d, 0};
  else if (sc.x < centre.x)
    offset = {d, 0};
  else if (sc.y < centre.y)
    offset = {0, d};
  else if (sc.y > centre.y)
    offset = {0, -d};
  return {centre.x + offset.x, centre.y + offset.y};
}

// ---- queries -------------------------------------------------------------------

int CZAVDgmControler::GetMaxVariableNumber(const std::string& typeName) const {
  return GetMaxVariableNumberBelow(typeName, std::numeric_limits<int>::max());
}

int CZAVDgmControler::GetMaxVariableNumberBelow(const std::string& typeName, int limit) const {
  int highest = 0;
  const auto consider = [&](CODComponent* c) {
    auto* s = dynamic_cast<CZAVDgmSym*>(c);
    if (!s || s->GetType() != typeName) return false;
    // Numbers below 1 (a data-sheet name not found) name no variable.
    if (s->Spec() && s->Spec()->GetNumber() >= 1 && s->Spec()->GetNumber() < limit)
      highest = std::max(highest, s->Spec()->GetNumber());
    return true;
  };
  CODModel& m = Model();
  for (int i = 0; i < m.ComponentCount(); ++i) {
    CODComponent* c = m.Component(i);
    if (consider(c)) continue;
    if (dynamic_cast<CZAVDgmSym*>(c)) continue;
    for (int k = 0; k < c->ChildCount(); ++k) consider(c->Child(k));
  }
  return highest;
}

CZAVDgmSym* CZAVDgmControler::FindVariableByCode(const std::string& code) const {
  std::vector<CZAVDgmSym*> symbols;
  CODModel& m = Model();
  for (int i = 0; i < m.ComponentCount(); ++i) all_symbols(m.Component(i), symbols);
  for (CZAVDgmSym* s : symbols)
    if (s->HasCodeName(code)) return s;
  return nullptr;
}

CZAVDgmSym* CZAVDgmControler::FindVariableByNumber(int number, const std::string& typeName) const {
  const auto match = [&](CODComponent* c) -> CZAVDgmSym* {
    auto* s = dynamic_cast<CZAVDgmSym*>(c);
    return s && s->GetType() == typeName && s->Spec() && s->Spec()->GetNumber() == number ? s : nullptr;
  };
  CODModel& m = Model();
  for (int i = 0; i < m.ComponentCount(); ++i) {
    CODComponent* c = m.Component(i);
    if (CZAVDgmSym* s = match(c)) return s;
    if (dynamic_cast<CZAVDgmSym*>(c)) continue;
    for (int k = 0; k < c->ChildCount(); ++k)
      if (CZAVDgmSym* s = match(c->Child(k))) return s;
  }
  return nullptr;
}

// ---- deleting ------------------------------------------------------------------

void CZAVDgmControler::DeleteSelection() {
  if (m_selection.empty()) return;
  std::vector<CODComponent*> set = m_selection;
  const auto add = [&set](CODComponent* c) {
    if (c && std::find(set.begin(), set.end(), c) == set.end()) set.push_back(c);
  };
  for (CODComponent* c : m_selection) {
    if (auto* link = dynamic_cast<CODLinkComponent*>(c)) {
      auto* s = dynamic_cast<CZAVDgmSym*>(link->GetTailSymbol());
      if (s && link->GetLinkSpec() && is_path_type(link->GetLinkSpec()->GetLinkType()) && s->GetKind() >= 2 &&
          s->links().size() < 2)
        add(s);
    } else if (auto* sym = dynamic_cast<CZAVDgmSym*>(c)) {
      for (CODLinkComponent* l : sym->links()) {
        add(l);
        auto* s = dynamic_cast<CZAVDgmSym*>(l->GetTailSymbol());
        if (s && s != sym && l->GetLinkSpec() && is_path_type(l->GetLinkSpec()->GetLinkType()) &&
            s->GetKind() >= 2)
          add(s);
      }
    } else if (auto* text = dynamic_cast<CODTextComponent*>(c)) {
      if (text->GetName() == "ZAVDiagramTitle") m_doc->SetShowTitle(0);
    }
  }
  // Every link of a symbol that goes goes too, also those of the residuals
  // added above (E1's covariance with E2), so no link keeps a missing end.
  for (std::size_t i = 0; i < set.size(); ++i)
    if (auto* sym = dynamic_cast<CZAVDgmSym*>(set[i]))
      for (CODLinkComponent* l : sym->links()) add(l);

  Model().BeginEdit();
  m_selection = set;
  CopySelection();
  // Links first, then the rest, so no symbol outlives a link it still names.
  std::stable_partition(set.begin(), set.end(),
                        [](CODComponent* c) { return dynamic_cast<CODLinkComponent*>(c); });
  for (CODComponent* c : set) {
    if (Model().IndexOf(c) >= 0) {
      Model().Take(c);
    } else if (auto* g = dynamic_cast<CODGroupComponent*>(c->GetParent())) {
      g->TakeChild(c);
    }
  }
  m_selection.clear();
  RefreshIndependentVariables();
  Redraw();
}

void CZAVDgmControler::RefreshIndependentVariables() {
  std::vector<CZAVDgmSym*> symbols;
  CODModel& m = Model();
  for (int i = 0; i < m.ComponentCount(); ++i) all_symbols(m.Component(i), symbols);
  for (CZAVDgmSym* s : symbols) {
    // Only a path makes its head dependent.
    bool target = false;
    for (CODLinkComponent* l : s->links())
      if (l->GetHeadSymbol() == s && l->GetLinkSpec() && is_path_type(l->GetLinkSpec()->GetLinkType()))
        target = true;
    if (target) continue;
    s->Spec()->SetDependentFlag(0);
    s->SetShapeColor(dgm_preference_colour(s->Spec()->GetVarianceMode() == 3 ? 11 : 10));
  }
}

std::vector<std::uint8_t>& CZAVDgmControler::Clipboard() {
  static std::vector<std::uint8_t> bytes;
  return bytes;
}

void CZAVDgmControler::CopySelection() {
  // A copy of the whole model, then everything but the selection's top-level
  // components (and links that would lose an end) taken out of it.
  std::vector<bool> keep(static_cast<std::size_t>(Model().ComponentCount()), false);
  bool any = false;
  for (CODComponent* c : m_selection) {
    const int i = Model().IndexOf(c);
    if (i >= 0) keep[static_cast<std::size_t>(i)] = any = true;
  }
  if (!any) return;
  CODModel copy;
  copy.Restore(Model().Snapshot());
  std::vector<CODComponent*> drop;
  for (int i = 0; i < copy.ComponentCount(); ++i)
    if (!keep[static_cast<std::size_t>(i)]) drop.push_back(copy.Component(i));
  const auto dropped = [&drop](const CODComponent* c) {
    for (const CODComponent* x = c; x; x = x->GetParent())
      if (std::find(drop.begin(), drop.end(), x) != drop.end()) return true;
    return false;
  };
  for (int i = 0; i < copy.ComponentCount(); ++i)
    if (auto* l = dynamic_cast<CODLinkComponent*>(copy.Component(i)))
      if (!l->GetTailSymbol() || !l->GetHeadSymbol() || dropped(l->GetTailSymbol()) ||
          dropped(l->GetHeadSymbol()))
        if (std::find(drop.begin(), drop.end(), l) == drop.end()) drop.push_back(l);
  std::stable_partition(drop.begin(), drop.end(),
                        [](CODComponent* c) { return dynamic_cast<CODLinkComponent*>(c); });
  for (CODComponent* c : drop) copy.Take(c);
  Clipboard() = copy.Snapshot();
}

bool CZAVDgmControler::Paste() {
  if (Model().ComponentCount() > 0 || Clipboard().empty()) return false;
  const CODPageSettings page = Model().GetPageSettings();
  Model().BeginEdit();
  Model().Restore(Clipboard());
  Model().SetPageSettings(page);
  Model().SetModified(true);
  Redraw();
  return true;
}

CODTextComponent* CZAVDgmControler::AddDiagramTitle(const std::string& text, CODPoint window) {
  const CODPoint p = ToLogical(window);
  auto title = std::make_unique<CODTextComponent>();
  title->SetFontName("Times New Roman");
  title->SetFontSize(10);
  title->SetText(text);
  title->SetBounds({p.x, p.y, p.x, p.y});
  title->SizeToText(8);
  title->MoveCenterTo(p);
  SnapToGrid(*title);
  title->SetName("ZAVDiagramTitle");
  Model().BeginEdit();
  auto* added = static_cast<CODTextComponent*>(Model().Add(std::move(title)));
  Redraw();
  return added;
}

CODTextComponent* CZAVDgmControler::InsertText(CODPoint window) {
  std::string text;
  SetState(kStateIdle);
  if (!ask_text || !ask_text(text) || text.empty()) return nullptr;
  const CODPoint p = ToLogical(window);
  auto t = std::make_unique<CODTextComponent>();
  t->SetFontName("Times New Roman");
  t->SetFontSize(10);
  t->SetText(text);
  t->SetBounds({p.x, p.y, p.x, p.y});
  t->SizeToText(8);
  t->Translate(p.x - t->GetBounds().left, p.y - t->GetBounds().top);
  Model().BeginEdit();
  auto* added = static_cast<CODTextComponent*>(Model().Add(std::move(t)));
  Redraw();
  return added;
}

int CZAVDgmControler::GetDataVariableNumber(const std::string& name) const {
  const auto* sheet = dynamic_cast<const CZAVGridDoc*>(m_dataSheet.data());
  if (!sheet) return -1;
  const int k = sheet->FindVariable(name);
  return k < 0 ? -1 : k + 1;
}

void CZAVDgmControler::PlaceMeasuredVariables(int flags, CODPoint window) {
  auto* sheet = dynamic_cast<CZAVGridDoc*>(m_dataSheet.data());
  if (!sheet || !choose_deployed_variables) {
    CreateVariable(kTemplateV, {}, {}, flags, window, false);
    return;
  }
  std::vector<std::string> names;
  if (!choose_deployed_variables(*sheet, &names)) return;
  CODPoint at = window;
  for (const std::string& name : names) {
    std::unique_ptr<CZAVDgmSym> sym(NewSymbol(kTemplateV));
    if (!sym) {
      message_box(str::kCannotCreateVVariable);
      return;
    }
    sym->Spec()->SetNumber(GetDataVariableNumber(name));
    sym->Spec()->SetLabel(name);
    sym->SetDisplayText(name);
    at.y += 50;
    Model().BeginEdit();
    InsertPendingSymbol(std::move(sym), at);
  }
}
