// Path diagrammer: its face to the shell. The classes come with the
// diagrammer's own issue; until then template 134 makes no document.
#pragma once

class CDocument;

// Diagram files (.zvg), template 134.
class CZAVDgmDoc;
class CZAVDgmFrame;
class CZAVDgmView;
// "New Model Helper" (dialog 279), run by the main frame's command 32872.
class CdlgDgmNewModelHelper;

// A new diagram document, or none while the diagrammer is not available.
CDocument* create_diagram_document();
// Whether the New Model Helper can be run.
bool new_model_helper_available();
