// What the diagram view shows: the kinds of variables, paths and
// covariances that are visible, labels or code names, and the numbers on
// variables and links. Each command flips its display word of the document
// and applies it to every symbol and link (groups included).
#pragma once

#include <string>

class CZAVDgmDoc;
class CZAVDgmLinkSpec;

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
