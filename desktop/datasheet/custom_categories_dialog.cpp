/*
 * Cuts the range of a variable's valid values into adjoining categories, working directly on the
 * caller's GroupingState. The constructor derives a scroll scale from the minimum and maximum;
 * OnScroll moves the upper end of the open range, OnOK stores that range and starts the next where
 * it ended, and OnRemoveLast takes the newest one back. m_position leads: the upper end is worked
 * out from it as m_position * m_step + m_minimum, and the scroll bar follows it. List rows,
 * m_state->categories and the record's entries share one index.
 */
#include "datasheet/custom_categories_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datasheet/grouping.h"
#include "datasheet/operation_controls.h"
#include "platform/message_box.h"
#include "services/number_checks.h"
#include "statistics/library/statistics_library.h"

namespace {

QString fixed(double v) { return QString::fromStdString(c_format("%7.2f", v)); }

QLabel* static_text(QWidget* parent, int id, const QString& text = QString()) {
  return named(new QLabel(text, parent), id);
}

}  // namespace

CdlgGridDataGroupSel::CdlgGridDataGroupSel(GroupingState* state, QWidget* parent)
    : QDialog(parent), m_state(state) {
  setWindowTitle(QStringLiteral("Create Categories "));
  auto* layout = new QVBoxLayout(this);
  m_title = static_text(this, 1011,
                        QStringLiteral("New Variable : %1").arg(QString::fromLatin1(state->name.c_str())));
  layout->addWidget(m_title);
  auto* codes = new QGridLayout;
  codes->addWidget(static_text(this, 16, QStringLiteral("Category Code:")), 0, 0);
  m_code = named(new QLineEdit(this), 3, QStringLiteral("Category Code:"));
  codes->addWidget(m_code, 0, 1);
  codes->addWidget(static_text(this, 4, QStringLiteral("Code Name:")), 1, 0);
  m_codeName = named(new QLineEdit(this), 5, QStringLiteral("Code Name:"));
  codes->addWidget(m_codeName, 1, 1);
  layout->addLayout(codes);
  m_list = named(new QListWidget(this), 21);
  layout->addWidget(m_list);
  auto* info = named(new QGroupBox(QStringLiteral("Grouping information"), this), 20);
  auto* il = new QGridLayout(info);
  il->addWidget(static_text(info, 11, QStringLiteral("cases=")), 0, 0);
  m_count = static_text(info, 12);
  il->addWidget(m_count, 0, 1);
  il->addWidget(static_text(info, 13, QStringLiteral("    %=")), 0, 2);
  m_percent = static_text(info, 14);
  il->addWidget(m_percent, 0, 3);
  m_lowerText = static_text(info, 7);
  il->addWidget(m_lowerText, 1, 0);
  il->addWidget(static_text(info, 22, QStringLiteral(" <= Group Range < ")), 1, 1, 1, 2);
  m_upperText = static_text(info, 8);
  il->addWidget(m_upperText, 1, 3);
  m_scroll = named(new QScrollBar(Qt::Horizontal, info), 6);
  il->addWidget(m_scroll, 2, 0, 1, 4);
  m_minimumText = static_text(info, 9);
  il->addWidget(m_minimumText, 3, 0);
  il->addWidget(static_text(info, 18, QStringLiteral("<-- Variable Range -->")), 3, 1, 1, 2);
  m_maximumText = static_text(info, 10);
  il->addWidget(m_maximumText, 3, 3);
  layout->addWidget(info);
  add_ok_done_cancel(this, layout, [this] { OnOK(); });

  // Opening: the range runs over whole numbers around the valid values,
  // in about a hundred steps of 10, 5, 1 or 0.1.
  m_minimumText->setText(fixed(state->minimum));
  m_maximumText->setText(fixed(state->maximum));
  // Each opening starts with no categories. The state is changed in place, so it has to outlive
  // the dialog.
  state->categories.clear();
  m_minimum = std::floor(state->minimum);
  m_maximum = std::ceil(state->maximum);
  // For values from 1.2 to 250.7 the scale runs from 1 to 251: the raw step 2.5 becomes 1,
  // m_scrollMax is 251 and the opening position 126, which puts the upper end at 127. If both
  // limits are the same whole number, the step is 0.1 and m_scrollMax is 1.
  const double raw_step = (m_maximum - m_minimum) / 100.0;
  m_step = raw_step >= 10 ? 10 : raw_step >= 5 ? 5 : raw_step >= 1 ? 1 : 0.1;
  m_scrollMin = 0;
  // The extra step lets the upper end pass the maximum; ranges exclude their upper end, so the
  // largest value would otherwise not be counted.
  m_scrollMax = static_cast<int>((m_maximum - m_minimum) / m_step) + 1;
  m_position = (m_scrollMax + 1) / 2;
  m_scroll->setRange(m_scrollMin, m_scrollMax);
  m_scroll->setValue(m_position);
  show_counter();
  m_lower = m_minimum - 0.001;
  m_upper = m_position * m_step + m_minimum;
  // Unless the upper end already passes the maximum, the added thousandth brings a value exactly
  // on the edge, 127 in the example above, into the opening range. The two decimals shown hide it.
  if (!(m_upper > m_maximum)) m_upper += 0.001;
  m_upperText->setText(fixed(m_upper));
  m_lowerText->setText(fixed(m_minimum));
  show_range(true);
  // actionTriggered comes from user actions and not from setValue, so OnScroll can set the bar
  // itself without being called again.
  connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub:
        OnScroll(Scroll::LineLeft);
        break;
      case QAbstractSlider::SliderSingleStepAdd:
        OnScroll(Scroll::LineRight);
        break;
      case QAbstractSlider::SliderPageStepSub:
        OnScroll(Scroll::PageLeft);
        break;
      case QAbstractSlider::SliderPageStepAdd:
        OnScroll(Scroll::PageRight);
        break;
      case QAbstractSlider::SliderMove:
        OnScroll(Scroll::Thumb, m_scroll->sliderPosition());
        break;
      default:
        break;
    }
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OnRemoveLast(m_list->row(item)); });
}

void CdlgGridDataGroupSel::show_counter() {
  m_code->setText(QString::number(m_counter));
  m_codeName->setText(QStringLiteral("GROUP%1").arg(m_counter));
}

// The valid values in [lower, upper) and their share; `padded` shows the
// count in seven places.
void CdlgGridDataGroupSel::show_range(bool padded) {
  const std::vector<double>& s = m_state->sorted;
  // The test is half-open and OnOK starts the next range at the previous upper end, so no value is
  // counted in two adjoining ranges.
  m_rangeCount = static_cast<int>(
      std::count_if(s.begin(), s.end(), [&](double v) { return m_lower <= v && v < m_upper; }));
  // The share is of all valid values, not of those still without a category; an empty list gives 0
  // instead of a division by zero.
  m_percentage = s.empty() ? 0.0 : 100.0 * m_rangeCount / static_cast<double>(s.size());
  m_count->setText(padded ? QString::fromStdString(c_format("%7d", m_rangeCount))
                          : QString::number(m_rangeCount));
  m_percent->setText(fixed(m_percentage));
}

// The checks all come before the first change, so a refusal leaves the state and the open range as
// they were.
bool CdlgGridDataGroupSel::OnOK() {
  const QString code_text = m_code->text();
  if (code_text.isEmpty()) {
    message_box(QStringLiteral(" Category Code is Empty!"));
    return false;
  }
  // The code goes into the data as a whole number and into the record as
  // the same number's text, which the record holds in 3 bytes.
  const int code = std::atoi(code_text.toLatin1().constData());
  // -99 and 999 are the outermost whole numbers whose text fits in 3 characters. atoi gives 0 for
  // a text without a number, so the text is tested as well.
  if (!is_number_text(code_text) || code < -99 || code > 999) {
    message_box(QStringLiteral(" Category Code is not decimal value !"));
    return false;
  }
  if (m_codeName->text().isEmpty()) {
    message_box(QStringLiteral("Code Name is Empty!"));
    return false;
  }
  const int k = static_cast<int>(m_state->categories.size());
  if (k + 1 > ValueLabelRecord::kMaxEntries) {
    message_box(QStringLiteral("Only %1 categories allowed").arg(ValueLabelRecord::kMaxEntries));
    return false;
  }
  CustomCategory category;
  category.lower = m_lower;
  category.upper = m_upper;
  category.code = code;
  // The first category gets 3 and later ones 1, because m_includeLower turns false once a category
  // has been added.
  category.flags = (m_includeLower ? 2 : 0) | (m_includeUpper ? 1 : 0);
  m_state->categories.push_back(category);
  const std::string value_text = std::to_string(code);
  const std::string name = m_codeName->text().toLatin1().toStdString();
  set_category_entry(m_state->record, k, name, value_text);
  m_lowerText->setText(fixed(m_upper));
  ++m_counter;
  // The line shows m_rangeCount and m_percentage from the last show_range, so it has to be built
  // before the limits move on.
  m_list->addItem(QString::fromStdString(c_format("%s - %s - %3d - %7.2f%% - %7.2f - %7.2f",
                                                  value_text.c_str(), name.substr(0, 8).c_str(), m_rangeCount,
                                                  m_percentage, m_lower, m_upper)));
  m_includeLower = false;
  m_lower = m_upper;
  // Moves on by a third of the remaining scale, but at least 10 steps and not past the end: from
  // 126 of 251 it goes 125 / 3 = 41 steps to 167, which makes the upper end 168.
  m_position = std::min(m_position + std::max((m_scrollMax - m_position) / 3, 10), m_scrollMax);
  m_scroll->setValue(m_position);
  m_upper = m_position * m_step + m_minimum;
  m_upperText->setText(fixed(m_upper));
  show_counter();
  show_range(false);
  return true;
}

void CdlgGridDataGroupSel::OnScroll(Scroll action, int thumb) {
  switch (action) {
    case Scroll::LineLeft:
      if (m_position > m_scrollMin) --m_position;
      break;
    case Scroll::LineRight:
      if (m_position < m_scrollMax) ++m_position;
      break;
    case Scroll::PageLeft:
      // A page that would reach or pass the end of the scale is ignored, not shortened: position
      // 11 goes to 1, position 10 stays.
      if (m_position > m_scrollMin + 10) m_position -= 10;
      break;
    case Scroll::PageRight:
      if (m_position < m_scrollMax - 10) m_position += 10;
      break;
    case Scroll::Thumb:
      m_position = std::clamp(thumb, m_scrollMin, m_scrollMax);
      break;
  }
  m_upper = m_position * m_step + m_minimum;
  m_upperText->setText(fixed(m_upper));
  m_scroll->setValue(m_position);
  if (!(m_lower < m_upper)) {
    m_upper = m_lower + 1.0;
    message_box(QStringLiteral("Group maximum must exceed group minimum."));
  } else {
    show_range(true);
  }
}

void CdlgGridDataGroupSel::OnRemoveLast(int row) {
  const int last = m_list->count() - 1;
  // Refusing row 0 guarantees that a category is left when back() is read after pop_back.
  if (row <= 0 || row != last) return;
  m_state->categories.pop_back();
  --m_counter;
  delete m_list->takeItem(row);
  m_lower = m_state->categories.back().upper;
  show_counter();
  m_lowerText->setText(fixed(m_lower));
  // Reverses the upper-end formula to find the position of the restored limit: 127.001 with
  // minimum 1 and step 1 gives 126.001, cut to 126.
  m_position = static_cast<int>((m_lower - m_minimum) / m_step);
  m_scroll->setValue(m_position);
  show_range(false);
}

void CdlgGridDataGroupSel::accept() {
  // The entries were written as each category was added, but their count is set only here; a range
  // still open is not included.
  m_state->record.entryCount = static_cast<int>(m_state->categories.size());
  QDialog::accept();
}
