/*
 * Hands out diagram documents as plain CDocument pointers, hiding the concrete class.
 */
#include "diagram/diagram.h"

#include "diagram/dgm_doc.h"

// Nothing here keeps or frees the new object.
CDocument* create_diagram_document() { return new CZAVDgmDoc; }
bool new_model_helper_available() { return true; }
