// What the command and model windows' Run commands share.
#pragma once

#include <QString>

class CDocument;
struct EngineRunPlan;

// The working-array length of the general preferences (LEN=).
int working_array_words();
// Closes a window showing the report, lets go of the data sheet's file,
// removes `interfaceFile` (when given), runs the engine and waits, takes the
// data file back and opens the report. `status` gets the engine's end (0
// normal). The report's document, or none.
CDocument* run_engine_and_open_report(const EngineRunPlan& plan, const QString& interfaceFile, int* status);
