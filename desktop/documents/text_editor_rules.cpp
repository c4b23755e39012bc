/*
 * Turns caret positions, widths and font sizes into the texts the text windows show, and reads
 * typed sizes back into twips, using only the arguments and no stored state.
 */
#include "documents/text_editor_rules.h"

#include <algorithm>
#include <cstdlib>
#include <string>

QString status_ribbon_text(int caretLine, int lineLength) {
  return QString::asprintf("Row:%5d Line:%5d Col:%5d", caretLine + 1, caretLine + 1, lineLength);
}

QString page_break_text(int width, int averageWidth) {
  // A width of 330 with characters 33 wide gives n = 10 and no hyphens; n = 33 leaves 21, split
  // into 10 before and 11 after.
  const int n = averageWidth > 0 ? width / averageWidth : 0;
  const int k = n > 12 ? (n - 12) / 2 : 0;
  const int m = n > 12 ? (n - 12) - k : 0;
  return QString(k, QLatin1Char('-')) + QStringLiteral("Page Break") + QString(m, QLatin1Char('-'));
}

QString point_string(int twips) {
  if (twips < 0) return {};
  // 190 twips give 19 half points, "9.5"; 195 round up to 20, "10".
  const long h = (twips + 5) / 10;  // half points
  if (h % 2 == 0) return QString::asprintf("%ld", h / 2);
  return QString::asprintf("%.1f", h / 2.0);
}

int twip_size_from_text(const QString& text) {
  std::string s = text.toStdString();
  std::size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return -1;
  s = s.substr(i);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  char* end = nullptr;
  const double points = std::strtod(s.c_str(), &end);
  // The whole trimmed text must be a number: "12pt" gives -2, "9.5" gives 190.
  if (end == s.c_str() || *end != '\0') return -2;
  if (points < 0) return 0;
  return static_cast<int>(points * 20.0);
}

QStringList standard_size_list() {
  QStringList sizes;
  for (int p : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) sizes << QString::number(p);
  // Text order puts "10" before "8".
  std::sort(sizes.begin(), sizes.end());  // a sorted list control orders its texts
  return sizes;
}
