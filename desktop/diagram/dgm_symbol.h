// CZAVDgmSym: the symbol of one model variable (V, F, E or D), carrying its
// CZAVDgmVarianceSpec. It numbers itself when made, shows its label, start
// value or estimate, takes its colour from the variable's role and refuses
// a second link between the same two variables.
#pragma once

#include <string>

#include "platform/diagram_kit/od_component.h"

// Template ids: the factory keys of the four symbols.
enum DgmTemplateId : int {
  kTemplateV = 2000,
  kTemplateF = 2001,
  kTemplateE = 291,
  kTemplateD = 290,
};

class CZAVDgmSym : public CODSymbolComponent {
 public:
  static constexpr const char* kClassName = "CZAVDgmSym";
  // `diagram`: the model the symbol is made for (its numbering walks it).
  explicit CZAVDgmSym(CODModel* diagram = nullptr);

  const char* GetClassName() const override { return kClassName; }
  std::uint16_t GetClassVersion() const override { return 2; }
  // Makes the classes of the diagram file known to the kit (once).
  static void RegisterClasses();

  // Builds the symbol of a template as a new variable numbered after the
  // highest of its kind; false for an unknown template.
  bool CreateFromTemplate(int templateId);
  // 0 V, 1 F, 2 E, 3 D from the type name; another shows 11212 and gives 0.
  int GetKind() const;
  CZAVDgmVarianceSpec* Spec() const { return dynamic_cast<CZAVDgmVarianceSpec*>(GetSpec()); }

  CODTextComponent* GetLabelText() const { return GetLabel(); }
  void SetLabelText(const std::string& text);
  // Shows a text, one line per ';'-separated part (one line when the first
  // ';' is the first character).
  void SetDisplayText(const std::string& text);
  void SetShapeColor(COLORREF_OD colour);
  void SetLabelFontSize(int points);
  void ResetLabelFont() { SetLabelFontSize(8); }
  int GetWidth() const { return GetBounds().Width(); }
  int GetHeight() const { return GetBounds().Height(); }
  bool HasCodeName(const std::string& text) const;
  CZAVDgmSym* FindConnectedSymbol(int kind);
  void ShowStartValue(bool on);
  void ShowEstimate(bool on);
  // The highest number of the type name's symbols in this symbol's diagram
  // (top level and one group deep), 0 when there is none.
  int GetNextNumber(const std::string& typeName) const;

  bool CanConnect(CODPort* own, CODPort* other) override;
  void OnConnect(CODPort* own, CODLinkComponent* link) override;
  void OnDisconnect(CODPort* own, CODLinkComponent* link) override;

  bool IsSymbol() const override { return true; }

 private:
  CODModel* m_diagram = nullptr;
};

// The type name and letter of each kind.
const char* dgm_type_name(int kind);
char dgm_kind_letter(int kind);
// A diagram colour of the preferences: words 9-13 (dependent, fixed
// variance, free variance, free parameter, fixed parameter).
COLORREF_OD dgm_preference_colour(int word);
