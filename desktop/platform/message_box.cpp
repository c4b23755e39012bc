/*
 * Sends a message to one of two places: the installed presenter, or stderr with an answer taken
 * from the queue or the button default. Both message_box() forms meet in show(), and the mode,
 * presenter and queued answers share one static MessageLayer.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <deque>

#include "platform/string_table.h"

namespace {

struct MessageLayer {
  MessagePresenter* presenter = nullptr;
  int headless = -1;  // -1: not decided yet (read ZAV_HEADLESS)
  std::deque<int> answers;
};

MessageLayer& layer() {
  static MessageLayer l;
  return l;
}

// MB_OKCANCEL and unknown values fall to OK, as MB_OK does.
int default_answer(int buttons) {
  switch (buttons) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}

int show(int id, const QString& text, int buttons) {
  MessageLayer& l = layer();
  // Queued answers stay untouched when a presenter shows the box.
  if (!is_headless() && l.presenter) return l.presenter->present(id, text, buttons);
  QString shown = text;
  // Keeps a message on one output line: a literal text of a, a line break and b prints as MSG -:
  // a\nb.
  shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  const QByteArray line = (QStringLiteral("MSG ") + (id > 0 ? QString::number(id) : QStringLiteral("-")) +
                           QStringLiteral(": ") + shown + QLatin1Char('\n'))
                              .toLocal8Bit();
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  std::fflush(stderr);
  if (!l.answers.empty()) {
    const int a = l.answers.front();
    l.answers.pop_front();
    return a;
  }
  return default_answer(buttons);
}

}  // namespace

int message_box(int string_id, int buttons) { return show(string_id, load_string(string_id), buttons); }

int message_box(const QString& text, int buttons) { return show(0, text, buttons); }

QString text_unexpected_file_format() { return QStringLiteral("Unexpected file format."); }
QString text_cannot_open_file(const QString& path) {
  return QStringLiteral("Cannot open file %1.").arg(path);
}
QString text_cannot_save_file(const QString& path) {
  return QStringLiteral("Cannot save file %1.").arg(path);
}
QString text_save_changes(const QString& title) { return QStringLiteral("Save changes to %1?").arg(title); }

void install_message_presenter(MessagePresenter* presenter) { layer().presenter = presenter; }

void set_headless(bool on) { layer().headless = on ? 1 : 0; }

// The environment is read once, unless set_headless() decided earlier. Having no presenter counts
// as headless too, even after set_headless(false), since nothing could show the box.
bool is_headless() {
  MessageLayer& l = layer();
  if (l.headless < 0) l.headless = qgetenv("ZAV_HEADLESS") == "1" ? 1 : 0;
  return l.headless == 1 || l.presenter == nullptr;
}

void queue_message_answer(int answer) { layer().answers.push_back(answer); }
void clear_message_answers() { layer().answers.clear(); }
