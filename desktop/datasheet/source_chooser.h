// The source of a join or merge: chosen through the file chooser and read
// through a document of the dialog's own, which holds the file while the
// dialog runs and no window shows.
#pragma once

#include <QString>
#include <memory>

class CZAVGridDoc;

// None on Cancel; none after message `open_message` when a data-sheet
// window shows that file; none when the file cannot be opened (the
// document says why).
std::unique_ptr<CZAVGridDoc> choose_source(const QString& folder, int open_message, QString* path);
