#include "services/preference_file.h"

#include <sys/stat.h>

#include <QFile>
#include <cstring>
#include <vector>

#include "common/preference_set.h"
#include "platform/atomic_write.h"
#include "platform/held_file.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "platform/settings.h"
#include "services/user_files.h"

namespace {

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

}  // namespace

QString get_preference_file_path() { return user_file_path(QStringLiteral("pref/ZAV_PREFERENCE.PRF")); }

QString get_keyword_ini_path() { return user_file_path(QStringLiteral("pref/zavmodel.ini")); }

int ZAV_Preference_read_file(PreferenceSet* set) {
  std::vector<std::uint8_t> bytes;
  const QString path = get_preference_file_path();
  QFile file(path);
  const bool opened = !path.isEmpty() && file.open(QIODevice::ReadOnly);
  if (opened) {
    const QByteArray data = file.read(static_cast<qint64>(PreferenceSet::kFileSize));
    bytes.assign(data.begin(), data.end());
    file.close();
  }
  if (!opened || bytes.size() < PreferenceSet::kFileSize) message_box(str::kPreferenceReadError);
  // Every user relies on the five parts: a missing or short file gives
  // zero-filled parts with whatever the file holds over them.
  set->decode(bytes.data(), bytes.size());
  derive_model_fields(*set->model);
  return opened ? 1 : 0;
}

int ZAV_Preference_write_file(const PreferenceSet* set) {
  if (!set || !set->has_parts()) {
    message_box(str::kPreferenceWriteError);
    return 0;
  }
  const QString path = user_file_write_path(QStringLiteral("pref/ZAV_PREFERENCE.PRF"));
  QByteArray bytes(static_cast<qsizetype>(PreferenceSet::kFileSize), '\0');
  set->encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
  // A read-only file is not replaced (the rename would succeed anyway).
  struct stat st {};
  const bool read_only = ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
                         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (path.isEmpty() || read_only || is_file_held(path) || !write_file_atomically(path, bytes)) {
    message_box(str::kPreferenceWriteError);
    return 0;
  }
  return 1;
}
