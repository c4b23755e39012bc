// File, folder and colour choosers: one call each, the way the message layer
// shows a message box. On screen the installed presenter (desktop_ui) runs
// the standard dialog; headless, each call takes the next answer a test
// queued (a path, a colour, or Cancel), else it is cancelled.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

enum class ChooserKind : int { OpenFile, SaveFile, Folder, Colour };

// The operations the owner of an open folder browser may call on it: on
// screen they act on the dialog's widgets; headless they are written to the
// log a test reads (headless_folder_browser_log).
class FolderBrowserWindow {
 public:
  virtual ~FolderBrowserWindow() = default;
  virtual void enable_ok(bool enable) = 0;
  virtual void select_folder(const QString& path) = 0;
  virtual void set_status_text(const QString& text) = 0;
};

// What the owner of a folder browser hears while it is open: that it has
// opened, and each folder the user moves to (an empty path for one that has
// no file-system path).
class FolderBrowserEvents {
 public:
  virtual ~FolderBrowserEvents() = default;
  virtual void initialized(FolderBrowserWindow& window) = 0;
  virtual void selection_changed(FolderBrowserWindow& window, const QString& path) = 0;
};

// The folder browser's flag that gives it a status line.
inline constexpr int kFolderBrowserStatusText = 4;

// What a caller asks for.
struct ChooserRequest {
  ChooserKind kind = ChooserKind::OpenFile;
  QString title;
  QStringList filters;  // "ZAV Transformation formula (*.zvu)", ...
  int filterIndex = 0;  // the filter to start on
  QString initialPath;  // a file or folder to start at
  bool confirmOverwrite = true;
  std::uint32_t initialColour = 0;              // 0x00BBGGRR, as the preference set keeps colours
  int browseFlags = 0;                          // folder: kFolderBrowserStatusText, ...
  FolderBrowserEvents* folderEvents = nullptr;  // folder: the owner's handlers, or none
};

// What the chooser gave back.
struct ChooserAnswer {
  bool accepted = false;
  QString path;
  int filterIndex = 0;
  std::uint32_t colour = 0;
};

// The choosers. Each returns false on Cancel; on OK it fills what it chose.
bool choose_open_file(const ChooserRequest& request, QString* path, int* filterIndex = nullptr);
bool choose_save_file(const ChooserRequest& request, QString* path, int* filterIndex = nullptr);
bool choose_folder(const QString& initialFolder, QString* folder);
// A folder browser with a title, flags and the owner's handlers. False on
// Cancel, or when the chosen item has no file-system path (an absolute path).
bool browse_for_folder(const ChooserRequest& request, QString* folder);
bool choose_colour(std::uint32_t initialColour, std::uint32_t* colour);
// The general form the four above call.
ChooserAnswer run_chooser(const ChooserRequest& request);

// Shows the choosers on screen (desktop_ui installs one; none: headless).
class ChooserPresenter {
 public:
  virtual ~ChooserPresenter() = default;
  virtual ChooserAnswer present(const ChooserRequest& request) = 0;
};
void install_chooser_presenter(ChooserPresenter* presenter);

// Headless answers, taken in order by the next choosers of any kind.
void queue_chooser_answer(const QString& path, int filterIndex = 0);
void queue_chooser_answer(std::uint32_t colour);
void queue_chooser_cancel();
void clear_chooser_answers();
int pending_chooser_answers();
// What the last headless folder browser did, one line each: "open <title>",
// "flags <n>", "ok 0|1", "select <path>", "status <text>", "changed <path>",
// "close".
QStringList headless_folder_browser_log();
