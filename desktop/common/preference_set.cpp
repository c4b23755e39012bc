/*
 * Converts the preference set between one 3344-byte block and five typed parts.
 * PreferenceSet::decode pads the input to full size, allocates the parts and hands each the slice
 * at its offset; encode fills the same slices again. The parts with a raw array hold a copy of
 * their slice beside the named fields: their decode fills both, and their encode writes raw first
 * and the fields over it, so a changed field wins over the raw bytes beneath it. The decode and
 * encode of a part must agree on offsets and widths.
 */
#include "common/preference_set.h"

#include <algorithm>
#include <cstring>

#include "common/byte_codec.h"

using namespace zav_bytes;

PreferenceSet* thePreferences = nullptr;

// No raw copy is needed here because the fields adjoin one another: three 128-byte folders run
// from 8 to 392, four 4-byte values fill up to 408, and the 80 reserved bytes end the part at 488.
// The offsets are fixed, so b must point at 488 readable bytes.
void GeneralPreferences::decode(const std::uint8_t* b) {
  showStartupTips = get_i32(b, 0);
  openFileType = get_i32(b, 4);
  get_bytes(b, 8, projectFolder);
  get_bytes(b, 136, tempFolder);
  get_bytes(b, 264, outputFolder);
  textFontSize = get_i32(b, 392);
  textColor = get_u32(b, 396);
  textBackgroundColor = get_u32(b, 400);
  workingArrayLength = get_i32(b, 404);
  std::memcpy(reserved408.data(), b + 408, reserved408.size());
}

void GeneralPreferences::encode(std::uint8_t* b) const {
  put_i32(b, 0, showStartupTips);
  put_i32(b, 4, openFileType);
  put_bytes(b, 8, projectFolder);
  put_bytes(b, 136, tempFolder);
  put_bytes(b, 264, outputFolder);
  put_i32(b, 392, textFontSize);
  put_u32(b, 396, textColor);
  put_u32(b, 400, textBackgroundColor);
  put_i32(b, 404, workingArrayLength);
  // Hands back the bytes decode found here; in a record that was never decoded they are zero.
  std::memcpy(b + 408, reserved408.data(), reserved408.size());
}

void AnalysisPreferences::decode(const std::uint8_t* b) {
  // Keeps the whole slice, because the fields below cover only some of it: bytes 4 to 51, for
  // example, live on in raw alone.
  std::memcpy(raw.data(), b, kSize);
  descSaveResults = get_i32(b, 0);
  frequencyDescriptives = get_i32(b, 52);
  tTestOneSampleMean = get_f64(b, 80);
  tTestTwoMeansDifference = get_f64(b, 88);
  tTestIndependentDifference = get_f64(b, 96);
  tTestMatchedDifference = get_f64(b, 104);
  crosstabRowColumnPercent = get_i32(b, 184);
  crosstabExpectedValues = get_i32(b, 188);
  crosstabStayOnDisplay = get_i32(b, 192);
  factorMissingType = get_i32(b, 236);
  factorInitialValue = get_i32(b, 240);
  factorRotation = get_i32(b, 244);
  factorSaveScores = get_i32(b, 248);
  factorLoadingsToEditor = get_i32(b, 252);
  factorSortOption = get_i32(b, 256);
  corrMissingType = get_i32(b, 280);
  corrOutcomeType = get_i32(b, 284);
  corrCronbachAlpha = get_i32(b, 288);
  corrMatrixToEditor = get_i32(b, 292);
  corrStayInDialog = get_i32(b, 296);
}

void AnalysisPreferences::encode(std::uint8_t* b) const {
  // Must come before the puts: copied afterwards, raw would bring back the values from the last
  // decode and undo each change made to a named field since. Raw itself is not refreshed here, so
  // after a change it differs from the fields until the next decode.
  std::memcpy(b, raw.data(), kSize);
  put_i32(b, 0, descSaveResults);
  put_i32(b, 52, frequencyDescriptives);
  put_f64(b, 80, tTestOneSampleMean);
  put_f64(b, 88, tTestTwoMeansDifference);
  put_f64(b, 96, tTestIndependentDifference);
  put_f64(b, 104, tTestMatchedDifference);
  put_i32(b, 184, crosstabRowColumnPercent);
  put_i32(b, 188, crosstabExpectedValues);
  put_i32(b, 192, crosstabStayOnDisplay);
  put_i32(b, 236, factorMissingType);
  put_i32(b, 240, factorInitialValue);
  put_i32(b, 244, factorRotation);
  put_i32(b, 248, factorSaveScores);
  put_i32(b, 252, factorLoadingsToEditor);
  put_i32(b, 256, factorSortOption);
  put_i32(b, 280, corrMissingType);
  put_i32(b, 284, corrOutcomeType);
  put_i32(b, 288, corrCronbachAlpha);
  put_i32(b, 292, corrMatrixToEditor);
  put_i32(b, 296, corrStayInDialog);
}

namespace {

// The int32 fields of the diagrammer part, in the order of their offsets.
struct DiagrammerField {
  std::size_t offset;
  std::int32_t DiagrammerPreferences::*field;
};
// One row serves both directions, so a field added here is read and written alike. Offset 24 has
// no row and passes through raw only; 32 to 52 are in the colour table, since a pointer to an
// int32 member cannot point to an unsigned COLORREF.
constexpr DiagrammerField kDiagrammerInts[] = {
    {0, &DiagrammerPreferences::viewMode},           {4, &DiagrammerPreferences::zoomIndex},
    {8, &DiagrammerPreferences::viewLabels},         {12, &DiagrammerPreferences::orientation},
    {16, &DiagrammerPreferences::measurementUnit},   {20, &DiagrammerPreferences::lineWidth},
    {28, &DiagrammerPreferences::factorStructure},   {56, &DiagrammerPreferences::variableWidth},
    {60, &DiagrammerPreferences::variableHeight},    {64, &DiagrammerPreferences::factorWidth},
    {68, &DiagrammerPreferences::factorHeight},      {72, &DiagrammerPreferences::errorWidth},
    {76, &DiagrammerPreferences::errorHeight},       {80, &DiagrammerPreferences::disturbanceWidth},
    {84, &DiagrammerPreferences::disturbanceHeight}, {88, &DiagrammerPreferences::verticalSpace},
    {92, &DiagrammerPreferences::horizontalSpace},   {96, &DiagrammerPreferences::parameterDocking},
};
struct DiagrammerColour {
  std::size_t offset;
  COLORREF DiagrammerPreferences::*field;
};
constexpr DiagrammerColour kDiagrammerColours[] = {
    {32, &DiagrammerPreferences::windowColor},        {36, &DiagrammerPreferences::dependentColor},
    {40, &DiagrammerPreferences::fixedVarianceColor}, {44, &DiagrammerPreferences::freeVarianceColor},
    {48, &DiagrammerPreferences::freeParameterColor}, {52, &DiagrammerPreferences::fixedParameterColor},
};

}  // namespace

void DiagrammerPreferences::decode(const std::uint8_t* b) {
  std::memcpy(raw.data(), b, kSize);
  // The row's member pointer selects the target: {28, factorStructure} stores get_i32(b, 28) in
  // this->factorStructure.
  for (const auto& f : kDiagrammerInts) this->*f.field = get_i32(b, f.offset);
  for (const auto& f : kDiagrammerColours) this->*f.field = get_u32(b, f.offset);
}

void DiagrammerPreferences::encode(std::uint8_t* b) const {
  std::memcpy(b, raw.data(), kSize);
  for (const auto& f : kDiagrammerInts) put_i32(b, f.offset, this->*f.field);
  for (const auto& f : kDiagrammerColours) put_u32(b, f.offset, this->*f.field);
}

void BuildModelPreferences::decode(const std::uint8_t* b) {
  // The named fields end at byte 32; the other 88 bytes of the part are held in raw alone.
  std::memcpy(raw.data(), b, kSize);
  startValueOption = get_i32(b, 0);
  showStartValueDialog = get_i32(b, 4);
  slopeStart = get_f64(b, 8);
  slopeIncrement = get_f64(b, 16);
  interceptStart = get_f64(b, 24);
}

void BuildModelPreferences::encode(std::uint8_t* b) const {
  std::memcpy(b, raw.data(), kSize);
  put_i32(b, 0, startValueOption);
  put_i32(b, 4, showStartValueDialog);
  put_f64(b, 8, slopeStart);
  put_f64(b, 16, slopeIncrement);
  put_f64(b, 24, interceptStart);
}

void PreferenceSet::decode(const std::uint8_t* bytes, std::size_t size) {
  // The zero-filled, full-size copy lets the parts read at fixed offsets whatever the input
  // length. With 1000 bytes given, general is complete, analysis gets its first 512 bytes and
  // zeros after them, and the last three parts are all zero. Null input gives five zero parts.
  std::uint8_t file[kFileSize] = {};
  if (bytes != nullptr && size > 0) std::memcpy(file, bytes, std::min(size, kFileSize));
  // Assigning new objects destroys the former parts, so a pointer or reference into them taken
  // before this call is invalid afterwards.
  general = std::make_unique<GeneralPreferences>();
  analysis = std::make_unique<AnalysisPreferences>();
  model = std::make_unique<ModelGroupRecord>();
  diagrammer = std::make_unique<DiagrammerPreferences>();
  buildModel = std::make_unique<BuildModelPreferences>();
  general->decode(file + kGeneralOffset);
  analysis->decode(file + kAnalysisOffset);
  // The group record is its own stored form, so it is copied whole and its accessors interpret the
  // bytes on demand.
  std::memcpy(model->bytes.data(), file + kModelOffset, ModelGroupRecord::kSize);
  diagrammer->decode(file + kDiagrammerOffset);
  buildModel->decode(file + kBuildModelOffset);
}

// has_parts() is the test to make first on a set that may not have been decoded yet.
void PreferenceSet::encode(std::uint8_t* bytes) const {
  std::memset(bytes, 0, kFileSize);
  general->encode(bytes + kGeneralOffset);
  analysis->encode(bytes + kAnalysisOffset);
  std::memcpy(bytes + kModelOffset, model->bytes.data(), ModelGroupRecord::kSize);
  diagrammer->encode(bytes + kDiagrammerOffset);
  buildModel->encode(bytes + kBuildModelOffset);
}
