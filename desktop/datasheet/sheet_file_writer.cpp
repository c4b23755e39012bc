/*
 * Builds the complete file image in memory and then hands it to the atomic writer in one piece.
 * The byte order is fixed by the order of the appends, and the counts in the header are taken as
 * the caller set them.
 */
#include "datasheet/sheet_file_writer.h"

#include <cstring>

#include "platform/atomic_write.h"
#include "platform/held_file.h"
#include "platform/message_box.h"

std::vector<std::uint8_t> sheet_file_bytes(const SheetFileContent& content) {
  // The header is encoded in place, so its room must exist first; everything after it is appended.
  std::vector<std::uint8_t> out(DataSheetHeader::kSize);
  content.header.encode(out.data());
  for (const std::string& name : content.names) {
    char slot[kNameSlotSize];
    set_name_slot(slot, name);
    out.insert(out.end(), slot, slot + kNameSlotSize);
  }
  for (const ValueLabelRecord& label : content.labels) {
    std::uint8_t b[ValueLabelRecord::kSize] = {};
    label.encode(b);
    out.insert(out.end(), b, b + ValueLabelRecord::kSize);
  }
  out.insert(out.end(), kDataSheetMarker, kDataSheetMarker + kDataSheetMarkerSize);
  for (std::size_t k = 0; k < content.records.size(); ++k) {
    std::uint8_t b[DataSheetVariableRecord::kSize] = {};
    content.records[k].encode(b);
    out.insert(out.end(), b, b + DataSheetVariableRecord::kSize);
    // A record without a cells entry is written alone.
    if (k < content.cells.size()) out.insert(out.end(), content.cells[k].begin(), content.cells[k].end());
  }
  return out;
}

bool write_sheet_file(const QString& target, const SheetFileContent& content) {
  if (is_file_held(target)) {
    message_box(text_cannot_save_file(target));
    return false;
  }
  const std::vector<std::uint8_t> bytes = sheet_file_bytes(content);
  AtomicFileWriter writer(target);
  // The chain stops at the first failure, so commit runs only after a complete write.
  if (!writer.open() || !writer.write(bytes.data(), bytes.size()) || !writer.commit()) {
    message_box(text_cannot_save_file(target));
    return false;
  }
  return true;
}
