// The sub-dialogs of "ZAV Model Specifications": each edits its own copy of
// the specifications dialog's working copy `working` and, on OK only,
// writes it back there (never into the model). True after OK.
#pragma once

#include <QString>

struct ModelGroup;
class DiagramDocumentAccess;

// "Input Data Specifications" (6223): the data file and its description.
// Its chooser opens in the folder of the group's data file, else that of
// `modelPath`, else the start-up folder.
bool run_input_data_dialog(ModelGroup& working, const QString& modelPath = QString());
// "Categorical Variable Specifications" (6218).
bool run_category_dialog(ModelGroup& working);
// "Delete cases from data file" (6221).
bool run_delete_cases_dialog(ModelGroup& working);
// "Additional /SPECIFICATION options" (6220).
bool run_options_dialog(ModelGroup& working);
// "Missing Data Handling Specifications" (6219); `diagram` the open diagram.
bool run_missing_dialog(ModelGroup& working, DiagramDocumentAccess* diagram);
