// What the model build reads of a path diagram: the specification records
// of its variable symbols and links, and the component operations of the
// diagram kit (children, type name, class test, link ends, spec). The
// diagram kit implements DiagramComponent; tests implement it in-process.
#pragma once

#include <cstdint>
#include <string>

// The spec of a variable symbol.
class CZAVDgmVarianceSpec {
 public:
  std::int32_t GetKind() const { return m_kind; }      // 0 V, 1 F, 2 E, 3 D
  std::int32_t GetNumber() const { return m_number; }  // 999: the constant V999
  std::string GetCodeName() const { return m_codeName; }
  std::string GetLabel() const { return m_label; }
  std::int32_t GetDependentFlag() const { return m_dependent; }
  std::int32_t GetVarianceMode() const { return m_varianceMode; }  // 3 free, 1 or 2 fixed
  std::string GetStartValue() const { return m_startValue; }       // "*" or a number

  void SetKind(std::int32_t v) { m_kind = v; }
  void SetNumber(std::int32_t v) { m_number = v; }
  void SetCodeName(const std::string& v) { m_codeName = v; }
  void SetLabel(const std::string& v) { m_label = v; }
  void SetDependentFlag(std::int32_t v) { m_dependent = v; }
  void SetVarianceMode(std::int32_t v) { m_varianceMode = v; }
  void SetStartValue(const std::string& v) { m_startValue = v; }

  void SetKindIndex(std::int32_t v) { m_kindIndex = v; }
  std::int32_t GetKindIndex() const { return m_kindIndex; }
  void SetIndependentIndex(std::int32_t v) { m_independentIndex = v; }
  std::int32_t GetIndependentIndex() const { return m_independentIndex; }
  void SetDependentIndex(std::int32_t v) { m_dependentIndex = v; }
  std::int32_t GetDependentIndex() const { return m_dependentIndex; }
  void SetFreeNumber(std::int32_t v) { m_freeNumber = v; }
  std::int32_t GetFreeNumber() const { return m_freeNumber; }
  void SetEstimate(double v) { m_estimate = v; }
  void SetStdError(double v) { m_stdError = v; }

 private:
  std::int32_t m_kind = 0;
  std::int32_t m_number = 0;
  std::string m_codeName;
  std::string m_label;
  std::int32_t m_dependent = 0;
  std::int32_t m_varianceMode = 3;
  std::string m_startValue = "*";
  std::int32_t m_kindIndex = 0;
  std::int32_t m_independentIndex = 0;
  std::int32_t m_dependentIndex = 0;
  std::int32_t m_freeNumber = 0;
  double m_estimate = 0.0;
  double m_stdError = 0.0;
};

// The spec of a link.
class CZAVDgmLinkSpec {
 public:
  std::int32_t GetLinkType() const { return m_linkType; }  // 0, 2 paths; 1, 3 covariances
  std::int32_t GetFreeFlag() const { return m_free; }
  std::string GetStartValue() const { return m_startValue; }
  void SetLinkType(std::int32_t v) { m_linkType = v; }
  void SetFreeFlag(std::int32_t v) { m_free = v; }
  void SetStartValue(const std::string& v) { m_startValue = v; }

  void SetFreeNumber(std::int32_t v) { m_freeNumber = v; }
  std::int32_t GetFreeNumber() const { return m_freeNumber; }
  void SetMatrixCode(std::int32_t v) { m_matrixCode = v; }  // 0 Phi, 1 Gamma, 2 Beta
  std::int32_t GetMatrixCode() const { return m_matrixCode; }
  void SetValue(double v) { m_value = v; }
  void SetStdError(double v) { m_stdError = v; }
  void SetStandardized(double v) { m_standardized = v; }

 private:
  std::int32_t m_linkType = 0;
  std::int32_t m_free = 1;
  std::string m_startValue = "*";
  std::int32_t m_freeNumber = 0;
  std::int32_t m_matrixCode = 0;
  double m_value = 0.0;
  double m_stdError = 0.0;
  double m_standardized = 0.0;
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
