// CZAVDgmControler: the diagram window's tools. It keeps the state word
// (0 idle, 37 ready to draw a link, 39 drawing one, 1001-1012 the
// diagram's own tools), places variables, draws paths and covariances with
// the refusals the model needs, builds links and residuals in code, and
// deletes and selects. Points in window units come from the viewport,
// which installs the conversion; without one, window and logical units
// are the same.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/start_value_spec.h"
#include "platform/diagram_kit/od_model.h"

class CZAVDgmDoc;
class CZAVDgmSym;
class CZAVDgmVarianceSpec;
class CDocument;
class CZAVGridDoc;

enum DgmMouseFlags : int { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };

enum DgmState : int {
  kStateIdle = 0,
  kStateInsertText = 30,  // the kit's text tool: the next click places a text
  kStateLinkReady = 37,
  kStateLinkDrawing = 39,
  kStatePlaceV = 1001,
  kStatePlaceF = 1002,
  kStatePlaceD = 1003,
  kStatePlaceE = 1004,
  kStateFactorStructure = 1005,
  kStatePlaceConstant = 1006,
  kStatePathsToOne = 1007,
  kStatePathsFromOne = 1009,
  kStateCovariances = 1011,
  kStatePathsToOneNext = 1008,
  kStatePathsFromOneNext = 1010,
  kStateCovariancesNext = 1012,
};

// What a variable's specification dialog shows and edits.
enum DgmVariableDialog : int { kVarianceDialog = 0, kMeasuredVariableDialog = 1, kFactorDialog = 2 };
struct DgmVariableEdit {
  DgmVariableDialog dialog = kVarianceDialog;
  std::string label;
  std::string code;
  std::int32_t show = 1;
  int fixed = 0;  // the parameter-type pair: 0 Free, 1 Fixed (variance dialog)
  std::string start;
};
// What a path's or covariance's specification dialog shows and edits.
struct DgmLinkEdit {
  bool covariance = false;
  std::string name;
  std::int32_t show = 1;
  int fixed = 0;
  std::string start;
};

// What the factor-structure tool asks for: the indicators in list order
// (code names of new variables without a data sheet, the sheet's variable
// names with one), each with its fixed-loading flag (1 fixed) and loading
// start value, and the factor's name and label.
struct FactorStructureRequest {
  bool fromSheet = false;
  std::vector<std::string> indicators;
  std::vector<int> fixed;
  std::vector<std::string> starts;
  std::string factorName;
  std::string factorLabel;
};

// What the factor model wizard hands to the builder: the factor entries
// ("F2-Self esteem"), each factor's indicators (0-based sheet columns),
// the structural equations (a predicted entry and its predictor entries)
// and the correlation pairs ("(F1,F3)").
struct FactorModelRequest {
  std::vector<std::string> factors;
  std::vector<std::vector<int>> indicators;
  std::vector<std::string> predicted;
  std::vector<std::vector<std::string>> predictors;
  std::vector<std::string> correlations;
};

struct GrowthCurveRequest;

class CZAVDgmControler {
 public:
  explicit CZAVDgmControler(CZAVDgmDoc* doc);
  ~CZAVDgmControler();

  CZAVDgmDoc* GetDocument() const { return m_doc; }
  CODModel& Model() const;
  int GetState() const { return m_nState; }
  bool IsCurved() const { return m_bCurved; }
  CODLinkComponent* GetPendingLink() const { return m_pendingLink.get(); }
  const std::vector<CODPoint>& GetTrackingPoints() const { return m_trackPoints; }

  // Window <-> logical conversion (the viewport's).
  std::function<CODPoint(CODPoint)> to_logical;
  std::function<CODPoint(CODPoint)> to_window;
  // Told when the diagram must be drawn again.
  std::function<void()> on_redraw;
  // Told when a builder starts (true: the wait cursor, no repainting) and
  // when it ends, also when it stops early (false).
  std::function<void(bool busy)> on_busy;

  // The data sheet of the window; none once it has closed.
  void SetDataSheet(CDocument* sheet) { m_dataSheet = sheet; }
  CDocument* GetDataSheet() const { return m_dataSheet.data(); }
  // Asks which of the sheet's variables to place (the deploy dialog, which
  // the view installs); false on Cancel.
  std::function<bool(CZAVGridDoc& sheet, std::vector<std::string>* names)> choose_deployed_variables;
  // The V tool's click: one V, or with a data sheet the chosen variables in
  // a column 50 window units apart below the click.
  void PlaceMeasuredVariables(int flags, CODPoint window);
  // The specification dialogs (the view installs them); true on OK. The
  // variable dialogs refuse OK through `CheckCodeName`.
  std::function<bool(CZAVDgmSym& symbol, DgmVariableEdit& edit)> edit_variable;
  std::function<bool(DgmLinkEdit& edit)> edit_link;
  // The start-value dialog on the record; true on OK. Without one the
  // stored settings are applied.
  std::function<bool(StartValueSpec& settings)> ask_start_values;
  // 0 when `code` may name `editing`: its tag (the integer after the first
  // character) is above 0 and no other variable has that code; else the
  // message shown (11213, 11214).
  int CheckCodeName(const std::string& code, const CZAVDgmSym* editing) const;
  // A code name's tag: the integer after its first character, read as a
  // decimal integer is read from the front of a text (blanks and a sign
  // first; nothing readable is 0), held to the int range.
  static long long CodeNameTag(const std::string& code);
  // The factor-structure dialogs (the view installs them); true on OK.
  std::function<bool(FactorStructureRequest& request)> ask_factor_structure;
  // The factor model wizard (the view installs it); false on Cancel.
  std::function<bool(FactorModelRequest& request)> run_factor_wizard;
  // The logical width of the window's visible part (the viewport's); the
  // page's width without one.
  std::function<int()> visible_width;
  // The factor model: the wizard, then the whole diagram in one group.
  // Cancelled: the diagram's document closes once the caller has returned
  // (it owns this controller); false.
  bool BuildFactorModel();
  void CloseDiagramDocument();
  // The number of a factor entry: one leading F or f removed, the digits
  // up to the hyphen.
  static int ParseFactorNumber(const std::string& entry);
  // The factor symbol of an entry's number already in the diagram.
  CZAVDgmSym* FindFactorSymbol(const std::string& entry) const;
  // Places everything a wizard's answers name; the layout cursor starts
  // at (W / 2, 100) for both the factors and the indicators.
  void LayoutFactorModel(const FactorModelRequest& request);
  // The latent growth curve model of a wizard's request: the measures in
  // a column, the growth factors left of it with loadings fixed at the
  // scores, the constant with free paths to the factors; one group. False
  // when the request names no type 0-3 or a symbol could not be made.
  bool BuildGrowthCurveModel(const GrowthCurveRequest& request);
  // The factor-structure tool's click: a factor with a column of
  // indicators from the click down, their loadings and errors.
  void BuildFactorStructure(int flags, CODPoint window);
  // Double-click editing: the variable's, path's or covariance's dialog and,
  // on OK, its values into the specification, recoloured.
  void EditVariable(CZAVDgmSym* symbol);
  void EditPathParameter(CODLinkComponent* link);
  void EditCovariance(CODLinkComponent* link);
  // The variable symbol, else the link, at a logical point (groups searched).
  CZAVDgmSym* HitTestSymbol(CODPoint logical) const;
  CODLinkComponent* HitTestLink(CODPoint logical) const;

  // The multi-click tools: the first pick, the next ones (the first again
  // finishes), the three finishing steps and the end of a tool.
  void PickFirstVariable(int flags, CODPoint window);
  void PickNextVariable(int flags, CODPoint window);
  void ConnectPickedToFirst();
  void ConnectFirstToPicked();
  void CorrelatePicked();
  void EndPickTool();
  void CancelFactorStructureTool();
  const std::vector<CZAVDgmSym*>& GetPickedSymbols() const { return m_pickedSymbols; }
  // The text tool's prompt (the view installs it); false on Cancel.
  std::function<bool(std::string& text)> ask_text;
  // The text tool's click: the text typed, its top left at the point, then
  // the select state.
  CODTextComponent* InsertText(CODPoint window);
  // 1-based column of the sheet's variable of that name; -1 for none or
  // without a sheet.
  int GetDataVariableNumber(const std::string& name) const;

  // A tool or edit command; false when it is not the controller's.
  bool OnCommand(int id);
  bool IsCommand(int id) const;
  void OnLButtonDown(int flags, CODPoint window);
  void OnLButtonUp(int flags, CODPoint window);
  void OnRButtonUp(int flags, CODPoint window);
  void OnLButtonDblClk(int flags, CODPoint window);

  // Builders.
  CODLinkComponent* CreateLink(CZAVDgmSym* source, CZAVDgmSym* target, int linkType, int free, int sourceCode,
                               int targetCode);
  static void SetCurvePoints(std::vector<CODPoint>& points);
  static void SetCurvePointsFlipped(std::vector<CODPoint>& points);
  CZAVDgmSym* CreateVariable(int templateId, const std::string& code, const std::string& label, int flags,
                             CODPoint window, bool smallLabel);
  // A symbol numbered `number` (code name and variance name from it) with
  // its label and variance start value, centred at the window point.
  CZAVDgmSym* CreateNumberedVariable(int templateId, int number, const std::string& label, int flags,
                                     CODPoint window, const std::string& start, bool smallLabel);
  // The same two centred at a logical point: the builders lay out in
  // logical units, so rulers, scrolling and scale do not move them.
  CZAVDgmSym* CreateVariableAt(int templateId, const std::string& code, const std::string& label, int flags,
                               CODPoint logical, bool smallLabel);
  CZAVDgmSym* CreateNumberedVariableAt(int templateId, int number, const std::string& label, int flags,
                                       CODPoint logical, const std::string& start, bool smallLabel);
  // The path model of regression equations over the data sheet's columns
  // (0-based): `dependents[k]` regressed on `predictors[k]`. The variables
  // are placed in layers from left to right, predictors only first, with
  // their covariances, the paths, and an error for each predicted
  // variable; the links of the first variable are grouped. Both lists are
  // emptied. 1 when built; 0 when a variable could not be made, fewer than
  // two were placed, or there is no data sheet or the lists name no column
  // of it.
  int BuildPathModel(std::vector<int>& dependents, std::vector<std::vector<int>>& predictors);
  CZAVDgmSym* AddResidual(CZAVDgmSym* x);
  CZAVDgmSym* AddErrorTo(CZAVDgmSym* x) { return AddResidualOf(x, 291); }
  CZAVDgmSym* AddDisturbanceTo(CZAVDgmSym* x) { return AddResidualOf(x, 290); }
  CODPoint GetResidualPoint(CZAVDgmSym* x) const;
  void PlaceConstant(int flags, CODPoint window);

  // Queries.
  int GetMaxVariableNumber(const std::string& typeName) const;
  // The same among numbers below `limit` (999: the measured variables
  // without the constant).
  int GetMaxVariableNumberBelow(const std::string& typeName, int limit) const;
  CZAVDgmSym* FindVariableByCode(const std::string& code) const;
  CZAVDgmSym* FindVariableByNumber(int number, const std::string& typeName) const;
  CODPort* FindPortAt(CODPoint logical) const;

  // Selection and deletion.
  const std::vector<CODComponent*>& GetSelection() const { return m_selection; }
  void Select(const std::vector<CODComponent*>& components) { m_selection = components; }
  void DeleteSelection();
  void RefreshIndependentVariables();
  // The diagram clipboard (the kit's own format): the selection's
  // components and the links with both ends among them.
  void CopySelection();
  // Into an empty diagram only; false when the diagram holds components or
  // the clipboard is empty.
  bool Paste();
  static std::vector<std::uint8_t>& Clipboard();

  // Arranging: a quarter turn clockwise about the selection's centre; a
  // mirror of the selected groups about their united centre (11245 when
  // anything else is selected); the canvas n times wider, 0.75 n higher.
  void OnEditRotate();
  void OnEditHorizontalFlip();
  void EnlargeCanvas(int n);
  // A new text named "ZAVDiagramTitle" with `text`, centred at the window point.
  CODTextComponent* AddDiagramTitle(const std::string& text, CODPoint window);
  void GroupSelection();
  void UngroupSelection();

  // Layout metrics of the builders from the preferences' object sizes
  // (each setting taken within 0-15).
  int VariableWidth() const;
  int VariableHeight() const;
  int FactorWidth() const;
  int IndicatorGap() const;
  int FactorIndicatorDistance() const;

  // The text a new fixed straight path takes; "1.0" once a controller exists.
  static std::string& CurrentStartValueText();
  // The start-value dialog's settings; "Remove parameters" stays disabled.
  StartValueSpec m_startValueSettings{0.0, 1.0, 1, 0, 1};
  std::int32_t m_bShowRuler = 1;
  std::int32_t m_nParamDocking = 0;

 private:
  CODPoint ToLogical(CODPoint p) const { return to_logical ? to_logical(p) : p; }
  CODPoint ToWindow(CODPoint p) const { return to_window ? to_window(p) : p; }
  void Redraw() const;
  void SetState(int s) { m_nState = s; }
  void StartLinkTool(int id);
  void CancelLink();
  void BeginLink(int flags, CODPoint logical);
  void EndLink(int flags, CODPoint logical);
  void FinishLink(int flags, CODPoint logical);
  void AddBend(int flags, CODPoint logical);
  CZAVDgmSym* NewSymbol(int templateId);
  void InsertPendingSymbol(std::unique_ptr<CZAVDgmSym> sym, CODPoint window);
  void InsertPendingSymbolAt(std::unique_ptr<CZAVDgmSym> sym, CODPoint logical);
  CODPoint ResidualPointAt(CZAVDgmSym* x) const;
  // With snap on, the component's top left moves to the nearest grid point.
  void SnapToGrid(CODComponent& c) const;
  CZAVDgmSym* InsertNewVariable(int templateId, const std::function<void(CZAVDgmVarianceSpec&)>& fill,
                                CODPoint logical, bool smallLabel);
  CZAVDgmSym* AddResidualOf(CZAVDgmSym* x, int templateId);
  // One factor of the model with its indicators at the cursor; none when
  // it is there already or cannot be made.
  CZAVDgmSym* BuildFactorStructure(const FactorModelRequest& request, std::size_t factor,
                                   CODPoint& factorPoint, CODPoint& indicatorPoint);
  // The entry's symbol, built at the cursor when it has none (the cursor
  // then moves down by half its height).
  CZAVDgmSym* TakeFactor(const FactorModelRequest& request, std::size_t factor, CODPoint& factorPoint,
                         CODPoint& indicatorPoint);
  void PlaceFactorCorrelations(const FactorModelRequest& request, CODPoint& factorPoint,
                               CODPoint& indicatorPoint);
  void SelectWhere(int id);
  void EditLink(CODLinkComponent* link);
  CZAVDgmSym* PickAt(CODPoint window) const;
  bool FinishPicks();

  CZAVDgmDoc* m_doc;
  int m_nState = kStateIdle;
  int m_linkTool = 0;
  bool m_bCurved = false;
  std::unique_ptr<CODLinkComponent> m_pendingLink;
  std::vector<CODPoint> m_trackPoints;
  CODPort* m_startPort = nullptr;
  std::vector<CODComponent*> m_selection;
  std::vector<CZAVDgmSym*> m_pickedSymbols;
  QPointer<CDocument> m_dataSheet;
};
