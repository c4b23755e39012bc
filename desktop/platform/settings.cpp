#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <cstring>

#include "platform/paths.h"

namespace {

// ZAV_SETTINGS, else the file beside the program (a build folder), else the
// installed one: <prefix>/share/zav/zavdesk.ini for <prefix>/bin/zavdesk.
QString installation_file() {
  const QByteArray named = qgetenv("ZAV_SETTINGS");
  if (!named.isEmpty()) return QFile::decodeName(named);
  const QString beside = program_folder() + QStringLiteral("/zavdesk.ini");
  if (QFile::exists(beside)) return beside;
  return program_folder() + QStringLiteral("/../share/zav/zavdesk.ini");
}

// The value `name` of the INI file, read as plain "key=value" lines so that
// a value comes back whole (no list splitting or escapes). Sections are
// ignored: each value name appears once.
bool read_installation_value(const QString& name, QString* value) {
  QFile file(installation_file());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) ||
        line.startsWith(QLatin1Char('[')))
      continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    if (line.left(eq).trimmed() == name) {
      *value = line.mid(eq + 1).trimmed();
      return true;
    }
  }
  return false;
}

// The folder the program was started in, taken before anything moves the
// current directory: the start-up folder unless the settings name another.
const QString& started_in_folder() {
  static const QString folder = QDir::currentPath();
  return folder;
}
[[maybe_unused]] const QString& g_started_in = started_in_folder();

// The editor defaults and the recent files: profile.ini in the user's
// configuration folder.
QSettings& profile() {
  static QSettings settings(user_configuration_folder() + QStringLiteral("/profile.ini"),
                            QSettings::IniFormat);
  return settings;
}

QString profile_key(const QString& section, const QString& entry) {
  QString group = section;
  group.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return group + QLatin1Char('/') + entry;
}

}  // namespace

bool read_registry_value(const QString& name, QString* value) {
  QString found;
  if (read_installation_value(name, &found)) {
    *value = found;
    return true;
  }
  if (name == QLatin1String("InstallPath")) {
    *value = program_folder();
    return true;
  }
  if (name == QLatin1String("StartupPath")) {
    *value = started_in_folder();
    return true;
  }
  return false;
}

int read_registry_value(const char* /*key*/, const char* name, char* buffer, int size) {
  QString value;
  if (!buffer || size <= 0 || !read_registry_value(QString::fromLatin1(name), &value)) return 0;
  const QByteArray bytes = value.toLatin1();
  if (bytes.size() >= size) return 0;
  std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  buffer[bytes.size()] = '\0';
  return 1;
}

void write_profile_int(const QString& section, const QString& entry, int value) {
  profile().setValue(profile_key(section, entry), value);
}

void write_profile_string(const QString& section, const QString& entry, const QString& value) {
  profile().setValue(profile_key(section, entry), value);
}

int get_profile_int(const QString& section, const QString& entry, int fallback) {
  bool ok = false;
  const int v = profile().value(profile_key(section, entry)).toInt(&ok);
  return ok ? v : fallback;
}

QString get_profile_string(const QString& section, const QString& entry, const QString& fallback) {
  const QVariant v = profile().value(profile_key(section, entry));
  return v.isValid() ? v.toString() : fallback;
}

QString profile_file_path() { return profile().fileName(); }

void sync_profile() { profile().sync(); }
