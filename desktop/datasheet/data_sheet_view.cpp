// The grid view of the current data sheet, for the analyses and data
// operations that read columns and selections through the grid.
#include "datasheet/data_sheet_view.h"

#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "platform/command_context.h"
#include "platform/frame_services.h"

CZAVGridView* get_data_sheet_view() {
  if (auto* view = dynamic_cast<CZAVGridView*>(current_command_view())) return view;
  if (CZAVGridDoc* doc = get_current_data_sheet()) {
    if (CView* first = doc->first_view()) return dynamic_cast<CZAVGridView*>(first);
  }
  if (CFrameServices* frame = frame_services()) return dynamic_cast<CZAVGridView*>(frame->active_view());
  return nullptr;
}
