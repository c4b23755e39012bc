// The command text of a model: every group's sections, written from the
// group records and their tables, as zavcalc reads them.
#pragma once

#include <optional>
#include <string>

#include "documents/model_contents.h"

struct CommandTextResult {
  std::string text;                    // the whole text, records ended by LF
  std::optional<std::string> refusal;  // set (and no text) when a text cannot be written
};

// The whole command text of the model. `sectionCode` names the section whose
// change asked for the text (0..14; any other code gives "/END" alone);
// `diagramOpen` says whether the model's diagram is open (then every group
// gets a /PRINT section with "ZVI;").
CommandTextResult BuildCommandText(const ModelContents& contents, int sectionCode, bool diagramOpen);
