// The archive stream of the diagram file: little-endian words, texts with
// their length prefix and the tags of persistent objects.
//
// Texts: one byte holding the length when it is below 255; else 0xFF and a
// 2-byte length when that is below 65534; else 0xFF, 0xFFFF and a 4-byte
// length; then the bytes, no terminator.
// Objects: the first object of a class is preceded by 0xFFFF, the class
// version (2 bytes), the name's length (2 bytes) and the name; a later one by
// 0x8000 + the class's index; a missing object is 0x0000. Classes and
// objects share one counter from 1. An index beyond 0x7FFE is written as
// 0x7FFF and a 4-byte tag (0x80000000 + index for a class).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class DiagramArchiveWriter {
 public:
  void put_u8(std::uint8_t v) { bytes_.push_back(v); }
  void put_u16(std::uint16_t v);
  void put_u32(std::uint32_t v);
  void put_i32(std::int32_t v) { put_u32(static_cast<std::uint32_t>(v)); }
  void put_f64(double v);
  void put_raw(const void* data, std::size_t size);
  void put_string(const std::string& text);
  // The tag before an object of the class; counts the class and the object.
  void put_object_tag(const std::string& class_name, std::uint16_t version);
  void put_null_object() { put_u16(0); }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::map<std::string, std::uint32_t> class_index_;
  std::uint32_t count_ = 0;
};

// What the reader throws at a damaged or foreign stream.
class DiagramFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads what DiagramArchiveWriter writes. Every length is checked against the
// bytes that remain before anything is allocated; a short stream, an unknown
// class reference or a class outside `accepted` throws DiagramFormatError.
class DiagramArchiveReader {
 public:
  DiagramArchiveReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t get_u8();
  std::uint16_t get_u16();
  std::uint32_t get_u32();
  std::int32_t get_i32() { return static_cast<std::int32_t>(get_u32()); }
  double get_f64();
  std::string get_string();
  void get_raw(void* out, std::size_t size);

  struct ObjectTag {
    bool null = true;
    std::string class_name;
    std::uint16_t version = 0;
  };
  // Reads an object's tag; only the classes named in `accepted` are taken.
  ObjectTag get_object_tag(const std::vector<std::string>& accepted);

  std::size_t remaining() const { return size_ - pos_; }
  bool at_end() const { return pos_ == size_; }

 private:
  void need(std::size_t n) const;

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  struct ClassEntry {
    std::string name;
    std::uint16_t version;
  };
  std::map<std::uint32_t, ClassEntry> classes_;
  std::uint32_t count_ = 0;
};
