// ModelGroupRecord: one group's whole model specification, 1912 bytes kept
// raw (little-endian) because it is stored byte for byte as the third part of
// the preference file and in the model file. Fields are reached through the
// named offsets below; the section records are byte ranges of the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/byte_codec.h"

struct ModelGroupRecord {
  static constexpr std::size_t kSize = 1912;

  // Section records (offset, size in bytes).
  static constexpr std::size_t kSpecificationsRecord = 8, kSpecificationsRecordSize = 456;
  static constexpr std::size_t kSaveDataRecord = 520, kSaveDataRecordSize = 180;
  static constexpr std::size_t kPrintRecord = 700, kPrintRecordSize = 220;
  static constexpr std::size_t kTechnicalRecord = 920, kTechnicalRecordSize = 200;
  static constexpr std::size_t kSimulationRecord = 1120, kSimulationRecordSize = 104;
  static constexpr std::size_t kLMTestRecord = 1364, kLMTestRecordSize = 116;
  static constexpr std::size_t kOutputRecord = 1480, kOutputRecordSize = 156;
  static constexpr std::size_t kWaldTestRecord = 1640, kWaldTestRecordSize = 96;

  // The first int16 of these section records says the section is present.
  static constexpr std::size_t kPrintPresent = 700;
  static constexpr std::size_t kTechnicalPresent = 920;
  static constexpr std::size_t kSimulationPresent = 1120;
  static constexpr std::size_t kLMTestPresent = 1364;
  static constexpr std::size_t kOutputPresent = 1480;
  static constexpr std::size_t kSaveDataPresent = 520;
  static constexpr std::size_t kWaldTestPresent = 1640;

  // Named fields (offset: width).
  static constexpr std::size_t kPerformEM = 8;                 // int16
  static constexpr std::size_t kMissingMethod = 12;            // int32: 1 MISSING=ML, 2 MISSING=PAIR
  static constexpr std::size_t kStandardErrorKind = 16;        // int32: 0 SE=FISHER, 1 SE=OBSERVED
  static constexpr std::size_t kMissingCharacter = 20;         // 4-byte text
  static constexpr std::size_t kCampbellCorrection = 24;       // int16
  static constexpr std::size_t kCampbellConstant1 = 32;        // double
  static constexpr std::size_t kCampbellConstant2 = 40;        // double
  static constexpr std::size_t kOutputType = 336;              // int16: 1 OUT=HTML
  static constexpr std::size_t kInputDataType = 338;           // int16
  static constexpr std::size_t kAnalysisType = 340;            // int16
  static constexpr std::size_t kLoopCount = 344;               // int32
  static constexpr std::size_t kMissingMethodShort = 348;      // int16, copied to 12 by the reader
  static constexpr std::size_t kStandardErrorKindShort = 350;  // int16, copied to 16 by the reader
  static constexpr std::size_t kAglsSwitch = 364;              // int32 (4: AGLS)
  static constexpr std::size_t kMethod = 368;                  // int16: 0 LS, 1 GLS, 2 ML
  static constexpr std::size_t kElliptical = 370;              // int16
  static constexpr std::size_t kHeterogeneousKurtosis = 372;   // int16
  static constexpr std::size_t kRobust = 378;                  // int16
  static constexpr std::size_t kMultilevelBits = 404;  // int32: 0x10 ML, 0x20 MUML, 0x40 HLM, 0x80 none
  static constexpr std::size_t kCaseWeights = 432;     // int32: 0 original, 1 normalized

  std::array<std::uint8_t, kSize> bytes{};

  std::int16_t i16(std::size_t off) const { return zav_bytes::get_i16(bytes.data(), off); }
  std::int32_t i32(std::size_t off) const { return zav_bytes::get_i32(bytes.data(), off); }
  double f64(std::size_t off) const { return zav_bytes::get_f64(bytes.data(), off); }
  void set_i16(std::size_t off, std::int16_t v) { zav_bytes::put_i16(bytes.data(), off, v); }
  void set_i32(std::size_t off, std::int32_t v) { zav_bytes::put_i32(bytes.data(), off, v); }
  void set_f64(std::size_t off, double v) { zav_bytes::put_f64(bytes.data(), off, v); }
};
