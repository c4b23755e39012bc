// Running zavcalc: the file names of a run, the argument vector, the checks
// made before anything is saved or closed, and the start of the engine with
// the wait for its end. The engine is started with an argument vector, never
// through a shell.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct EngineRunPlan {
  QString program;        // <InstallPath>/zavcalc
  QString commandFile;    // IN=
  QString reportFile;     // OUT=
  QString workingFolder;  // the command file's folder
  QStringList arguments;  // "IN=<path>", "OUT=<path>", "LEN=<words>"
};

// The report of a command window's file: ".zav" replaced by ".out", any
// other name with ".out" appended.
QString command_report_path(const QString& commandPath);

// The plan for `commandFile` and `reportFile` (made absolute).
EngineRunPlan make_run_plan(const QString& installPath, const QString& commandFile, const QString& reportFile,
                            int workingArrayWords);

// Why the plan cannot run, as the message to show; none when it can:
// "Cannot start <program>." for a program that is not an executable file;
// "A path holding # cannot be passed to the engine: <path>" (the engine
// reads "#" as a blank).
std::optional<QString> refuse_run(const EngineRunPlan& plan);

// Starts the engine and waits for its end, delivering the last non-blank
// line of its standard output as it comes. While it runs, the program's
// windows repaint but take no user input. 0 when the engine ended normally
// with status 0; any other result is an abnormal end.
int run_engine(const EngineRunPlan& plan, const std::function<void(const QString&)>& onProgress);

// "<InstallPath>" as the settings give it (the program's folder by default).
QString install_path();
