// The grid view as the transformation language's column source: headings
// are the variable names, values the columns as the grid holds them (the
// cell being edited stored first). A text cell reads as the number its
// whole text spells in C form, else as missing.
#pragma once

#include "datasheet/transform/transform_language.h"

class CZAVGridView;

class GridColumnSource : public ColumnSource {
 public:
  explicit GridColumnSource(CZAVGridView* view) : m_view(view) {}
  int column_count() const override;
  std::string heading(int c) const override;
  bool fetch(int c, double* values, int rows) override;

 private:
  CZAVGridView* m_view;
};
