// The preference sheet "ZAV Preference": eight tabs over the program's one
// PreferenceSet. Each page copies its part of the set into its controls
// when the sheet is built and back when the sheet ends with OK, and only
// if the page was shown; option buttons change only their page until then.
// The caller writes the file after OK (run_preference_sheet).
#pragma once

#include <QDialog>
#include <QFrame>
#include <QString>
#include <cstdint>
#include <vector>

struct PreferenceSet;
class QButtonGroup;
class QTabWidget;
class QAbstractButton;

using COLORREF = std::uint32_t;

// A colour swatch: the colour filled in, a sunken edge around it.
class CColorBox : public QFrame {
  Q_OBJECT
 public:
  explicit CColorBox(QWidget* parent = nullptr);
  COLORREF m_color = 0;
  void set_color(COLORREF c);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// What every page shares: the set, and `initialised` once the page was shown.
class CPreferencePage : public QWidget {
  Q_OBJECT
 public:
  CPreferencePage(int templateId, const QString& caption);
  QString caption() const { return m_caption; }
  // Copies the page's fields of `set` into its controls.
  virtual void LoadPreferences(PreferenceSet* set) = 0;
  // Whether the controls hold what the set can take; otherwise the page
  // says why and the sheet stays open with nothing stored.
  virtual bool CheckPreferences() { return true; }
  // Copies the controls into the set when the page was shown.
  void StorePreferences();
  // The page is shown for the first time.
  void OnInitDialog();
  bool initialised = false;

 protected:
  virtual void store_fields() = 0;
  virtual void init_page() {}
  PreferenceSet* m_pSet = nullptr;

 private:
  QString m_caption;
};

class CPageGeneral;
class CPageAnalysis;
class CPageBuildZavModel;
class CPageZavInfo;
class CPageZavSimulation;
class CPageZavParamTest;
class CPageZavSave;
class CPageZavDiagrammer;

class CMyPropertySheet : public QDialog {
  Q_OBJECT
 public:
  CMyPropertySheet(const QString& caption, QWidget* owner, int firstPage);
  QTabWidget* tabs() const { return m_tabs; }
  // Shows the tab at `index` (as a click on it would).
  void show_page(int index);

  CPageGeneral* m_general;
  CPageBuildZavModel* m_buildModel;
  CPageZavInfo* m_info;
  CPageZavSimulation* m_simulation;
  CPageZavParamTest* m_paramTest;
  CPageZavDiagrammer* m_diagrammer;
  CPageZavSave* m_save;
  CPageAnalysis* m_analysis;
  PreferenceSet* m_pSet;

 public slots:
  // OK: every shown page checked, then stored; the sheet ends with OK.
  void accept() override;

 private:
  QTabWidget* m_tabs;
};

// Edit > Preference...: runs the sheet over thePreferences (owner: the
// calling window, or none) and writes the file after OK.
void run_preference_sheet(QWidget* owner);

// The pages' conversions of numbers. An integer shows as "%d" and reads as
// the value of the text's leading digits (blanks, a sign, digits; else 0);
// a real reads as the text's leading number (else 0.0).
std::int32_t leading_integer(const QString& text);
double leading_real(const QString& text);
// True when the text is a whole number (blanks around it allowed).
bool is_whole_number_text(const QString& text);
// A radio group's choice (-1: none), and its check from a value.
int radio_choice(const QButtonGroup* group);
void set_radio_choice(QButtonGroup* group, int value);
// Stores the group's choice into `field`; with none chosen it keeps it.
void store_radio_choice(std::int32_t& field, const QButtonGroup* group);
// An exclusive group over the buttons, numbered from 0 in their order.
QButtonGroup* radio_group(QObject* parent, const std::vector<QAbstractButton*>& buttons);
