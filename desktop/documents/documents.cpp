/*
 * Makes the three kinds of document, so that callers need only forward declarations of their
 * classes.
 */
#include "documents/documents.h"

#include "documents/model_document.h"
#include "documents/text_documents.h"

CDocument* create_command_document() { return new CZAVCommandDoc; }
CDocument* create_model_document() { return new CZAVModelDoc; }
CDocument* create_output_document() { return new CZAVOutputDoc; }
