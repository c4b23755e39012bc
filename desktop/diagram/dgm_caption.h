// The caption of a diagram: a title template whose keywords after a
// backslash stand for the fit statistics of the document's record.
#pragma once

#include <string>

#include "common/dgm_settings_record.h"

inline constexpr const char* kDefaultDiagramTitle =
    "Figure X: ZAV 6 \\fname Chi Sq.=\\chi P=\\p1 CFI=\\cfi RMSEA=\\rmsea";
inline constexpr const char* kDiagramTitleName = "ZAVDiagramTitle";

// Expands the template: at a backslash the longest keyword that starts the
// rest of the text gives its value (the first of equal length, so nf is the
// first nf); a backslash no keyword follows is dropped. `title` is fname.
std::string ExpandDiagramTitle(const DgmSettingsRecord& record, const std::string& templ,
                               const std::string& title);

class CODModel;
class CODTextComponent;
class CZAVDgmDoc;
class CZAVDgmControler;
struct CODPoint;

// The text component of that name: top level, or one level inside.
CODTextComponent* FindDiagramTitle(CODModel& model, const std::string& name);
// Shows the caption of the document's template (the default when empty) at
// the window point `at` when there is none yet, else gives the existing one
// its text; a ';' after the first character makes several lines.
void RefreshDiagramTitle(CZAVDgmDoc& doc, CZAVDgmControler& controller, CODPoint at);
