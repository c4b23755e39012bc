// The specifications a path diagram carries on its components, and what
// the model build reads of a diagram: the component operations of the
// diagram kit (children, type name, class test, link ends, spec). The
// diagram kit implements DiagramComponent; tests implement it in-process.
//
// A variable symbol carries a CZAVDgmVarianceSpec, a path or covariance a
// CZAVDgmLinkSpec. Both are stored in the diagram file (class version 1;
// each writes its version again as the first word of its data). -999.0 in
// a value field means that no value has been set yet.
#pragma once

#include <cstdint>
#include <string>

class DiagramArchiveWriter;
class DiagramArchiveReader;

constexpr double kDgmNoValue = -999.0;

// What a component's specification slot holds: an object stored by class
// name with its class version.
class DiagramSpecObject {
 public:
  virtual ~DiagramSpecObject() = default;
  virtual const char* GetClassName() const = 0;
  virtual std::uint16_t GetClassVersion() const { return 1; }
  virtual void Store(DiagramArchiveWriter& ar) const = 0;
  virtual void Load(DiagramArchiveReader& ar) = 0;

  // The base holds no values: derived classes compare their fields.
  constexpr bool operator==(const DiagramSpecObject&) const { return true; }
};

// The spec of a variable symbol.
class CZAVDgmVarianceSpec : public DiagramSpecObject {
 public:
  static constexpr const char* kClassName = "CZAVDgmVarianceSpec";

  CZAVDgmVarianceSpec() = default;
  // Kind from the kind word's first letter (V, F, E, D; any other V), code
  // name and label the letter and the number, such as E3.
  CZAVDgmVarianceSpec(std::int32_t number, const std::string& kindWord);

  const char* GetClassName() const override { return kClassName; }
  void Store(DiagramArchiveWriter& ar) const override;
  void Load(DiagramArchiveReader& ar) override;

  std::int32_t GetKind() const { return m_kind; }  // 0 V, 1 F, 2 E, 3 D
  void SetKind(std::int32_t v) { m_kind = v; }
  std::int32_t GetNumber() const { return m_number; }  // 999: the constant V999
  // Stores n and rebuilds the code name (kinds 0-3) and the variance name.
  void SetNumber(std::int32_t n);
  std::string GetLabel() const { return m_label; }
  void SetLabel(const std::string& v) { m_label = v; }
  std::string GetCodeName() const { return m_codeName; }
  // Stores the code name; the number is the digits after its first
  // character (0 when there are none, at most 2147483647). The label stays.
  void SetCodeName(const std::string& v);
  std::string GetVarianceName() const { return m_varianceName; }
  void SetVarianceName(const std::string& v) { m_varianceName = v; }
  std::int32_t GetDependentFlag() const { return m_dependent; }
  void SetDependentFlag(std::int32_t v) { m_dependent = v; }
  std::int32_t GetVarianceMode() const { return m_varianceMode; }  // 3 free, 1 or 2 fixed
  void SetVarianceMode(std::int32_t v) { m_varianceMode = v; }
  std::int32_t GetShowFlag() const { return m_show; }
  void SetShowFlag(std::int32_t v) { m_show = v; }
  std::int32_t GetSecondFlag() const { return m_secondFlag; }
  void SetSecondFlag(std::int32_t v) { m_secondFlag = v; }
  std::string GetStartValue() const { return m_startValue; }  // "*" or a number
  void SetStartValue(const std::string& v) { m_startValue = v; }
  double GetEstimate() const { return m_estimate; }
  void SetEstimate(double v) { m_estimate = v; }
  double GetSecondValue() const { return m_secondValue; }
  void SetSecondValue(double v) { m_secondValue = v; }
  double GetStdError() const { return m_stdError; }
  void SetStdError(double v) { m_stdError = v; }
  double GetFourthValue() const { return m_fourthValue; }
  void SetFourthValue(double v) { m_fourthValue = v; }
  std::int32_t GetSpareWord1() const { return m_spare1; }
  void SetSpareWord1(std::int32_t v) { m_spare1 = v; }
  std::int32_t GetSpareWord2() const { return m_spare2; }
  void SetSpareWord2(std::int32_t v) { m_spare2 = v; }
  std::int32_t GetFixedLoadingFlag() const { return m_fixedLoading; }
  void SetFixedLoadingFlag(std::int32_t v) { m_fixedLoading = v; }

  // What the model build sets: the model position (not stored), the
  // independent and dependent positions and the parameter index.
  void SetKindIndex(std::int32_t v) { m_modelPosition = v; }
  std::int32_t GetKindIndex() const { return m_modelPosition; }
  void SetIndependentIndex(std::int32_t v) { m_independentIndex = v; }
  std::int32_t GetIndependentIndex() const { return m_independentIndex; }
  void SetDependentIndex(std::int32_t v) { m_dependentIndex = v; }
  std::int32_t GetDependentIndex() const { return m_dependentIndex; }
  void SetFreeNumber(std::int32_t v) { m_parameterIndex = v; }
  std::int32_t GetFreeNumber() const { return m_parameterIndex; }

  bool operator==(const CZAVDgmVarianceSpec&) const = default;

 private:
  void RebuildVarianceName() { m_varianceName = "(" + m_codeName + "," + m_codeName + ")"; }

  std::int32_t m_kind = 0;
  std::int32_t m_number = 1;
  std::string m_label = "V1";
  std::string m_codeName = "V1";
  std::string m_varianceName = "V1";
  std::int32_t m_dependent = 0;
  std::int32_t m_varianceMode = 3;
  std::int32_t m_show = 1;
  std::int32_t m_secondFlag = 1;
  std::int32_t m_modelPosition = 0;
  std::int32_t m_independentIndex = 0;
  std::int32_t m_dependentIndex = 0;
  std::int32_t m_parameterIndex = 0;
  std::string m_startValue = "*";
  double m_estimate = kDgmNoValue;
  double m_secondValue = kDgmNoValue;
  double m_stdError = kDgmNoValue;
  double m_fourthValue = kDgmNoValue;
  std::int32_t m_spare1 = 0;
  std::int32_t m_spare2 = 0;
  std::int32_t m_fixedLoading = 0;
};

class DiagramComponent;

// The spec of a link.
class CZAVDgmLinkSpec : public DiagramSpecObject {
 public:
  static constexpr const char* kClassName = "CZAVDgmLinkSpec";

  CZAVDgmLinkSpec() = default;
  // 1 straight path, 2 straight covariance, 3 curved path, 4 curved covariance.
  explicit CZAVDgmLinkSpec(std::int32_t toolKind) : m_toolKind(toolKind) {}

  const char* GetClassName() const override { return kClassName; }
  void Store(DiagramArchiveWriter& ar) const override;
  void Load(DiagramArchiveReader& ar) override;

  std::int32_t GetToolKind() const { return m_toolKind; }
  void SetToolKind(std::int32_t v) { m_toolKind = v; }
  std::int32_t GetFree() const { return m_free; }  // 1 free, 0 fixed
  void SetFree(std::int32_t v) { m_free = v; }
  std::int32_t GetFreeFlag() const { return m_free; }
  void SetFreeFlag(std::int32_t v) { m_free = v; }
  std::string GetName() const { return m_name; }  // "(head,tail)"
  void SetName(const std::string& v) { m_name = v; }
  std::int32_t GetFirstSpareWord() const { return m_spare1; }
  void SetFirstSpareWord(std::int32_t v) { m_spare1 = v; }
  std::int32_t GetShowFlag() const { return m_show; }
  void SetShowFlag(std::int32_t v) { m_show = v; }
  std::int32_t GetSecondSpareWord() const { return m_spare2; }
  void SetSecondSpareWord(std::int32_t v) { m_spare2 = v; }
  std::string GetStartValue() const { return m_startValue; }
  void SetStartValue(const std::string& v) { m_startValue = v; }
  double GetValue() const { return m_value; }  // a fixed value or the estimate
  void SetValue(double v) { m_value = v; }
  double GetStandardized() const { return m_standardized; }
  void SetStandardized(double v) { m_standardized = v; }
  double GetStdError() const { return m_stdError; }
  void SetStdError(double v) { m_stdError = v; }
  std::int32_t GetSpareWord3() const { return m_spare3; }
  void SetSpareWord3(std::int32_t v) { m_spare3 = v; }
  // 0, 2 paths; 1, 3 covariances (straight, then curved).
  std::int32_t GetLinkType() const { return m_linkType; }
  void SetLinkType(std::int32_t v) { m_linkType = v; }
  std::int32_t GetDrawingWord() const { return m_drawingWord; }  // not stored
  void SetDrawingWord(std::int32_t v) { m_drawingWord = v; }

  // What the model build sets: the covariance index and the placement code
  // (0 Phi, 1 Gamma, 2 Beta).
  void SetFreeNumber(std::int32_t v) { m_covarianceIndex = v; }
  std::int32_t GetFreeNumber() const { return m_covarianceIndex; }
  void SetMatrixCode(std::int32_t v) { m_placementCode = v; }
  std::int32_t GetMatrixCode() const { return m_placementCode; }

  // The category of a link by the kinds at its tail and head: 0 V to V,
  // 1 V to F, 2 F to V, 3 F to F, 4 E or D to V, 5 E or D to F, 6 E with E,
  // 7 D with D, 8 any other pair.
  static int LinkCategory(std::int32_t tailKind, std::int32_t headKind);
  // The category of a link whose two ends are variable symbols.
  static int GetLinkCategory(DiagramComponent* link);

  bool operator==(const CZAVDgmLinkSpec&) const = default;

 private:
  std::int32_t m_toolKind = 0;
  std::int32_t m_free = 1;
  std::string m_name = "(V1,F1)";
  std::int32_t m_spare1 = 3;
  std::int32_t m_show = 1;
  std::int32_t m_spare2 = 1;
  std::int32_t m_covarianceIndex = 0;
  std::string m_startValue = "*";
  double m_value = kDgmNoValue;
  double m_standardized = kDgmNoValue;
  double m_stdError = kDgmNoValue;
  std::int32_t m_spare3 = 0;
  std::int32_t m_placementCode = 0;
  std::int32_t m_linkType = 0;
  std::int32_t m_drawingWord = 0;
};

// One component of a diagram: the container, a group, a symbol, a link or
// anything else the kit holds.
class DiagramComponent {
 public:
  virtual ~DiagramComponent() = default;
  virtual int GetChildCount() const = 0;
  virtual DiagramComponent* GetChild(int index) const = 0;
  // "Group" for the kit's group, "Label" for its text label.
  virtual std::string GetTypeName() const = 0;
  virtual bool IsSymbol() const = 0;  // a CZAVDgmSym
  virtual bool IsLink() const = 0;    // a CODLinkComponent
  // End 0 (the tail, where a path starts) or 1 (the head); none when the
  // end is not attached.
  virtual DiagramComponent* GetLinkEnd(int end) const = 0;
  virtual CZAVDgmVarianceSpec* GetVarianceSpec() = 0;  // symbols
  virtual CZAVDgmLinkSpec* GetLinkSpec() = 0;          // links
};
