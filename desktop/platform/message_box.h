// The message layer: every message box of zavdesk goes through message_box().
//
// Documents call it from desktop_core and never show a widget themselves; the
// widget presenter of desktop_ui is installed by the application. Headless
// mode (ZAV_HEADLESS=1, or set_headless(true) from a test) prints one line
//     MSG <id>: <text>
// to stderr (id "-" for a literal text; a line break in the text is printed
// as the two characters "\n") and answers the box's default button (OK or
// Yes), or the next answer a test has queued.
#pragma once

#include <QString>

enum MessageButtons : int {
  MB_OK = 0,
  MB_OKCANCEL = 1,
  MB_YESNOCANCEL = 3,
  MB_YESNO = 4,
};

enum MessageAnswer : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDYES = 6,
  IDNO = 7,
};

// Shows string-table message `string_id` (its text from the string table).
int message_box(int string_id, int buttons = MB_OK);
// Shows a literal text (no string-table id).
int message_box(const QString& text, int buttons = MB_OK);

// The kit's own literal texts.
QString text_unexpected_file_format();               // "Unexpected file format."
QString text_cannot_open_file(const QString& path);  // "Cannot open file <path>."
QString text_cannot_save_file(const QString& path);  // "Cannot save file <path>."
QString text_save_changes(const QString& title);     // "Save changes to <title>?"

// Shows a message box on screen (desktop_ui installs one; none: headless).
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // `id` is the string-table id, or 0 for a literal text.
  virtual int present(int id, const QString& text, int buttons) = 0;
};
void install_message_presenter(MessagePresenter* presenter);

// Headless mode; on when ZAV_HEADLESS=1 at the first message.
void set_headless(bool on);
bool is_headless();
// The next headless message boxes answer these, in order (then the default).
void queue_message_answer(int answer);
void clear_message_answers();
