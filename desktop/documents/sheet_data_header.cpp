/*
 * Copies a sheet's header and variable names into a description that a group can own, and decides
 * when a group should take it. data_header_of makes the copy, and take_data_description moves it
 * into the group after setting the counts and input kind from its bytes. The two tests compare
 * files by canonical path, and variable_name reads the stored names back.
 */
#include "documents/sheet_data_header.h"

#include <QFile>

#include "common/byte_codec.h"
#include "datasheet/grid_doc.h"
#include "platform/document.h"

GroupDataHeader data_header_of(const CZAVGridDoc& sheet) {
  GroupDataHeader h;
  sheet.header().encode(h.bytes.data());
  // Follows encode, so the copy holds 0 here whatever the sheet's header had.
  zav_bytes::put_i32(h.bytes.data(), 148, 0);
  const int n = sheet.GetVariableCount();
  h.names.resize(static_cast<std::size_t>(std::max(0, n)));
  for (int k = 0; k < n; ++k) {
    const std::string name = sheet.GetVariableName(k);
    auto& slot = h.names[static_cast<std::size_t>(k)];
    slot.fill('\0');
    // At most eight characters fit in a 9-byte slot with its closing zero, so "ABCDEFGHIJ" is kept
    // as "ABCDEFGH".
    std::copy_n(name.begin(), std::min(name.size(), slot.size() - 1), slot.begin());
  }
  return h;
}

void take_data_description(ModelGroup& group, GroupDataHeader header) {
  const std::uint8_t* b = header.bytes.data();
  ModelGroupRecord& r = group.record;
  set(r, SpecificationsRecord::variableCount, zav_bytes::get_i32(b, 120));
  if (zav_bytes::get_i32(b, 116) == kSheetKindMatrix) {
    set(r, SpecificationsRecord::caseCount, zav_bytes::get_i32(b, 128));
    set(r, SpecificationsRecord::inputKind, static_cast<std::int16_t>(0));
  } else {
    set(r, SpecificationsRecord::caseCount, zav_bytes::get_i32(b, 124));
    set(r, SpecificationsRecord::inputKind, static_cast<std::int16_t>(1));
  }
  // Has to come last: `b` points into the header's bytes, which are moved away here.
  group.set_data_header(std::move(header));
}

bool data_file_names_sheet(const ModelGroup& group, CZAVGridDoc& sheet) {
  const std::string file = get(group.record, SpecificationsRecord::dataFile);
  if (file.empty()) return false;
  // Reverses the encodeName used when a new model stores its data file's path, so the comparison
  // works on the decoded name.
  const QString path = QFile::decodeName(QByteArray::fromStdString(file));
  const QString canonical = canonical_document_path(path);
  for (const QString& other : {sheet.GetDataFile().path(), sheet.GetPathName()})
    if (!other.isEmpty() && canonical_document_path(other) == canonical) return true;
  return false;
}

bool takes_sheet_header(const ModelGroup& group, CZAVGridDoc& sheet) {
  return !group.dataHeader || data_file_names_sheet(group, sheet);
}

std::string variable_name(const ModelGroup& group, int number) {
  if (group.dataHeader) {
    // Names are stored from 0, so number 3 reads entry 2; if that is empty the result is "V3".
    const std::string name = group.dataHeader->name(number - 1);
    if (!name.empty()) return name;
  }
  return "V" + std::to_string(number);
}
