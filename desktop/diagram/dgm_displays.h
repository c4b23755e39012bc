// What the diagram view shows: the kinds of variables, paths and
// covariances that are visible, labels or code names, and the numbers on
// variables and links. Each command flips its display word of the document
// and applies it to every symbol and link (groups included).
#pragma once

#include <string>

class CZAVDgmDoc;
class CZAVDgmLinkSpec;

enum DgmDisplayCommand : int {
  ID_VIEW_VARIABLES = 32976,  // .. 32979 factors, errors, disturbances
  ID_VIEW_LABELS = 32988,
  ID_VIEW_SHOW_ALL_PATHS = 32991,
  ID_VIEW_HIDE_ALL_PATHS = 32992,
  ID_VIEW_PATH_VV = 32993,
  ID_VIEW_PATH_VF = 32994,
  ID_VIEW_PATH_FV = 32925,
  ID_VIEW_PATH_FF = 32995,
  ID_VIEW_PATH_EDV = 32996,
  ID_VIEW_PATH_EDF = 32997,
  ID_VIEW_SHOW_ALL_COVARIANCES = 32998,
  ID_VIEW_HIDE_ALL_COVARIANCES = 32999,
  ID_VIEW_COV_VV = 33000,  // .. 33004 F-V, F-F, E-E, D-D
  ID_VIEW_START_VALUES = 33005,
  ID_VIEW_ESTIMATES = 33006,
  ID_VIEW_STANDARDIZED = 33007,
  ID_VIEW_PARAMETER_LABELS = 33008,
};

// Runs a display command; false when `id` is none of them.
bool RunDisplayCommand(CZAVDgmDoc& doc, int id);
// The display word a command toggles (its menu check), -1 for none.
int DisplayWordOf(int id);
// The number display in force (word 0-3) applied again, e.g. after a run's
// values arrived or a file was read.
void RefreshNumberDisplay(CZAVDgmDoc& doc);
// The text of a link's number label under display word `word` (0 start
// values, 1 estimates, 2 standardized, 3 parameter labels); empty for none.
std::string LinkDisplayText(const CZAVDgmLinkSpec& spec, int word);
