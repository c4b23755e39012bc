// The desktop shell's face to the other desktop subsystems: document
// lookup, registry values, number checks, list-box pairs, file names and the
// named-entry and parameter-pair lists. The application, main frame and
// frames are in their own headers (tavo_app.h, main_frame.h, child_frame.h).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/paths.h"
#include "platform/settings.h"

class CZAVGridDoc;
class CDocument;
class QListWidget;
struct DataSheetHeader;
struct ModelParameterTables;
struct ModelVariableCounts;

// ---- document lookup ----------------------------------------------------
// The current data sheet: while a command routed through a data-sheet view
// runs, that view's sheet; otherwise the first open sheet whose m_bPreferred
// is set, else the one opened last; none when no sheet is open.
CZAVGridDoc* get_current_data_sheet();
// The sheet opened last (no flag test); none when there is none.
CZAVGridDoc* get_last_data_sheet();
// The open sheet of `path` (paths compared canonical, byte for byte).
CZAVGridDoc* find_data_sheet_by_path(QString path);
// The open output listing of `path` (template ".out").
CDocument* find_output_doc_by_path(QString path);
// Closes every document and its windows; a modified one first asks "Save
// changes to <title>?" (Cancel keeps it and every later one open).
void close_all_windows();

// ---- number checks ------------------------------------------------------
// True when the text, after its leading blanks, holds only digits, '-', '.'
// and blanks, with '-' only as the first non-blank character.
bool is_number_text(QString text);
// True when the text passes is_number_text and reads as a number >= 0;
// otherwise shows 11803 (not a number, also for a text with no readable
// number) or 11804 (negative).
bool check_nonnegative_number(QString text);

// ---- data columns and file names ----------------------------------------
// Mean of the cells that are not empty (exact 1.0e35 pattern); 0 when none.
double column_mean(const double* cells, int count);
// Fills the header's file-name field (byte 12, at most 29 bytes and the
// terminator) and extension field (byte 42, "zvd") for a sheet made from
// `path`: the whole path when it fits, else its file name; its last three
// characters become "zvd" (only as many as the text has).
void set_header_file_name(DataSheetHeader& header, const QString& path);

// ---- list-box pairs (chosen / available) --------------------------------
// Flags per variable or case: non-zero other than -1 chosen, 0 available,
// -1 in neither list. Lists show their entries in variable (case) order.
void move_selected_variables(QListWidget* list, int variables, std::int32_t* flags, int from_chosen);
void fill_variable_lists(QListWidget* chosen, QListWidget* available, const std::int32_t* flags,
                         const CZAVGridDoc& doc, int fill_available);
void move_selected_cases(QListWidget* list, QListWidget* other, std::int32_t* flags, int cases,
                         int from_chosen);
void fill_case_lists(QListWidget* chosen, QListWidget* available, const std::int32_t* flags, int cases,
                     int fill_available);
void get_selected_variable_indexes(QListWidget* list, std::int32_t* flags, int from_chosen,
                                   const QString& excluded);
void fill_variable_list_boxes(QListWidget* first, QListWidget* second, const std::int32_t* flags,
                              int fill_second, const QString& excluded);
int transfer_list_box_variables(QListWidget* source, QListWidget* target, const CZAVGridDoc& doc);

// ---- named-entry lists --------------------------------------------------
struct NamedEntry {
  std::int32_t kind = 0;
  std::int32_t textSize = 0;  // length of the text + 2
  char* text = nullptr;       // owned, zero-filled, textSize bytes
  NamedEntry* previous = nullptr;
  NamedEntry* next = nullptr;
};
inline constexpr std::int32_t kRemovedEntryKind = 8888;

NamedEntry* new_entry_list();
bool has_entries(const NamedEntry* list);
int count_entries(const NamedEntry* list);
NamedEntry* append_entry(NamedEntry* list, int position, const char* text, std::int32_t kind);
NamedEntry* append_unique_entry(NamedEntry* list, int position, const char* text, std::int32_t kind);
const char* get_entry_at(const NamedEntry* list, int index, std::int32_t* kind);
void free_entry_list(NamedEntry* list);
NamedEntry* remove_entries_by_kind(NamedEntry* list, std::int32_t kind);
NamedEntry* remove_entry(NamedEntry* list, NamedEntry* node);
NamedEntry* remove_entries(NamedEntry* list, int index, int mode);

// Parameter pairs "(%s,%s)" of the free parameters of one group.
NamedEntry* list_pair_names(NamedEntry* list, ModelParameterTables& tables,
                            const ModelVariableCounts& counts);
NamedEntry* list_group_pair_names(NamedEntry* list, ModelParameterTables& tables,
                                  const ModelVariableCounts& counts, int group);
void clear_data_info_record(ModelParameterTables& tables);
