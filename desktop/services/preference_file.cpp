#include "services/preference_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "common/preference_set.h"
#include "platform/atomic_write.h"
#include "platform/held_file.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "services/user_files.h"

// resources/default_preferences.txt, compiled in by the build.
extern const unsigned char kCompiledPreferenceTable[];
extern const std::size_t kCompiledPreferenceTableSize;

namespace {

const QString kPreferenceFile = QStringLiteral("pref/ZAV_PREFERENCE.PRF");

bool g_user_file_damaged = false;

// The fields of the default model record that the reader derives: the two
// 32-bit method fields from their 16-bit copies, and the present switches of
// /PRINT, /OUTPUT and /TECHNICAL, raised (never cleared) when any of their
// switches is set.
void derive_model_fields(ModelGroupRecord& m) {
  m.set_i32(ModelGroupRecord::kMissingMethod, m.i16(ModelGroupRecord::kMissingMethodShort));
  m.set_i32(ModelGroupRecord::kStandardErrorKind, m.i16(ModelGroupRecord::kStandardErrorKindShort));

  static constexpr std::size_t kPrintSwitches[] = {702, 706, 710, 712, 714, 716, 718,
                                                   848, 850, 852, 854, 856, 858, 860};
  static constexpr std::size_t kOutputSwitches[] = {1484, 1486, 1488, 1490, 1492, 1494,
                                                    1496, 1498, 1500, 1502, 1508, 1510};
  static constexpr std::size_t kTechnicalSwitches[] = {922, 926, 930, 936, 960};
  auto any_set = [&](const auto& offsets) {
    for (std::size_t off : offsets)
      if (m.i16(off) != 0) return true;
    return false;
  };
  if (any_set(kPrintSwitches)) m.set_i16(ModelGroupRecord::kPrintPresent, 1);
  if (any_set(kOutputSwitches)) m.set_i16(ModelGroupRecord::kOutputPresent, 1);
  if (any_set(kTechnicalSwitches) || m.i16(952) > 0) m.set_i16(ModelGroupRecord::kTechnicalPresent, 1);
}

// Something stands at `path` (a file, a folder, a dangling link).
bool present(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && (info.exists() || info.isSymLink());
}

// The bytes of `path` when it is a file of exactly the preference size.
bool read_whole_file(const QString& path, QByteArray* bytes) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.read(static_cast<qint64>(PreferenceSet::kFileSize) + 1);
  if (data.size() != static_cast<qsizetype>(PreferenceSet::kFileSize)) return false;
  *bytes = data;
  return true;
}

}  // namespace

QString get_preference_file_path() { return user_own_file_path(kPreferenceFile); }

QString get_keyword_ini_path() { return user_file_path(QStringLiteral("pref/zavmodel.ini")); }

bool preference_file_damaged() { return g_user_file_damaged; }

int ZAV_Preference_read_file(PreferenceSet* set, PreferenceReadReport report) {
  const QString own = get_preference_file_path();
  const bool own_present = present(own);
  QByteArray bytes;
  const bool own_read = own_present && read_whole_file(own, &bytes);
  bool fell_back = own_present && !own_read;
  bool from_file = own_read || read_whole_file(installed_file_path(kPreferenceFile), &bytes);
  if (!from_file) {
    // Never black on black or LEN 0: the defaults the program was built with.
    bytes = QByteArray(reinterpret_cast<const char*>(kCompiledPreferenceTable),
                       static_cast<qsizetype>(kCompiledPreferenceTableSize));
    fell_back = true;
  }
  g_user_file_damaged = own_present && !own_read;
  if (fell_back && report == PreferenceReadReport::kShow) message_box(str::kPreferenceReadError);
  set->decode(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
              static_cast<std::size_t>(bytes.size()));
  derive_model_fields(*set->model);
  return from_file ? 1 : 0;
}

int ZAV_Preference_write_file(const PreferenceSet* set) {
  const QString path = get_preference_file_path();
  const auto refuse = [] {
    message_box(str::kPreferenceWriteError);
    return 0;
  };
  if (!set || !set->has_parts() || path.isEmpty()) return refuse();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return refuse();
  QByteArray bytes(static_cast<qsizetype>(PreferenceSet::kFileSize), '\0');
  set->encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
  // A read-only file is not replaced (the rename would succeed anyway), nor
  // a folder standing in its place.
  struct stat st {};
  const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
  const bool read_only = exists && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if ((exists && !S_ISREG(st.st_mode)) || read_only || is_file_held(path) ||
      !write_file_atomically(path, bytes))
    return refuse();
  g_user_file_damaged = false;
  return 1;
}
