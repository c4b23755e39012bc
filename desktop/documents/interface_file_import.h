// The interface file (<model>.zvi) read back onto a path diagram: the free
// parameters' estimates and standard errors, the model-based standard
// deviations and the model statistics, then the values written onto the
// diagram's specs and its statistics record (doc/formats/zvi.md).
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "common/diagram_document_access.h"
#include "documents/model_contents.h"

// The working arrays of one import, positions numbered from 1 (entry 0 is
// unused). A position without value stays empty.
struct ZviImportArrays {
  std::vector<std::optional<double>> estimates;              // q + 1
  std::vector<std::optional<double>> standardErrors;         // q + 1
  std::vector<std::optional<double>> dependentDeviations;    // d + 1
  std::vector<std::optional<double>> independentDeviations;  // i + 1
  std::vector<std::optional<double>>
      statistics;                    // 118: 1-14 integers, 15-34 probabilities, 35-117 statistics
  std::optional<double> sampleSize;  // "SAMPLE SIZE", type "I", one value
  int freeParameterColumns = -1;     // columns of the last "FREE PARAMETER VALUES"

  ZviImportArrays(int q, int d, int i);
};

// The counts of the model's first group: q free parameters, d dependent and
// i independent variables.
struct ZviModelCounts {
  int q = 0;
  int d = 0;
  int i = 0;
};
ZviModelCounts interface_counts(const ModelContents& contents);

// The reader's table of the 95 section names it knows.
extern const char* const ZviSectionTable[95];

// Reads the file into `arrays`: 0 read to its end, -1 it cannot be opened,
// -2 it describes a simulation run, -3 a malformed record (a section line not
// beginning with ">", a type line other than "C<width>", "D" or "I" with two
// counts). Sections the table does not know are read past.
int ReadInterfaceFile(const QString& path, ZviImportArrays& arrays, int d);

// Writes the arrays onto the diagram's symbols and links (the free numbers
// and indices the model build left on their specs). `freePhiCount` and
// `freeGammaCount` come from the first group's covariance table.
void ApplyEstimatesToDiagram(const ZviImportArrays& arrays, DiagramComponent& model, int freePhiCount,
                             int freeGammaCount);
// Copies the statistics into the diagram's record.
void ApplyStatisticsToDiagram(const ZviImportArrays& arrays, DgmSettingsRecord& record);

// Reads `path` and puts its values onto `diagram`; shows the reader's
// messages. True when estimates were applied.
bool ImportInterfaceFile(const QString& path, const ModelContents& contents, DiagramDocumentAccess& diagram);

// A blank-separated real as the engine writes it ("0.1000000-119",
// "-.5000000", "1.2E+03", "NaN", "Infinity"); none for anything else.
std::optional<double> parse_fortran_real(const std::string& token);
