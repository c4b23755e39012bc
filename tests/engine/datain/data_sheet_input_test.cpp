// OPENDA on data-sheet fixtures (data pass and names pass) and CHEKMISS.
#include "datain/data_sheet_input.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "datain_fixture.h"

namespace zav {
namespace {

using zav_fixture::Bytes;
using zav_fixture::Sheet;
using zav_fixture::Variable;

// The note closes the listing of an accepted sheet that has text columns; it is no error and the
// pass still returns kind 1.
const std::vector<std::string> kNoteText = {"*** NOTE  *** THIS FILE CONTAINS ALPHANUMERIC VARIABLES,",
                                            std::string(15, ' ') + "WHICH MUST NOT BE USED IN THE MODEL."};
// This is the entire listing of a damaged sheet: the tests compare it with all lines, so neither a
// file heading nor a second message may come with it.
const std::vector<std::string> kDamagedText = {"*** ERROR *** THE DATA FILE ENDS EARLY OR IS DAMAGED.",
                                               std::string(15, ' ') + "THIS IS PROBABLY NOT AN ZVD FILE."};

// Runs OPENDA and keeps its results for the tests. A test sets the specifications, calls data()
// with a file, then looks at kind, the listing and the records on the data unit. kind -2 means
// that no file has been opened yet, and it is also what a refused file leaves.
struct Pass : test::ListingRun {
  std::vector<double> x = std::vector<double>(200000);
  int kind = -2;
  int maxwrd = 0;

  Pass() {
    run.SPECIFICATIONS.IUNIT = 9;
    run.SPECIFICATIONS.INDATA = 3;  // MATRIX=RAW
  }
  void name(const std::string& path) {
    run.SPECIFICATIONS.DataFileName[0] = path;
    run.SPECIFICATIONS.DataFileName[0].resize(256, ' ');
  }
  // The data pass: X holds maxwrd words (all of x unless given), LEN 2000000.
  int data(const std::string& path, int words = -1, int len = 2000000) {
    name(path);
    // OPENDA returns at once when the kind is already set, so it must go back to -2 before each
    // pass; otherwise a second call on the same object would read nothing.
    kind = -2;
    // A word is half a double, hence 2 * x.size(), which is 400000 words for the full area.
    maxwrd = words < 0 ? static_cast<int>(2 * x.size()) : words;
    // On the data pass this argument carries the total length of the work area in, which the
    // message about too little memory reports. On a names pass it is a position in the labels
    // instead.
    int ipos = len;
    OPENDA(run, kind, RealPtr(x.data()), maxwrd, false, ipos, nullptr);
    return kind;
  }
  // The records of JUNK&&.OUT on the data unit.
  std::vector<std::vector<double>> records() {
    // Reads on from where the unit stands, without a rewind, until a read fails. It relies on
    // OPENDA leaving the scratch file at its start, and a second call without a new pass would
    // find the records used up.
    std::vector<std::vector<double>> out;
    std::vector<unsigned char> rec;
    while (run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, rec)) {
      std::vector<double> r(rec.size() / 8);
      std::memcpy(r.data(), rec.data(), r.size() * 8);
      out.push_back(r);
    }
    return out;
  }
};

// Ten cases whose values are exact in binary, so the records can be compared with EXPECT_EQ. Case
// 10, for example, is 10, 0.5 * 10 - 2.25 = 2.75 and 100 + 100 = 200.
Sheet d10() {
  std::vector<double> a, b, c;
  for (int k = 1; k <= 10; ++k) {
    a.push_back(k);
    b.push_back(0.5 * k - 2.25);
    c.push_back(100.0 + k * k);
  }
  Sheet s;
  s.fileName = "d10.zvd";
  s.variables = {Variable::numeric("V1", a), Variable::numeric("V2", b), Variable::numeric("V3", c)};
  return s;
}

TEST(DataSheetInput, RawSheetBecomesTheCaseScratchFile) {
  Pass t;
  const Sheet s = d10();
  // A negative number of cases counts as not given, so the number of rows on the sheet replaces
  // it.
  t.run.SPECIFICATIONS.KNNN = -100;
  const std::string path = t.file("d10.zvd", zav_fixture::build_zvd(s));
  ASSERT_EQ(t.data(path), 1);
  EXPECT_EQ(t.run.SPECIFICATIONS.IFMT, 3);
  EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, 10);
  EXPECT_EQ(t.run.SPECIFICATIONS.IVB, 3);
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"", "", "    DATA IS READ FROM " + path,
                                                 "    THERE ARE   3 VARIABLES AND    10 CASES",
                                                 "    IT IS A RAW DATA ZVD FILE"}));
  const auto recs = t.records();
  ASSERT_EQ(recs.size(), 10u);
  for (int k = 0; k < 10; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(recs[k][j], s.variables[j].numbers[k]) << k << " " << j;
  // The scratch file lives in the run's private folder.
  EXPECT_EQ(std::filesystem::path(t.run.units.name(9)).parent_path(),
            std::filesystem::path(t.run.units.private_dir()));
  // The scratch file's plain name must not turn up in the working directory either.
  EXPECT_FALSE(std::filesystem::exists("JUNK&&.OUT"));
}

TEST(DataSheetInput, CasesKeptOrTakenFromTheFile) {
  Pass t;
  const std::string path = t.file("d10.zvd", zav_fixture::build_zvd(d10()));
  // A given number of cases stands only if it is positive and no larger than the file: 4 stays,
  // while 0, 50 and -100 all become 10.
  const struct { int given, kept; } rows[] = {{0, 10}, {50, 10}, {4, 4}, {-100, 10}};
  for (const auto& r : rows) {
    t.run.SPECIFICATIONS.KNNN = r.given;
    t.data(path);
    EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, r.kept) << r.given;
    EXPECT_EQ(t.records().size(), 10u);  // all rows are converted
  }
}

// The kind of sheet must agree with INDATA in both directions. On a mismatch the kind stays -2 and
// the message comes without the usual lines about the file, so the check comes before they are
// printed.
TEST(DataSheetInput, KindAgainstMatrixRaw) {
  Pass t;
  const std::string raw = t.file("d10.zvd", zav_fixture::build_zvd(d10()));
  t.run.SPECIFICATIONS.INDATA = 1;
  EXPECT_EQ(t.data(raw), -2);
  EXPECT_EQ(t.run.NERR, 1);
  EXPECT_EQ(t.lines(), (std::vector<std::string>{
                           "*** ERROR *** THE FILE IS A RAW DATA FILE.  YOU MUST",
                           std::string(15, ' ') + "ADD MATRIX=RAW TO THE SPECIFICATION SECTION."}));
  // The constructor has already set INDATA to 3, raw data, which a matrix sheet contradicts.
  Pass m;
  const std::string matrix = m.file("m.zvd", zav_fixture::build_zvd(zav_fixture::matrix_sheet(
                                                 {"V1", "V2"}, {{1, 0.5, 2, 10}, {0.5, 1, 3, 20}}, 50)));
  EXPECT_EQ(m.data(matrix), -2);
  EXPECT_EQ(m.lines(), (std::vector<std::string>{
                           "*** ERROR *** THE FILE IS NOT A RAW DATA FILE.  YOU MUST",
                           std::string(15, ' ') + "REMOVE MATRIX=RAW FROM THE SPECIFICATION SECTION."}));
  EXPECT_EQ(m.run.NERR, 1);
}

// Each column holds five matrix elements, then a standard deviation and a mean, so the sheet has
// seven rows. The case count of 120 comes from the sheet's own entry and not from its rows. IMNSD
// 3 and INDATA 4 report that both extra rows were found.
TEST(DataSheetInput, MatrixSheetWithMomentRows) {
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
  for (int j = 1; j <= 5; ++j) {
    names.push_back("V" + std::to_string(j));
    std::vector<double> c;
    for (int i = 1; i <= 5; ++i) c.push_back(i == j ? 1.0 : 0.1 * (i + j));
    c.push_back(2.0 * j);   // standard deviation
    c.push_back(10.0 * j);  // mean
    columns.push_back(c);
  }
  Pass t;
  t.run.SPECIFICATIONS.INDATA = 1;
  t.run.SPECIFICATIONS.KNNN = -100;
  const std::string path =
      t.file("m5.zvd", zav_fixture::build_zvd(zav_fixture::matrix_sheet(names, columns, 120)));
  ASSERT_EQ(t.data(path), 3);
  EXPECT_EQ(t.run.IMNSD, 3);
  EXPECT_EQ(t.run.SPECIFICATIONS.INDATA, 4);
  EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, 120);
  const auto recs = t.records();
  ASSERT_EQ(recs.size(), 7u);
  EXPECT_EQ(recs[5], (std::vector<double>{2, 4, 6, 8, 10}));
  EXPECT_EQ(recs[6], (std::vector<double>{10, 20, 30, 40, 50}));
  EXPECT_EQ(t.lines().back(), "    IT IS A COV/COR MATRIX ZVD FILE");
  EXPECT_EQ(t.lines()[3], "    THERE ARE   5 VARIABLES AND   120 CASES");

  // Without the moment rows: 5 records.
  Pass u;
  // A new Pass is needed here, since the first one's INDATA has been changed from 1 to 4.
  u.run.SPECIFICATIONS.INDATA = 1;
  Sheet s = zav_fixture::matrix_sheet(names, columns, 120);
  // The cells and the row count must shrink together: a row count that the columns contradict is
  // refused as damage.
  for (Variable& v : s.variables) v.numbers.resize(5);
  s.rowCount = 5;
  ASSERT_EQ(u.data(u.file("m5b.zvd", zav_fixture::build_zvd(s))), 3);
  EXPECT_EQ(u.run.IMNSD, 0);
  EXPECT_EQ(u.records().size(), 5u);
}

TEST(DataSheetInput, PreviousVersionsAreRefusedInBothPasses) {
  Sheet s = d10();
  s.programId = "AVKTRWIN";
  // An earlier file is recognised in two ways: the present layout with the earlier program
  // identifier, and the earlier layout itself. Both must give the same message, whether or not
  // only the names are wanted.
  const Bytes layouts[] = {zav_fixture::build_zvd(s), test::previous_layout_sheet()};
  for (const Bytes& bytes : layouts) {
    for (bool names_only : {false, true}) {
      Pass t;
      t.name(t.file("old.zvd", bytes));
      int kind = -2, maxwrd = 1000, ipos = 0;
      char labels[100];
      OPENDA(t.run, kind, RealPtr(t.x.data()), maxwrd, names_only, ipos, labels);
      EXPECT_EQ(kind, -2);
      EXPECT_EQ(t.run.NERR, 1);
      EXPECT_EQ(t.lines(),
                (std::vector<std::string>{"*** ERROR *** THE DATA FILE IS A VERSION 5 FILE.  IT MUST",
                                          std::string(15, ' ') + "BE CONVERTED TO VERSION 6."}));
    }
  }
}

// A text column keeps its place in the record, so the numbers of later variables don't shift. Its
// cells are 1.0e30, distinct from the 1.0e31 that a missing numeric cell gets.
TEST(DataSheetInput, TextColumnsAreMissing) {
  Pass t;
  Sheet s;
  s.variables = {Variable::numeric("V1", {1, 2}), Variable::string("NAME", 12, {"first", "second"}),
                 Variable::string("CODE", 8, {"ABCDEFGH", "x"})};
  ASSERT_EQ(t.data(t.file("t.zvd", zav_fixture::build_zvd(s))), 1);
  const auto recs = t.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0], (std::vector<double>{1, 1.0e30, 1.0e30}));
  EXPECT_EQ(recs[1], (std::vector<double>{2, 1.0e30, 1.0e30}));
  const auto lines = t.lines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), kNoteText);
}

TEST(DataSheetInput, CellsThroughTheMissingCodes) {
  Pass t;
  // The missing character is compared with the leading digit: 95 becomes missing while 19 stays.
  // The huge value and the NaN are missing whatever the character is.
  t.run.SPECIFICATIONS.MissingChar = '9';
  Variable v = Variable::numeric("V1", {1.0e35, std::numeric_limits<double>::quiet_NaN(), 95, 19, 7.5, 6.9});
  Variable w = Variable::numeric("V2", {1, 2, 3, 4, 5, 6});
  // Kind 4 is a range with code 2 as its upper and code 3 as its lower end, both included: 2, 3, 4
  // and 5 are missing, 1 and 6 stay.
  w.missingKind = 4;
  w.missingCode2 = 5;
  w.missingCode3 = 2;
  Sheet s;
  s.variables = {v, w};
  ASSERT_EQ(t.data(t.file("c.zvd", zav_fixture::build_zvd(s))), 1);
  const auto recs = t.records();
  const std::vector<double> v1 = {1.0e31, 1.0e31, 1.0e31, 19, 7.5, 6.9},
                            v2 = {1, 1.0e31, 1.0e31, 1.0e31, 1.0e31, 6};
  ASSERT_EQ(recs.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(recs[k][0], v1[k]) << k;
    EXPECT_EQ(recs[k][1], v2[k]) << k;
  }
}

TEST(DataSheetInput, WorkAreaTooSmall) {
  Pass t;
  Sheet s;
  for (int j = 1; j <= 3; ++j)
    s.variables.push_back(Variable::numeric("V" + std::to_string(j), std::vector<double>(5000, j)));
  // Three columns of 5000 doubles need 30000 words. Of the 50000 allocated, 20000 are free, so
  // 30000 are in use already and the message asks for 30000 + 30000 = 60000.
  EXPECT_EQ(t.data(t.file("big.zvd", zav_fixture::build_zvd(s)), 20000, 50000), -2);
  EXPECT_EQ(t.run.NERR, 1);
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"  READING DATA REQUIRES     60000 WORDS OF MEMORY.",
                                                 "  PROGRAM ALLOCATED     50000 WORDS.  PROGRAM STOPS."}));
  // 30000 words are exactly enough.
  Pass u;
  EXPECT_EQ(u.data(u.file("big.zvd", zav_fixture::build_zvd(s)), 30000, 50000), 1);
}

TEST(DataSheetInput, DamagedSheetsAreRefused) {
  const Bytes good = zav_fixture::build_zvd(d10());
  std::vector<std::pair<std::string, Bytes>> cases;
  cases.push_back({"cut at byte 100", Bytes(good.begin(), good.begin() + 100)});
  // The first name slot begins at byte 176, so this cut falls inside it.
  cases.push_back({"cut in the names", Bytes(good.begin(), good.begin() + 190)});
  Sheet negative = d10();
  negative.rowCount = -1;
  cases.push_back({"negative rows", zav_fixture::build_zvd(negative)});
  Sheet count = d10();
  count.variableCount = -3;
  cases.push_back({"negative variables", zav_fixture::build_zvd(count)});
  Sheet shortcol = d10();
  shortcol.variables[2].cutCellBytes = 8;
  cases.push_back({"short column", zav_fixture::build_zvd(shortcol)});
  Sheet filler = d10();
  filler.variables[2].fillerCount = -4;
  cases.push_back({"negative filler", zav_fixture::build_zvd(filler)});
  Bytes nomarker = good;
  // Only the last byte of the eight-byte marker changes, so a search that compares fewer bytes
  // would still accept it.
  std::memcpy(nomarker.data() + test::marker_at(good), "$$&&$$&_", 8);
  cases.push_back({"no marker", nomarker});
  cases.push_back({"cut in a record", Bytes(good.begin(), good.begin() + test::marker_at(good) + 8 + 30)});
  // Counts, types and widths that the file's length or layout contradict:
  // each is damage, never a message about another cause.
  auto edited = [](void (*edit)(Sheet&)) {
    // Edits the description before the sheet is built, so the file is whole in itself and only the
    // edited item disagrees with the rest.
    Sheet s = d10();
    edit(s);
    return zav_fixture::build_zvd(s);
  };
  // The columns hold 10 cells.
  cases.push_back({"wrong row count", edited([](Sheet& s) { s.rowCount = 12; })});
  cases.push_back({"row count too small", edited([](Sheet& s) { s.rowCount = 9; })});
  cases.push_back({"huge variable count", edited([](Sheet& s) { s.variableCount = 100000000; })});
  // The product is 10000000000 cells, beyond the range of a 32-bit integer; a size computed in int
  // would overflow before it could be compared with the file's length.
  cases.push_back({"huge counts", edited([](Sheet& s) {
                     s.variableCount = 100000;
                     s.rowCount = 100000;
                   })});
  cases.push_back({"huge row count", edited([](Sheet& s) { s.rowCount = 2000000000; })});
  // Zero variables make the number of cells zero, so a check of the product against the file's
  // length doesn't catch this one.
  cases.push_back({"rows but no variable", edited([](Sheet& s) {
                     s.variableCount = 0;
                     s.rowCount = 2000000000;
                   })});
  cases.push_back({"type 7", edited([](Sheet& s) { s.variables[1].type = 7; })});
  cases.push_back({"text of width 0", edited([](Sheet& s) {
                     s.variables[1] = Variable::string("S", 8, std::vector<std::string>(10, "abc"));
                     s.variables[1].width = 0;
                   })});
  // The width is above 256, yet on a numeric column it counts as damage. The message about a
  // variable's length belongs to text columns with whole blocks.
  cases.push_back({"numeric width 300", edited([](Sheet& s) { s.variables[0].width = 300; })});
  for (const auto& [what, bytes] : cases) {
    Pass t;
    // The value 7 shows whether a refused sheet has touched the specifications: the sheet's own
    // count of cases must not get through.
    t.run.SPECIFICATIONS.KNNN = 7;
    EXPECT_EQ(t.data(t.file("bad.zvd", bytes)), -2) << what;
    EXPECT_EQ(t.run.NERR, 1) << what;
    EXPECT_EQ(t.lines(), kDamagedText) << what;
    EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, 7) << what;
    EXPECT_FALSE(t.run.units.is_open(9)) << what;  // no scratch file written
  }
}

// A text column longer than 256 bytes in a sheet whose blocks are whole.
TEST(DataSheetInput, WidthBeyond256) {
  Pass t;
  Sheet s = d10();
  s.variables[0] = Variable::string("S", 300, std::vector<std::string>(10, "long"));
  EXPECT_EQ(t.data(t.file("w.zvd", zav_fixture::build_zvd(s))), -2);
  EXPECT_EQ(t.lines(),
            (std::vector<std::string>{"*** ERROR *** THE LENGTH OF A VARIABLE EXCEEDS 256 BYTES.",
                                      std::string(15, ' ') + "THIS IS PROBABLY NOT AN ZVD FILE."}));
}

TEST(DataSheetInput, MarkerFoundWhereverItIs) {
  // The marker search must survive false starts. With an extra "$" in front, a failed match at the
  // first "$" has to resume at the second and not behind the characters already compared. The long
  // filler holds a lone "$$" and puts the marker more than 500000 bytes further on.
  const Bytes good = zav_fixture::build_zvd(d10());
  const std::size_t m = test::marker_at(good);
  Bytes after_dollar = good;
  after_dollar.insert(after_dollar.begin() + static_cast<long>(m), '$');  // "$$$&&$$&&"
  Bytes far = good;
  Bytes filler(500100, 'a');
  filler[1000] = '$';
  filler[1001] = '$';
  far.insert(far.begin() + static_cast<long>(m), filler.begin(), filler.end());
  Sheet labelled = d10();
  labelled.labels = {zav_fixture::LabelRecord{"V1", {{"one", "1"}}, 0, std::nullopt}};
  for (const Bytes& bytes : {after_dollar, far, zav_fixture::build_zvd(labelled)}) {
    Pass t;
    ASSERT_EQ(t.data(t.file("m.zvd", bytes)), 1);
    const auto recs = t.records();
    ASSERT_EQ(recs.size(), 10u);
    // The last case is checked because a start found even one byte off would spoil its values.
    EXPECT_EQ(recs[9], (std::vector<double>{10, 2.75, 200}));
  }
}

TEST(DataSheetInput, OtherFilesAreTextData) {
  Pass t;
  const std::string text = t.text_file("raw.dat", "1 2 3\n");
  // A file that isn't a sheet is opened on the data unit as text, with kind 2 and IFMT 1, ready to
  // be read line by line from its first line.
  EXPECT_EQ(t.data(text), 2);
  EXPECT_EQ(t.run.SPECIFICATIONS.IFMT, 1);
  std::string line;
  EXPECT_EQ(t.run.units.read_line(9, line), RecordRead::Ok);
  EXPECT_EQ(line, "1 2 3");
  Sheet zero = d10();
  zero.programId = std::string(12, '\0');  // a sheet whose identifier is zero reads as text
  EXPECT_EQ(t.data(t.file("zero.zvd", zav_fixture::build_zvd(zero))), 2);
  // An absent file leaves the kind at -2 without a message or an error count, so the caller can
  // tell it from a refused sheet by NERR alone.
  EXPECT_EQ(t.data(t.run.units.private_path("absent.dat")), -2);
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_TRUE(t.lines().empty());
  // A names pass does nothing with them.
  t.name(text);
  int kind = -2, maxwrd = 100, ipos = 0;
  // The labels pointer may be null here because a text file has no names to store.
  OPENDA(t.run, kind, RealPtr(t.x.data()), maxwrd, true, ipos, nullptr);
  EXPECT_EQ(kind, -2);
  EXPECT_EQ(ipos, 0);
  // An open kind returns at once.
  kind = 3;
  OPENDA(t.run, kind, RealPtr(t.x.data()), maxwrd, false, ipos, nullptr);
  EXPECT_EQ(kind, 3);
}

// Collects variable names in one string of 200 characters. The first free position is 16, which
// leaves a room of 200 - 16 = 184, the default. The "#" fill makes characters that were not
// written stand out.
struct NamesPass : Pass {
  std::string labels = std::string(200, '#');
  int ipos = 16;
  int names(const Bytes& bytes, int room = 184) {
    name(file("n.zvd", bytes));
    int kind = -2;
    maxwrd = room;
    OPENDA(run, kind, RealPtr(x.data()), maxwrd, true, ipos, labels.data());
    return kind;
  }
};

TEST(DataSheetInput, NamesPassTakesLabels) {
  Sheet s;
  s.version = "ZAVW703";
  std::vector<std::string> names = {"age", "v2", "twenty_characters_xy", "  ab", ""};
  // The fixed slot takes at most eight characters, so the full names are added to the finished
  // file by with_long_names.
  for (const std::string& n : names) s.variables.push_back(Variable::numeric(n.substr(0, 8), {1.0}));
  NamesPass t;
  t.run.SPECIFICATIONS.IVB = 0;
  EXPECT_EQ(t.names(test::with_long_names(zav_fixture::build_zvd(s), names)), -2);
  // Each name takes eight characters, so five names move the position by 40. Names are put in
  // capitals, cut or padded to eight, and keep their leading blanks; an empty name gives eight
  // blanks. The longest length, 20, is taken from the name before it is cut.
  EXPECT_EQ(t.ipos, 16 + 40);
  EXPECT_EQ(t.labels.substr(16, 40), "AGE     V2      TWENTY_C  AB            ");
  EXPECT_EQ(t.run.LongestVLabel, 20);
  EXPECT_FALSE(t.run.LabelsDiffer);  // without VARIABLES= no name is tested
  EXPECT_EQ(t.run.SPECIFICATIONS.IVB, 5);
  EXPECT_TRUE(t.lines().empty());
  EXPECT_FALSE(t.run.units.is_open(9));
}

TEST(DataSheetInput, NameSlotWithoutNul) {
  Bytes bytes = zav_fixture::build_zvd(d10());
  std::memcpy(bytes.data() + 176, "abcdefghi", 9);  // slot 1 filled to its last byte
  // The copy must stop at the slot's end without a NUL: the ninth character is dropped from the
  // label and the second name still follows at its own place.
  NamesPass t;
  t.names(bytes);
  EXPECT_EQ(t.labels.substr(16, 16), "ABCDEFGHV2      ");
  EXPECT_EQ(t.run.LongestVLabel, 8);
}

// Name j is compared with "V" and the number j, without regard to case. One deviation is enough,
// even in the last name. The longest length is 8 although these names are shorter, so 8 is its
// lower bound.
TEST(DataSheetInput, NamesPassComparesNamesWithVariableNumbers) {
  const struct {
    std::vector<std::string> names;
    bool differ;
  } rows[] = {
      {{"V1", "v2", "V3", "V4", "V5"}, false},
      {{"AGE", "V2", "V3", "V4", "V5"}, true},
      {{"V1", "V2", " v3", "V4", "V5"}, false},  // leading blanks are passed over
      {{"V1", "V2", "V3", "V4", "V6"}, true},
  };
  for (const auto& r : rows) {
    Sheet s;
    for (const std::string& n : r.names) s.variables.push_back(Variable::numeric(n, {1.0}));
    NamesPass t;
    t.run.SPECIFICATIONS.IVB = 5;
    t.names(zav_fixture::build_zvd(s));
    EXPECT_EQ(t.run.LabelsDiffer, r.differ) << r.names[0] << r.names[4];
    EXPECT_EQ(t.run.LongestVLabel, 8);
  }
}

TEST(DataSheetInput, NamesPassWarningsAndRoom) {
  Sheet s = d10();
  NamesPass t;
  // Five variables are asked for and the file has three. This only brings a warning and resets
  // IVB, and the error count stays 0.
  t.run.SPECIFICATIONS.IVB = 5;
  t.names(zav_fixture::build_zvd(s));
  EXPECT_EQ(t.lines(), (std::vector<std::string>{
                           "*** WARNING *** THE NUMBER OF VARIABLES TO READ HAS BEEN",
                           std::string(17, ' ') + "RESET TO THE NUMBER OF VARIABLES ON THE FILE,     3."}));
  EXPECT_EQ(t.run.SPECIFICATIONS.IVB, 3);
  EXPECT_EQ(t.run.NERR, 0);
  NamesPass u;
  // Three names need 24 characters, one more than the room given. The lack is reported through
  // maxwrd = -1, and the position doesn't move.
  u.names(zav_fixture::build_zvd(s), 23);
  EXPECT_EQ(u.maxwrd, -1);
  EXPECT_EQ(u.ipos, 16);
}

// Kinds 1 to 3 use that many single codes, so kind 1 ignores c2. Kind 4 is the range from c3 to
// c2, and kind 5 adds c1 to it. The character test works on a rounded value: 8.996 counts as 9,
// but 9.999 as 10, which begins with 1. Neither -9 nor 0.9 begins with 9. The character "*"
// matches no number.
TEST(MissingCodes, CellValues) {
  const double X = 1.0e30, M = 1.0e31, nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double v;
    int kind;
    double c1, c2, c3;
    char mc;
    double expected;
  } rows[] = {
      {1.0e35, 0, 0, 0, 0, '*', M},    {nan, 0, 0, 0, 0, '*', M},   {1.0e30, 0, 0, 0, 0, '*', 1.0e30},
      {5, 1, 5, 0, 0, '*', M},         {6, 1, 5, 6, 0, '*', 6},     {6, 2, 5, 6, 0, '*', M},
      {7, 3, 5, 6, 7, '*', M},         {7, 4, 0, 9, 7, '*', M},     {8.5, 4, 0, 9, 7, '*', M},
      {9, 4, 0, 9, 7, '*', M},         {6.9, 4, 0, 9, 7, '*', 6.9}, {3, 5, 3, 9, 7, '*', M},
      {8, 5, 3, 9, 7, '*', M},         {4, 5, 3, 9, 7, '*', 4},     {9, 0, 0, 0, 0, '9', M},
      {95, 0, 0, 0, 0, '9', M},        {900, 0, 0, 0, 0, '9', M},   {8.996, 0, 0, 0, 0, '9', M},
      {0.9, 0, 0, 0, 0, '9', 0.9},     {-9, 0, 0, 0, 0, '9', -9},   {19, 0, 0, 0, 0, '9', 19},
      {9.999, 0, 0, 0, 0, '9', 9.999}, {0, 0, 0, 0, 0, '0', M},     {0, 0, 0, 0, 0, '9', 0},
      {9, 0, 0, 0, 0, '*', 9},
  };
  for (const auto& r : rows)
    EXPECT_EQ(CHEKMISS(r.v, r.kind, X, r.c1, r.c2, r.c3, r.mc, ' ', '0'), r.expected)
        << r.v << " kind " << r.kind << " mc " << r.mc;
}

}  // namespace
}  // namespace zav
