// What the model window's Run and the interface-file import need of an open
// diagram document: its component container, its fit-statistics record and
// the flag saying a run's values are on the diagram. The diagram document
// implements it; tests implement it in-process.
#pragma once

#include <cstdint>

#include "common/dgm_settings_record.h"
#include "common/diagram_components.h"

class CDocument;

class DiagramDocumentAccess {
 public:
  virtual ~DiagramDocumentAccess() = default;
  // The diagram's component container.
  virtual DiagramComponent* GetModel() = 0;
  virtual DgmSettingsRecord* GetSettings() = 0;
  virtual std::int32_t GetEstimatesFlag() const = 0;
  virtual void SetEstimatesFlag(std::int32_t flag) = 0;
  // The data sheet the diagram was built from; none for a drawn diagram.
  virtual CDocument* GetSourceDataSheet() const { return nullptr; }
};
