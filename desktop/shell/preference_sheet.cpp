/*
 * Runs the preference dialog, a tabbed sheet whose pages edit one shared preference set. The
 * constructor loads the pages from the set, and showing a page for the first time marks it
 * initialised. On OK, the pages so marked are checked first and stored only if all of them pass,
 * after which run_preference_sheet writes the set to its file. The functions at the end turn edit
 * texts into numbers and radio buttons into stored integers for the pages.
 */
#include "shell/preference_sheet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>
#include <cstdlib>

#include "common/preference_set.h"
#include "modeldialogs/dialog_numbers.h"
#include "platform/modal_dialog.h"
#include "services/preference_file.h"
#include "shell/diagrammer_preference_page.h"
#include "shell/model_preference_pages.h"
#include "shell/preference_pages.h"

CColorBox::CColorBox(QWidget* parent) : QFrame(parent) {
  setObjectName(QString::number(0xFFFF));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
}

void CColorBox::set_color(COLORREF c) {
  m_color = c;
  update();
}

void CColorBox::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // A COLORREF keeps red in its lowest byte, then green, then blue: 0x00FF8000 gives red 0, green
  // 128, blue 255.
  p.fillRect(rect(), QColor(static_cast<int>(m_color & 0xFF), static_cast<int>((m_color >> 8) & 0xFF),
                            static_cast<int>((m_color >> 16) & 0xFF)));
  // The painter must end first, because QFrame::paintEvent opens its own on the same widget.
  // Calling it last also draws the frame over the fill.
  p.end();
  QFrame::paintEvent(event);
}

CPreferencePage::CPreferencePage(int templateId, const QString& caption) : m_caption(caption) {
  setObjectName(QString::number(templateId));
  setAccessibleName(caption);
}

// A page that was never shown, or never loaded, leaves its part of the set untouched.
void CPreferencePage::StorePreferences() {
  if (initialised && m_pSet) store_fields();
}

void CPreferencePage::OnInitDialog() {
  if (initialised) return;
  // Set before init_page, so a nested call returns at once.
  initialised = true;
  init_page();
}

CMyPropertySheet::CMyPropertySheet(const QString& caption, QWidget* owner, int firstPage)
    : QDialog(owner), m_pSet(thePreferences) {
  setObjectName(QStringLiteral("CMyPropertySheet"));
  setWindowTitle(caption);
  m_general = new CPageGeneral;
  m_buildModel = new CPageBuildZavModel;
  m_info = new CPageZavInfo;
  m_simulation = new CPageZavSimulation;
  m_paramTest = new CPageZavParamTest;
  m_diagrammer = new CPageZavDiagrammer;
  m_save = new CPageZavSave;
  m_analysis = new CPageAnalysis;

  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  // This order gives the tab indexes that firstPage and show_page use. addTab also takes ownership
  // of the pages, which were created without a parent.
  for (CPreferencePage* page : std::initializer_list<CPreferencePage*>{
           m_general, m_buildModel, m_info, m_simulation, m_paramTest, m_diagrammer, m_save, m_analysis})
    m_tabs->addTab(page, page->caption());
  layout->addWidget(m_tabs);
  if (m_pSet && m_pSet->has_parts())
    for (CPreferencePage* page : std::initializer_list<CPreferencePage*>{
             m_general, m_buildModel, m_info, m_paramTest, m_simulation, m_save, m_analysis, m_diagrammer})
      page->LoadPreferences(m_pSet);
  // OK and Cancel only: no Apply, no Help.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CMyPropertySheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Connected after the tabs are added, because adding the first one already changes the current
  // index and would initialise that page too early.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (auto* page = dynamic_cast<CPreferencePage*>(m_tabs->widget(index))) page->OnInitDialog();
  });
  const int first = firstPage >= 0 && firstPage < m_tabs->count() ? firstPage : 0;
  m_tabs->setCurrentIndex(first);
  // Needed because setCurrentIndex sends no signal when the index is already current, as with page
  // 0. If the signal did run, this second call does nothing.
  if (auto* page = dynamic_cast<CPreferencePage*>(m_tabs->widget(first))) page->OnInitDialog();
}

void CMyPropertySheet::show_page(int index) { m_tabs->setCurrentIndex(index); }

// Checking and storing are separate passes, so a refusal on a late page leaves nothing half
// stored. The refusing page is brought to the front and the sheet stays open.
void CMyPropertySheet::accept() {
  if (!m_pSet || !m_pSet->has_parts()) return QDialog::accept();
  const std::initializer_list<CPreferencePage*> order = {m_general, m_buildModel, m_analysis, m_simulation,
                                                         m_info,    m_paramTest,  m_save,     m_diagrammer};
  // Nothing is stored while any shown page holds what its field cannot take.
  for (CPreferencePage* page : order)
    if (page->initialised && !page->CheckPreferences()) {
      m_tabs->setCurrentWidget(page);
      return;
    }
  for (CPreferencePage* page : order) page->StorePreferences();
  QDialog::accept();
}

void run_preference_sheet(QWidget* owner) {
  if (!thePreferences || !thePreferences->has_parts()) return;
  CMyPropertySheet sheet(QStringLiteral("ZAV Preference"), owner, 0);
  if (run_modal(sheet) == QDialog::Accepted) ZAV_Preference_write_file(thePreferences);
}

// strtol stops at the first character that does not fit: "12abc" gives 12, "abc" and an empty text
// give 0. Values beyond 32 bits are clamped to the nearer limit.
std::int32_t leading_integer(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const long v = std::strtol(bytes.constData(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

double leading_real(const QString& text) { return read_real_number(text); }

// Accepts " +12 " but not "12.5" or an empty text. It tests only the form, not the range.
bool is_whole_number_text(const QString& text) {
  static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
  return whole.match(text).hasMatch();
}

// Gives -1 when no button is checked.
int radio_choice(const QButtonGroup* group) { return group->checkedId(); }

void set_radio_choice(QButtonGroup* group, int value) {
  if (QAbstractButton* b = group->button(value)) {
    b->setChecked(true);
    return;
  }
  // A value no button stands for: none checked.
  group->setExclusive(false);
  // An exclusive group does not let its checked button be cleared, so exclusivity is off during
  // this loop.
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

// With nothing checked the field keeps its value, so a 7 that no button stands for survives
// loading and storing.
void store_radio_choice(std::int32_t& field, const QButtonGroup* group) {
  if (radio_choice(group) >= 0) field = radio_choice(group);
}

// The ids count from 0 in list order and are the values stored in the preferences. They are given
// explicitly because QButtonGroup would otherwise assign negative ones, which store_radio_choice
// ignores.
QButtonGroup* radio_group(QObject* parent, const std::vector<QAbstractButton*>& buttons) {
  auto* group = new QButtonGroup(parent);
  group->setExclusive(true);
  int id = 0;
  for (QAbstractButton* b : buttons) group->addButton(b, id++);
  return group;
}
