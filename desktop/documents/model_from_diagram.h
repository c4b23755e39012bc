// Group 0 of a model built from a path diagram: the variable map, the
// equation and covariance tables of slot 0 and a few fields of the first
// record; the indices and free-parameter numbers by which the estimates are
// later put back onto the diagram are written onto the diagram's specs.
#pragma once

#include <optional>
#include <vector>

#include "common/diagram_components.h"
#include "documents/model_contents.h"

using DgmComponentList = std::vector<DiagramComponent*>;

// Appends, in the container's order, every component that is not a group or
// a label; a group's members are collected the same way, depth-first.
void CollectDgmComponents(const DiagramComponent& container, DgmComponentList& list);
void CollectGroupComponents(const DiagramComponent& group, DgmComponentList& list);

// Builds group 0 from the diagram's model (none: nothing happens).
// `sheetVariables` is the current data sheet's variable count, when one is
// open.
void BuildModelFromDiagram(ModelContents& contents, DiagramComponent* model,
                           std::optional<int> sheetVariables);

// The build's two inner steps, on slot 0 and the collected components.
void BuildTablesFromDiagram(ModelContents& contents, const DgmComponentList& components, int constant);
void NumberFreeParameters(ModelContents& contents, const DgmComponentList& components, int constant);
