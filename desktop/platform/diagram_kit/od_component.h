// The diagram kit's model half: components, symbols with ports at control
// points 0-8, links, texts, labels and groups. Plain values only (colours
// are 0x00BBGGRR words); the scene half in desktop_ui draws them.
//
// Every component is stored by class name in the diagram file (CODModel);
// each keeps its kit properties as stored values and owns the object in its
// specification slot.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/diagram_components.h"
#include "platform/diagram_kit/od_geometry.h"

class DiagramArchiveWriter;
class DiagramArchiveReader;
class CODModel;
class CODSymbolComponent;
class CODLinkComponent;
class CODTextComponent;
class CODLabelComponent;

using COLORREF_OD = std::uint32_t;

// Kit properties the diagram sets (ids as the diagram's code uses them).
enum CODPropertyId : int {
  OD_PROP_SYMBOL_FLAG = 70,
  OD_PROP_PORTS_FLAG = 80,
  OD_PROP_TEXT_ALIGN = 220,
  OD_PROP_TEXT_WORDBREAK = 230,
  OD_PROP_TEXT_MULTILINE = 240,
  OD_PROP_TEXT_SIZE_TO_TEXT = 250,
};

class CODComponent : public DiagramComponent {
 public:
  explicit CODComponent(std::string typeName = {}) : m_type(std::move(typeName)) {}
  ~CODComponent() override;
  CODComponent(const CODComponent&) = delete;
  CODComponent& operator=(const CODComponent&) = delete;

  // The class the file stores it under and that class's version.
  virtual const char* GetClassName() const = 0;
  virtual std::uint16_t GetClassVersion() const { return 1; }
  const std::string& GetType() const { return m_type; }
  void SetType(const std::string& t) { m_type = t; }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& n) { m_name = n; }

  const CODRect& GetBounds() const { return m_bounds; }
  virtual void SetBounds(const CODRect& r);
  CODPoint GetPosition() const { return m_bounds.TopLeft(); }
  CODSize GetSize() const { return {m_bounds.Width(), m_bounds.Height()}; }
  // Moves by (dx, dy) with every child and attached link end.
  virtual void Translate(int dx, int dy);
  // Puts the centre of the bounds at `p`.
  void MoveCenterTo(CODPoint p);
  int GetRotation() const { return m_rotation; }  // tenths of a degree
  void SetRotation(int tenths);

  bool IsVisible() const { return m_visible; }
  void SetVisible(bool v) { m_visible = v; }
  COLORREF_OD GetLineColor() const { return m_lineColor; }
  void SetLineColor(COLORREF_OD c);
  int GetLineWidth() const { return m_lineWidth; }
  void SetLineWidth(int w);
  COLORREF_OD GetFillColor() const { return m_fillColor; }
  void SetFillColor(COLORREF_OD c);
  bool IsFilled() const { return m_filled; }
  void SetFilled(bool f);

  // Stored integer properties; setting a property to its value is no change.
  bool HasProperty(int id) const { return m_properties.count(id) != 0; }
  int GetProperty(int id, int fallback = 0) const;
  void SetProperty(int id, int value);
  const std::map<int, int>& properties() const { return m_properties; }

  DiagramSpecObject* GetSpec() const { return m_spec.get(); }
  void SetSpec(std::unique_ptr<DiagramSpecObject> spec);

  CODComponent* GetParent() const { return m_parent; }
  void SetParent(CODComponent* p) { m_parent = p; }
  // The model the component belongs to (or was made for).
  CODModel* GetModel() const;
  void SetOwnerModel(CODModel* m) { m_model = m; }

  // Children (groups; a symbol's label).
  virtual int ChildCount() const { return 0; }
  virtual CODComponent* Child(int) const { return nullptr; }

  // Marks the owning model changed.
  void Changed();

  // DiagramComponent
  int GetChildCount() const override { return ChildCount(); }
  DiagramComponent* GetChild(int index) const override { return Child(index); }
  std::string GetTypeName() const override { return m_type; }
  bool IsSymbol() const override { return false; }
  bool IsLink() const override { return false; }
  DiagramComponent* GetLinkEnd(int) const override { return nullptr; }
  CZAVDgmVarianceSpec* GetVarianceSpec() override { return dynamic_cast<CZAVDgmVarianceSpec*>(m_spec.get()); }
  CZAVDgmLinkSpec* GetLinkSpec() override { return dynamic_cast<CZAVDgmLinkSpec*>(m_spec.get()); }

  // Storage: the common values, then the class's own (StoreData), then the
  // specification object. References to components go through `refs`.
  struct StoreContext;
  struct LoadContext;
  void Store(DiagramArchiveWriter& ar, StoreContext& ctx) const;
  void Load(DiagramArchiveReader& ar, LoadContext& ctx);

 protected:
  virtual void StoreData(DiagramArchiveWriter& ar, StoreContext& ctx) const;
  virtual void LoadData(DiagramArchiveReader& ar, LoadContext& ctx);

 private:
  std::string m_type;
  std::string m_name;
  CODRect m_bounds;
  int m_rotation = 0;
  bool m_visible = true;
  COLORREF_OD m_lineColor = 0x00000000;
  int m_lineWidth = 1;
  COLORREF_OD m_fillColor = 0x00FFFFFF;
  bool m_filled = true;
  std::map<int, int> m_properties;
  std::unique_ptr<DiagramSpecObject> m_spec;
  CODComponent* m_parent = nullptr;
  CODModel* m_model = nullptr;
};

// A text: free texts, captions and a symbol's label.
class CODTextComponent : public CODComponent {
 public:
  static constexpr const char* kClassName = "CODTextComponent";
  CODTextComponent() : CODComponent("Text") { SetFilled(false); }
  const char* GetClassName() const override { return kClassName; }

  const std::string& GetText() const { return m_text; }
  void SetText(const std::string& t);
  const std::string& GetFontName() const { return m_fontName; }
  void SetFontName(const std::string& f);
  int GetFontSize() const { return m_fontSize; }
  // Point size; sizes below 2 are refused.
  void SetFontSize(int points);
  COLORREF_OD GetTextColor() const { return m_textColor; }
  void SetTextColor(COLORREF_OD c);
  // Fits the bounds to the text as measured (anchor 0 keeps the top-left
  // corner, 8 the centre).
  void SizeToText(int anchor = 8);

 protected:
  void StoreData(DiagramArchiveWriter& ar, StoreContext& ctx) const override;
  void LoadData(DiagramArchiveReader& ar, LoadContext& ctx) override;

 private:
  std::string m_text;
  std::string m_fontName = "Times New Roman";
  int m_fontSize = 8;
  COLORREF_OD m_textColor = 0x00000000;
};

// The text a link carries (its number display).
class CODLabelComponent : public CODTextComponent {
 public:
  static constexpr const char* kClassName = "CODLabelComponent";
  CODLabelComponent() { SetType("Label"); }
  const char* GetClassName() const override { return kClassName; }

 protected:
};

// Measures texts for SizeToText; the ui installs one that asks the font
// ("Times New Roman" resolves to its metric-compatible substitute). Without
// one a text takes a fixed advance per character.
class CODTextMeasurer {
 public:
  virtual ~CODTextMeasurer() = default;
  // Width and height of the text, margins included, in logical units.
  virtual CODSize Measure(const std::string& text, const std::string& font, int points) const = 0;
};
void install_text_measurer(const CODTextMeasurer* m);
CODSize measure_text(const std::string& text, const std::string& font, int points);

// A connection point of a symbol: one of the control points 0-8 of its
// bounds, with the kit's port setting.
struct CODPort {
  CODSymbolComponent* owner = nullptr;
  int code = 8;
  int setting = 0;
  CODPoint GetLocation() const;
};

// The control point `code` (0 top-left, 1 top-centre, 2 top-right,
// 3 centre-right, 4 bottom-right, 5 bottom-centre, 6 bottom-left,
// 7 centre-left, 8 centre) of a rectangle.
CODPoint control_point(const CODRect& r, int code);

// A symbol: a shape (none, rectangle or ellipse), its label and its ports.
class CODSymbolComponent : public CODComponent {
 public:
  enum Shape : int { kNoShape = 0, kRectangle = 1, kEllipse = 2 };
  explicit CODSymbolComponent(std::string typeName = {});
  ~CODSymbolComponent() override;

  Shape GetShape() const { return m_shape; }
  void SetShape(Shape s) { m_shape = s; }
  CODTextComponent* GetLabel() const { return m_label.get(); }
  void SetLabel(std::unique_ptr<CODTextComponent> label);

  std::array<CODPort, 9>& ports() { return m_ports; }
  const std::array<CODPort, 9>& ports() const { return m_ports; }
  CODPort* GetPort(int code);
  CODPort* GetCenterPort() { return GetPort(8); }
  // The first port within 5 units in x and in y of `p`, in code order; else,
  // when `p` is inside the bounds, the centre port; else none.
  CODPort* FindPortAt(CODPoint p);
  // Links attached to the symbol's ports, in the order they were attached.
  const std::vector<CODLinkComponent*>& links() const { return m_links; }
  void AttachLink(CODLinkComponent* l);
  void DetachLink(CODLinkComponent* l);

  // Asked before a link end joins `own` (one of this symbol's ports) to the
  // link whose other end is at `other`; false refuses.
  virtual bool CanConnect(CODPort* own, CODPort* other);
  // Told after a link end was joined to, or taken from, one of its ports.
  virtual void OnConnect(CODPort* own, CODLinkComponent* link);
  virtual void OnDisconnect(CODPort* own, CODLinkComponent* link);

  void SetBounds(const CODRect& r) override;
  void Translate(int dx, int dy) override;

  int ChildCount() const override { return m_label ? 1 : 0; }
  CODComponent* Child(int i) const override { return i == 0 ? m_label.get() : nullptr; }

 protected:
  void StoreData(DiagramArchiveWriter& ar, StoreContext& ctx) const override;
  void LoadData(DiagramArchiveReader& ar, LoadContext& ctx) override;

 private:
  Shape m_shape = kNoShape;
  std::unique_ptr<CODTextComponent> m_label;
  std::array<CODPort, 9> m_ports;
  std::vector<CODLinkComponent*> m_links;
};

// A link between two symbol ports: a polyline, or a curve through four
// points; arrows at its head, its tail or both; an optional label.
class CODLinkComponent : public CODComponent {
 public:
  static constexpr const char* kClassName = "CODLinkComponent";
  CODLinkComponent() : CODComponent("Link") { SetFilled(false); }
  ~CODLinkComponent() override;
  const char* GetClassName() const override { return kClassName; }

  // Joins the ends; the symbols learn of the link (OnConnect).
  void Connect(CODPort* tail, CODPort* head);
  void Disconnect();
  CODPort* GetTailPort() const { return m_tail; }
  CODPort* GetHeadPort() const { return m_head; }
  CODSymbolComponent* GetTailSymbol() const { return m_tail ? m_tail->owner : nullptr; }
  CODSymbolComponent* GetHeadSymbol() const { return m_head ? m_head->owner : nullptr; }
  // The other end's symbol.
  CODSymbolComponent* GetOtherSymbol(const CODSymbolComponent* s) const;

  const std::vector<CODPoint>& GetPoints() const { return m_points; }
  void SetPoints(std::vector<CODPoint> pts);
  bool GetHeadArrow() const { return m_headArrow; }
  void SetHeadArrow(bool on) { m_headArrow = on; }
  bool GetTailArrow() const { return m_tailArrow; }
  void SetTailArrow(bool on) { m_tailArrow = on; }
  bool IsCurved() const { return m_curved; }
  void SetCurved(bool on) { m_curved = on; }
  // Curves drawn with Shift bow the other way.
  bool IsCurveFlipped() const { return m_curveFlipped; }
  void SetCurveFlipped(bool on) { m_curveFlipped = on; }
  int GetCreationValue() const { return m_creationValue; }
  void SetCreationValue(int v) { m_creationValue = v; }

  CODLabelComponent* GetLinkLabel() const { return m_label.get(); }
  void SetLinkLabel(std::unique_ptr<CODLabelComponent> label);

  // The end points follow the ports; a curve's control points are rebuilt.
  void FollowPorts();

  void Translate(int dx, int dy) override;
  int ChildCount() const override { return m_label ? 1 : 0; }
  CODComponent* Child(int i) const override { return i == 0 ? m_label.get() : nullptr; }

  bool IsLink() const override { return true; }
  DiagramComponent* GetLinkEnd(int end) const override;

 protected:
  void StoreData(DiagramArchiveWriter& ar, StoreContext& ctx) const override;
  void LoadData(DiagramArchiveReader& ar, LoadContext& ctx) override;

 public:
  // The ends as a file names them (component number, control point),
  // joined by the model once every component is read.
  struct PendingEnd {
    std::uint32_t component = 0;
    int code = 0;
  } m_pendingTail, m_pendingHead;

 private:
  friend class CODModel;
  friend void od_join_links(CODComponent::LoadContext& ctx);
  void UpdateBounds();

  CODPort* m_tail = nullptr;
  CODPort* m_head = nullptr;
  std::vector<CODPoint> m_points;
  bool m_headArrow = true;
  bool m_tailArrow = false;
  bool m_curved = false;
  bool m_curveFlipped = false;
  int m_creationValue = 0;
  std::unique_ptr<CODLabelComponent> m_label;
};

// The control points of a curve from the first to the last point: bowed
// at 75 degrees, radius 0.7 d (at least 60); `flipped` bows the other way.
// Coinciding ends give the end point twice.
std::vector<CODPoint> curve_points(CODPoint p0, CODPoint p1, bool flipped);

// A group of components moved and selected together.
class CODGroupComponent : public CODComponent {
 public:
  static constexpr const char* kClassName = "CODGroupComponent";
  CODGroupComponent() : CODComponent("Group") { SetFilled(false); }
  const char* GetClassName() const override { return kClassName; }

  void AddChild(std::unique_ptr<CODComponent> c);
  std::unique_ptr<CODComponent> TakeChild(CODComponent* c);
  int ChildCount() const override { return static_cast<int>(m_children.size()); }
  CODComponent* Child(int i) const override { return m_children[static_cast<std::size_t>(i)].get(); }
  void Translate(int dx, int dy) override;
  // The bounds become the union of the children's.
  void UpdateBounds();

 protected:
  void StoreData(DiagramArchiveWriter& ar, StoreContext& ctx) const override;
  void LoadData(DiagramArchiveReader& ar, LoadContext& ctx) override;

 private:
  std::vector<std::unique_ptr<CODComponent>> m_children;
};
