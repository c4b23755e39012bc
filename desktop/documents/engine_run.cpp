/*
 * Prepares a run of the engine, checks it and carries it out. make_run_plan settles paths and
 * arguments without starting anything, refuse_run tests that plan, and run_engine blocks until the
 * process has ended while a local event loop keeps the windows painting. Progress goes to the
 * callback from inside that loop, on the calling thread.
 */
#include "documents/engine_run.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/paths.h"
#include "platform/settings.h"

QString command_report_path(const QString& commandPath) {
  if (has_extension(commandPath, QStringLiteral("zav")))
    return replace_extension(commandPath, QStringLiteral("out"));
  return commandPath + QStringLiteral(".out");
}

EngineRunPlan make_run_plan(const QString& installPath, const QString& commandFile, const QString& reportFile,
                            int workingArrayWords) {
  EngineRunPlan p;
  // zavcalc beside zavdesk (InstallPath), else the one on PATH; with
  // neither, the one beside zavdesk is named in the refusal.
  p.program = QDir(installPath).filePath(QStringLiteral("zavcalc"));
  if (!QFileInfo(p.program).isExecutable()) {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("zavcalc"));
    if (!onPath.isEmpty()) p.program = onPath;
  }
  // The engine runs in the command file's folder, so a relative path would be looked up there and
  // not in the current folder.
  p.commandFile = QFileInfo(commandFile).absoluteFilePath();
  p.reportFile = QFileInfo(reportFile).absoluteFilePath();
  p.workingFolder = QFileInfo(p.commandFile).absolutePath();
  p.arguments = {QStringLiteral("IN=") + p.commandFile, QStringLiteral("OUT=") + p.reportFile,
                 QStringLiteral("LEN=%1").arg(workingArrayWords)};
  return p;
}

std::optional<QString> refuse_run(const EngineRunPlan& plan) {
  const QFileInfo program(plan.program);
  if (!program.isFile() || !program.isExecutable())
    return QStringLiteral("Cannot start %1.").arg(plan.program);
  for (const QString& path : {plan.commandFile, plan.reportFile})
    if (path.contains(QLatin1Char('#')))
      return QStringLiteral("A path holding # cannot be passed to the engine: %1").arg(path);
  return std::nullopt;
}

int run_engine(const EngineRunPlan& plan, const std::function<void(const QString&)>& onProgress) {
  QProcess process;
  process.setProgram(plan.program);
  process.setArguments(plan.arguments);
  process.setWorkingDirectory(plan.workingFolder);
  // An engine that reads its standard input meets the end of file at once and does not wait for a
  // user.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::SeparateChannels);
  QByteArray pending;
  // Output comes in pieces of any size, so text after the last LF waits in `pending`. For "a", "b"
  // and an unfinished "c", only "b" is reported and "c" is kept for the next call.
  const auto read_output = [&] {
    pending += process.readAllStandardOutput();
    qsizetype end = pending.lastIndexOf('\n');
    if (end < 0) return;
    const QList<QByteArray> lines = pending.left(end).split('\n');
    pending = pending.mid(end + 1);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
      const QByteArray line = lines.at(i).trimmed().isEmpty() ? QByteArray() : lines.at(i);
      if (line.isEmpty()) continue;
      QByteArray shown = line;
      if (shown.endsWith('\r')) shown.chop(1);
      if (onProgress) onProgress(QString::fromLatin1(shown));
      return;
    }
  };
  QEventLoop loop;
  bool done = false;
  const auto stop = [&done, &loop] {
    done = true;
    loop.quit();
  };
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, read_output);
  QObject::connect(&process, &QProcess::finished, &loop, stop);
  // finished is not emitted when the start fails; without this the loop would wait forever. Other
  // errors are left to finished.
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&stop](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) stop();
  });
  process.start();
  // The start can fail inside start() itself. A quit() before exec() has no effect, so `done`
  // keeps the loop from being entered.
  if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);
  // Takes what arrived after the last signal; a final line without LF is then passed on from
  // `pending`.
  read_output();
  if (!pending.trimmed().isEmpty() && onProgress) onProgress(QString::fromLatin1(pending.trimmed()));
  if (process.error() == QProcess::FailedToStart) return -1;
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

QString install_path() {
  QString path;
  // An empty setting counts as none.
  if (!read_registry_value(QStringLiteral("InstallPath"), &path) || path.isEmpty()) return program_folder();
  return path;
}
