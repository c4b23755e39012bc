// Path diagrammer: its face to the shell.
#pragma once

class CDocument;
class CDocTemplate;

// Diagram files (.zvg), template 134.
class CZAVDgmDoc;
class CZAVDgmFrame;
class CZAVDgmView;
// "New Model Helper" (dialog 279), run by the main frame's command 32872.
class CdlgDgmNewModelHelper;

// A new diagram document.
CDocument* create_diagram_document();
// The frame, tool bar and view of a diagram document (desktop_ui).
bool make_diagram_frame(CDocTemplate* tmpl, CDocument* doc);
// Whether the New Model Helper can be run.
bool new_model_helper_available();
