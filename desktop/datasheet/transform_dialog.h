// "Transform...": the formula box, the language's function list with its
// syntax and description, formula files (.zvu) and the Transform button,
// which writes every variable the formula assigns into the data sheet.
#pragma once

#include <QDialog>

class CZAVGridView;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class CdlgGridDataTransform : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataTransform(CZAVGridView* view, QWidget* parent = nullptr);

  void OnSelectFunction();
  void OnAppendFunction();
  void OnSave();
  void OnRetrieve();
  // Runs the formula; true (and the dialog closes as OK) when it applied.
  bool OnTransform();

  // The default formula file, kept by every Transform.
  static QString default_formula_path();

  CZAVGridView* m_view;
  QPlainTextEdit* m_formula;  // 1003
  QListWidget* m_functions;   // 1017
  QLabel* m_syntax;           // 1019
  QLabel* m_description;      // 1018
  QPushButton* m_save;        // 1015
  QPushButton* m_retrieve;    // 1014
  QPushButton* m_transform;   // 1020
};

// The formula as the parser gets it: line ends made line feeds, and a
// final ';' when the text has none.
QString formula_for_parser(QString text);
