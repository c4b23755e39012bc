/*
 * Runs file, folder and colour choosers through one function, run_chooser, which either hands the
 * request to an installed presenter or answers it from a queue. The typed wrappers copy or build a
 * request, fix its kind, and unpack the answer into the caller's pointers. The presenter, the
 * queue and the folder log live in one function-local object, so they are shared by the whole
 * process. Answers must be queued before the chooser that is to consume them runs, and they are
 * consumed first in, first out, whatever kind was asked for.
 */
#include "platform/choosers.h"

#include <deque>

#include "platform/message_box.h"

namespace {

struct ChooserLayer {
  ChooserPresenter* presenter = nullptr;
  std::deque<ChooserAnswer> answers;
  QStringList folderLog;
};

// Built on first use, so other static initialisers can call it. The presenter is a borrowed
// pointer, so it must outlive its installation or be replaced with null first.
ChooserLayer& layer() {
  static ChooserLayer l;
  return l;
}

// The headless folder browser: its operations go to the log.
class HeadlessFolderBrowser : public FolderBrowserWindow {
 public:
  explicit HeadlessFolderBrowser(QStringList& log) : log_(log) {}
  void enable_ok(bool enable) override { log_ << QStringLiteral("ok %1").arg(enable ? 1 : 0); }
  void select_folder(const QString& path) override { log_ << QStringLiteral("select ") + path; }
  void set_status_text(const QString& text) override { log_ << QStringLiteral("status ") + text; }

 private:
  QStringList& log_;
};

// Headless, the browser opens (its owner initialises it), moves to the
// queued answer's folder (the owner hears it) and closes with that answer.
ChooserAnswer run_headless_folder_browser(const ChooserRequest& request) {
  ChooserLayer& l = layer();
  // The log is cleared on opening, not on closing, so a test can still read it after the chooser
  // has returned.
  l.folderLog.clear();
  l.folderLog << QStringLiteral("open ") + request.title
              << QStringLiteral("flags %1").arg(request.browseFlags);
  HeadlessFolderBrowser window(l.folderLog);
  // The owner is told before the answer is taken, so what it does to the window here is logged
  // ahead of any "changed" line.
  if (request.folderEvents) request.folderEvents->initialized(window);
  ChooserAnswer a;
  if (!l.answers.empty()) {
    a = l.answers.front();
    l.answers.pop_front();
  }
  // A cancelled answer or an empty queue skips the move: the log then goes from the owner's
  // opening calls straight to "close".
  if (a.accepted) {
    l.folderLog << QStringLiteral("changed ") + a.path;
    if (request.folderEvents) request.folderEvents->selection_changed(window, a.path);
  }
  l.folderLog << QStringLiteral("close");
  return a;
}

}  // namespace

ChooserAnswer run_chooser(const ChooserRequest& request) {
  ChooserLayer& l = layer();
  // Both conditions are needed: on screen with no presenter installed, the request still falls
  // through to the queue.
  if (!is_headless() && l.presenter) return l.presenter->present(request);
  if (request.kind == ChooserKind::Folder) return run_headless_folder_browser(request);
  // An empty queue gives a default answer, whose accepted flag is false, so callers see it as
  // Cancel.
  if (l.answers.empty()) return {};
  ChooserAnswer a = l.answers.front();
  l.answers.pop_front();
  return a;
}

bool choose_open_file(const ChooserRequest& request, QString* path, int* filterIndex) {
  ChooserRequest r = request;
  r.kind = ChooserKind::OpenFile;
  const ChooserAnswer a = run_chooser(r);
  // An accepted answer with no path counts as Cancel, for instance when a queued colour is taken
  // by a file chooser. The outputs are then left untouched.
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

bool browse_for_folder(const ChooserRequest& request, QString* folder) {
  ChooserRequest r = request;
  r.kind = ChooserKind::Folder;
  const ChooserAnswer a = run_chooser(r);
  // A virtual folder (a place of the desktop that is no directory) has no
  // file-system path.
  if (!a.accepted || !a.path.startsWith(QLatin1Char('/'))) return false;
  if (folder) *folder = a.path;
  return true;
}

bool choose_colour(std::uint32_t initialColour, std::uint32_t* colour) {
  ChooserRequest r;
  r.kind = ChooserKind::Colour;
  r.initialColour = initialColour;
  const ChooserAnswer a = run_chooser(r);
  // Only the flag is tested, since 0 is a valid colour (black) and cannot mean "nothing chosen".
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
QStringList headless_folder_browser_log() { return layer().folderLog; }
