// Little-endian field access for the stored records (data sheets,
// preference file, model group record). Every record is encoded and decoded
// field by field through these helpers, so the byte layout never depends on
// the compiler's struct layout or the host's byte order.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zav_bytes {

inline std::uint16_t get_u16(const std::uint8_t* p, std::size_t off) {
  return static_cast<std::uint16_t>(p[off] | (p[off + 1] << 8));
}
inline std::int16_t get_i16(const std::uint8_t* p, std::size_t off) {
  return static_cast<std::int16_t>(get_u16(p, off));
}
inline std::uint32_t get_u32(const std::uint8_t* p, std::size_t off) {
  return static_cast<std::uint32_t>(p[off]) | (static_cast<std::uint32_t>(p[off + 1]) << 8) |
         (static_cast<std::uint32_t>(p[off + 2]) << 16) | (static_cast<std::uint32_t>(p[off + 3]) << 24);
}
inline std::int32_t get_i32(const std::uint8_t* p, std::size_t off) {
  return static_cast<std::int32_t>(get_u32(p, off));
}
inline std::uint64_t get_u64(const std::uint8_t* p, std::size_t off) {
  return static_cast<std::uint64_t>(get_u32(p, off)) |
         (static_cast<std::uint64_t>(get_u32(p, off + 4)) << 32);
}
inline double get_f64(const std::uint8_t* p, std::size_t off) {
  return std::bit_cast<double>(get_u64(p, off));
}

inline void put_u16(std::uint8_t* p, std::size_t off, std::uint16_t v) {
  p[off] = static_cast<std::uint8_t>(v);
  p[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_i16(std::uint8_t* p, std::size_t off, std::int16_t v) {
  put_u16(p, off, static_cast<std::uint16_t>(v));
}
inline void put_u32(std::uint8_t* p, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put_i32(std::uint8_t* p, std::size_t off, std::int32_t v) {
  put_u32(p, off, static_cast<std::uint32_t>(v));
}
inline void put_u64(std::uint8_t* p, std::size_t off, std::uint64_t v) {
  put_u32(p, off, static_cast<std::uint32_t>(v));
  put_u32(p, off + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void put_f64(std::uint8_t* p, std::size_t off, double v) {
  put_u64(p, off, std::bit_cast<std::uint64_t>(v));
}

// Fixed-width byte fields (texts with or without a terminator inside).
template <std::size_t N>
inline void get_bytes(const std::uint8_t* p, std::size_t off, std::array<char, N>& out) {
  std::memcpy(out.data(), p + off, N);
}
template <std::size_t N>
inline void put_bytes(std::uint8_t* p, std::size_t off, const std::array<char, N>& in) {
  std::memcpy(p + off, in.data(), N);
}

// The text of a fixed-width field: its bytes up to the first zero byte, at
// most the width.
template <std::size_t N>
inline std::string field_text(const std::array<char, N>& field) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field.data(), n);
}
// Stores at most `limit` bytes of the text (default: the whole width) and
// zero-fills the rest of the field.
template <std::size_t N>
inline void set_field_text(std::array<char, N>& field, const std::string& text, std::size_t limit = N) {
  field.fill('\0');
  const std::size_t n = std::min({text.size(), limit, N});
  std::memcpy(field.data(), text.data(), n);
}

}  // namespace zav_bytes
