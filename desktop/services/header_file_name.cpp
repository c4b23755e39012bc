// The informative file-name fields of a data-sheet header.
#include "services/header_file_name.h"

#include <algorithm>
#include <cstring>

#include "common/data_sheet_records.h"

void set_header_file_name(DataSheetHeader& header, const QString& path) {
  // The field holds 30 bytes: at most 29 characters and the terminator.
  constexpr qsizetype kLimit = 29;
  QByteArray text = path.toLatin1();
  if (text.size() > kLimit) {
    const qsizetype slash = text.lastIndexOf('/');
    text = text.mid(slash + 1);
    if (text.size() > kLimit) text.truncate(kLimit);
  }
  header.fileName.fill('\0');
  std::memcpy(header.fileName.data(), text.constData(), static_cast<std::size_t>(text.size()));
  // The last three characters become "zvd"; a shorter text changes only
  // the characters it has.
  const qsizetype n = text.size();
  const qsizetype take = std::min<qsizetype>(3, n);
  const char* const zvd = "zvd";
  std::memcpy(header.fileName.data() + (n - take), zvd + (3 - take), static_cast<std::size_t>(take));
  header.extension.fill('\0');
  std::memcpy(header.extension.data(), "zvd", 4);
}
