// The grid's own settings, kept by the document so that every view of the
// sheet shares them: zoom and the standard font size.
#pragma once

#include "datasheet/grid_doc.h"

struct CZAVGridSettings : public CZAVGridParam {
  int zoom = 100;       // percent
  int fontPoints = 10;  // the standard style's font
};
