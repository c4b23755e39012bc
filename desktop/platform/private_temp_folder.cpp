/*
 * Creates the folder lazily and keeps its path in one static object, whose destructor deletes the
 * folder when the program ends normally.
 */
#include "platform/private_temp_folder.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

namespace {

struct PrivateFolder {
  QString path;
  ~PrivateFolder() { remove(); }
  void remove() {
    if (!path.isEmpty()) QDir(path).removeRecursively();
    path.clear();
  }
};

PrivateFolder& folder() {
  static PrivateFolder f;
  return f;
}

}  // namespace

QString private_temp_folder() {
  PrivateFolder& f = folder();
  // A folder deleted from outside is replaced by a new one.
  if (!f.path.isEmpty() && QDir(f.path).exists()) return f.path;
  // mkdtemp writes the final name over the six X characters, so the pattern must be a writable
  // buffer.
  std::string pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zavdesk-XXXXXX")).toStdString();
  if (!::mkdtemp(pattern.data())) return {};
  f.path = QFile::decodeName(pattern.c_str());
  return f.path;
}

QString private_temp_path(const QString& name) {
  const QString dir = private_temp_folder();
  return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + name;
}

void remove_private_temp_folder() { folder().remove(); }
