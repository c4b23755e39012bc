// dlgGridSaveData: "Save Selected Cases or Variables", the first step of a
// data sheet's Save As; then the file dialog for the name and type. Both are
// installed as the document's Save As prompter by
// install_data_sheet_prompters().
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class CZAVGridDoc;
struct SaveSelection;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class dlgGridSaveData : public QDialog {
  Q_OBJECT
 public:
  // `selectedRows`: the rows (1-based) holding a selected cell in the grid
  // of the window the command came from.
  dlgGridSaveData(CZAVGridDoc& doc, SaveSelection& selection, std::vector<int> selectedRows,
                  QWidget* parent = nullptr);

  // The controls, by their resource ids.
  QRadioButton* notSelectedCases() const { return m_radio10; }
  QRadioButton* selectedCases() const { return m_radio11; }
  QRadioButton* allCases() const { return m_radio12; }
  QListWidget* variableList() const { return m_list5; }
  QListWidget* saveList() const { return m_list6; }
  QCheckBox* writeMissing() const { return m_check1174; }
  QLineEdit* missingCode() const { return m_edit1176; }
  const std::vector<std::int32_t>& flags() const { return m_flags; }

  void OnMoveToSave();     // ">"
  void OnMoveAllToSave();  // ">>"
  void OnMoveToList();     // "<"
  void OnMoveAllToList();  // "<<"
  void OnWriteMissing();
  // OK: refuses an empty "Variables to save" (the dialog stays open),
  // otherwise fills the selection and closes with OK.
  void OnOK();

 private:
  void refill();

  CZAVGridDoc& m_doc;
  SaveSelection& m_selection;
  std::vector<int> m_selectedRows;
  std::vector<std::int32_t> m_flags;  // per variable: 0 saved, 1 not
  QRadioButton* m_radio10;
  QRadioButton* m_radio11;
  QRadioButton* m_radio12;
  QListWidget* m_list5;
  QListWidget* m_list6;
  QCheckBox* m_check1174;
  QLineEdit* m_edit1176;
};

// The rows (1-based) holding a selected cell in the grid of the window the
// command came from (the view of get_data_sheet_view() when it shows `doc`,
// else the document's first view); the current cell alone does not count.
std::vector<int> selected_grid_rows(CZAVGridDoc& doc);

// The Save As file dialog's filter and the type each entry stands for.
QStringList save_as_file_filters();
QString save_as_filter_extension(int filterIndex);

// Installs the data sheet's prompters: Save As (this dialog and the file
// dialog) and the opening of a written subset in a new window. The
// application calls it once at start-up.
void install_data_sheet_prompters();
