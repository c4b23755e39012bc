// The "ZAV Diagrammer" page of the preference sheet (DiagrammerPreferences)
// and its preview of the object whose size is being set.
#pragma once

#include <QLabel>
#include <QSize>
#include <array>
#include <vector>

#include "shell/preference_sheet.h"

class QComboBox;
class QLineEdit;
class QSlider;

// The preview: the object (kinds 0 to 3) or the pair of objects with the
// space between them (4 vertical, 5 horizontal), drawn in hundredths of an
// inch with y growing upwards about the control's centre.
class DiagrammerObject : public QLabel {
  Q_OBJECT
 public:
  explicit DiagrammerObject(QWidget* parent = nullptr);
  std::int32_t kind = 0;  // 0 variable, 1 factor, 2 error, 3 disturbance, 4 / 5 vertical / horizontal space
  std::int32_t width = 0, height = 0;    // size steps of the first object
  std::int32_t width2 = 0, height2 = 0;  // of the second (kinds 4 and 5)
  std::int32_t gap = 0;                  // the space's step (kinds 4 and 5)

  struct Shape {
    bool ellipse = false;
    bool dotted = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // 0.01 inch, y up
  };
  // The shapes drawn in a client area of `pixels` at `dpi`.
  std::vector<Shape> shapes(QSize pixels, int dpi) const;
  // Paints the preview into `device` (its size and resolution).
  void paint_on(QPaintDevice* device) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CPageZavDiagrammer : public CPreferencePage {
  Q_OBJECT
 public:
  CPageZavDiagrammer();
  void LoadPreferences(PreferenceSet* set) override;
  static const std::array<const char*, 7> kZooms;

  // The track bars let go at `position` (the mouse released).
  void OnHorizontalReleased(int position);
  void OnVerticalReleased(int position);
  // An object-size option button: 0 Variable ... 5 Horizontal space.
  void OnObjectSize(int choice);

  std::array<CColorBox*, 6> m_colors{};
  DiagrammerObject* m_preview;
  // Variable, factor, error, disturbance width and height, then the
  // vertical and the horizontal space.
  std::array<std::int32_t, 10> m_sizes{};
  QSlider* m_vertical;    // 1023
  QSlider* m_horizontal;  // 1024
  QButtonGroup* m_view;
  QButtonGroup* m_orientation;
  QButtonGroup* m_unit;
  QButtonGroup* m_labels;
  QButtonGroup* m_factorStructure;
  QButtonGroup* m_docking;
  QButtonGroup* m_objectSize;
  QLineEdit* m_lineWidth;
  QComboBox* m_zoom;

 protected:
  void init_page() override;
  void store_fields() override;
};
