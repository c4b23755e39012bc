#include "platform/choosers.h"

#include <deque>

#include "platform/message_box.h"

namespace {

struct ChooserLayer {
  ChooserPresenter* presenter = nullptr;
  std::deque<ChooserAnswer> answers;
};

ChooserLayer& layer() {
  static ChooserLayer l;
  return l;
}

}  // namespace

ChooserAnswer run_chooser(const ChooserRequest& request) {
  ChooserLayer& l = layer();
  if (!is_headless() && l.presenter) return l.presenter->present(request);
  if (l.answers.empty()) return {};
  ChooserAnswer a = l.answers.front();
  l.answers.pop_front();
  return a;
}

bool choose_open_file(const ChooserRequest& request, QString* path, int* filterIndex) {
  ChooserRequest r = request;
  r.kind = ChooserKind::OpenFile;
  const ChooserAnswer a = run_chooser(r);
  if (!a.accepted || a.path.isEmpty()) return false;
  if (path) *path = a.path;
  if (filterIndex) *filterIndex = a.filterIndex;
  return true;
}

bool choose_save_file(const ChooserRequest& request, QString* path, int* filterIndex) {
  ChooserRequest r = request;
  r.kind = ChooserKind::SaveFile;
  const ChooserAnswer a = run_chooser(r);
  if (!a.accepted || a.path.isEmpty()) return false;
  if (path) *path = a.path;
  if (filterIndex) *filterIndex = a.filterIndex;
  return true;
}

bool choose_folder(const QString& initialFolder, QString* folder) {
  ChooserRequest r;
  r.kind = ChooserKind::Folder;
  r.initialPath = initialFolder;
  const ChooserAnswer a = run_chooser(r);
  if (!a.accepted || a.path.isEmpty()) return false;
  if (folder) *folder = a.path;
  return true;
}

bool choose_colour(std::uint32_t initialColour, std::uint32_t* colour) {
  ChooserRequest r;
  r.kind = ChooserKind::Colour;
  r.initialColour = initialColour;
  const ChooserAnswer a = run_chooser(r);
  if (!a.accepted) return false;
  if (colour) *colour = a.colour;
  return true;
}

void install_chooser_presenter(ChooserPresenter* presenter) { layer().presenter = presenter; }

void queue_chooser_answer(const QString& path, int filterIndex) {
  ChooserAnswer a;
  a.accepted = true;
  a.path = path;
  a.filterIndex = filterIndex;
  layer().answers.push_back(a);
}

void queue_chooser_answer(std::uint32_t colour) {
  ChooserAnswer a;
  a.accepted = true;
  a.colour = colour;
  layer().answers.push_back(a);
}

void queue_chooser_cancel() { layer().answers.push_back(ChooserAnswer{}); }
void clear_chooser_answers() { layer().answers.clear(); }
int pending_chooser_answers() { return static_cast<int>(layer().answers.size()); }
