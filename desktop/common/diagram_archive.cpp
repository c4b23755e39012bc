/*
 * Encodes and decodes the diagram file's byte stream. The writer appends to one growing buffer,
 * and the larger writes go through the small ones, which fix the byte order. The reader walks a
 * position through the caller's bytes and checks each read with need() before it touches them.
 * Both sides keep a running count of classes and objects, so tags must be read in exactly the
 * order they were written, or later class references resolve wrongly.
 */
#include "common/diagram_archive.h"

#include <algorithm>
#include <bit>

namespace {
constexpr std::uint16_t kNullTag = 0x0000;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
constexpr std::uint32_t kMaxSmallIndex = 0x7FFE;
}  // namespace

void DiagramArchiveWriter::put_u16(std::uint16_t v) {
  bytes_.push_back(static_cast<std::uint8_t>(v));
  bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void DiagramArchiveWriter::put_u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The bit pattern is copied, not converted, so NaN and negative zero survive. The low half goes
// first, which makes the eight bytes little-endian as a whole.
void DiagramArchiveWriter::put_f64(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  put_u32(static_cast<std::uint32_t>(bits));
  put_u32(static_cast<std::uint32_t>(bits >> 32));
}

void DiagramArchiveWriter::put_raw(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

// A length of 254 takes one byte, and 255 becomes FF FF 00. 65534 already takes the four-byte
// form, so the two-byte field never holds 0xFFFF, the mark that a longer length follows.
void DiagramArchiveWriter::put_string(const std::string& text) {
  const std::size_t n = text.size();
  if (n < 255) {
    put_u8(static_cast<std::uint8_t>(n));
  } else if (n < 65534) {
    put_u8(0xFF);
    put_u16(static_cast<std::uint16_t>(n));
  } else {
    put_u8(0xFF);
    put_u16(0xFFFF);
    put_u32(static_cast<std::uint32_t>(n));
  }
  put_raw(text.data(), n);
}

// With an empty index, the first object makes its class 1 and itself 2. A second object of that
// class writes 0x8001 and becomes 3, so the next new class gets 4. The version is written only
// with the class's first object.
void DiagramArchiveWriter::put_object_tag(const std::string& class_name, std::uint16_t version) {
  const auto it = class_index_.find(class_name);
  if (it == class_index_.end()) {
    put_u16(kNewClassTag);
    put_u16(version);
    put_u16(static_cast<std::uint16_t>(class_name.size()));
    put_raw(class_name.data(), class_name.size());
    class_index_[class_name] = ++count_;
  } else if (it->second <= kMaxSmallIndex) {
    put_u16(static_cast<std::uint16_t>(kClassTag | it->second));
  } else {
    put_u16(kBigObjectTag);
    put_u32(kBigClassTag | it->second);
  }
  ++count_;  // the object itself
}

// pos_ never passes size_, so the subtraction cannot wrap, whereas pos_ + n could for a huge
// length.
void DiagramArchiveReader::need(std::size_t n) const {
  if (n > size_ - pos_) throw DiagramFormatError("the file ends early");
}

std::uint8_t DiagramArchiveReader::get_u8() {
  need(1);
  return data_[pos_++];
}

std::uint16_t DiagramArchiveReader::get_u16() {
  need(2);
  const auto v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t DiagramArchiveReader::get_u32() {
  need(4);
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return v;
}

double DiagramArchiveReader::get_f64() {
  const std::uint64_t lo = get_u32();
  const std::uint64_t hi = get_u32();
  return std::bit_cast<double>(lo | (hi << 32));
}

void DiagramArchiveReader::get_raw(void* out, std::size_t size) {
  need(size);
  std::copy_n(data_ + pos_, size, static_cast<std::uint8_t*>(out));
  pos_ += size;
}

std::string DiagramArchiveReader::get_string() {
  std::size_t n = get_u8();
  if (n == 0xFF) {
    n = get_u16();
    if (n == 0xFFFF) n = get_u32();
  }
  need(n);
  std::string text(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return text;
}

DiagramArchiveReader::ObjectTag DiagramArchiveReader::get_object_tag(
    const std::vector<std::string>& accepted) {
  ObjectTag tag;
  const std::uint16_t word = get_u16();
  // A null object takes no number, matching put_null_object(), which leaves the writer's count
  // alone.
  if (word == kNullTag) return tag;
  // 0xFFFF also has the class bit set, so it must be tested before kClassTag.
  if (word == kNewClassTag) {
    tag.version = get_u16();
    const std::size_t n = get_u16();
    need(n);
    tag.class_name.assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    if (std::find(accepted.begin(), accepted.end(), tag.class_name) == accepted.end())
      throw DiagramFormatError("an object of an unknown class");
    classes_[++count_] = {tag.class_name, tag.version};
  } else {
    std::uint32_t index = 0;
    if (word == kBigObjectTag) {
      const std::uint32_t big = get_u32();
      if (!(big & kBigClassTag)) throw DiagramFormatError("an object reference where an object belongs");
      index = big & ~kBigClassTag;
    } else if (word & kClassTag) {
      index = word & ~kClassTag;
    } else {
      throw DiagramFormatError("an object reference where an object belongs");
    }
    // Only class numbers are keys here, so an index that belongs to an object is refused too.
    const auto it = classes_.find(index);
    if (it == classes_.end()) throw DiagramFormatError("a reference to an unknown class");
    if (std::find(accepted.begin(), accepted.end(), it->second.name) == accepted.end())
      throw DiagramFormatError("an object of a class not allowed here");
    tag.class_name = it->second.name;
    tag.version = it->second.version;
  }
  tag.null = false;
  ++count_;
  return tag;
}
