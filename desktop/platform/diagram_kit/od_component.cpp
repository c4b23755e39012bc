/*
 * Holds the state of diagram components, reports changes to the owning model and turns components
 * into archive records and back. Most setters compare first and call Changed() only for a real
 * difference, and the model is then found by climbing the parents. Geometry flows from symbols to
 * links: a symbol changes its bounds, port locations are computed from those bounds, and the
 * attached links then follow their ports. Links and symbols point at each other without ownership,
 * so connecting, disconnecting and both destructors have to keep the two sides in step. Loading
 * must read values in exactly the order in which storing wrote them.
 */
#include "platform/diagram_kit/od_component.h"

#include <algorithm>
#include <cmath>

#include "common/diagram_archive.h"
#include "platform/diagram_kit/od_model.h"

// ---- component ------------------------------------------------------------------

CODComponent::~CODComponent() = default;

CODModel* CODComponent::GetModel() const {
  // The nearest model wins: the component's own pointer is tried before its parent's. A label or
  // group member therefore needs no model pointer of its own, only a correct parent.
  for (const CODComponent* c = this; c; c = c->m_parent)
    if (c->m_model) return c->m_model;
  return nullptr;
}

void CODComponent::Changed() {
  // Without a model this does nothing, which lets constructors call setters such as SetFilled
  // before the component belongs anywhere.
  if (CODModel* m = GetModel()) m->SetModified(true);
}

void CODComponent::SetBounds(const CODRect& r) {
  if (r == m_bounds) return;
  m_bounds = r;
  Changed();
}

void CODComponent::Translate(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  m_bounds.Offset(dx, dy);
  Changed();
}

void CODComponent::MoveCenterTo(CODPoint p) {
  const CODPoint c = m_bounds.Center();
  // Translate is virtual, so a symbol takes its label and links along and a group takes its
  // members; shifting m_bounds here would leave them behind.
  Translate(p.x - c.x, p.y - c.y);
}

void CODComponent::SetRotation(int tenths) {
  // Brings any angle into 0 to 3599. The % operator keeps the sign, hence the added turn: -900
  // stays -900, becomes 2700 and ends as 2700, while 4500 becomes 900.
  tenths = ((tenths % 3600) + 3600) % 3600;
  if (tenths == m_rotation) return;
  m_rotation = tenths;
  Changed();
}

void CODComponent::SetLineColor(COLORREF_OD c) {
  if (c == m_lineColor) return;
  m_lineColor = c;
  Changed();
}

void CODComponent::SetLineWidth(int w) {
  if (w == m_lineWidth) return;
  m_lineWidth = w;
  Changed();
}

void CODComponent::SetFillColor(COLORREF_OD c) {
  if (c == m_fillColor) return;
  m_fillColor = c;
  Changed();
}

void CODComponent::SetFilled(bool f) {
  if (f == m_filled) return;
  m_filled = f;
  Changed();
}

int CODComponent::GetProperty(int id, int fallback) const {
  const auto it = m_properties.find(id);
  return it == m_properties.end() ? fallback : it->second;
}

void CODComponent::SetProperty(int id, int value) {
  const auto it = m_properties.find(id);
  // An absent id is stored even when the value is 0, because HasProperty tells a stored 0 from no
  // entry and SizeToText depends on that difference.
  if (it != m_properties.end() && it->second == value) return;
  m_properties[id] = value;
  Changed();
}

// Takes ownership and destroys the previous object, so pointers obtained earlier from GetSpec
// become invalid. Null empties the slot. There is no comparison, so each call counts as a change.
void CODComponent::SetSpec(std::unique_ptr<DiagramSpecObject> spec) {
  m_spec = std::move(spec);
  Changed();
}

void CODComponent::Store(DiagramArchiveWriter& ar, StoreContext& ctx) const {
  ar.put_string(m_type);
  ar.put_string(m_name);
  ar.put_i32(m_bounds.left);
  ar.put_i32(m_bounds.top);
  ar.put_i32(m_bounds.right);
  ar.put_i32(m_bounds.bottom);
  ar.put_i32(m_rotation);
  ar.put_i32(m_visible ? 1 : 0);
  ar.put_u32(m_lineColor);
  ar.put_i32(m_lineWidth);
  ar.put_u32(m_fillColor);
  ar.put_i32(m_filled ? 1 : 0);
  ar.put_u32(static_cast<std::uint32_t>(m_properties.size()));
  for (const auto& [id, value] : m_properties) {
    ar.put_i32(id);
    ar.put_i32(value);
  }
  // The class's own values sit between the common ones and the specification object; Load calls
  // LoadData at the same place.
  StoreData(ar, ctx);
  if (m_spec) {
    ar.put_object_tag(m_spec->GetClassName(), m_spec->GetClassVersion());
    m_spec->Store(ar);
  } else {
    ar.put_null_object();
  }
}

void CODComponent::Load(DiagramArchiveReader& ar, LoadContext& ctx) {
  // Fields are assigned directly instead of through the setters, so reading them does not mark a
  // model changed. An exception further down leaves the component partly filled.
  m_type = ar.get_string();
  m_name = ar.get_string();
  m_bounds.left = ar.get_i32();
  m_bounds.top = ar.get_i32();
  m_bounds.right = ar.get_i32();
  m_bounds.bottom = ar.get_i32();
  m_rotation = ar.get_i32();
  m_visible = ar.get_i32() != 0;
  m_lineColor = ar.get_u32();
  m_lineWidth = ar.get_i32();
  m_fillColor = ar.get_u32();
  m_filled = ar.get_i32() != 0;
  const std::uint32_t n = ar.get_u32();
  // Each property takes 8 bytes, two 32-bit values, so 20 remaining bytes allow at most 2.
  // Dividing the remainder avoids the overflow that multiplying n could cause.
  if (n > ar.remaining() / 8) throw DiagramFormatError("more properties than the file holds");
  m_properties.clear();
  for (std::uint32_t k = 0; k < n; ++k) {
    // The id needs its own statement: in a single assignment C++17 evaluates the right side first
    // and would read the value before the id. A repeated id keeps its last value.
    const int id = ar.get_i32();
    m_properties[id] = ar.get_i32();
  }
  LoadData(ar, ctx);
  const auto tag = ar.get_object_tag({CZAVDgmVarianceSpec::kClassName, CZAVDgmLinkSpec::kClassName});
  // The old object goes before the null check, so a record without a specification leaves the slot
  // empty.
  m_spec.reset();
  if (tag.null) return;
  if (tag.class_name == CZAVDgmVarianceSpec::kClassName) {
    auto spec = std::make_unique<CZAVDgmVarianceSpec>();
    spec->Load(ar);
    // The range check comes before the object is moved into m_spec, so a rejected specification is
    // never attached.
    if (spec->GetKind() < 0 || spec->GetKind() > 3) throw DiagramFormatError("a variable of an unknown kind");
    m_spec = std::move(spec);
  } else {
    // This branch relies on the tag being one of the two names passed to get_object_tag; a further
    // specification class needs both a name there and a branch here.
    auto spec = std::make_unique<CZAVDgmLinkSpec>();
    spec->Load(ar);
    if (spec->GetLinkType() < 0 || spec->GetLinkType() > 3)
      throw DiagramFormatError("a link of an unknown type");
    if (spec->GetToolKind() < 1 || spec->GetToolKind() > 4)
      throw DiagramFormatError("a link of an unknown tool");
    m_spec = std::move(spec);
  }
}

void CODComponent::StoreData(DiagramArchiveWriter&, StoreContext&) const {}
void CODComponent::LoadData(DiagramArchiveReader&, LoadContext&) {}

// ---- text -----------------------------------------------------------------------

namespace {
// Not owned: an installed measurer must stay alive until it is replaced. Installing null brings
// back the fixed-advance estimate.
const CODTextMeasurer* g_measurer = nullptr;

std::vector<std::string> lines_of(const std::string& text) {
  // Starts with one line, so an empty text counts as one line and a text ending in a break has an
  // empty last line.
  std::vector<std::string> lines(1);
  char previous = 0;
  for (char c : text) {
    // The '\n' of a "\r\n" pair is skipped because its '\r' already opened a line. "a\r\nb" gives
    // two lines, "a\n\nb" gives three.
    if (c == '\n' && previous == '\r') {
      // one line break
    } else if (c == '\r' || c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
    previous = c;
  }
  return lines;
}
}  // namespace

void install_text_measurer(const CODTextMeasurer* m) { g_measurer = m; }

CODSize measure_text(const std::string& text, const std::string& font, int points) {
  if (g_measurer) return g_measurer->Measure(text, font, points);
  // Without fonts: an advance of 0.6 em per character, 1.2 em per line and
  // a margin of 2 units on each side (1 em = the point size in units).
  std::size_t widest = 0;
  const auto lines = lines_of(text);
  for (const auto& l : lines) widest = std::max(widest, l.size());
  // For "Hello\nYou" at 10 points the widest line has 5 characters: 0.6 * 10 * 5 + 4 = 34 wide and
  // 1.2 * 10 * 2 + 4 = 28 high. The length is counted in bytes, so a character encoded in several
  // bytes counts several times.
  const int w = static_cast<int>(std::lround(0.6 * points * static_cast<double>(widest))) + 4;
  const int h = static_cast<int>(std::lround(1.2 * points * static_cast<double>(lines.size()))) + 4;
  return {w, h};
}

void CODTextComponent::SetText(const std::string& t) {
  if (t == m_text) return;
  m_text = t;
  Changed();
}

void CODTextComponent::SetFontName(const std::string& f) {
  if (f == m_fontName) return;
  m_fontName = f;
  Changed();
}

void CODTextComponent::SetFontSize(int points) {
  if (points < 2 || points == m_fontSize) return;
  m_fontSize = points;
  Changed();
}

void CODTextComponent::SetTextColor(COLORREF_OD c) {
  if (c == m_textColor) return;
  m_textColor = c;
  Changed();
}

void CODTextComponent::SizeToText(int anchor) {
  // Only a stored 0 turns fitting off; a text that never had the property set is still fitted.
  if (HasProperty(OD_PROP_TEXT_SIZE_TO_TEXT) && GetProperty(OD_PROP_TEXT_SIZE_TO_TEXT) == 0) return;
  CODRect r = GetBounds();
  const CODSize t = measure_text(m_text, m_fontName, m_fontSize);
  const int w = r.Width();
  // Narrows a box that is too wide from both sides. With width 100 and text 60, d is -20, so left
  // grows by 20 and right shrinks by 20. Height has no such step and can only grow.
  if (t.cx < w) {
    const int d = (t.cx - w) / 2;
    r.left -= d;
    r.right += d;
  }
  if (anchor == 0) {
    if (r.Width() < t.cx) r.right = r.left + t.cx;
    if (r.Height() < t.cy) r.bottom = r.top + t.cy;
  } else {
    // The centre is taken before either side moves. With left 10, right 30 and a text 31 wide, cx
    // is 20, left becomes 20 - 15 = 5 and right 36.
    const int cx = r.left + r.Width() / 2;
    const int cy = r.top + r.Height() / 2;
    if (r.Width() < t.cx) {
      r.left = cx - t.cx / 2;
      r.right = r.left + t.cx;
    }
    if (r.Height() < t.cy) {
      r.top = cy - t.cy / 2;
      r.bottom = r.top + t.cy;
    }
  }
  // All adjustments were made on a copy, so the model hears of at most one change, and of none
  // when the text already fits.
  SetBounds(r);
}

void CODTextComponent::StoreData(DiagramArchiveWriter& ar, StoreContext&) const {
  ar.put_string(m_text);
  ar.put_string(m_fontName);
  ar.put_i32(m_fontSize);
  ar.put_u32(m_textColor);
}

void CODTextComponent::LoadData(DiagramArchiveReader& ar, LoadContext&) {
  m_text = ar.get_string();
  m_fontName = ar.get_string();
  m_fontSize = ar.get_i32();
  m_textColor = ar.get_u32();
}

// ---- ports and symbols ----------------------------------------------------------

CODPoint control_point(const CODRect& r, int code) {
  // Averaging as doubles avoids integer overflow in the sum. The casts cut toward zero: edges 0
  // and 19 give 9, edges -3 and 0 give -1.
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  const int x = static_cast<int>(cx);
  const int y = static_cast<int>(cy);
  switch (code) {
    case 0:
      return {r.left, r.top};
    case 1:
      return {x, r.top};
    case 2:
      return {r.right, r.top};
    case 3:
      return {r.right, y};
    case 4:
      return {r.right, r.bottom};
    case 5:
      return {x, r.bottom};
    case 6:
      return {r.left, r.bottom};
    case 7:
      return {r.left, y};
    default:
      return {x, y};
  }
}

CODPoint CODPort::GetLocation() const { return owner ? control_point(owner->GetBounds(), code) : CODPoint{}; }

CODSymbolComponent::CODSymbolComponent(std::string typeName) : CODComponent(std::move(typeName)) {
  // Each port points back at this symbol, and links keep the addresses of these array elements.
  // Both stay valid because components cannot be copied or moved.
  for (int k = 0; k < 9; ++k) m_ports[static_cast<std::size_t>(k)] = {this, k, 0};
}

CODSymbolComponent::~CODSymbolComponent() {
  // Links that outlive the symbol lose their end.
  const auto links = m_links;
  // Walks a copy because Disconnect calls back into DetachLink, which erases from m_links. Derived
  // parts are already destroyed here, so the OnDisconnect call for this symbol reaches the base
  // version, not an override.
  for (CODLinkComponent* l : links) {
    if (l->GetTailSymbol() == this || l->GetHeadSymbol() == this) l->Disconnect();
  }
}

void CODSymbolComponent::SetLabel(std::unique_ptr<CODTextComponent> label) {
  m_label = std::move(label);
  // The parent link is what lets a change to the label reach the model.
  if (m_label) m_label->SetParent(this);
  Changed();
}

CODPort* CODSymbolComponent::GetPort(int code) {
  if (code < 0 || code > 8) return nullptr;
  return &m_ports[static_cast<std::size_t>(code)];
}

CODPort* CODSymbolComponent::FindPortAt(CODPoint p) {
  // On small symbols the port areas overlap and the lowest code wins: with bounds 0,0 to 8,8 the
  // point 4,4 yields port 0, not the centre, since both distances are 4.
  for (CODPort& port : m_ports) {
    const CODPoint q = port.GetLocation();
    if (std::abs(q.x - p.x) <= 5 && std::abs(q.y - p.y) <= 5) return &port;
  }
  const CODRect& b = GetBounds();
  if (p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom) return GetCenterPort();
  return nullptr;
}

void CODSymbolComponent::AttachLink(CODLinkComponent* l) {
  // A link from the symbol to itself arrives once per end but is listed once, so it is updated
  // once per move.
  if (std::find(m_links.begin(), m_links.end(), l) == m_links.end()) m_links.push_back(l);
}

void CODSymbolComponent::DetachLink(CODLinkComponent* l) {
  // A link joining a symbol to itself stays attached while it has one end here.
  if (l->GetTailSymbol() == this || l->GetHeadSymbol() == this) return;
  m_links.erase(std::remove(m_links.begin(), m_links.end(), l), m_links.end());
}

// Connect does not ask this itself, so code that wants a refusal to count must call it before
// joining.
bool CODSymbolComponent::CanConnect(CODPort*, CODPort*) { return true; }
void CODSymbolComponent::OnConnect(CODPort*, CODLinkComponent*) {}
void CODSymbolComponent::OnDisconnect(CODPort*, CODLinkComponent*) {}

void CODSymbolComponent::SetBounds(const CODRect& r) {
  const CODRect old = GetBounds();
  if (r == old) return;
  // The new bounds must be in place before the links follow, because a port computes its location
  // from them on demand.
  CODComponent::SetBounds(r);
  if (m_label) {
    // The label keeps its centre relative to the symbol's.
    const CODPoint oc = old.Center();
    const CODPoint nc = r.Center();
    m_label->Translate(nc.x - oc.x, nc.y - oc.y);
  }
  for (CODLinkComponent* l : m_links) l->FollowPorts();
}

void CODSymbolComponent::Translate(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // The base version shifts the bounds directly rather than through the virtual SetBounds, so the
  // label moves once and not twice.
  CODComponent::Translate(dx, dy);
  if (m_label) m_label->Translate(dx, dy);
  for (CODLinkComponent* l : m_links) l->FollowPorts();
}

void CODSymbolComponent::StoreData(DiagramArchiveWriter& ar, StoreContext& ctx) const {
  ar.put_i32(m_shape);
  // Only the settings are stored, nine in a row without a count; owner and code come from the
  // constructor. Changing the number of ports changes the file layout.
  for (const CODPort& port : m_ports) ar.put_i32(port.setting);
  if (m_label)
    store_component(ar, *m_label, ctx);
  else
    ar.put_null_object();
}

void CODSymbolComponent::LoadData(DiagramArchiveReader& ar, LoadContext& ctx) {
  const std::int32_t shape = ar.get_i32();
  // Checked before the cast so that m_shape only receives one of the enum's values, 0 to 2.
  if (shape < kNoShape || shape > kEllipse) throw DiagramFormatError("a symbol of an unknown shape");
  m_shape = static_cast<Shape>(shape);
  for (CODPort& port : m_ports) port.setting = ar.get_i32();
  auto label = load_component(ar, ctx, {CODTextComponent::kClassName}, false);
  // The static_cast relies on load_component having been offered the text class alone.
  m_label.reset(static_cast<CODTextComponent*>(label.release()));
  if (m_label) m_label->SetParent(this);
}

// ---- links ------------------------------------------------------------------------

CODLinkComponent::~CODLinkComponent() { Disconnect(); }

void CODLinkComponent::Connect(CODPort* tail, CODPort* head) {
  Disconnect();
  // Both ends are set before either symbol is told, so an OnConnect handler already sees the
  // complete link. Either port may be null, leaving that end free.
  m_tail = tail;
  m_head = head;
  if (m_tail) {
    m_tail->owner->AttachLink(this);
    m_tail->owner->OnConnect(m_tail, this);
  }
  if (m_head) {
    m_head->owner->AttachLink(this);
    m_head->owner->OnConnect(m_head, this);
  }
  FollowPorts();
  Changed();
}

void CODLinkComponent::Disconnect() {
  CODPort* tail = m_tail;
  CODPort* head = m_head;
  // Cleared first because DetachLink keeps a link that still has an end at the symbol; with the
  // ends still set, nothing would be removed.
  m_tail = m_head = nullptr;
  if (tail) {
    tail->owner->DetachLink(this);
    tail->owner->OnDisconnect(tail, this);
  }
  // When both ends are on one symbol, the first block has already detached the link, so the symbol
  // is told once, with the tail port.
  if (head && (!tail || head->owner != tail->owner)) {
    head->owner->DetachLink(this);
    head->owner->OnDisconnect(head, this);
  }
}

CODSymbolComponent* CODLinkComponent::GetOtherSymbol(const CODSymbolComponent* s) const {
  // For a link from a symbol to itself this returns the same symbol. Null means either that the
  // other end is free or that `s` is not on this link.
  if (GetTailSymbol() == s) return GetHeadSymbol();
  if (GetHeadSymbol() == s) return GetTailSymbol();
  return nullptr;
}

void CODLinkComponent::SetPoints(std::vector<CODPoint> pts) {
  if (pts == m_points) return;
  m_points = std::move(pts);
  UpdateBounds();
  Changed();
}

void CODLinkComponent::SetLinkLabel(std::unique_ptr<CODLabelComponent> label) {
  m_label = std::move(label);
  if (m_label) m_label->SetParent(this);
  Changed();
}

void CODLinkComponent::UpdateBounds() {
  if (m_points.empty()) return;
  // Starts from the first point rather than an empty rectangle, which would pull an unrelated
  // corner into the bounds.
  CODRect r{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
  for (const CODPoint& p : m_points) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  CODComponent::SetBounds(r);
}

void CODLinkComponent::FollowPorts() {
  // With a free end the points stay as they are.
  if (!m_tail || !m_head) return;
  const CODPoint a = m_tail->GetLocation();
  const CODPoint b = m_head->GetLocation();
  std::vector<CODPoint> pts;
  if (m_curved) {
    pts = curve_points(a, b, m_curveFlipped);
  } else {
    // Inner bends of a polyline are kept and only its two ends move. With fewer than two points it
    // becomes a straight line between the ports.
    pts = m_points.size() >= 2 ? m_points : std::vector<CODPoint>(2);
    pts.front() = a;
    pts.back() = b;
  }
  SetPoints(std::move(pts));
}

void CODLinkComponent::Translate(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  std::vector<CODPoint> pts = m_points;
  for (CODPoint& p : pts) {
    p.x += dx;
    p.y += dy;
  }
  SetPoints(std::move(pts));
  if (m_label) m_label->Translate(dx, dy);
  // Pulls the ends back onto the ports. When a group moves, its link and symbols may be visited in
  // either order: the bends shift once with the link, and the ends finish wherever the symbols do.
  FollowPorts();
}

DiagramComponent* CODLinkComponent::GetLinkEnd(int end) const {
  // 0 selects the tail and any other value the head.
  return end == 0 ? static_cast<DiagramComponent*>(GetTailSymbol()) : GetHeadSymbol();
}

void CODLinkComponent::StoreData(DiagramArchiveWriter& ar, StoreContext& ctx) const {
  ar.put_u32(static_cast<std::uint32_t>(m_points.size()));
  for (const CODPoint& p : m_points) {
    ar.put_i32(p.x);
    ar.put_i32(p.y);
  }
  // A free end is written as component 0 with code 0.
  ar.put_u32(m_tail ? ctx.number_of(m_tail->owner) : 0);
  ar.put_i32(m_tail ? m_tail->code : 0);
  ar.put_u32(m_head ? ctx.number_of(m_head->owner) : 0);
  ar.put_i32(m_head ? m_head->code : 0);
  ar.put_i32(m_headArrow ? 1 : 0);
  ar.put_i32(m_tailArrow ? 1 : 0);
  ar.put_i32(m_curved ? 1 : 0);
  ar.put_i32(m_curveFlipped ? 1 : 0);
  ar.put_i32(m_creationValue);
  if (m_label)
    store_component(ar, *m_label, ctx);
  else
    ar.put_null_object();
}

void CODLinkComponent::LoadData(DiagramArchiveReader& ar, LoadContext& ctx) {
  const std::uint32_t n = ar.get_u32();
  // A point takes 8 bytes. The check precedes resize so that a damaged count cannot request a huge
  // allocation.
  if (n > ar.remaining() / 8) throw DiagramFormatError("more points than the file holds");
  m_points.resize(n);
  for (CODPoint& p : m_points) {
    p.x = ar.get_i32();
    p.y = ar.get_i32();
  }
  // Ports cannot be looked up yet, since the symbols may come later in the file; the ends are kept
  // as numbers and the link is queued in ctx.links below.
  m_pendingTail.component = ar.get_u32();
  m_pendingTail.code = ar.get_i32();
  m_pendingHead.component = ar.get_u32();
  m_pendingHead.code = ar.get_i32();
  m_headArrow = ar.get_i32() != 0;
  m_tailArrow = ar.get_i32() != 0;
  m_curved = ar.get_i32() != 0;
  m_curveFlipped = ar.get_i32() != 0;
  m_creationValue = ar.get_i32();
  auto label = load_component(ar, ctx, {CODLabelComponent::kClassName}, false);
  m_label.reset(static_cast<CODLabelComponent*>(label.release()));
  if (m_label) m_label->SetParent(this);
  ctx.links.push_back(this);
}

// The bow angle is 75 degrees with pi taken as 3.14159, as the curves of
// existing diagrams were drawn with it.
std::vector<CODPoint> curve_points(CODPoint p0, CODPoint p1, bool flipped) {
  const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
  const double dx = x1 - x0, dy = y1 - y0;
  const double d = std::sqrt(dx * dx + dy * dy);
  // Coinciding ends have no direction, and the divisions by d below would fail.
  if (d == 0.0) return {p0, p1, p1, p1};
  // A distance of 100 gives radius 70; a distance of 50 would give 35 and is raised to 60, so
  // short links still bow visibly.
  const double r = 7.0 * d / 10.0 > 60.0 ? 7.0 * d / 10.0 : 60.0;
  const double A = 1.3089958333333334;
  const double a = std::asin(std::fabs(dy) / d);
  // `a` is the chord's angle to the horizontal and `b` its angle to the vertical; together they
  // make a right angle.
  const double b = std::asin(std::fabs(dx) / d);
  const bool same = dx * dy >= 0;
  // Tells which end comes first, by larger y or, on a horizontal chord, larger x. The two branches
  // of each pair are the same curve with its ends exchanged, so a link bows to the same side
  // whichever end it was drawn from.
  const bool first = same ? (y1 > y0 || (y1 == y0 && x1 > x0)) : y1 > y0;
  double c1x, c1y, c2x, c2y;
  // From 0,0 to 100,0: same and first hold, a is 0 and r is 70. The control points are 18,67 and
  // 81,67; flipped, they are 18,-67 and 81,-67.
  if (!flipped) {
    if (same && first) {
      c1x = x0 + r * std::cos(A + a), c1y = y0 + r * std::sin(A + a);
      c2x = x1 - r * std::cos(A - a), c2y = y1 + r * std::sin(A - a);
    } else if (same) {
      c1x = x0 - r * std::cos(A - a), c1y = y0 + r * std::sin(A - a);
      c2x = x1 + r * std::cos(A + a), c2y = y1 + r * std::sin(A + a);
    } else if (first) {
      c1x = x0 - r * std::cos(A + a), c1y = y0 + r * std::sin(A + a);
      c2x = x1 + r * std::cos(A - a), c2y = y1 + r * std::sin(A - a);
    } else {
      c1x = x0 + r * std::cos(A - a), c1y = y0 + r * std::sin(A - a);
      c2x = x1 - r * std::cos(A + a), c2y = y1 + r * std::sin(A + a);
    }
  } else {
    if (same && first) {
      c1x = x0 + r * std::sin(A + b), c1y = y0 + r * std::cos(A + b);
      c2x = x1 + r * std::sin(A - b), c2y = y1 - r * std::cos(A - b);
    } else if (same) {
      c1x = x0 + r * std::sin(A - b), c1y = y0 - r * std::cos(A - b);
      c2x = x1 + r * std::sin(A + b), c2y = y1 + r * std::cos(A + b);
    } else if (first) {
      c1x = x0 - r * std::cos(A - a), c1y = y0 - r * std::sin(A - a);
      c2x = x1 + r * std::cos(A + a), c2y = y1 - r * std::sin(A + a);
    } else {
      c1x = x0 + r * std::cos(A + a), c1y = y0 - r * std::sin(A + a);
      c2x = x1 - r * std::cos(A - a), c2y = y1 - r * std::sin(A - a);
    }
  }
  // Cuts toward zero instead of rounding, so 81.88 becomes 81.
  const auto t = [](double v) { return static_cast<int>(v); };
  return {p0, {t(c1x), t(c1y)}, {t(c2x), t(c2y)}, p1};
}

// ---- groups ------------------------------------------------------------------------

void CODGroupComponent::AddChild(std::unique_ptr<CODComponent> c) {
  c->SetParent(this);
  // Clears the member's own model so that lookups go through the group and follow it if it changes
  // models.
  c->SetOwnerModel(nullptr);
  m_children.push_back(std::move(c));
  UpdateBounds();
  Changed();
}

std::unique_ptr<CODComponent> CODGroupComponent::TakeChild(CODComponent* c) {
  // Searches direct members only, not those of nested groups. Ownership passes to the caller; if
  // nothing matches, the result is null and the group is unchanged.
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    if (it->get() == c) {
      std::unique_ptr<CODComponent> out = std::move(*it);
      m_children.erase(it);
      out->SetParent(nullptr);
      // The component no longer has a parent to ask, so it receives the group's model directly.
      out->SetOwnerModel(GetModel());
      UpdateBounds();
      Changed();
      return out;
    }
  }
  return nullptr;
}

void CODGroupComponent::Translate(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  for (auto& c : m_children) c->Translate(dx, dy);
  // Recomputed rather than shifted, because a member link tied to a symbol outside the group does
  // not move by the full distance.
  UpdateBounds();
}

void CODGroupComponent::UpdateBounds() {
  CODRect r;
  bool first = true;
  for (auto& c : m_children) {
    // The first member replaces the default rectangle instead of being united with it, which could
    // stretch the bounds.
    r = first ? c->GetBounds() : r.United(c->GetBounds());
    first = false;
  }
  CODComponent::SetBounds(r.Normalized());
}

void CODGroupComponent::StoreData(DiagramArchiveWriter& ar, StoreContext& ctx) const {
  ar.put_u32(static_cast<std::uint32_t>(m_children.size()));
  for (const auto& c : m_children) store_component(ar, *c, ctx);
}

void CODGroupComponent::LoadData(DiagramArchiveReader& ar, LoadContext& ctx) {
  const std::uint32_t n = ar.get_u32();
  // A loose limit of 2 bytes per member: 10 remaining bytes allow at most 5. Members are appended
  // as they are read, so the count alone reserves no memory.
  if (n > ar.remaining() / 2) throw DiagramFormatError("more children than the file holds");
  m_children.clear();
  for (std::uint32_t k = 0; k < n; ++k) {
    auto c = load_component(ar, ctx, CODModel::RegisteredClasses(), true);
    if (!c) throw DiagramFormatError("a missing group member");
    // The group's bounds are not recomputed here; they were read with the common values before
    // LoadData ran.
    c->SetParent(this);
    m_children.push_back(std::move(c));
  }
}
