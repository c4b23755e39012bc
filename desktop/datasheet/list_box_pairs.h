// Pairs of list boxes (chosen / available) kept in step with flag arrays.
// Flags per variable or case: non-zero other than -1 chosen, 0 available,
// -1 in neither list. Lists show their entries in variable (case) order.
#pragma once

#include <QString>
#include <cstdint>

class CZAVGridDoc;
class QListWidget;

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
