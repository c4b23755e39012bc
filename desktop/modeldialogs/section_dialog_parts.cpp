/*
 * Holds the helpers the section dialogs are built from. One set creates controls and connects them
 * so that a click changes the record; another shows record values in controls or reads them back
 * with a message on failure. The rest fills lists and maps their selected rows to entries. The
 * click handlers receive a function that finds the record, so they can be connected before a
 * working copy exists.
 */
#include "modeldialogs/section_dialog_parts.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "modeldialogs/dialog_numbers.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

namespace section_parts {

std::int16_t flip(ModelGroupRecord& rec, model_field::I16 field) {
  const std::int16_t v = get(rec, field) == 0 ? 1 : 0;
  set(rec, field, v);
  return v;
}

void bind_switch(QCheckBox* box, QObject* context, RecordAccess rec, model_field::I16 field,
                 std::function<void(int)> after) {
  QObject::connect(box, &QAbstractButton::clicked, context, [box, rec, field, after](bool) {
    const std::int16_t v = flip(rec(), field);
    // Qt has already toggled the mark when clicked arrives, so it is set again from the field. A
    // field holding 2 is shown unticked; the click ticks the box, flip stores 0, and this line
    // clears the mark.
    box->setChecked(v == 1);
    if (after) after(v);
  });
}

QCheckBox* add_switch(QWidget* dialog, QBoxLayout* layout, SwitchBoxes& boxes, const RecordAccess& rec,
                      int id, const char* text, model_field::I16 field) {
  QCheckBox* b = dialog_controls::check(dialog, id, QString::fromLatin1(text));
  layout->addWidget(b);
  bind_switch(b, dialog, rec, field);
  boxes.emplace_back(b, field);
  return b;
}

void show_switches(const SwitchBoxes& boxes, const ModelGroupRecord& rec) {
  for (const auto& [b, field] : boxes) b->setChecked(get(rec, field) == 1);
}

void add_picker_buttons(QWidget* dialog, QBoxLayout* layout, VariablePicker& picker, int inId, int outId) {
  QPushButton* in = dialog_controls::button(dialog, inId, QStringLiteral(">"));
  QPushButton* out = dialog_controls::button(dialog, outId, QStringLiteral("<"));
  layout->addWidget(in);
  layout->addWidget(out);
  // The handlers refer to the caller's picker and do not copy it, so it must live as long as the
  // buttons can be clicked.
  QObject::connect(in, &QPushButton::clicked, dialog, [&picker] { picker.move_right(); });
  QObject::connect(out, &QPushButton::clicked, dialog, [&picker] { picker.move_left(); });
}

void set_radio(const std::vector<RadioChoice>& group, int value) {
  for (const RadioChoice& c : group) c.button->setChecked(c.code == value);
}

void bind_radios(const std::vector<RadioChoice>& group, QObject* context, std::function<void(int)> store) {
  for (const RadioChoice& c : group) {
    const int code = c.code;
    // Each handler keeps its own copy of the group and of store, so the caller's may go away.
    // Marking the buttons afterwards emits no clicked signal, so store runs once per click.
    QObject::connect(c.button, &QAbstractButton::clicked, context, [group, code, store](bool) {
      store(code);
      set_radio(group, code);
    });
  }
}

std::optional<std::int32_t> read_number(const QLineEdit* edit, std::int32_t lo, std::int32_t hi) {
  const std::optional<std::int32_t> v = read_whole_number(edit->text(), lo, hi);
  if (!v) message_box(text_number_out_of_range());
  return v;
}
std::optional<std::int32_t> read_int16(const QLineEdit* edit) { return read_number(edit, -32768, 32767); }
std::optional<std::int32_t> read_int32(const QLineEdit* edit) {
  return read_number(edit, std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max());
}

QString text_file_name_too_long(int limit) {
  return QStringLiteral("File name too long (at most %1 characters).").arg(limit);
}
QString text_cannot_be_written(const QString& text) {
  return QStringLiteral("\"%1\" cannot be written to a command file.").arg(text);
}

bool store_text(ModelGroupRecord& rec, const model_field::Text& field, const QString& text) {
  const QByteArray bytes = text.toLatin1();
  if (text.size() == bytes.size() &&
      set(rec, field, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    return true;
  // The reason is worked out after the refusal: with a limit of 8, a text of 9 bytes is reported
  // as too long, while a refused text of 5 bytes is reported as not writable.
  if (static_cast<std::size_t>(bytes.size()) > field.limit)
    message_box(text_file_name_too_long(static_cast<int>(field.limit)));
  else
    message_box(text_cannot_be_written(text));
  return false;
}

QBoxLayout* column(QDialog* dialog, const QString& title) {
  dialog->setWindowTitle(title);
  // Giving the dialog as parent installs the layout on it and makes the dialog its owner, so
  // callers must not delete it.
  return new QVBoxLayout(dialog);
}

void finish(QDialog* dialog, QBoxLayout* layout) { add_ok_cancel(dialog, layout); }

std::vector<QString> variable_names(const ModelGroup& group) {
  // A negative count is treated as 0 and gives an empty list.
  const int n = std::max(0, get(group.record, SpecificationsRecord::variableCount));
  std::vector<QString> names;
  names.reserve(static_cast<std::size_t>(n));
  const int known = group.dataHeader ? group.dataHeader->variable_count() : 0;
  for (int i = 0; i < n; ++i) {
    // An empty header name also falls back to its 1-based number. With 4 variables and a header
    // naming 2, the last rows read V3 and V4.
    const std::string name = i < known ? group.dataHeader->name(i) : std::string();
    names.push_back(name.empty() ? QStringLiteral("V%1").arg(i + 1) : QString::fromLatin1(name.c_str()));
  }
  return names;
}

std::vector<int> selected_rows(const QListWidget* list) {
  std::vector<int> rows;
  // The rows are scanned in order because Qt does not promise an order for selectedItems, and
  // remove_selected depends on ascending rows.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void fill_entries(QListWidget* list, const NamedEntryList& entries) {
  list->clear();
  for (const NamedEntry& e : entries) list->addItem(QString::fromLatin1(e.text.c_str()));
}

void remove_selected(QListWidget* box, NamedEntryList& list) {
  const std::vector<int> rows = selected_rows(box);
  // Erasing from the highest row down keeps the remaining row numbers valid: with rows 1 and 3
  // selected, erasing 3 first leaves row 1 where it was. Rows past the end of the list are
  // skipped.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it < count_entries(list)) list.erase(list.begin() + *it);
  fill_entries(box, list);
}

}  // namespace section_parts
