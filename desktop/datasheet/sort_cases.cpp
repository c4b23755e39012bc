/*
 * Sorts a list of case numbers instead of the data. The first key orders all cases, and each later
 * key reorders only the runs that tie on the keys before it. The finished order is then applied to
 * every column in turn, which keeps the values of a case together.
 */
#include "datasheet/sort_cases.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/library/data_sheet_access.h"
#include "statistics/library/statistics_library.h"

namespace {

// One column as the grid delivers it: reals, or `width` bytes per case.
struct KeyColumn {
  bool text = false;
  int width = 8;
  std::vector<char> bytes;

  const double* values() const { return reinterpret_cast<const double*>(bytes.data()); }
  const char* cell(int i) const { return bytes.data() + static_cast<std::size_t>(i) * width; }
  bool equal(int a, int b) const {
    // The width bounds the comparison, since a full cell need not end in a zero byte.
    if (text) return std::strncmp(cell(a), cell(b), static_cast<std::size_t>(width)) == 0;
    return values()[a] == values()[b];
  }
  // Sorts `count` entries of the case order from `order` on, ascending.
  void sort(std::int32_t* order, int count, bool whole) const {
    // The sign tells the index sort how to treat the order: a positive count goes with an order
    // not yet filled with case numbers, a negative one with a run that already holds them and must
    // keep the same set.
    const int n = whole ? count : -count;
    if (text)
      index_sort_strings(bytes.data(), n, order, width);
    else
      index_sort_values(values(), n, order);
  }
};

bool read_column(DataSheetAccess& sheet, const CZAVGridDoc& doc, int variable, KeyColumn& out) {
  const DataSheetVariableRecord& record = doc.GetVariableRecord(variable);
  out.text = record.is_string();
  out.width = out.text ? std::max(1, static_cast<int>(record.width)) : 8;
  out.bytes.assign(static_cast<std::size_t>(doc.GetRowCount()) * static_cast<std::size_t>(out.width), 0);
  // Variables are 0-based here, but the sheet's column calls count from 1.
  return sheet.read_column(variable + 1, out.bytes.data());
}

// The number of positions from p on whose cases equal the case at p on
// every one of the first `level` keys.
int equal_key_run(const std::vector<KeyColumn>& keys, int level, const std::int32_t* order, int n, int p) {
  // A case equals itself, so the run is at least 1 and the caller's loop moves on.
  int r = 1;
  while (p + r < n) {
    bool same = true;
    for (int k = 0; k < level && same; ++k) same = keys[k].equal(order[p], order[p + r]);
    if (!same) break;
    ++r;
  }
  return r;
}

}  // namespace

bool sort_cases(DataSheetAccess& sheet, const std::vector<SortKey>& keys) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = doc.GetRowCount();
  const int variables = doc.GetVariableCount();
  if (keys.empty()) return false;
  try {
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::vector<KeyColumn> columns(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (keys[k].variable < 0 || keys[k].variable >= variables) return false;
      if (!read_column(sheet, doc, keys[k].variable, columns[k])) return false;
    }
    columns[0].sort(order.data(), n, true);
    // Descending is the ascending order reversed, so empty cells come first. Reversing ties does
    // no harm, as later keys reorder them.
    if (!keys[0].ascending) std::reverse(order.begin(), order.end());
    for (std::size_t k = 1; k < keys.size(); ++k) {
      for (int p = 0; p < n;) {
        // Only keys 0 to k - 1 are compared. If the first key reads 3, 3, 5, 5, 5 in the current
        // order, the second key sorts positions 0-1 and then 2-4, never across the two.
        const int r = equal_key_run(columns, static_cast<int>(k), order.data(), n, p);
        if (r > 1) {
          columns[k].sort(order.data() + p, r, false);
          if (!keys[k].ascending) std::reverse(order.begin() + p, order.begin() + p + r);
        }
        p += r;
      }
    }
    // Frees the key columns before the whole sheet is loaded, which lowers the peak memory use.
    columns.clear();

    // Every column is read first: a column that cannot be read then leaves
    // the sheet as it was instead of half reordered.
    std::vector<KeyColumn> data(static_cast<std::size_t>(variables));
    for (int v = 0; v < variables; ++v)
      if (!read_column(sheet, doc, v, data[v])) return false;
    for (int v = 0; v < variables; ++v) {
      KeyColumn& column = data[v];
      if (column.text) {
        // The same order serves every column, so it must stay unchanged through this loop.
        permute_strings(column.bytes.data(), n, order.data(), column.width);
        doc.SetTextColumnValues(v + 1, column.bytes.data());
      } else {
        permute_values(reinterpret_cast<double*>(column.bytes.data()), n, order.data());
        doc.SetColumnValues(v + 1, reinterpret_cast<const double*>(column.bytes.data()));
      }
    }
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  doc.SetModifiedFlag(true);
  sheet.repaint_sheet();
  return true;
}
