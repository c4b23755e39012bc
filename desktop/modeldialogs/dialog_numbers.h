// How the Build_ZAV dialogs read and show numbers: whole texts in the C
// locale, read as atoi and atof read them (leading blanks, a sign, the
// longest number at the front, else 0), a value that does not fit its field
// refused; reals shown in the shortest form that reads back to the same
// double. And the grids' "no value" rule: -999 is the mark of a cell
// without a value, so it cannot be typed as a value.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// atoi of the whole text; none when the number it reads lies outside
// [lo, hi] (an int16 field: -32768 .. 32767).
std::optional<std::int32_t> read_whole_number(const QString& text, std::int32_t lo, std::int32_t hi);
// atof of the whole text (C locale).
double read_real_number(const QString& text);
// The shortest "%.{p}g" (p = 1 .. 17) that reads back to `value`:
// 0.0001 -> "0.0001", 1e-7 -> "1e-07".
QString shortest_real_text(double value);
// "%d", "%.2f", "%f", "%5.2f" in the C locale.
QString c_format(const char* format, double value);
QString c_format_int(std::int32_t value);

// The message of a number that does not fit its field.
QString text_number_out_of_range();  // "The number is out of range."

// A grid cell's text as the equation and variance grids read it. `constantColumn`:
// the cell lies in the V999 column of the equation grid, where "0" means no
// intercept.
struct GridCellReading {
  int state = 2;          // 0 free, 1 fixed, 2 none (the table's states)
  double value = -999.0;  // the start or fixed value; -999.0 none
  bool reserved = false;  // the text holds exactly the number -999, which cannot be a value
};
GridCellReading read_grid_cell(const QString& text, bool constantColumn);
// How a cell of that state and value is shown ("*", "%5.2f*", "1", "%5.2f");
// `fixedNoValueText` is what a fixed cell without value shows ("1").
QString grid_cell_text(int state, double value);
// "The value -999 is reserved and cannot be entered."
QString text_reserved_value();
