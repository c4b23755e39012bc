/*
 * Builds paths inside one folder, looked up afresh on each call, and reads whole files as raw
 * bytes.
 */
#include "datasheet/default_files.h"

#include <QFile>
#include <QFileInfo>

#include "common/byte_codec.h"
#include "common/preference_set.h"
#include "platform/settings.h"

QString default_files_folder() {
  if (thePreferences && thePreferences->general) {
    const std::string folder = zav_bytes::field_text(thePreferences->general->tempFolder);
    if (!folder.empty()) return QString::fromLatin1(folder.c_str());
  }
  return QFileInfo(profile_file_path()).absolutePath();
}

QString default_file_path(const QString& name) { return default_files_folder() + QLatin1Char('/') + name; }

bool read_text_file(const QString& path, QByteArray* bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  *bytes = f.readAll();
  // readAll() gives no failure result of its own, so the error state tells a broken read from an
  // empty file.
  return f.error() == QFileDevice::NoError;
}
