// zavdesk: the desktop program.
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <clocale>

#include "platform/widget_chooser_presenter.h"
#include "platform/widget_message_presenter.h"
#include "shell/tavo_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Numbers are read and written in C form whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  QApplication::setOrganizationName(QStringLiteral("Pelorin"));
  QApplication::setApplicationName(QStringLiteral("ZAV 6"));
  install_widget_message_presenter();
  install_widget_chooser_presenter();

  // File names are made absolute before the main frame moves to the
  // start-up folder.
  QStringList files;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i)
    if (!args.at(i).startsWith(QLatin1Char('-'))) files << QFileInfo(args.at(i)).absoluteFilePath();

  CZAVTavoApp app;
  if (!app.InitInstance(files)) return 1;
  return application.exec();
}
