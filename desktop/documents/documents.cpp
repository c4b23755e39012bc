#include "documents/documents.h"

// The command, model and output documents are not part of this build yet:
// their templates yield no document.
CDocument* create_command_document() { return nullptr; }
CDocument* create_model_document() { return nullptr; }
CDocument* create_output_document() { return nullptr; }
