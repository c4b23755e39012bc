// The named fields of a model group's 1912-byte record and the parts the
// record owns. ModelGroupRecord (common/) keeps the record as its stored
// bytes; here every field of its section records is named, at its offset in
// the whole record, with its width and type, so code reads
// `get(rec, SpecificationsRecord::methodFamily)`. ModelGroup is one group: the
// record and, typed beside it, the arrays, lists and data header it owns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_sheet_records.h"
#include "common/model_group_record.h"
#include "documents/command_text_format.h"
#include "services/named_entry_list.h"

namespace model_field {
struct I16 {
  std::size_t offset;
};
struct I32 {
  std::size_t offset;
};
struct F64 {
  std::size_t offset;
};
// A zero-terminated 8-bit text of `width` bytes holding at most `limit`
// characters, in its role in the command text.
struct Text {
  std::size_t offset;
  std::size_t width;
  std::size_t limit;
  TextRole role = TextRole::kFree;
};
}  // namespace model_field

std::int16_t get(const ModelGroupRecord& rec, model_field::I16 f);
std::int32_t get(const ModelGroupRecord& rec, model_field::I32 f);
double get(const ModelGroupRecord& rec, model_field::F64 f);
// The text up to its first zero byte, never past its field.
std::string get(const ModelGroupRecord& rec, model_field::Text f);
void set(ModelGroupRecord& rec, model_field::I16 f, std::int16_t v);
void set(ModelGroupRecord& rec, model_field::I32 f, std::int32_t v);
void set(ModelGroupRecord& rec, model_field::F64 f, double v);
// Stores the text zero-filled; false, and the field unchanged, when the text
// is longer than the field's limit or cannot stand in the command text in
// the field's role.
bool set(ModelGroupRecord& rec, model_field::Text f, std::string_view text);

// The record's own header words.
namespace GroupRecordHeader {
using namespace model_field;
inline constexpr I16 groupModelDone{2};
inline constexpr I32 groupCount{1744};
inline constexpr I32 groupsSpecified{1748};
inline constexpr I32 modelBuilt{1752};
}  // namespace GroupRecordHeader

// The specifications and missing-data fields (record bytes 8..463).
namespace SpecificationsRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 8;
inline constexpr I16 missingOn{kAt + 0};
inline constexpr I32 missingMethod{kAt + 4};
inline constexpr I32 seKind{kAt + 8};
inline constexpr Text missingChar{kAt + 12, 4, 1, TextRole::kQuoted};
inline constexpr I16 caseRobustOn{kAt + 16};
inline constexpr F64 caseRobustParam1{kAt + 24};
inline constexpr F64 caseRobustParam2{kAt + 32};
inline constexpr I16 deleteOn{kAt + 40};
inline constexpr I32 deleteCount{kAt + 44};
inline constexpr std::size_t deleteList = kAt + 48;  // pointer word
inline constexpr Text title{kAt + 52, 132, 128, TextRole::kTitle};
inline constexpr Text dataFile{kAt + 184, 129, 128, TextRole::kQuoted};
inline constexpr std::size_t missingMark = kAt + 313;  // one character
inline constexpr I32 variableCount{kAt + 320};
inline constexpr I32 caseCount{kAt + 324};
inline constexpr I16 outputKind{kAt + 328};
inline constexpr I16 inputKind{kAt + 330};
inline constexpr I16 analysisKind{kAt + 332};
inline constexpr I16 weightVariable{kAt + 334};
inline constexpr I32 loopCount{kAt + 336};
inline constexpr I16 missingMethodCopy{kAt + 340};
inline constexpr I16 seKindCopy{kAt + 342};
inline constexpr I16 multisampleOn{kAt + 344};
inline constexpr I16 multilevelOn{kAt + 346};
inline constexpr I16 clusterVariable{kAt + 348};
inline constexpr I16 groupsEntered{kAt + 350};
inline constexpr I16 groupNumber{kAt + 352};
inline constexpr I16 methodFamily{kAt + 360};
inline constexpr I16 ellipticalOn{kAt + 362};
inline constexpr I16 hetKurtosisOn{kAt + 364};
inline constexpr I16 hetKurtosisKind{kAt + 366};
inline constexpr I16 aglsOn{kAt + 368};
inline constexpr I16 robustOn{kAt + 370};
inline constexpr I16 robustKind{kAt + 372};
inline constexpr I16 categoryOn{kAt + 388};
inline constexpr I32 categoryCount{kAt + 392};
inline constexpr I32 optionFlags{kAt + 396};
inline constexpr std::size_t categoryList = kAt + 400;  // pointer word
inline constexpr std::size_t dataHeader = kAt + 404;    // presence word
inline constexpr I32 dataStatus{kAt + 408};
inline constexpr std::size_t variableNumbers = kAt + 412;  // pointer word
inline constexpr I32 weightOn{kAt + 420};
inline constexpr I32 weightKind{kAt + 424};

// Bits of optionFlags.
inline constexpr std::uint32_t kLoopBit = 0x1, kMultilevelMl = 0x10, kMultilevelMuml = 0x20,
                               kMultilevelHlm = 0x40, kMultilevelNone = 0x80, kBinaryCategories = 0x100;
}  // namespace SpecificationsRecord

// The Build Equations settings (record bytes 464..519).
namespace EquationBuildSettings {
using namespace model_field;
inline constexpr I16 built{464};
inline constexpr I32 modelVariableCount{468};
inline constexpr I32 modelFactorCount{472};
inline constexpr I16 buildType{488};
inline constexpr F64 loadingFilter{480};
inline constexpr I16 chooseVariables{490};
inline constexpr I16 structuredMeans{492};
}  // namespace EquationBuildSettings

namespace SaveDataRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 520;
inline constexpr I16 saveOn{kAt + 0};
inline constexpr I16 contents{kAt + 2};
inline constexpr I16 fileType{kAt + 4};
inline constexpr Text fileName{kAt + 6, 130, 128, TextRole::kQuoted};
inline constexpr I16 factorScoresOn{kAt + 136};
inline constexpr I16 factorScoreMethod{kAt + 138};
inline constexpr I16 delimiter{kAt + 140};
inline constexpr I16 labelsOn{kAt + 142};
inline constexpr I32 decimals{kAt + 144};
inline constexpr I32 variablesPerLine{kAt + 148};
inline constexpr Text missingText{kAt + 152, 28, 27};
}  // namespace SaveDataRecord

namespace PrintRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 700;
inline constexpr I16 printOn{kAt + 0};
inline constexpr I16 digitsOn{kAt + 2};
inline constexpr I16 digits{kAt + 4};
inline constexpr I16 lineSizeOn{kAt + 6};
inline constexpr I16 lineSize{kAt + 8};
inline constexpr I16 effectOn{kAt + 10};
inline constexpr I16 correlationOn{kAt + 12};
inline constexpr I16 covarianceOn{kAt + 14};
inline constexpr I16 parameterCorrelationsOn{kAt + 16};
inline constexpr I16 retestOn{kAt + 18};
// Held to 70 characters: /PRINT is read record by record, so the RETEST
// item must fit one 80-column record.
inline constexpr Text retestFile{kAt + 20, 128, 70, TextRole::kQuoted};
inline constexpr I16 lmRetestOn{kAt + 148};
inline constexpr I16 waldRetestOn{kAt + 150};
inline constexpr I16 waldConstantsOn{kAt + 152};
inline constexpr I16 fitAllOn{kAt + 154};
inline constexpr I16 matrixEquationsOn{kAt + 156};
inline constexpr I16 adfRescaledOn{kAt + 158};
inline constexpr I16 factorMeansOn{kAt + 160};
inline constexpr I32 tableFormat{kAt + 164};
inline constexpr I16 reliabilityCoefficientsOn{kAt + 168};
}  // namespace PrintRecord

namespace TechnicalRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 920;
inline constexpr I16 technicalOn{kAt + 0};
inline constexpr I16 iterOn{kAt + 2};
inline constexpr I16 iter{kAt + 4};
inline constexpr I16 eIterOn{kAt + 6};
inline constexpr I16 eIter{kAt + 8};
inline constexpr I16 aIterOn{kAt + 10};
inline constexpr I16 aIter{kAt + 12};
inline constexpr I16 convOn{kAt + 16};
inline constexpr F64 conv{kAt + 24};
inline constexpr I16 fullyIteratedOn{kAt + 32};
inline constexpr I16 tolOn{kAt + 40};
inline constexpr F64 tol{kAt + 48};
inline constexpr I32 hIterOn{kAt + 56};
inline constexpr I32 hIter{kAt + 60};
}  // namespace TechnicalRecord

namespace SimulationRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 1120;
inline constexpr I16 simulationOn{kAt + 0};
inline constexpr I32 simulationType{kAt + 4};
inline constexpr I32 sampleSize{kAt + 8};
inline constexpr I32 replications{kAt + 12};
inline constexpr F64 seed{kAt + 16};
inline constexpr I32 saveMode{kAt + 24};
inline constexpr Text dataPrefix{kAt + 28, 4, 3, TextRole::kQuoted};
inline constexpr I32 population{kAt + 32};
inline constexpr I16 contaminateOn{kAt + 40};
inline constexpr F64 contaminationFactor{kAt + 48};
inline constexpr F64 contaminationPercent{kAt + 56};
inline constexpr I16 missingOn{kAt + 64};
inline constexpr F64 missingRatio{kAt + 72};
}  // namespace SimulationRecord

namespace ConstraintsRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 1224;
inline constexpr I16 hasConstraints{kAt + 0};
inline constexpr I16 constrainFactorVariances{kAt + 2};
inline constexpr I16 constrainErrorVariances{kAt + 4};
inline constexpr I16 constrainFactorLoadings{kAt + 6};
inline constexpr I16 constrainCovariances{kAt + 8};
inline constexpr I16 constrainFactorPaths{kAt + 10};
inline constexpr I32 autoCrossGroup{kAt + 16};
}  // namespace ConstraintsRecord

namespace InequalityRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 1292;
inline constexpr I16 hasInequalities{kAt + 0};
inline constexpr I32 inequalityCount{kAt + 4};
}  // namespace InequalityRecord

namespace ReliabilityRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 1328;
inline constexpr I16 reliabilityOn{kAt + 0};
inline constexpr I32 scaleCount{kAt + 4};
}  // namespace ReliabilityRecord

namespace LMTestRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 1364;
inline constexpr I16 lmTestOn{kAt + 0};
inline constexpr I16 lmProcess{kAt + 2};
inline constexpr I16 lmSetOn{kAt + 4};
inline constexpr I16 lmAprioriOn{kAt + 6};
inline constexpr I16 lmHierarchical{kAt + 8};
inline constexpr I16 lmBlockOn{kAt + 10};
inline constexpr std::size_t lmSetMatrices = kAt + 12;  // 22 int16 switches
inline constexpr int kSetMatrixCount = 22;
}  // namespace LMTestRecord

namespace OutputRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 1480;
inline constexpr I16 outputOn{kAt + 0};
inline constexpr I16 derivativesOn{kAt + 4};
inline constexpr I16 gradientsOn{kAt + 6};
inline constexpr I16 informationOn{kAt + 8};
inline constexpr I16 parametersOn{kAt + 10};
inline constexpr I16 sigmaOn{kAt + 12};
inline constexpr I16 sampleCovarianceOn{kAt + 14};
inline constexpr I16 standardErrorsOn{kAt + 16};
inline constexpr I16 standardizedOn{kAt + 18};
inline constexpr I16 waldResultsOn{kAt + 20};
inline constexpr I16 allOn{kAt + 22};
inline constexpr I16 listingOn{kAt + 24};
inline constexpr I16 outputDataFileOn{kAt + 26};
inline constexpr I16 weightMatrixOn{kAt + 28};
inline constexpr I16 lmResultsOn{kAt + 30};
inline constexpr I16 rSquareOn{kAt + 32};
inline constexpr I16 codebookOn{kAt + 34};
inline constexpr I16 univariateOn{kAt + 36};
inline constexpr I16 effectsOn{kAt + 38};
inline constexpr Text outputDataFile{kAt + 88, 65, 64, TextRole::kQuoted};
}  // namespace OutputRecord

namespace WaldTestRecord {
using namespace model_field;
inline constexpr std::size_t kAt = 1640;
inline constexpr I16 waldOn{kAt + 0};
inline constexpr F64 waldPValue{kAt + 8};
inline constexpr I32 waldPriority{kAt + 16};
inline constexpr I32 waldOrder{kAt + 20};
inline constexpr I16 waldHasNoFix{kAt + 24};
inline constexpr I16 waldHasApriori{kAt + 26};
inline constexpr I16 waldCompare{kAt + 28};
}  // namespace WaldTestRecord

namespace EFARecord {
using namespace model_field;
inline constexpr std::size_t kAt = 1760;
inline constexpr I16 efaOn{kAt + 0};
inline constexpr I32 factorCountMethod{kAt + 4};
inline constexpr I32 paDistribution{kAt + 8};
inline constexpr I32 extractionMethod{kAt + 12};
inline constexpr I32 rotationMethod{kAt + 16};
inline constexpr I16 cfaOn{kAt + 20};
inline constexpr I16 factorCorrOn{kAt + 22};
inline constexpr I32 paCycles{kAt + 24};
inline constexpr I32 aprioriFactorCount{kAt + 28};
inline constexpr F64 paPercentile{kAt + 32};
inline constexpr F64 eigenvalueThreshold{kAt + 40};
inline constexpr F64 loadingThreshold{kAt + 48};
inline constexpr I32 useCount{kAt + 56};
}  // namespace EFARecord

// The pointer words of the record. In memory and in files they hold 0; the
// data header's word holds 1 when the group owns a header copy.
inline constexpr std::size_t kRecordPointerWords[] = {
    SpecificationsRecord::deleteList,
    SpecificationsRecord::categoryList,
    SpecificationsRecord::dataHeader,
    SpecificationsRecord::variableNumbers,
    1244,
    1300,
    1336,
    1420,
    1424,
    1428,
    1680,
    1684,
    1736,
    1740,
    1820,
};

// A group's own copy of its data sheet's header and variable names.
struct GroupDataHeader {
  std::array<std::uint8_t, DataSheetHeader::kSize> bytes{};  // bytes 148..151 stay 0
  std::vector<std::array<char, kNameSlotSize>> names;        // one 9-byte slot per variable

  std::int32_t variable_count() const;
  // The name of 0-based variable `index` (at most 8 characters); empty when
  // there is no such variable.
  std::string name(int index) const;
};

// One group of a model: its record and what the record owns.
struct ModelGroup {
  ModelGroupRecord record;
  std::vector<std::int32_t> deleteList;      // deleteCount entries when deleteOn
  std::vector<std::int32_t> categoryList;    // categoryCount entries when categoryOn
  std::vector<std::int32_t> scaleVariables;  // scaleCount entries when reliabilityOn
  std::vector<std::int32_t> useVariables;    // useCount entries
  std::optional<GroupDataHeader> dataHeader;
  NamedEntryList constraintList;
  NamedEntryList inequalityList;
  NamedEntryList lmAprioriList;
  NamedEntryList lmBlockList;
  NamedEntryList lmLagList;
  NamedEntryList waldNoFixList;
  NamedEntryList waldAprioriList;

  std::int16_t group_number() const { return get(record, SpecificationsRecord::groupNumber); }
  // Keeps the record's counts and presence word in step with the parts.
  void set_delete_list(std::vector<std::int32_t> cases);
  void set_category_list(std::vector<std::int32_t> variables);
  void set_scale_variables(std::vector<std::int32_t> variables);
  void set_use_variables(std::vector<std::int32_t> variables);
  void set_data_header(std::optional<GroupDataHeader> header);
};

// A group made from a record copied out of a file (the preference default):
// pointer words cleared, owned parts empty, their counts 0.
ModelGroup group_from_default_record(const ModelGroupRecord& source);
