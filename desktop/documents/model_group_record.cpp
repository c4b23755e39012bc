/*
 * Gives typed access to a group's byte record and keeps that record in step with the lists and
 * header held beside it. The field's type picks the get or set overload, and with it the width
 * read or written. Each list setter stores its vector and then writes the length into the record,
 * so changing a list directly would leave its count stale.
 */
#include "documents/model_group_record.h"

#include <algorithm>
#include <cstring>

#include "common/byte_codec.h"

using namespace model_field;

std::int16_t get(const ModelGroupRecord& rec, I16 f) { return rec.i16(f.offset); }
std::int32_t get(const ModelGroupRecord& rec, I32 f) { return rec.i32(f.offset); }
double get(const ModelGroupRecord& rec, F64 f) { return rec.f64(f.offset); }

std::string get(const ModelGroupRecord& rec, Text f) {
  const auto* p = reinterpret_cast<const char*>(rec.bytes.data() + f.offset);
  std::size_t n = 0;
  while (n < f.width && p[n] != '\0') ++n;
  return std::string(p, n);
}

void set(ModelGroupRecord& rec, I16 f, std::int16_t v) { rec.set_i16(f.offset, v); }
void set(ModelGroupRecord& rec, I32 f, std::int32_t v) { rec.set_i32(f.offset, v); }
void set(ModelGroupRecord& rec, F64 f, double v) { rec.set_f64(f.offset, v); }

bool set(ModelGroupRecord& rec, Text f, std::string_view text) {
  // Both tests come before the first write, so a refused text leaves the field as it was. Every
  // text field in the header has a limit below its width, so clearing the full width also leaves a
  // zero after the longest text.
  if (text.size() > f.limit || !is_writable_text(text, f.role)) return false;
  std::uint8_t* p = rec.bytes.data() + f.offset;
  std::memset(p, 0, f.width);
  std::memcpy(p, text.data(), text.size());
  return true;
}

std::int32_t GroupDataHeader::variable_count() const { return zav_bytes::get_i32(bytes.data(), 120); }

std::string GroupDataHeader::name(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return {};
  const auto& slot = names[static_cast<std::size_t>(index)];
  // The slot's last byte is never read, so a name that fills the first 8 bytes needs no zero.
  std::size_t n = 0;
  while (n < slot.size() - 1 && slot[n] != '\0') ++n;
  return std::string(slot.data(), n);
}

void ModelGroup::set_delete_list(std::vector<std::int32_t> cases) {
  // The count below is taken from the member, since `cases` has been moved from.
  deleteList = std::move(cases);
  set(record, SpecificationsRecord::deleteCount, static_cast<std::int32_t>(deleteList.size()));
}

void ModelGroup::set_category_list(std::vector<std::int32_t> variables) {
  categoryList = std::move(variables);
  set(record, SpecificationsRecord::categoryCount, static_cast<std::int32_t>(categoryList.size()));
}

void ModelGroup::set_scale_variables(std::vector<std::int32_t> variables) {
  scaleVariables = std::move(variables);
  set(record, ReliabilityRecord::scaleCount, static_cast<std::int32_t>(scaleVariables.size()));
}

void ModelGroup::set_use_variables(std::vector<std::int32_t> variables) {
  useVariables = std::move(variables);
  set(record, EFARecord::useCount, static_cast<std::int32_t>(useVariables.size()));
}

void ModelGroup::set_data_header(std::optional<GroupDataHeader> header) {
  dataHeader = std::move(header);
  if (dataHeader) zav_bytes::put_i32(dataHeader->bytes.data(), 148, 0);
  record.set_i32(SpecificationsRecord::dataHeader, dataHeader ? 1 : 0);
}

ModelGroup group_from_default_record(const ModelGroupRecord& source) {
  ModelGroup group;
  group.record = source;
  // Must follow the copy of the record. The cleared words include the data header's presence word,
  // which has to be 0 while dataHeader is empty.
  for (std::size_t word : kRecordPointerWords) group.record.set_i32(word, 0);
  // The owned parts start empty, so their counts do too.
  set(group.record, SpecificationsRecord::deleteCount, 0);
  set(group.record, SpecificationsRecord::categoryCount, 0);
  set(group.record, ReliabilityRecord::scaleCount, 0);
  set(group.record, EFARecord::useCount, 0);
  return group;
}
