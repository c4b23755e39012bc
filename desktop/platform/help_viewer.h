// The help viewer: opens a page of the installed user's guide (HTML) with
// the desktop's browser.
//
// The guide lies in share/doc/zav/guide/ of the install prefix (InstallPath
// is <prefix>/bin), or in doc/guide/ of a build folder (InstallPath is the
// build's desktop/ folder, beside which the build writes it).
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens page `page` ("index.html", "commands.html" ...) of the guide; when
// the guide has no such page, says so in a message box ("Help file <path>
// is not installed.", the path looked in).
void open_help_page(const QString& page);
// Opens the help file the windows name: "ZAV6W.hlp" (the user's guide) is
// the guide's index, "ZAV6PM.hlp" (the program manual) its command-language
// page; another name is looked for as a page of the guide.
void open_help_file(const QString& file_name);
// The folder the guide is looked for in first (the installed one), and
// where a page would be: for the message and for tests.
QString help_page_path(const QString& page);

// How a page is opened: the desktop's browser by default; tests record the
// request instead. An empty opener restores the default.
using HelpOpener = std::function<bool(const QUrl&)>;
void set_help_opener(HelpOpener opener);
