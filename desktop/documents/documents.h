// Command, model and output documents: the face of this subsystem to the
// shell and the data sheet.
#pragma once

#include "common/equation_tables.h"
#include "common/model_group_record.h"

class CDocument;

// Command files (.zav), template 132, frame CRulerChildFrame.
class CZAVCommandDoc;
class CZAVCommandView;
// Model files (.zvm), template 137, frame CRulerChildFrame. With its window
// active, command 57500 opens the Title/Specifications dialog of group 1.
class CZAVModelDoc;
class CZAVModelView;
// Output listings (.out), template 136, frame CRulerChildFrame.
class CZAVOutputDoc;
class CZAVOutputView;
// The text windows' child frame with its ruler.
class CRulerChildFrame;

// Template factories: a new document of the kind.
CDocument* create_command_document();
CDocument* create_model_document();
CDocument* create_output_document();

class CDocTemplate;
// Installs the frames and views of the three text templates (desktop_ui).
void install_text_windows(CDocTemplate* command, CDocTemplate* model, CDocTemplate* output);
