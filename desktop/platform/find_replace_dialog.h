// The rich-edit view's Find and Replace dialogs (Edit > Find..., Edit >
// Replace...): the text to find with its options, and the buttons that act
// on the view while the dialog stays open, until it is closed.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What a search looks for and how.
struct FindRequest {
  QString what;
  bool matchCase = false;
  bool wholeWord = false;
  bool down = true;  // toward the end of the text
};

class CFindReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  // "Find" (what, whole word, case, direction; Find Next) or "Replace"
  // (what, with, whole word, case; Find Next, Replace, Replace All; always
  // down). `what` is the text offered to find.
  CFindReplaceDialog(bool replace, const QString& what, QWidget* parent = nullptr);

  FindRequest request() const;
  QString replacement() const;

  // What the buttons do; set by the view that opened the dialog.
  std::function<void()> onFindNext;
  std::function<void()> onReplace;
  std::function<void()> onReplaceAll;

  QLineEdit* findEdit = nullptr;
  QLineEdit* replaceEdit = nullptr;  // Replace only
  QCheckBox* wholeWord = nullptr;
  QCheckBox* matchCase = nullptr;
  QRadioButton* up = nullptr;  // Find only
  QRadioButton* down = nullptr;
  QPushButton* findNext = nullptr;
  QPushButton* replaceButton = nullptr;  // Replace only
  QPushButton* replaceAll = nullptr;     // Replace only

 private:
  void update_buttons();
};
