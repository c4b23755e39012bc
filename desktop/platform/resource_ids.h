// zavdesk's resource numbers by name: the command ids of the menus, toolbar
// and accelerators (resources/zavdesk.rc), the resource ids of the main frame
// and the document templates, and the string-table ids the code shows or
// loads. The numbers are those of the resource script; code names them from
// here and never writes a number of its own.
#pragma once

// Resource ids: the main frame (menu, toolbar, accelerators, title) and one
// per document template (its document string and its menu).
namespace res {
// Inline constexpr gives one shared definition however many files include the header, and lets a
// name serve as a case label. A template's number stands for both its document string and its
// menu, so one value serves both lookups.
inline constexpr int kMainFrame = 131;
inline constexpr int kCommandTemplate = 132;
inline constexpr int kDataSheetTemplate = 133;
inline constexpr int kDiagramTemplate = 134;
// The numbers are no unbroken run: 135 has no name here and the plot template sits apart at 143,
// so go over the names instead of counting up from 132.
inline constexpr int kOutputTemplate = 136;
inline constexpr int kModelTemplate = 137;
inline constexpr int kChartTemplate = 138;
inline constexpr int kPlotTemplate = 143;
// The diagram window's toolbar.
inline constexpr int kDiagramToolBar = 275;
// The scatter plot's corner icon: no case hidden ("BLACK.ICO"), cases
// hidden ("P_BLACK.ICO").
inline constexpr int kIconCasesShown = 290;
inline constexpr int kIconCasesHidden = 291;
}  // namespace res

// Command ids.
namespace cmd {
// Commands with no menu item.
inline constexpr int kCustomizeToolbars = 200;
// Its numeric neighbour 512, kEditFindBackward, is declared with the text windows further down.
inline constexpr int kEditFindNext = 511;  // F3
// Closes windows but lies outside the 576xx block of the File menu, so a range test for File
// commands would miss it.
inline constexpr int kCloseDataSheetsAndModels = 32780;
inline constexpr int kNewModelHelper = 32872;  // toolbar
// Numbers from 32780 upward are dealt out across unrelated groups: 32919 is a help command, this
// one is 32920, and 32922 is a diagram tool. Look for a free number in the whole list, not just in
// one group.
inline constexpr int kFactorAnalysisSpecifications = 32920;
// With the next one, fills the gap between kDataMissingValues (57364) and kDataTransformation
// (57367), so a range over the Data block also takes in these two.
inline constexpr int kRawDataRule1 = 57365;  // enabling rule only
inline constexpr int kRawDataRule2 = 57366;  // enabling rule only
inline constexpr int kFilePrintDirect = 57608;

// File
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePageSetup = 57605;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
// Ends the run 57600 to 57610, which is unbroken only when kFilePrintDirect (57608) from the group
// above is counted.
inline constexpr int kFileCloseAllWindows = 57610;
// Entry n, counted from zero, is 57616 + n, so the third file is 57618. The next number taken is
// kEditClear, 57632, which leaves room for sixteen entries (57616 to 57631) before the list would
// run into another command.
inline constexpr int kFileRecentFile = 57616;  // the first of the recent-file list
// Join follows the two insert commands of Edit by number, while merge stands alone at 45012, so
// the pair cannot be tested as a range.
inline constexpr int kFileJoinFiles = 32965;
inline constexpr int kFileMergeFiles = 45012;
// Numbered beside kAppAbout (57664), which is declared in the Help group.
inline constexpr int kAppExit = 57665;

// Edit
inline constexpr int kEditDelete = 57345;  // Ctrl+D
// The four fills run down, right, up, left from 57346 to 57349. Subtracting 57346 gives a
// direction index (up is 2), but only while this order is kept.
inline constexpr int kEditFillDown = 57346;
inline constexpr int kEditFillRight = 57347;
inline constexpr int kEditFillUp = 57348;
inline constexpr int kEditFillLeft = 57349;
// A different command from kEditDelete (57345): a handler for one does not catch the other.
inline constexpr int kEditClear = 57632;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditFind = 57636;
inline constexpr int kEditPaste = 57637;
// The three numbers after kEditPaste, 57638 to 57640, have no name here, nor has 57633 before
// kEditCopy. A range test over these edits would accept them.
inline constexpr int kEditReplace = 57641;
inline constexpr int kEditSelectAll = 57642;
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
inline constexpr int kEditPreference = 57645;
// Has its own number beside kEditPreference (57645), so the two can be routed and enabled
// separately.
inline constexpr int kDataSheetPreference = 32786;  // the data-sheet view's own
inline constexpr int kEditGoTo = 32784;
inline constexpr int kEditInsertColumn = 32963;
inline constexpr int kEditInsertRow = 32964;

// View
inline constexpr int kViewZoomIn = 57354;
inline constexpr int kViewZoomOut = 57355;
inline constexpr int kViewZoom100 = 57356;
inline constexpr int kViewVariableName = 57357;
inline constexpr int kViewFormulaExpression = 57358;
inline constexpr int kViewFormatCells = 57359;
inline constexpr int kViewFormatStyles = 57360;
// Ends the unbroken run 57354 to 57361. The next number is already kDataInformation, so another
// View command needs a number from elsewhere.
inline constexpr int kViewHeaderFooter = 57361;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

// Data
inline constexpr int kDataInformation = 57362;
inline constexpr int kDataUseData = 57363;
inline constexpr int kDataMissingValues = 57364;
inline constexpr int kDataTransformation = 57367;
inline constexpr int kDataGroup = 57368;
inline constexpr int kDataReverse = 57369;
inline constexpr int kDataSort = 57370;
inline constexpr int kDataMovingAverage = 57371;
inline constexpr int kDataDifferences = 57372;
// The Data block cannot grow past kDataDifferences (57372), because 57373 is kStatDescriptive;
// contract and expand have numbers in the 329xx range instead.
inline constexpr int kDataContractVariables = 32960;
inline constexpr int kDataExpandVariables = 32961;

// Data Plot
inline constexpr int kPlotMissingData = 57396;
// The plots start afresh at 57410, while kPlotMissingData (57396) follows straight on from the
// last analysis, 57395.
inline constexpr int kPlotLine = 57410;
inline constexpr int kPlotArea = 57411;
// 57412 has no name here, nor have 57421 and 57424 further down, so an offset from kPlotLine is
// not a position in the list: the histogram has offset 3 but is the third plot, index 2.
inline constexpr int kPlotHistogram = 57413;
inline constexpr int kPlotPieChart = 57414;
inline constexpr int kPlotBarChart = 57415;
inline constexpr int kPlotQuantile = 57416;
inline constexpr int kPlotQuantileQuantile = 57417;
inline constexpr int kPlotNormalProbability = 57418;
inline constexpr int kPlotScatter = 57419;
inline constexpr int kPlotSurface = 57420;
inline constexpr int kPlotBox = 57422;
inline constexpr int kPlotError = 57423;
inline constexpr int kPlotMultipleFrame = 57425;

// Analysis
inline constexpr int kStatDescriptive = 57373;
// The analyses fill 57373 to 57395 without a gap, 23 commands, so kStatDescriptive + 22 is
// kStatIntraclassCorrelation. Adding one in the middle by shifting the rest would part them from
// the resource script.
inline constexpr int kStatFrequency = 57374;
inline constexpr int kStatTTestOneSample = 57375;
inline constexpr int kStatTTestPaired = 57376;
inline constexpr int kStatTTestIndependent = 57377;
inline constexpr int kStatTTestMatched = 57378;
inline constexpr int kStatCrosstabTwoWay = 57379;
inline constexpr int kStatCrosstabThreeWay = 57380;
inline constexpr int kStatCrosstabMultiWay = 57381;
inline constexpr int kStatAnovaOneWay = 57382;
inline constexpr int kStatAnovaTwoWay = 57383;
inline constexpr int kStatGeneralLinearModel = 57384;
inline constexpr int kStatFactorAnalysis = 57385;
inline constexpr int kStatCorrelations = 57386;
inline constexpr int kStatRegressionStandard = 57387;
inline constexpr int kStatRegressionStepwise = 57388;
inline constexpr int kStatRegressionHierarchical = 57389;
inline constexpr int kStatNonparametric = 57390;
inline constexpr int kStatMissingDiagnosis = 57391;
inline constexpr int kStatMissingMeanImputation = 57392;
inline constexpr int kStatMissingRegressionImputation = 57393;
inline constexpr int kStatMissingEmImputation = 57394;
inline constexpr int kStatIntraclassCorrelation = 57395;

// Build_ZAV
inline constexpr int kBuildTitleSpecifications = 57500;
// The Build numbers have holes at 57501, 57504, 57507, 57510, 57513, 57517 and 57521. A range test
// from 57500 to 57522 therefore also accepts seven numbers that name no command here.
inline constexpr int kBuildEquations = 57502;
inline constexpr int kBuildVariancesCovariances = 57503;
inline constexpr int kBuildConstraints = 57505;
inline constexpr int kBuildInequality = 57506;
inline constexpr int kBuildLmTest = 57508;
inline constexpr int kBuildWaldTest = 57509;
inline constexpr int kBuildPrint = 57511;
inline constexpr int kBuildTechnical = 57512;
inline constexpr int kBuildSimulation = 57514;
inline constexpr int kBuildOutput = 57515;
inline constexpr int kBuildSaveData = 57516;
inline constexpr int kBuildReliability = 57518;
inline constexpr int kBuildEfa = 57519;
inline constexpr int kBuildRunZav = 57520;
inline constexpr int kBuildWorkingArray = 57522;

// Window
inline constexpr int kWindowNew = 57648;
inline constexpr int kWindowArrangeIcons = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTile = 57651;

// Help
inline constexpr int kHelpUsersGuide = 32918;
inline constexpr int kHelpProgramManual = 32919;
inline constexpr int kAppAbout = 57664;
// Help is spread over two ranges: 57667 to 57671, where 57668 has no name, and the two guide
// commands at 32918 and 32919.
inline constexpr int kHelpIndex = 57667;
inline constexpr int kContextHelp = 57669;  // Shift+F1
inline constexpr int kHelp = 57670;         // F1
inline constexpr int kDefaultHelp = 57671;
inline constexpr int kNextPane = 57680;  // F6
inline constexpr int kPrevPane = 57681;  // Shift+F6

// The text windows (command, model, output)
inline constexpr int kEditFindBackward = 512;
inline constexpr int kEditGotoLine = 515;
inline constexpr int kViewFullView = 551;
// The text windows' zoom is a command of its own; a handler for kViewZoomIn, kViewZoomOut or
// kViewZoom100 (57354 to 57356) does not receive it.
inline constexpr int kViewTextZoom = 553;
inline constexpr int kViewRuler = 555;
// Likewise separate from kViewStatusBar (59393), so handling one leaves the other unhandled.
inline constexpr int kViewStatusRibbon = 557;
// Follows kNewModelHelper (32872) directly; the five insert commands run from here to 32877.
inline constexpr int kInsertPageBreak = 32873;
inline constexpr int kInsertPageNumber = 32874;
inline constexpr int kInsertEmbeddedPicture = 32875;
inline constexpr int kInsertPictureFromFile = 32876;
inline constexpr int kInsertOleObject = 32877;
inline constexpr int kFormatFontNormal = 32879;
// The numbers 32880 to 32886 are skipped, so kFormatFontNormal + 1 is no command of this list.
inline constexpr int kFormatFontDialog = 32887;
inline constexpr int kFormatFontStyle = 32888;
inline constexpr int kFormatTextColor = 32889;
inline constexpr int kFormatBackgroundColor = 32890;
// 32909 is also kToolConstant, and 32910 below is also kToolFactorStructure. route_command() gets
// only the number, so the handler that takes it gives it its meaning. A switch with both names as
// case labels does not compile.
inline constexpr int kFormatStrike = 32909;
inline constexpr int kFormatDoubleUnderline = 32910;
inline constexpr int kFormatSubscript = 32911;
inline constexpr int kFormatSuperscript = 32912;
inline constexpr int kFormatUnderline = 32913;
inline constexpr int kFormatBold = 32914;
inline constexpr int kFormatItalic = 32915;

// Diagram: its tools, selections, edits and display switches.
inline constexpr int kToolPathsToOne = 32900;
// The tools run from 32900 to 32910, then go on at 32922, 32923, 44525 and 44526, so asking
// whether an id is a tool takes several tests. One range from 32900 to 44526 would take in
// formatting, help and data commands as well.
inline constexpr int kToolPathsFromOne = 32901;
inline constexpr int kToolCovariances = 32902;
inline constexpr int kToolFactor = 32903;
inline constexpr int kToolVariable = 32904;
inline constexpr int kToolDisturbance = 32905;
inline constexpr int kToolError = 32906;
inline constexpr int kToolCurvedCovariance = 32907;
inline constexpr int kToolCurvedPath = 32908;
// Shares its value with kFormatStrike, as the next one does with kFormatDoubleUnderline. A table
// keyed by number alone can hold only one of the two meanings.
inline constexpr int kToolConstant = 32909;
inline constexpr int kToolFactorStructure = 32910;
inline constexpr int kToolPath = 32922;
inline constexpr int kToolCovariance = 32923;
inline constexpr int kToolSelect = 44525;
inline constexpr int kToolText = 44526;
// Stands apart from the nine selection commands, which run from 32929 to 32937.
inline constexpr int kEditDeselectAll = 32924;
inline constexpr int kSelectAllObjects = 32929;
inline constexpr int kSelectAllPaths = 32930;
inline constexpr int kSelectAllVariables = 32931;
inline constexpr int kSelectFreePaths = 32932;
inline constexpr int kSelectFixedPaths = 32933;
inline constexpr int kSelectAllFactors = 32934;
inline constexpr int kSelectAllMeasured = 32935;
inline constexpr int kSelectAllErrors = 32936;
inline constexpr int kSelectAllDisturbances = 32937;
inline constexpr int kEditHorizontalFlip = 32958;
// The numbers between the flip (32958) and this one belong elsewhere: 32959 is kEditPasteGuarded,
// and 32960 and 32961 are the data sheet's contract and expand.
inline constexpr int kEditRotate = 32962;
inline constexpr int kEditGroup = 44532;
inline constexpr int kEditUngroup = 44533;
// A base number: 32977 is factors, 32978 errors and 32979 disturbances, which have no names of
// their own. Keep all four numbers free when adding a command.
inline constexpr int kViewVariables = 32976;  // .. 32979 factors, errors, disturbances
inline constexpr int kViewLabels = 32988;
inline constexpr int kViewShowAllPaths = 32991;
// Show and hide come as neighbours just ahead of the kinds they go with: 32991 and 32992 before
// the paths from 32993, then 32998 and 32999 before the covariances from 33000.
inline constexpr int kViewHideAllPaths = 32992;
inline constexpr int kViewPathVv = 32993;
inline constexpr int kViewPathVf = 32994;
// Out of step with its group: the other path kinds are 32993 to 32997, and this one lies next to
// kEditDeselectAll (32924). A loop or range over the path kinds needs it added by hand.
inline constexpr int kViewPathFv = 32925;
inline constexpr int kViewPathFf = 32995;
inline constexpr int kViewPathEdv = 32996;
inline constexpr int kViewPathEdf = 32997;
inline constexpr int kViewShowAllCovariances = 32998;
inline constexpr int kViewHideAllCovariances = 32999;
// Another base number: 33001 is F-V, 33002 F-F, 33003 E-E and 33004 D-D. kViewStartValues takes
// 33005 at once, so a sixth kind cannot follow in sequence.
inline constexpr int kViewCovVv = 33000;  // .. 33004 F-V, F-F, E-E, D-D
inline constexpr int kViewStartValues = 33005;
inline constexpr int kViewEstimates = 33006;
inline constexpr int kViewStandardized = 33007;
inline constexpr int kViewParameterLabels = 33008;
inline constexpr int kViewRedraw = 32975;
// Not the same command as kEditPaste (57637); a handler for one leaves the other unhandled.
inline constexpr int kEditPasteGuarded = 32959;
// A second name for 57500, which is also kBuildTitleSpecifications. As both are one number,
// whatever is enabled or routed by number applies to both, and the handler decides what happens.
inline constexpr int kBuildModel = 57500;
inline constexpr int kViewScale = 32956;
inline constexpr int kViewTitles = 32990;
}  // namespace cmd

// String-table ids.
namespace str {
// String ids are a set apart from command ids: 201 is a text, while command 200 is
// kCustomizeToolbars. They go to load_string() or message_box(), not to route_command(). Each
// takes a plain int, so the compiler does not catch a mix-up.
inline constexpr int kCommandPageCaption = 201;  // "Command"
inline constexpr int kCustomizeCaption = 20538;  // "Customize"
inline constexpr int kMessageBoxTitle = 57344;   // "ZAV 6"
// Shown headless through message_box(), this text prints after MSG 11601, so a new number changes
// the printed line as well as the lookup.
inline constexpr int kEstimatesInserted = 11601;
inline constexpr int kTextNotFound = 11602;
inline constexpr int kModelNeedsDiagramOrSheet = 11603;
inline constexpr int kHighlightToSearch = 11613;
inline constexpr int kIncompleteModelNeedsData = 11616;

// Data sheet: structure edits, import, Save As and export.
inline constexpr int kLastMatrixRowsStay = 11001;
inline constexpr int kMatrixReadError = 11002;
inline constexpr int kRawDataReadError = 11003;
inline constexpr int kUnequalVariableCounts = 11004;
inline constexpr int kFirstCaseIsNames = 11005;
inline constexpr int kMatrixNotNumeric = 11006;
inline constexpr int kMatrixTempFileError = 11007;
inline constexpr int kRawDataTempFileError = 11008;
inline constexpr int kRawDataNoVariableHeader = 11009;
inline constexpr int kRawDataNoFileHeader = 11010;
inline constexpr int kRawDataNoZvdFile = 11011;
// The SPSS texts run from 11012 to 11018 and resume at 11022 and 11023, with the one-column and
// one-row texts (11020, 11021) between them.
inline constexpr int kSpssOpenError = 11012;
inline constexpr int kSpssNoHandles = 11013;
inline constexpr int kSpssNoHeaderInformation = 11014;
inline constexpr int kSpssNoFileHeader = 11015;
inline constexpr int kSpssNoZvdFile = 11016;
inline constexpr int kSpssNoVariableBuffer = 11017;
inline constexpr int kSpssNoWorkingArea = 11018;
inline constexpr int kOneColumnAtATime = 11020;
inline constexpr int kOneRowAtATime = 11021;
inline constexpr int kSpssSaveComplete = 11022;
inline constexpr int kSpssSaveError = 11023;
inline constexpr int kTabTextSaveComplete = 11024;
inline constexpr int kRawDataSaveError = 11025;
inline constexpr int kRawDataOpenError = 11026;
inline constexpr int kSubsetNoFileHeader = 11027;
inline constexpr int kSubsetNoVariableNames = 11028;

// Data sheet: commands refused on a covariance-matrix sheet.
inline constexpr int kMatrixNoCaseSelection = 11029;
// These refusals span 11029 to 11053 but skip 11032 and 11033, and they do not follow the order of
// the command numbers. Pick a text by name, not by a command's offset.
inline constexpr int kMatrixNoDifferences = 11030;
inline constexpr int kMatrixNoGrouping = 11031;
inline constexpr int kMatrixNoMissingValues = 11034;
inline constexpr int kMatrixNoMovingAverage = 11035;
inline constexpr int kMatrixNoReverse = 11036;
inline constexpr int kMatrixNoSort = 11037;
inline constexpr int kMatrixNoTransformation = 11038;
inline constexpr int kMatrixNoSplit = 11039;
inline constexpr int kMatrixNoContract = 11040;
inline constexpr int kMatrixNoDescriptive = 11041;
inline constexpr int kMatrixNoFrequency = 11042;
inline constexpr int kMatrixNoAnova = 11043;
inline constexpr int kMatrixNoGeneralLinearModel = 11044;
inline constexpr int kMatrixNoCrosstab = 11045;
inline constexpr int kMatrixNoTTest = 11046;
inline constexpr int kMatrixNoNonparametric = 11047;
inline constexpr int kMatrixNoMissingDiagnosis = 11048;
inline constexpr int kMatrixNoMeanImputation = 11049;
inline constexpr int kMatrixNoRegressionImputation = 11050;
inline constexpr int kMatrixNoEmImputation = 11051;
inline constexpr int kMatrixNoCorrelations = 11052;
inline constexpr int kMatrixNoIntraclass = 11053;

// Data sheet: import dialogs, join and merge.
inline constexpr int kReloadFormatSpecifications = 11054;
inline constexpr int kFixedFormatMissing = 11055;
inline constexpr int kSimulationWithoutCodebook = 11056;
inline constexpr int kMergeNoWorkingSpace = 11057;
inline constexpr int kMergeNoMergedFile = 11058;
inline constexpr int kMergeNoCommonVariables = 11059;
inline constexpr int kMergeTargetOpen = 11060;
inline constexpr int kMergeDone = 11062;
inline constexpr int kMergeSourceOpen = 11063;
inline constexpr int kMergeFilesMissing = 11064;
inline constexpr int kSourceFileOpen = 11065;
inline constexpr int kJoinFilesMissing = 11066;
// The four numbered names are separate strings, 11067 to 11070, so a headless line tells which of
// them was shown.
inline constexpr int kJoinNoMemory1 = 11067;
inline constexpr int kJoinNoMemory2 = 11068;
inline constexpr int kJoinNoMemory3 = 11069;
inline constexpr int kJoinNoMemory4 = 11070;
inline constexpr int kJoinNoIndex1 = 11071;
inline constexpr int kJoinNoIndex2 = 11072;
inline constexpr int kJoinNoSelectedCases = 11073;
inline constexpr int kJoinNoTargetHeader = 11074;
inline constexpr int kJoinTargetOpen = 11075;
inline constexpr int kJoinNoCategoryHeader = 11076;

// Data sheet: the Transform dialog's function list, three strings per
// function (name, syntax, description), 27 functions.
inline constexpr int kTransformFunctions = 53745;

// Selections and numbers.
inline constexpr int kSelectOneVariable = 11407;
inline constexpr int kSelectOneCase = 11411;
inline constexpr int kQuantileQuantileTwoVariables = 11412;
// This and the next fill the gap between kQsortStackTooSmall (11802) and kDescriptiveNoMemory
// (11805), and kAlphanumericIgnored (11825) also lies inside the statistics range below. Check
// both groups before taking a number there.
inline constexpr int kNumberNotDecimal = 11803;
inline constexpr int kNumberBelowZero = 11804;
inline constexpr int kAlphanumericIgnored = 11825;

// The statistics library and the analyses.
inline constexpr int kQsortNoMemory = 11801;
inline constexpr int kQsortStackTooSmall = 11802;
inline constexpr int kDescriptiveNoMemory = 11805;
inline constexpr int kVariableAlphanumeric = 11806;
inline constexpr int kVariablesAllAlphanumeric = 11807;
inline constexpr int kVariableAlphanumericIgnored = 11808;
inline constexpr int kVariablesAlphanumericIgnored = 11809;
inline constexpr int kCorrelationNoMemoryFlags = 11810;
inline constexpr int kCorrelationFewerThanTwoCases = 11811;
inline constexpr int kCorrelationNoMemoryData = 11812;
inline constexpr int kMissingDiagnosisNoMemoryFlags = 11813;
inline constexpr int kMissingDiagnosisOneCase = 11814;
inline constexpr int kMissingDiagnosisNoMemory = 11815;
// Not a failure, and neither are 11821, 11835, 11840 and 11848, so a range over this group cannot
// serve as an error test.
inline constexpr int kMissingDiagnosisDone = 11816;
inline constexpr int kRegressionNoMemoryData = 11817;
inline constexpr int kRegressionNoMemoryFlags = 11818;
inline constexpr int kRegressionOneCase = 11819;
inline constexpr int kRegressionNoMemory = 11820;
inline constexpr int kRegressionDone = 11821;
inline constexpr int kRegressionStatsNoMemory = 11822;
inline constexpr int kRegressionImputeNoMemory = 11823;
inline constexpr int kRegressionEstimatesNoMemory = 11824;
inline constexpr int kClusterSelectVariable = 11827;
inline constexpr int kIntraclassNoWithinVariable = 11828;
inline constexpr int kIntraclassNoClusters = 11829;
inline constexpr int kIntraclassNoMemory = 11830;
inline constexpr int kIntraclassOneCluster = 11831;
inline constexpr int kIntraclassMatrixNoMemory = 11832;
inline constexpr int kImputationTwoVariables = 11833;
inline constexpr int kImputationNoMemory = 11834;
inline constexpr int kEmImputationDone = 11835;
inline constexpr int kImputationFewerThanTwoCases = 11836;
inline constexpr int kImputationNoMissingData = 11837;
inline constexpr int kImputationNoVariable = 11838;
inline constexpr int kImputationNoGroupingVariable = 11839;
inline constexpr int kImputationDone = 11840;
inline constexpr int kRegressionImputationNoDependent = 11841;
inline constexpr int kRegressionImputationNoPredictor = 11842;
inline constexpr int kImputationCountNotNumber = 11843;
inline constexpr int kImputationCountBelowOne = 11844;
// The imputation count has refusals for both ends of its range, while the seed below has one for
// the lower end only.
inline constexpr int kImputationCountAboveLimit = 11845;
inline constexpr int kSeedNotNumber = 11846;
inline constexpr int kSeedBelowOne = 11847;
inline constexpr int kRegressionImputationDone = 11848;
// Goes with the missing-data diagnosis texts (11813 to 11816) by subject, but takes the number
// after the last imputation text.
inline constexpr int kMissingDiagnosisSelectedRows = 11849;

// The preference file.
inline constexpr int kPreferenceReadError = 12201;
inline constexpr int kPreferenceWriteError = 12202;

// Diagram: drawing and pasting refusals.
inline constexpr int kPasteNotEmpty = 11202;
inline constexpr int kParameterExists = 11203;
inline constexpr int kCannotCreateParameter = 11204;
inline constexpr int kCannotCreateVariable = 11205;
inline constexpr int kCannotCreateVVariable = 11207;
inline constexpr int kCannotCreateConstant = 11208;
inline constexpr int kDependentCorrelates = 11209;
inline constexpr int kConstantDependent = 11210;
// From here the order leaves the numbers: 11244 and 11245 come before 11213, 11214 and 11212.
// Search the whole list before giving a new diagram text a number.
inline constexpr int kCompleteBothEnds = 11244;
inline constexpr int kFlipMixture = 11245;
inline constexpr int kTagNotPositive = 11213;
inline constexpr int kVariableExists = 11214;
inline constexpr int kUnsupportedSymbol = 11212;
// Diagram: the model wizards.
inline constexpr int kFromAfterTo = 11215;
inline constexpr int kNoFactorIndicators = 11221;
inline constexpr int kFactorNameNotF = 11222;
inline constexpr int kFactorTagNotPositive = 11223;
inline constexpr int kFactorLabelTooShort = 11224;
inline constexpr int kFactorNameNotUnique = 11225;
inline constexpr int kNoFactorToDelete = 11226;
inline constexpr int kNoFactorSelected = 11227;
inline constexpr int kOnePredictedFactor = 11228;
inline constexpr int kNoFactorPredictorSelected = 11229;
inline constexpr int kNoPredictedFactor = 11230;
inline constexpr int kNoFactorPredictor = 11231;
inline constexpr int kNoEquationSelected = 11232;
inline constexpr int kCorrelateTwoFactors = 11233;
inline constexpr int kSelectTwoFactors = 11234;
inline constexpr int kNoCorrelationSelected = 11235;
// Placed by subject between 11235 and 11236, so the last line of a group need not hold its highest
// number.
inline constexpr int kPredictedNotAFactor = 11243;
inline constexpr int kCannotCreateDiagram = 11236;
inline constexpr int kFactorModelNeedsData = 11237;
inline constexpr int kGrowthModelNeedsData = 11238;
inline constexpr int kPathModelNeedsData = 11239;
// Between 11239 and this one, 11243 to 11245 are used further up, while 11240 to 11242, 11246 and
// 11247 have no name here.
inline constexpr int kNoDependentVariable = 11248;
inline constexpr int kNoIndependentVariable = 11249;
inline constexpr int kAlreadyDependent = 11250;
inline constexpr int kOneDependentAtATime = 11251;
// The highest of the diagram texts; the next named string above it is kSelectOneVariable (11407).
inline constexpr int kDependentAmongPredictors = 11252;
}  // namespace str
