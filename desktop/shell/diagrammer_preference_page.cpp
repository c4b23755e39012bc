/*
 * Edits the diagram preferences on a page with a live preview of object sizes. LoadPreferences
 * copies the set into the controls and into m_sizes, init_page shows the first object, and
 * store_fields writes everything back; until then the set is untouched. The object-size choice,
 * the two sliders and the preview share m_sizes: the choice loads steps into sliders and preview,
 * and a released slider writes its step to both m_sizes and the preview. The preview's kind tells
 * the slider handlers which step they are changing.
 */
#include "shell/diagrammer_preference_page.h"

#include <qdrawutil.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/preference_set.h"
#include "modeldialogs/dialog_numbers.h"
#include "platform/choosers.h"
#include "platform/dialog_controls.h"

using namespace dialog_controls;

namespace {

// Indexes into m_sizes.
enum SizeIndex {
  // The order carries meaning: object kinds 0 to 3 find their width at 2 * kind and their height
  // right after it, so Error, kind 2, uses 4 and 5. A new size must not split these pairs.
  kVariableWidth,
  kVariableHeight,
  kFactorWidth,
  kFactorHeight,
  kErrorWidth,
  kErrorHeight,
  kDisturbanceWidth,
  kDisturbanceHeight,
  kVerticalSpace,
  kHorizontalSpace
};

// Must stay in the order of SizeIndex, because loading and storing pair these members with m_sizes
// by index alone.
std::int32_t DiagrammerPreferences::*const kSizeFields[10] = {
    &DiagrammerPreferences::variableWidth,    &DiagrammerPreferences::variableHeight,
    &DiagrammerPreferences::factorWidth,      &DiagrammerPreferences::factorHeight,
    &DiagrammerPreferences::errorWidth,       &DiagrammerPreferences::errorHeight,
    &DiagrammerPreferences::disturbanceWidth, &DiagrammerPreferences::disturbanceHeight,
    &DiagrammerPreferences::verticalSpace,    &DiagrammerPreferences::horizontalSpace};
// Same order as the colour buttons built in the constructor; a changed order here would load and
// store colours under the wrong captions.
COLORREF DiagrammerPreferences::*const kColorFields[6] = {
    &DiagrammerPreferences::windowColor,        &DiagrammerPreferences::dependentColor,
    &DiagrammerPreferences::fixedVarianceColor, &DiagrammerPreferences::freeVarianceColor,
    &DiagrammerPreferences::freeParameterColor, &DiagrammerPreferences::fixedParameterColor};

// A size step in hundredths of an inch, by the kind of object it sizes.
int object_units(int step) { return step * 10 + 20; }  // variable, factor
// Step 14 gives 150 hundredths here and 160 for a variable or factor; step 0 gives 10 and 20, so
// nothing shrinks to nothing.
int symbol_units(int step) { return step * 10 + 10; }  // error, disturbance

// With y pointing up, the top edge is the larger y. The initializer follows the member order of
// Shape: left, top, right, bottom.
DiagrammerObject::Shape centred(int x, int y, int w, int h, bool ellipse, bool dotted) {
  return {ellipse, dotted, x - w / 2, y + h / 2, x + w / 2, y - h / 2};
}

// Ids and captions are paired by position, and the captions are not checked for length, so there
// must be at least one for each id.
QButtonGroup* radio_box(QWidget* page, QBoxLayout* into, int groupId, const char* title,
                        std::initializer_list<int> ids, std::initializer_list<const char*> texts) {
  QGroupBox* box = group(page, groupId, QString::fromLatin1(title));
  auto* l = new QVBoxLayout(box);
  std::vector<QAbstractButton*> buttons;
  auto t = texts.begin();
  for (int id : ids) {
    QRadioButton* r = radio(box, id, QString::fromLatin1(*t++));
    l->addWidget(r);
    buttons.push_back(r);
  }
  into->addWidget(box);
  return radio_group(page, buttons);
}

}  // namespace

DiagrammerObject::DiagrammerObject(QWidget* parent) : QLabel(parent) {
  setObjectName(QString::number(0xFFFF));
  setFixedSize(240, 145);
}

// For the fixed 240 by 145 pixels at 96 dpi the area is 250 wide and reaches down to -151, so the
// centre is (125, -75). The result depends only on the members and the arguments, which keeps the
// geometry apart from the painting.
std::vector<DiagrammerObject::Shape> DiagrammerObject::shapes(QSize pixels, int dpi) const {
  // The client area in hundredths of an inch, y up; its centre truncated.
  const int right = pixels.width() * 100 / dpi;
  const int bottom = -(pixels.height() * 100 / dpi);
  const int cx = right / 2;
  const int cy = bottom / 2;
  const int w = kind == 2 || kind == 3 ? symbol_units(width) : object_units(width);
  const int h = kind == 2 || kind == 3 ? symbol_units(height) : object_units(height);
  switch (kind) {
    case 0:
      return {centred(cx, cy, w, h, false, false)};
    case 1:
      return {centred(cx, cy, w, h, true, false)};
    case 2:
    case 3:
      return {centred(cx, cy, w, h, false, true)};
    case 4: {
      // Step 4 gives 30 hundredths between the facing edges: each box moves from the centre by
      // half the gap plus half its own height.
      const int g = gap * 5 + 10;
      return {centred(cx, cy - g / 2 - h / 2, w, h, false, false),
              centred(cx, cy + g / 2 + h / 2, w, h, false, false)};
    }
    case 5: {
      // The ellipse uses the first size and the rectangle the second, so each is shifted by half
      // of its own width. That keeps the gap centred even when the two widths differ.
      const int g = gap * 10 + 40;
      const int w2 = object_units(width2);
      const int h2 = object_units(height2);
      return {centred(cx - g / 2 - w / 2, cy, w, h, true, false),
              centred(cx + g / 2 + w2 / 2, cy, w2, h2, false, false)};
    }
    default:
      return {};
  }
}

void DiagrammerObject::paint_on(QPaintDevice* device) const {
  QPainter p(device);
  const QRect client(0, 0, device->width(), device->height());
  p.fillRect(client, Qt::white);
  qDrawShadePanel(&p, client, palette(), true, 2);
  // shapes divides by this value, so a device reporting no resolution is taken as 96 dpi.
  const int dpi = device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
  const double scale = dpi / 100.0;
  // Comes after the background and panel, which are drawn in pixels. From here on the units are
  // hundredths of an inch with y up; at 96 dpi a y of -75 lands 72 pixels below the top edge.
  p.scale(scale, -scale);
  for (const Shape& s : shapes(client.size(), dpi)) {
    // A pen of width 0 is cosmetic: it stays one pixel wide whatever the scale.
    QPen pen(Qt::black, 0, s.dotted ? Qt::DotLine : Qt::SolidLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Built from the smaller y to the larger one, so the rectangle has a positive height in the
    // flipped coordinates.
    const QRectF r(QPointF(s.left, s.bottom), QPointF(s.right, s.top));
    if (s.ellipse)
      p.drawEllipse(r);
    else
      p.drawRect(r);
  }
}

void DiagrammerObject::paintEvent(QPaintEvent*) { paint_on(this); }

// ---------------------------------------------------------------------------

const std::array<const char*, 7> CPageZavDiagrammer::kZooms = {"25%",  "50%",  "75%", "100%",
                                                               "125%", "150%", "200%"};

CPageZavDiagrammer::CPageZavDiagrammer() : CPreferencePage(5106, QStringLiteral("ZAV Diagrammer")) {
  auto* grid = new QGridLayout(this);
  auto* left = new QVBoxLayout;
  grid->addLayout(left, 0, 0, 2, 1);
  m_view = radio_box(this, left, 1107, "Diagram window view", {1097, 1098},
                     {"View the entire diagram", "Customized view"});
  m_zoom = combo(this, 1100);
  m_zoom->setEditable(true);
  // Typed text must not join the list, or the list would no longer match kZooms by index.
  m_zoom->setInsertPolicy(QComboBox::NoInsert);
  for (const char* z : kZooms) m_zoom->addItem(QString::fromLatin1(z));
  left->addWidget(m_zoom);
  m_orientation =
      radio_box(this, left, 1101, "Display orientation", {1102, 1103}, {"Portrait mode", "Landscape mode"});
  m_unit = radio_box(this, left, 1104, "Diagram measurement unit", {1105, 1106}, {"Inches", "Centimeter"});
  m_labels = radio_box(this, left, 1126, "View option", {1108, 1109}, {"View variable", "View labels"});
  QGroupBox* line = group(this, 1110, QStringLiteral("Line width"));
  m_lineWidth = edit(line, 1112, QStringLiteral("Line width"));
  (new QVBoxLayout(line))->addWidget(m_lineWidth);
  left->addWidget(line);
  m_factorStructure = radio_box(this, left, 1141, "Factor structure default", {1142, 1143},
                                {"Free all factor loadings", "Fix the first and free others"});

  QGroupBox* colours = group(this, 1113, QStringLiteral("Object colors"));
  auto* cg = new QGridLayout(colours);
  const int ids[] = {1115, 1116, 1117, 1118, 1119, 1120};
  const char* texts[] = {"Window color",  "Dependent var.", "Fixed variance",
                         "Free variance", "Free parameter", "Fixed parameter"};
  for (int i = 0; i < 6; ++i) {
    QPushButton* b = button(colours, ids[i], QString::fromLatin1(texts[i]));
    CColorBox* box = new CColorBox(colours);
    box->setFixedSize(27, 25);
    m_colors[static_cast<std::size_t>(i)] = box;
    // Fills downwards, three to a column pair: the fifth colour, i = 4, has its button at row 1,
    // column 2 and its box in column 3.
    cg->addWidget(b, i % 3, (i / 3) * 2);
    cg->addWidget(box, i % 3, (i / 3) * 2 + 1);
    connect(b, &QPushButton::clicked, this, [box] {
      COLORREF chosen = box->m_color;
      // The box changes only when the chooser reports a choice; a cancel leaves its colour alone.
      // The set itself gets the colour in store_fields.
      if (choose_colour(box->m_color, &chosen)) box->set_color(chosen);
    });
  }
  grid->addWidget(colours, 0, 1);

  auto* sizes = new QHBoxLayout;
  auto* sizeColumn = new QVBoxLayout;
  m_objectSize =
      radio_box(this, sizeColumn, 1127, "Object size", {1128, 1129, 1130, 1131, 1132, 1133},
                {"Variable", "Factor", "Error", "Disturbance", "Vertical space", "Horizontal space"});
  // The clicked signal comes from a click, not from checking a button in code, so setting the
  // choice while loading does not run the handler.
  for (QAbstractButton* b : m_objectSize->buttons())
    connect(b, &QAbstractButton::clicked, this, [this, b] { OnObjectSize(m_objectSize->id(b)); });
  m_docking = radio_box(this, sizeColumn, 1074, "Parameter docking option", {1075, 1076},
                        {"Connect to center left (right)", "Connect to center"});
  sizes->addLayout(sizeColumn);
  m_vertical = named(new QSlider(Qt::Vertical, this), 1023);
  m_horizontal = named(new QSlider(Qt::Horizontal, this), 1024);
  for (QSlider* s : {m_vertical, m_horizontal}) s->setRange(0, 14);
  // A drag changes nothing until the mouse lets go.
  connect(m_horizontal, &QSlider::sliderReleased, this,
          [this] { OnHorizontalReleased(m_horizontal->value()); });
  // sliderReleased is not sent when setValue moves a slider, so OnObjectSize can place both
  // sliders without writing anything into m_sizes.
  connect(m_vertical, &QSlider::sliderReleased, this, [this] { OnVerticalReleased(m_vertical->value()); });
  m_preview = new DiagrammerObject(this);
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(m_preview);
  previewColumn->addWidget(m_horizontal);
  sizes->addLayout(previewColumn);
  sizes->addWidget(m_vertical);
  grid->addLayout(sizes, 1, 1);
}

void CPageZavDiagrammer::LoadPreferences(PreferenceSet* set) {
  // The pointer is kept for store_fields, so the set and its diagrammer part must live until then,
  // and this must run before any store.
  m_pSet = set;
  const DiagrammerPreferences& d = *set->diagrammer;
  set_radio_choice(m_view, d.viewMode);
  set_radio_choice(m_orientation, d.orientation);
  set_radio_choice(m_unit, d.measurementUnit);
  set_radio_choice(m_labels, d.viewLabels);
  set_radio_choice(m_factorStructure, d.factorStructure);
  set_radio_choice(m_docking, d.parameterDocking);
  for (std::size_t i = 0; i < m_colors.size(); ++i) m_colors[i]->set_color(d.*kColorFields[i]);
  // A step the sliders cannot show starts as 0 in the page.
  for (std::size_t i = 0; i < m_sizes.size(); ++i) {
    const std::int32_t v = d.*kSizeFields[i];
    m_sizes[i] = v < 0 || v > 15 ? 0 : v;
  }
  set_radio_choice(m_objectSize, 0);
  m_lineWidth->setText(c_format_int(d.lineWidth));
  // An index outside the seven entries falls back to 3, which is "100%".
  const int zoom = d.zoomIndex >= 0 && d.zoomIndex <= 6 ? d.zoomIndex : 3;
  m_zoom->setCurrentIndex(zoom);
  m_zoom->setEditText(QString::fromLatin1(kZooms[static_cast<std::size_t>(zoom)]));
}

// Needs the steps from LoadPreferences, and shows the variable because loading selects the first
// object size.
void CPageZavDiagrammer::init_page() {
  m_preview->kind = 0;
  m_preview->width = m_sizes[kVariableWidth];
  m_preview->height = m_sizes[kVariableHeight];
  m_horizontal->setValue(m_sizes[kVariableWidth]);
  m_vertical->setValue(m_sizes[kVariableHeight]);
  m_preview->update();
}

void CPageZavDiagrammer::OnObjectSize(int choice) {
  DiagrammerObject& p = *m_preview;
  // Takes the index of a width and relies on the matching height being the next entry.
  const auto object = [&](int widthIndex) {
    m_horizontal->setValue(m_sizes[static_cast<std::size_t>(widthIndex)]);
    m_vertical->setValue(m_sizes[static_cast<std::size_t>(widthIndex + 1)]);
    p.width = m_sizes[static_cast<std::size_t>(widthIndex)];
    p.height = m_sizes[static_cast<std::size_t>(widthIndex + 1)];
  };
  switch (choice) {
    case 0:
    case 1:
    case 2:
    case 3:
      object(2 * choice);
      break;
    case 4:
      // Vertical space has no horizontal part, so that slider rests at 0 and OnHorizontalReleased
      // ignores it for this kind. The preview shows two variables of equal size, one above the
      // other.
      m_horizontal->setValue(0);
      m_vertical->setValue(m_sizes[kVerticalSpace]);
      p.width = p.width2 = m_sizes[kVariableWidth];
      p.height = p.height2 = m_sizes[kVariableHeight];
      p.gap = m_sizes[kVerticalSpace];
      break;
    case 5:
      m_horizontal->setValue(m_sizes[kHorizontalSpace]);
      m_vertical->setValue(0);
      // The factor is drawn on the left in the first size and the variable on the right in the
      // second; the vertical slider is the idle one here.
      p.width = m_sizes[kFactorWidth];
      p.height = m_sizes[kFactorHeight];
      p.width2 = m_sizes[kVariableWidth];
      p.height2 = m_sizes[kVariableHeight];
      p.gap = m_sizes[kHorizontalSpace];
      break;
    default:
      return;
  }
  // Set only after a known choice; an unknown one has returned above and leaves the old preview
  // and its kind in step with each other.
  p.kind = choice;
  p.update();
}

void CPageZavDiagrammer::OnHorizontalReleased(int position) {
  DiagrammerObject& p = *m_preview;
  if (p.kind == 4) return;
  if (p.kind == 5) {
    p.gap = m_sizes[kHorizontalSpace] = position;
  } else if (p.kind >= 0 && p.kind <= 3) {
    // The preview's kind selects the step: for a disturbance, kind 3, the width is at index 6.
    p.width = m_sizes[static_cast<std::size_t>(2 * p.kind)] = position;
  }
  p.update();
}

void CPageZavDiagrammer::OnVerticalReleased(int position) {
  DiagrammerObject& p = *m_preview;
  if (p.kind == 5) return;
  if (p.kind == 4) {
    p.gap = m_sizes[kVerticalSpace] = position;
  } else if (p.kind >= 0 && p.kind <= 3) {
    // The height follows the width of the same kind, so a disturbance writes index 7.
    p.height = m_sizes[static_cast<std::size_t>(2 * p.kind + 1)] = position;
  }
  p.update();
}

void CPageZavDiagrammer::store_fields() {
  DiagrammerPreferences& d = *m_pSet->diagrammer;
  store_radio_choice(d.viewMode, m_view);
  store_radio_choice(d.orientation, m_orientation);
  store_radio_choice(d.measurementUnit, m_unit);
  store_radio_choice(d.viewLabels, m_labels);
  store_radio_choice(d.factorStructure, m_factorStructure);
  store_radio_choice(d.parameterDocking, m_docking);
  for (std::size_t i = 0; i < m_colors.size(); ++i) d.*kColorFields[i] = m_colors[i]->m_color;
  // Writes the page's own steps, so one that was replaced by 0 on loading is stored as 0.
  for (std::size_t i = 0; i < m_sizes.size(); ++i) d.*kSizeFields[i] = m_sizes[i];
  d.lineWidth = leading_integer(m_lineWidth->text());
  // Stays at 3 unless the text equals an entry exactly: "75%" stores 2, while a typed "80%" stores
  // 3, the index of "100%".
  d.zoomIndex = 3;
  for (std::size_t i = 0; i < kZooms.size(); ++i)
    if (m_zoom->currentText() == QLatin1String(kZooms[i])) d.zoomIndex = static_cast<std::int32_t>(i);
}
