// What the section dialogs share: switches that flip their field, groups
// of option buttons that store a code, number and text fields read with
// their field's limits, and a plain layout of controls.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "documents/model_group_record.h"
#include "modeldialogs/section_dialogs.h"

class QBoxLayout;
class QDialog;
class QLineEdit;
class QWidget;

namespace section_parts {

using RecordAccess = std::function<ModelGroupRecord&()>;

// Flips `field` (0 becomes 1, anything else 0) and returns the new value.
std::int16_t flip(ModelGroupRecord& rec, model_field::I16 field);
// A check box whose click flips `field` and sets the mark from it; `after`
// runs then with the new value.
void bind_switch(QCheckBox* box, QObject* context, RecordAccess rec, model_field::I16 field,
                 std::function<void(int)> after = {});
// The switches of a dialog: check boxes each flipping one field.
using SwitchBoxes = std::vector<std::pair<QCheckBox*, model_field::I16>>;
// Adds to `layout` a check box `id` labelled `text` that flips `field`,
// and keeps it in `boxes` (FillControls sets their marks).
QCheckBox* add_switch(QWidget* dialog, QBoxLayout* layout, SwitchBoxes& boxes, const RecordAccess& rec,
                      int id, const char* text, model_field::I16 field);
// Sets the marks of `boxes` from the record.
void show_switches(const SwitchBoxes& boxes, const ModelGroupRecord& rec);

// The two move buttons of a variable picker, added to `layout`.
void add_picker_buttons(QWidget* dialog, QBoxLayout* layout, VariablePicker& picker, int inId, int outId);

// Checks the button of `value` and clears the others (a value outside the
// codes checks none).
void set_radio(const std::vector<RadioChoice>& group, int value);
// Each button's click stores its code through `store` and sets the marks.
void bind_radios(const std::vector<RadioChoice>& group, QObject* context, std::function<void(int)> store);

// The whole number of `edit` for a field holding [lo, hi]; none, after
// "The number is out of range.", when it does not fit.
std::optional<std::int32_t> read_number(const QLineEdit* edit, std::int32_t lo, std::int32_t hi);
std::optional<std::int32_t> read_int16(const QLineEdit* edit);
std::optional<std::int32_t> read_int32(const QLineEdit* edit);
// Stores `text` into a text field; false after the message saying why it
// cannot be (too long, or not writable into a command file).
bool store_text(ModelGroupRecord& rec, const model_field::Text& field, const QString& text);
// The message of a text longer than `limit`.
QString text_file_name_too_long(int limit);
// The message of a text the command file cannot hold.
QString text_cannot_be_written(const QString& text);

// The dialog's window title, a column layout and, at its end, OK and Cancel.
QBoxLayout* column(QDialog* dialog, const QString& title);
void finish(QDialog* dialog, QBoxLayout* layout);

// The names a group's lists show: the data header's names, "V%d" past its
// count or without a header; `variableCount` rows.
std::vector<QString> variable_names(const ModelGroup& group);
// The 0-based rows selected in `list`, ascending.
std::vector<int> selected_rows(const QListWidget* list);
// Fills `list` with the texts of `entries`.
void fill_entries(QListWidget* list, const NamedEntryList& entries);
// Removes the entries of `list` at the rows selected in `box`, the highest
// first.
void remove_selected(QListWidget* box, NamedEntryList& list);

}  // namespace section_parts
