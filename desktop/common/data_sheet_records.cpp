/*
 * Converts the data-sheet file's records between typed fields and their bytes, field by field at
 * fixed offsets. Each encode and decode takes a bare pointer and checks no length, so the caller
 * must supply a buffer of the record's full kSize. Nothing in the bytes marks where a field
 * starts, so the two directions of a record must keep the same offsets.
 */
#include "common/data_sheet_records.h"

#include <algorithm>
#include <cstring>

#include "common/byte_codec.h"

using namespace zav_bytes;

// Bytes 148 to 155 are not read, so whatever a file holds there becomes zero when the header is
// encoded again.
void DataSheetHeader::decode(const std::uint8_t* b) {
  get_bytes(b, 0, reserved0);
  reserved4 = get_i32(b, 4);
  reserved8 = get_i32(b, 8);
  get_bytes(b, 12, fileName);
  get_bytes(b, 42, extension);
  reserved72 = get_i32(b, 72);
  get_bytes(b, 76, reserved76);
  get_bytes(b, 78, programId);
  get_bytes(b, 90, version);
  get_bytes(b, 114, missingMark);
  kind = get_i32(b, 116);
  variableCount = get_i32(b, 120);
  rowCount = get_i32(b, 124);
  sampleSize = get_i32(b, 128);
  reserved132 = get_i32(b, 132);
  get_bytes(b, 136, reserved136);
  valueLabelCount = get_i32(b, 144);
  reserved156 = get_i32(b, 156);
  for (int i = 0; i < 4; ++i) reserved160[i] = get_i32(b, 160 + 4 * i);
}

void DataSheetHeader::encode(std::uint8_t* b) const {
  std::memset(b, 0, kSize);
  put_bytes(b, 0, reserved0);
  put_i32(b, 4, reserved4);
  put_i32(b, 8, reserved8);
  put_bytes(b, 12, fileName);
  put_bytes(b, 42, extension);
  put_i32(b, 72, reserved72);
  put_bytes(b, 76, reserved76);
  put_bytes(b, 78, programId);
  put_bytes(b, 90, version);
  put_bytes(b, 114, missingMark);
  put_i32(b, 116, kind);
  put_i32(b, 120, variableCount);
  put_i32(b, 124, rowCount);
  put_i32(b, 128, sampleSize);
  put_i32(b, 132, reserved132);
  put_bytes(b, 136, reserved136);
  put_i32(b, 144, valueLabelCount);
  // 148-155 stay zero: no reader interprets them.
  put_i32(b, 156, reserved156);
  for (int i = 0; i < 4; ++i) put_i32(b, 160 + 4 * i, reserved160[i]);
}

DataSheetHeader DataSheetHeader::fresh() {
  DataSheetHeader h;
  // Nine letters and three spaces fill the 12-byte field exactly, so it holds no terminator.
  std::memcpy(h.programId.data(), "ZOZAZUZAR   ", 12);
  set_field_text(h.version, "ZAVW603");
  h.missingMark[0] = '*';
  return h;
}

// Six bytes are compared, so ZAVW602 and ZAVW603 both pass.
bool DataSheetHeader::has_current_version() const { return std::memcmp(version.data(), "ZAVW60", 6) == 0; }

void DataSheetVariableRecord::decode(const std::uint8_t* b) {
  reserved0 = get_i16(b, 0);
  type = get_i16(b, 2);
  fillerCount = get_i32(b, 4);
  width = get_i32(b, 8);
  reserved12 = get_i32(b, 12);
  missingCode1 = get_f64(b, 16);
  missingCode2 = get_f64(b, 24);
  missingCode3 = get_f64(b, 32);
  missingKind = get_f64(b, 40);
}

// The fields cover bytes 0 to 47 without a gap, so the buffer needs no clearing first.
void DataSheetVariableRecord::encode(std::uint8_t* b) const {
  put_i16(b, 0, reserved0);
  put_i16(b, 2, type);
  put_i32(b, 4, fillerCount);
  put_i32(b, 8, width);
  put_i32(b, 12, reserved12);
  put_f64(b, 16, missingCode1);
  put_f64(b, 24, missingCode2);
  put_f64(b, 32, missingCode3);
  put_f64(b, 40, missingKind);
}

void ValueLabelRecord::decode(const std::uint8_t* b) {
  get_bytes(b, 0, variableName);
  // All 15 slots are read whatever entryCount says. The last, i = 14, has its label at 9 + 168 =
  // 177 and its value at 186 to 188, just before the unused bytes.
  for (int i = 0; i < kMaxEntries; ++i) {
    get_bytes(b, 9 + 12 * i, entries[i].label);
    get_bytes(b, 9 + 12 * i + 9, entries[i].value);
  }
  get_bytes(b, 189, unused);
  variableNumber = get_i32(b, 192);
  entryCount = get_i32(b, 196);
}

void ValueLabelRecord::encode(std::uint8_t* b) const {
  std::memset(b, 0, kSize);
  put_bytes(b, 0, variableName);
  for (int i = 0; i < kMaxEntries; ++i) {
    put_bytes(b, 9 + 12 * i, entries[i].label);
    put_bytes(b, 9 + 12 * i + 9, entries[i].value);
  }
  put_bytes(b, 189, unused);
  put_i32(b, 192, variableNumber);
  put_i32(b, 196, entryCount);
  // 200: the link, zero in the file.
}

std::string ValueLabelRecord::name() const { return field_text(variableName); }

std::string name_slot_text(const char* slot) {
  std::size_t n = 0;
  while (n < kNameSlotSize - 1 && slot[n] != '\0') ++n;
  return std::string(slot, n);
}

void set_name_slot(char* slot, const std::string& name) {
  std::memset(slot, 0, kNameSlotSize);
  // At most 8 bytes are copied, so the ninth stays zero as terminator: ABCDEFGHIJ is stored as
  // ABCDEFGH.
  std::memcpy(slot, name.data(), std::min<std::size_t>(name.size(), kNameSlotSize - 1));
}
