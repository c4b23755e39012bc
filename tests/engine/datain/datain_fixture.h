// Test support for the data input: the shared listing run, data-sheet bytes
// from the shared fixture writer (laid down from the published layout, never
// by the code under test), and the few layouts the writer does not make:
// 33-byte name slots and the previous layout.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/listing_run.h"
#include "support/zvd_fixture.h"

namespace zav::test {

// The name table of `bytes` (n 9-byte slots at 176) re-laid as 33-byte
// slots holding `names` (at most 32 characters, NUL-filled).
inline zav_fixture::Bytes with_long_names(const zav_fixture::Bytes& bytes,
                                          const std::vector<std::string>& names) {
  zav_fixture::Bytes out(bytes.begin(), bytes.begin() + 176);
  for (const std::string& n : names) {
    for (std::size_t k = 0; k < 33; ++k) out.push_back(k < n.size() ? static_cast<std::uint8_t>(n[k]) : 0);
  }
  out.insert(out.end(), bytes.begin() + 176 + 9 * static_cast<long>(names.size()), bytes.end());
  return out;
}

// The start of a sheet of the previous layout: a 154-byte header with the
// identifier "ZOZAZUZAR   " at byte 77 and the version "new_zvd" at 89,
// then one 9-byte name slot and the marker.
inline zav_fixture::Bytes previous_layout_sheet() {
  zav_fixture::Bytes out(154, 0);
  std::memcpy(out.data() + 77, "ZOZAZUZAR   ", 12);
  std::memcpy(out.data() + 89, "new_zvd", 7);
  out[114] = 2;  // int16 kind
  out[116] = 1;  // int16 variables
  out[118] = 1;  // int16 rows
  const char name[9] = "V1";
  const char marker[] = "$$&&$$&&";
  out.reserve(out.size() + 9 + 8);
  for (int i = 0; i < 9; ++i) out.push_back(static_cast<unsigned char>(name[i]));
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(marker[i]));
  return out;
}

// Byte position of the marker in `bytes`.
inline std::size_t marker_at(const zav_fixture::Bytes& bytes) {
  const char marker[] = "$$&&$$&&";
  for (std::size_t k = 0; k + 8 <= bytes.size(); ++k)
    if (std::memcmp(bytes.data() + k, marker, 8) == 0) return k;
  return std::string::npos;
}

}  // namespace zav::test
