// The text windows' small rules, apart from any window: the status ribbon,
// the page-break line, the font dialog's point strings and sizes.
#pragma once

#include <QString>
#include <QStringList>

// "Row:%5d Line:%5d Col:%5d" for the caret's line (from 0) and its length.
QString status_ribbon_text(int caretLine, int lineLength);

// The page-break text for a view `width` pixels wide whose drawing context
// has characters `averageWidth` pixels wide: k hyphens, "Page Break", m
// hyphens, n - 2 characters for n = width / averageWidth above 12.
QString page_break_text(int width, int averageWidth);

// The point string of a size in twips: half points rounded, "9.5", "10";
// empty for a negative size.
QString point_string(int twips);
// The size a text gives, in twips: -1 empty, -2 not a number, 0 negative,
// else points x 20 truncated.
int twip_size_from_text(const QString& text);
// The sizes a scalable face offers, in the order a sorted list shows them.
QStringList standard_size_list();
