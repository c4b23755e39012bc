// Pairs of list boxes (chosen / available) kept in step with flag arrays.
#include "datasheet/list_box_pairs.h"

#include <QListWidget>
#include <algorithm>
#include <vector>

#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"

namespace {

// A flag of 0 means available, -1 means kept out of both lists, and any other value means chosen.
bool is_chosen(std::int32_t flag) { return flag != 0 && flag != -1; }

bool in_list(std::int32_t flag, bool chosen_list) { return chosen_list ? is_chosen(flag) : flag == 0; }

// Selected rows of a list, ascending.
std::vector<int> selected_rows(const QListWidget* list) {
  // Rows come out in list order, not in the order of clicking; transfer_list_box_variables depends
  // on this when it removes rows.
  std::vector<int> rows;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

// The entry numbers (0-based) of the selected items: the k-th entry whose
// flag puts it in this list, skipping `skip` (-1: none).
std::vector<int> selected_entries(const QListWidget* list, int count, const std::int32_t* flags,
                                  bool chosen_list, int skip = -1) {
  // The widgets hold only text, so the row numbers are mapped back by counting the flags again.
  // With flags 1, 0, -1, 0 the available list shows entries 1 and 3, so its row 1 means entry 3.
  // This holds only while the flags are unchanged since the list was filled.
  std::vector<int> order;
  for (int v = 0; v < count; ++v)
    if (v != skip && in_list(flags[v], chosen_list)) order.push_back(v);
  std::vector<int> out;
  // A row beyond the counted entries is passed over.
  for (int row : selected_rows(list))
    if (static_cast<std::size_t>(row) < order.size()) out.push_back(order[static_cast<std::size_t>(row)]);
  return out;
}

}  // namespace

// Only the flags change here, so the lists must be refilled before the next move. The entries are
// collected in full before the first flag is written, so one change cannot shift the others.
void move_selected_variables(QListWidget* list, int variables, std::int32_t* flags, int from_chosen) {
  for (int v : selected_entries(list, variables, flags, from_chosen != 0)) flags[v] = from_chosen ? 0 : 1;
}

// With fill_available at 0 the available list is still cleared but stays empty. Entries are added
// in variable order, which the row mapping counts on.
void fill_variable_lists(QListWidget* chosen, QListWidget* available, const std::int32_t* flags,
                         const CZAVGridDoc& doc, int fill_available) {
  chosen->clear();
  available->clear();
  for (int v = 0; v < doc.GetVariableCount(); ++v) {
    if (is_chosen(flags[v]))
      chosen->addItem(doc.GetVariableNameText(v));
    else if (fill_available && flags[v] == 0)
      available->addItem(doc.GetVariableNameText(v));
  }
}

void move_selected_cases(QListWidget* list, QListWidget* /*other*/, std::int32_t* flags, int cases,
                         int from_chosen) {
  // Every case's flag is examined: cases kept out of both lists (-1) must
  // not shift the numbering of the ones after them.
  for (int c : selected_entries(list, cases, flags, from_chosen != 0)) flags[c] = from_chosen ? 0 : 1;
}

// The text shows case numbers from 1, while the flags are indexed from 0.
void fill_case_lists(QListWidget* chosen, QListWidget* available, const std::int32_t* flags, int cases,
                     int fill_available) {
  chosen->clear();
  available->clear();
  for (int c = 0; c < cases; ++c) {
    if (is_chosen(flags[c]))
      chosen->addItem(QString::number(c + 1));
    else if (fill_available && flags[c] == 0)
      available->addItem(QString::number(c + 1));
  }
}

void get_selected_variable_indexes(QListWidget* list, std::int32_t* flags, int from_chosen,
                                   const QString& excluded) {
  CZAVGridDoc* doc = get_current_data_sheet();
  if (!doc) return;
  const int n = doc->GetVariableCount();
  if (!from_chosen) {
    // The excluded variable is not shown in the list although its flag may be 0, so it must be
    // left out of the count; otherwise every row after it would point one variable too early.
    const int skip = doc->FindVariable(excluded.toLatin1().toStdString());
    for (int v : selected_entries(list, n, flags, false, skip)) flags[v] = 1;
    return;
  }
  int strings = 0;
  for (int v : selected_entries(list, n, flags, true)) {
    if (doc->GetVariableRecord(v).type == kVariableString) {
      // Text variables keep their flag and so stay chosen; they are only counted for the message.
      ++strings;
      continue;
    }
    flags[v] = 0;
  }
  if (strings > 0) message_box(QString::number(strings) + load_string(str::kAlphanumericIgnored));
}

void fill_variable_list_boxes(QListWidget* first, QListWidget* second, const std::int32_t* flags,
                              int fill_second, const QString& excluded) {
  first->clear();
  second->clear();
  CZAVGridDoc* doc = get_current_data_sheet();
  if (!doc) return;
  for (int v = 0; v < doc->GetVariableCount(); ++v) {
    const QString name = doc->GetVariableNameText(v);
    if (name == excluded) continue;
    if (is_chosen(flags[v]))
      first->addItem(name);
    else if (fill_second && flags[v] == 0)
      second->addItem(name);
  }
}

// Works from variable names instead of flags and keeps the target in file order, provided both
// lists are already in ascending variable order. With 2 and 6 in the target, moving 0, 4 and 9
// gives 0, 2, 4, 6, 9. The return value is 1 in every case.
int transfer_list_box_variables(QListWidget* source, QListWidget* target, const CZAVGridDoc& doc) {
  const auto number_of = [&doc](const QString& text) {
    return doc.FindVariable(text.toLatin1().toStdString());
  };
  const std::vector<int> selected = selected_rows(source);
  std::vector<int> target_numbers;
  // These are the entries as they stood before the transfer; the vector is not extended, so
  // positions below must add the items inserted since.
  for (int i = 0; i < target->count(); ++i) target_numbers.push_back(number_of(target->item(i)->text()));

  int placed_front = 0;
  // How many items were inserted after each original target entry.
  std::vector<int> inserted_after(target_numbers.size(), 0);
  for (int row : selected) {
    const QString text = source->item(row)->text();
    const int v = number_of(text);
    if (target_numbers.empty()) {
      target->addItem(text);
      continue;
    }
    if (v < target_numbers.front()) {
      target->insertItem(placed_front++, text);
    } else if (v > target_numbers.back()) {
      target->addItem(text);
    } else {
      // After the last original entry whose number is smaller than v.
      std::size_t e = 0;
      for (std::size_t i = 0; i < target_numbers.size(); ++i)
        if (target_numbers[i] < v) e = i;
      // In that example 4 belongs after original entry 0, and one item was placed in front, so it
      // goes to position 1 + 0 + 1 = 2. A following 5 finds one item already inserted after that
      // entry and goes to 3.
      int position = placed_front + static_cast<int>(e) + 1;
      for (std::size_t i = 0; i <= e; ++i) position += inserted_after[i];
      target->insertItem(position, text);
      ++inserted_after[e];
    }
  }
  // Rows are removed from the last upwards, because taking one out renumbers those below it.
  // takeItem hands the item over to the caller, so it must be deleted here.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) delete source->takeItem(*it);
  return 1;
}
