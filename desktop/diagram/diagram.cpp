#include "diagram/diagram.h"

// The diagrammer is not part of this build yet.
CDocument* create_diagram_document() { return nullptr; }
bool new_model_helper_available() { return false; }
