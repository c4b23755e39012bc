// PreferenceSet: the user's preferences, five fixed-size parts that are stored
// one after the other as the preference file pref/ZAV_PREFERENCE.PRF (3344
// bytes, see doc/formats/prf.md). Each part is a typed record; decode() and
// encode() read and lay down its bytes field by field. Bytes no field names
// are kept as read, so a read followed by a write returns them unchanged.
// Plain C++: no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/model_group_record.h"

using COLORREF = std::uint32_t;  // 0x00BBGGRR

struct GeneralPreferences {
  static constexpr std::size_t kSize = 488;

  std::int32_t showStartupTips = 0;       // 0
  std::int32_t openFileType = 0;          // 4
  std::array<char, 128> projectFolder{};  // 8
  std::array<char, 128> tempFolder{};     // 136
  std::array<char, 128> outputFolder{};   // 264
  std::int32_t textFontSize = 0;          // 392
  COLORREF textColor = 0;                 // 396
  COLORREF textBackgroundColor = 0;       // 400
  std::int32_t workingArrayLength = 0;    // 404
  std::array<std::uint8_t, 80> reserved408{};

  void decode(const std::uint8_t* bytes);
  void encode(std::uint8_t* bytes) const;
};

struct AnalysisPreferences {
  static constexpr std::size_t kSize = 632;

  std::int32_t descSaveResults = 0;           // 0
  std::int32_t frequencyDescriptives = 0;     // 52
  double tTestOneSampleMean = 0.0;            // 80
  double tTestTwoMeansDifference = 0.0;       // 88
  double tTestIndependentDifference = 0.0;    // 96
  double tTestMatchedDifference = 0.0;        // 104
  std::int32_t crosstabRowColumnPercent = 0;  // 184
  std::int32_t crosstabExpectedValues = 0;    // 188
  std::int32_t crosstabStayOnDisplay = 0;     // 192
  std::int32_t factorMissingType = 0;         // 236
  std::int32_t factorInitialValue = 0;        // 240
  std::int32_t factorRotation = 0;            // 244
  std::int32_t factorSaveScores = 0;          // 248
  std::int32_t factorLoadingsToEditor = 0;    // 252
  std::int32_t factorSortOption = 0;          // 256
  std::int32_t corrMissingType = 0;           // 280
  std::int32_t corrOutcomeType = 0;           // 284
  std::int32_t corrCronbachAlpha = 0;         // 288
  std::int32_t corrMatrixToEditor = 0;        // 292
  std::int32_t corrStayInDialog = 0;          // 296
  // The whole part as read; the named fields above are laid over it when
  // encoding, so bytes between them survive a read and a write.
  std::array<std::uint8_t, kSize> raw{};

  void decode(const std::uint8_t* bytes);
  void encode(std::uint8_t* bytes) const;
};

struct DiagrammerPreferences {
  static constexpr std::size_t kSize = 192;

  std::int32_t viewMode = 0;              // 0
  std::int32_t zoomIndex = 0;             // 4
  std::int32_t viewLabels = 0;            // 8
  std::int32_t orientation = 0;           // 12
  std::int32_t measurementUnit = 0;       // 16
  std::int32_t lineWidth = 0;             // 20
  std::int32_t factorStructure = 0;       // 28
  COLORREF windowColor = 0;               // 32
  COLORREF dependentColor = 0;            // 36
  COLORREF fixedVarianceColor = 0;        // 40
  COLORREF freeVarianceColor = 0;         // 44
  COLORREF freeParameterColor = 0;        // 48
  COLORREF fixedParameterColor = 0;       // 52
  std::int32_t variableWidth = 0;         // 56
  std::int32_t variableHeight = 0;        // 60
  std::int32_t factorWidth = 0;           // 64
  std::int32_t factorHeight = 0;          // 68
  std::int32_t errorWidth = 0;            // 72
  std::int32_t errorHeight = 0;           // 76
  std::int32_t disturbanceWidth = 0;      // 80
  std::int32_t disturbanceHeight = 0;     // 84
  std::int32_t verticalSpace = 0;         // 88
  std::int32_t horizontalSpace = 0;       // 92
  std::int32_t parameterDocking = 0;      // 96
  std::array<std::uint8_t, kSize> raw{};  // as for AnalysisPreferences

  void decode(const std::uint8_t* bytes);
  void encode(std::uint8_t* bytes) const;
};

struct BuildModelPreferences {
  static constexpr std::size_t kSize = 120;

  std::int32_t startValueOption = 0;      // 0
  std::int32_t showStartValueDialog = 0;  // 4
  double slopeStart = 0.0;                // 8
  double slopeIncrement = 0.0;            // 16
  double interceptStart = 0.0;            // 24: the edit beside "Intercept "
  std::array<std::uint8_t, kSize> raw{};  // as for AnalysisPreferences

  void decode(const std::uint8_t* bytes);
  void encode(std::uint8_t* bytes) const;
};

// The five parts. The reader allocates all five (zero-filled, the file's
// bytes over them as far as the file goes), so every user may rely on them
// being present once the main frame has read the file.
struct PreferenceSet {
  static constexpr std::size_t kFileSize = 3344;
  static constexpr std::size_t kGeneralOffset = 0;
  static constexpr std::size_t kAnalysisOffset = 488;
  static constexpr std::size_t kModelOffset = 1120;
  static constexpr std::size_t kDiagrammerOffset = 3032;
  static constexpr std::size_t kBuildModelOffset = 3224;

  std::unique_ptr<GeneralPreferences> general;
  std::unique_ptr<AnalysisPreferences> analysis;
  std::unique_ptr<ModelGroupRecord> model;
  std::unique_ptr<DiagrammerPreferences> diagrammer;
  std::unique_ptr<BuildModelPreferences> buildModel;

  bool has_parts() const { return general && analysis && model && diagrammer && buildModel; }
  // Replaces the parts by five decoded from `size` bytes; bytes past `size`
  // (up to kFileSize) read as zero.
  void decode(const std::uint8_t* bytes, std::size_t size);
  // Lays down the five parts (kFileSize bytes); the parts must exist.
  void encode(std::uint8_t* bytes) const;
};

// The program's one preference set, made and filled by the main frame (its
// owner). A plain pointer in the lowest layer because every layer reads it,
// the records of this layer included, and tests point it at their own set.
extern PreferenceSet* thePreferences;
