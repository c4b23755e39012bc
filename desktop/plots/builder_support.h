// What the data plots' builders share: finding a plotted variable and the
// message of a plot with nothing to draw.
#pragma once

#include <QString>

class CZAVGridDoc;

// 0-based index of the numeric variable called `name` (compared whole);
// -1 when there is none.
int numeric_variable_index(const CZAVGridDoc& doc, const QString& name);
// Shows "There are no valid values to plot.".
void show_no_valid_values();
