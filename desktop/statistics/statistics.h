// Data statistics: the face of the analyses to the data sheet and the shell.
// The analysis dialogs come with the statistics' own issue; the data-sheet
// view greys their commands until then.
#pragma once

#include <cstdint>

class CZAVGridView;

// The grid view of the current data sheet: while a command routed through a
// data-sheet view runs, that view; otherwise the first view of the current
// data sheet, or, when it has none, the active view of the main frame's
// active child window when that is a grid view; none when no window is open.
CZAVGridView* get_data_sheet_view();

// Process-wide: non-zero while the factor analysis draws its scree plot
// through the line-plot command; the main frame sets it to 0 when created.
extern std::int16_t ScreePlotMode;

// The analysis dialogs the data-sheet view runs.
class CdlgGridStatDescStatistics;
class dlgGridStatFrequency;
class dlgGridStatTTestOneSample;
class dlgGridStatTTestPaired;
class dlgGridStatTTestIndependent;
class dlgGridStatTTestMatched;
class dlgGridStatCrosstabTwo;
class dlgGridStatCrosstabThree;
class dlgGridStatAnovaOneWay;
class dlgGridStatAnovaTwoWay;
class dlgGridStatAnovaGLM;
class dlgGridStatFactorAnalysis;
class dlgGridStatCorrelations;
class dlgGridStatRegStandard;
class dlgGridStatRegStepwise;
class dlgGridStatRegHierarchical;
class dlgGridStatNonparametric;
class dlgGridStatMissMean;
class dlgGridStatMissRegression;
class dlgGridStatMissEM;
class dlgGridStatIntraClass;
class dlgGridStatFactorAnalysisSelect;

// Whether the analysis dialogs can be run.
bool analysis_dialogs_available();
