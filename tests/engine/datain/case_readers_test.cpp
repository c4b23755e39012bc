// REDFMT against gfortran reads of the same records (the compiled entries
// are what GETFMT gives for the format shown); REDFRE and GETFLD on free
// format; the Gw.d input conversion.
#include "datain/case_readers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string_view>

#include "datain/data_format.h"
#include "datain/numeric_field.h"
#include "datain_fixture.h"

namespace zav {
namespace {

// The value the readers store both for a missing field and for one that cannot be read as a
// number, so callers cannot tell the two apart.
constexpr double kMiss = 1.0e30;
constexpr int kUnit = 30;

// One data file opened on kUnit together with the record buffer. Successive calls of fixed or free
// on the same object read successive cases, because the position in the file and the buffer carry
// over.
struct Reader : test::ListingRun {
  std::string rec;
  explicit Reader(const std::string& text, char mc = '*') {
    run.SPECIFICATIONS.MissingChar = mc;
    const std::string p = text_file("data.txt", text);
    EXPECT_TRUE(run.units.open(kUnit, p, UnitStatus::Old));
  }
  // Compiles the format afresh on each call and then reads one case with it. The values start at
  // -1, so an element the reader leaves alone is recognisable.
  std::vector<double> fixed(const std::string& format, int nvar, int& ieof) {
    std::vector<std::int32_t> kod(5 * (nvar + 1));
    int ierr = 0;
    GETFMT(run, format, nvar, kRecordLimit, kod.data(), ierr);
    EXPECT_EQ(ierr, 0) << format;
    std::vector<double> x(nvar, -1.0);
    REDFMT(run, x.data(), nvar, kUnit, rec, kod.data(), ieof);
    return x;
  }
  // Reads one case in free format; as in fixed, -1 marks the elements that were not reached when
  // the case ended early.
  std::vector<double> free(int nvar, int& ieof) {
    std::vector<double> x(nvar, -1.0);
    REDFRE(run, x.data(), nvar, kUnit, rec, kRecordLimit, ieof);
    return x;
  }
};

TEST(CaseReaders, FixedFormatFields) {
  // A field without a point takes its decimals from the format: 12345 under F5.2 is 123.45. A
  // point in the field overrides that. BZ turns blanks into zeros, so "1 2  " is 10200 and gives
  // 102. The scale factor 2P divides by 100 only when the field has no exponent: 300 becomes 3,
  // but 3E2 stays 300.
  const struct {
    const char* record;
    const char* format;
    double value;
  } rows[] = {
      // gfortran 12, READ(record, format) x
      {"12345", "(F5.2)", 123.45}, {"1.5  ", "(F5.2)", 1.5},     {"1 2  ", "(BZ,F5.2)", 102.0},
      {"  300", "(2PF5.0)", 3.0},  {"  3E2", "(2PF5.0)", 300.0}, {" 15E1", "(F5.2)", 1.5},
      {" -1D2", "(G5.1)", -10.0},  {"  1 2", "(F5.0)", 12.0},    {"1.5+3", "(I5)", 1500.0},
      {"    .", "(F5.0)", 0.0},    {" 1.5E", "(F5.0)", kMiss},   {"1.2.3", "(F5.0)", kMiss},
      {"9*   ", "(F5.0)", kMiss},  {"*    ", "(F5.0)", kMiss},   {"  *  ", "(F5.0)", kMiss},
      {"*999 ", "(F5.0)", kMiss},  {"     ", "(F5.0)", 0.0},
  };
  for (const auto& r : rows) {
    Reader t(std::string(r.record) + "\n");
    // Starts at a value other than the expected 0, so the check also proves that the reader sets
    // the code.
    int ieof = -1;
    const std::vector<double> x = t.fixed(r.format, 1, ieof);
    EXPECT_EQ(ieof, 0) << r.record;
    EXPECT_EQ(x[0], r.value) << r.record << " " << r.format;
  }
}

TEST(CaseReaders, FixedFormatMissingCharacters) {
  // The missing character counts only as the first nonblank character of a field: with 9 as the
  // mark, 95 is missing and 59 is a number. A letter matches in either case. A blank mark applies
  // to a wholly blank field, which otherwise reads as 0.
  const struct {
    const char* record;
    char mc;
    double value;
  } rows[] = {
      {"  95", '9', kMiss}, {"  59", '9', 59.0}, {"  x1", 'X', kMiss}, {"  X1", 'X', kMiss},
      {"    ", ' ', kMiss}, {"  12", ' ', 12.0}, {"    ", '*', 0.0},
  };
  for (const auto& r : rows) {
    Reader t(std::string(r.record) + "\n", r.mc);
    int ieof = -1;
    EXPECT_EQ(t.fixed("(F4.0)", 1, ieof)[0], r.value) << r.record << " mc " << r.mc;
  }
}

TEST(CaseReaders, FixedFormatCasesAndEnd) {
  Reader t("1 2\n3 4\nEND\n");
  int ieof = -1;
  EXPECT_EQ(t.fixed("(2F2.0)", 2, ieof), (std::vector<double>{1, 2}));
  EXPECT_EQ(ieof, 0);
  EXPECT_EQ(t.fixed("(2F2.0)", 2, ieof), (std::vector<double>{3, 4}));
  // END in the first field gives code 1, the same code as the physical end of the file in the next
  // call.
  t.fixed("(2F2.0)", 2, ieof);
  EXPECT_EQ(ieof, 1);
  t.fixed("(2F2.0)", 2, ieof);
  EXPECT_EQ(ieof, 1);  // end of file

  // A case over two records, then trailing slashes.
  Reader u("11\n22\n\n\n33\n44\n\n\n");
  // The slashes make each case four records long: two with data and two passed over at the end. If
  // the trailing slashes were ignored, the second call would start on a blank record and read 0
  // instead of 33.
  EXPECT_EQ(u.fixed("(F2.0/F2.0//)", 2, ieof), (std::vector<double>{11, 22}));
  EXPECT_EQ(u.fixed("(F2.0/F2.0//)", 2, ieof), (std::vector<double>{33, 44}));
  EXPECT_EQ(ieof, 0);
  // "END" in a later field is an invalid number.
  Reader v("1 END\n");
  EXPECT_EQ(v.fixed("(F2.0,F4.0)", 2, ieof), (std::vector<double>{1, kMiss}));
}

TEST(CaseReaders, FreeFormatFields) {
  // Two commas in a row enclose an empty field, which is 0 unless the missing character is blank.
  // 3*5 stands for three fives and 2* for two empty fields. An exponent letter may be followed by
  // blanks before its digits, so "1.5E 3" is 1500. A comma at the end of a record adds no empty
  // field. A slash ends the case and leaves the remaining variables missing. Fields of up to 30
  // characters are converted; at 31 the value is missing.
  const struct {
    const char* text;
    char mc;
    std::vector<double> values;
  } rows[] = {
      {"1,,3\n", '*', {1, 0, 3}},
      {"1,,3\n", ' ', {1, kMiss, 3}},
      {"3*5\n", '*', {5, 5, 5}},
      {"2* 7\n", '*', {0, 0, 7}},
      {"1.5E 3 2 3\n", '*', {1500, 2, 3}},
      {"1 2\n3\n", '*', {1, 2, 3}},
      {"1,\n2 3\n", '*', {1, 2, 3}},
      {",2,3\n", '*', {0, 2, 3}},
      {"1/\n", '*', {1, kMiss, kMiss}},
      {"1 2 /\n", '*', {1, 2, kMiss}},
      {"1 * 3\n", '*', {1, kMiss, 3}},
      {"1\t2\t3\n", '*', {1, 2, 3}},
      {"1 x 3\n", 'X', {1, kMiss, 3}},
      {"1 2 3;\n", '*', {1, 2, 3}},
      {"1 2 3E1E2\n", '*', {1, 2, kMiss}},
      {"1 END 3\n", '*', {1, kMiss, 3}},
      {"1,2,3\n", ',', {kMiss, 3, -1}},  // the comma is the missing mark: "1,2,3" is one field
      {"1 1234567890123456789012345678901 3\n", '*', {1, kMiss, 3}},
      {"1 123456789012345678901234567890 3\n", '*', {1, 123456789012345678901234567890.0, 3}},
  };
  for (const auto& r : rows) {
    Reader t(r.text, r.mc);
    int ieof = -1;
    const std::vector<double> x = t.free(3, ieof);
    // The -1 in third place is a marker for this branch, not an expected value. The 3 in second
    // place is not compared either, since the case breaks off after its first field.
    if (r.values[2] == -1) {  // one field and then the end of the file
      EXPECT_EQ(x[0], r.values[0]) << r.text;
      EXPECT_EQ(ieof, 1) << r.text;
      continue;
    }
    EXPECT_EQ(ieof, 0) << r.text;
    EXPECT_EQ(x, r.values) << r.text;
  }
}

TEST(CaseReaders, FreeFormatCasesStartOnNewRecords) {
  // What is left of a record after the last variable is dropped, but a case that is still short
  // runs on into the next record.
  Reader t("1 2 3 4\n5 6\n\n7\n8 9\nEND\n");
  int ieof = -1;
  EXPECT_EQ(t.free(2, ieof), (std::vector<double>{1, 2}));  // 3 and 4 are passed over
  EXPECT_EQ(t.free(2, ieof), (std::vector<double>{5, 6}));
  EXPECT_EQ(t.free(2, ieof), (std::vector<double>{7, 8}));  // blank records are passed over
  t.free(2, ieof);
  EXPECT_EQ(ieof, 1);  // END
  Reader u("1 2\n3");
  EXPECT_EQ(u.free(2, ieof), (std::vector<double>{1, 2}));
  // The missing newline and the unfinished case lead to the end code, not to a case padded with
  // missing values.
  u.free(2, ieof);
  EXPECT_EQ(ieof, 1);  // end of file within the case
}

TEST(CaseReaders, OverlongFreeFormatRecordSkipsItsCase) {
  std::string text = "1 2 3\n";
  std::string longrec;
  while (longrec.size() < 1100) longrec += "9 ";
  // The long record has 1100 characters, over the limit of 1024. It costs only its own case,
  // reported as code 2, and the next call picks up at 4 5 6.
  text += longrec + "\n4 5 6\n";
  Reader t(text);
  int ieof = -1;
  EXPECT_EQ(t.free(3, ieof), (std::vector<double>{1, 2, 3}));
  t.free(3, ieof);
  EXPECT_EQ(ieof, 2);
  EXPECT_EQ(t.free(3, ieof), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(ieof, 0);
  // A record of exactly 1024 characters is read whole, also with CRLF.
  std::string exact = std::string(1021, ' ') + "7 8\r\n";
  // 1021 blanks and the three characters of "7 8" make exactly 1024, so counting the carriage
  // return would push the record over the limit.
  Reader u(exact);
  EXPECT_EQ(u.free(2, ieof), (std::vector<double>{7, 8}));
  EXPECT_EQ(ieof, 0);
}

TEST(CaseReaders, GetFieldPositions) {
  Reader t("  12,  ab 3*4 ,\n,6\n");
  const char seps[2] = {',', '\t'}, miss[2] = {'*', '*'};
  // With the end of the last field set to the record limit, nothing remains to scan, so the first
  // GETFLD call fetches a record.
  FreeField field{false, 0, 0, kRecordLimit, 0};
  // References, so that each check below sees what the latest call wrote into the structure.
  const int &ieof = field.IEOF, &fstart = field.FSTART, &fend = field.FEND, &repeat = field.REPEAT;
  GETFLD(t.run, kUnit, seps, t.rec, kRecordLimit, miss, field, false);
  // Positions count from 1 and include both ends: 12 stands in columns 3 and 4, after two blanks.
  EXPECT_EQ(std::make_pair(fstart, fend), std::make_pair(3, 4));
  // -1 means that the field had no repeat count.
  EXPECT_EQ(repeat, -1);
  GETFLD(t.run, kUnit, seps, t.rec, kRecordLimit, miss, field, false);
  EXPECT_EQ(std::make_pair(fstart, fend), std::make_pair(8, 9));
  GETFLD(t.run, kUnit, seps, t.rec, kRecordLimit, miss, field, false);
  EXPECT_EQ(std::make_pair(fstart, fend), std::make_pair(13, 13));
  // For 3*4 the position is that of the 4 alone, and the count is the number of copies still to
  // come after this one.
  EXPECT_EQ(repeat, 2);
  GETFLD(t.run, kUnit, seps, t.rec, kRecordLimit, miss, field, false);
  // The comma ending record 1 is consumed; record 2 counts as a separator
  // seen, so its leading comma ends an empty field.
  EXPECT_EQ(std::make_pair(fstart, fend), std::make_pair(1, 0));
  EXPECT_EQ(ieof, 0);
  GETFLD(t.run, kUnit, seps, t.rec, kRecordLimit, miss, field, false);
  EXPECT_EQ(std::make_pair(fstart, fend), std::make_pair(2, 2));
  GETFLD(t.run, kUnit, seps, t.rec, kRecordLimit, miss, field, false);
  EXPECT_EQ(ieof, 1);
}

// REDFRE's rules spelled out over GETFLD, field by field, and the general
// conversion: what the reader's in-place reading of plain numbers must
// give for every record.
void free_by_fields(test::ListingRun& t, double* X, int NVAR, int unit, std::string& REC, int& IEOF) {
  IEOF = 0;
  const char m = static_cast<char>(t.run.SPECIFICATIONS.MissingChar);
  // A capital letter is paired with its lower-case form; any other character is entered twice.
  const char miss[2] = {m, m >= 'A' && m <= 'Z' ? static_cast<char>(m - 'A' + 'a') : m};
  char seps[2] = {',', '\t'};
  // A missing character that is also a separator loses its role as separator: its place is taken
  // by the other one, so with a comma as the mark only tabs separate.
  if (miss[0] == ',') seps[0] = '\t';
  if (miss[0] == '\t') seps[1] = ',';
  const double empty_value = m == ' ' ? kMiss : 0.0;
  // GETFLD gets the record as a buffer of fixed length, so it must have kRecordLimit characters
  // before the first call.
  if (static_cast<int>(REC.size()) < kRecordLimit) REC.resize(kRecordLimit, ' ');
  FreeField f;
  // Marks the record as used up, so that each case begins on a new one.
  f.FEND = kRecordLimit;
  for (int i = 1; i <= NVAR; ++i) {
    // After 3*5 the first variable holds 5 and REPEAT is 2, so the next two copy their neighbour
    // without a call of GETFLD. Copies left over at the end of the case are lost with f.
    if (f.REPEAT > 0) {
      X[i - 1] = X[i - 2];
      --f.REPEAT;
      continue;
    }
    f.ISMISS = false;
    f.IEOF = 0;
    GETFLD(t.run, unit, seps, REC, kRecordLimit, miss, f, i == NVAR);
    // A positive code gives up the case: the values already stored stay, and the caller must not
    // use them.
    if (f.IEOF > 0) {
      IEOF = f.IEOF;
      return;
    }
    // -1 is the slash. The case itself is valid, so IEOF stays 0 and this variable and all after
    // it become missing.
    if (f.IEOF == -1) {
      std::fill(X + (i - 1), X + NVAR, kMiss);
      return;
    }
    // An empty field is reported as an end before its start, for example 1 and 0.
    const bool empty = f.FEND < f.FSTART;
    // Only the first field can end the data, and just three characters are compared, so a longer
    // word beginning with END does so too.
    if (i == 1 && !empty && REC.compare(f.FSTART - 1, 3, "END") == 0) {
      IEOF = 1;
      return;
    }
    double v = 0.0;
    const int length = f.FEND - f.FSTART + 1;
    // The order matters: the missing mark is tested before the conversion, because a field such as
    // 9 may be both the mark and a valid number. A field that is too long or fails to convert ends
    // up missing as well.
    X[i - 1] = f.ISMISS ? kMiss
               : empty  ? empty_value
               : length <= 30 && convert_numeric_field_general(
                                     std::string_view(REC).substr(f.FSTART - 1, length), 0, 0, false, v)
                   ? v
                   : kMiss;
  }
}

TEST(CaseReaders, InPlaceReadingOfFreeFieldsMatchesTheFieldRules) {
  // Random records of plain numbers mixed with every other kind of field
  // and separator, read case after case by REDFRE and by the field rules
  // over GETFLD: the same values (bit for bit), end codes and records.
  const std::vector<std::string> words = {"1",
                                          "-0.5",
                                          "+2.25",
                                          "12345.6789",
                                          "0.1234567",
                                          "-.5",
                                          "5.",
                                          ".",
                                          "-",
                                          "+",
                                          "1.2.3",
                                          "1-2",
                                          "3*4",
                                          "2*",
                                          "1.5E3",
                                          "1.5e-3",
                                          "2D2",
                                          "1.5E",
                                          "*",
                                          "*7",
                                          "9",
                                          "x1",
                                          "END",
                                          "1234567890123456",
                                          "0000000000000000001.5",
                                          "-999.9999999",
                                          "1;",
                                          "/",
                                          "7/",
                                          ",",
                                          ",,",
                                          "\t",
                                          "1,2",
                                          "  ",
                                          "123456789012345678901234567890123",
                                          "1e400",
                                          "4;5"};
  // A fixed seed makes the records the same in every run, so a reported case number can be
  // reproduced.
  std::mt19937_64 gen(20261225);
  // Beyond the plain marks, these include characters that collide with other roles: a digit, the
  // minus sign, a letter with two cases, and the comma that otherwise separates fields.
  for (char mc : {'*', ' ', '9', '-', 'X', ','}) {
    std::string text;
    for (int r = 0; r < 400; ++r) {
      // Zero to eight words; zero gives an empty record, which both ways of reading must pass
      // over.
      const int n = static_cast<int>(gen() % 9);
      std::string line;
      for (int k = 0; k < n; ++k) {
        line += words[gen() % words.size()];
        line += gen() % 4 == 0 ? "  " : " ";
      }
      text += line + (gen() % 8 == 0 ? "\r\n" : "\n");
    }
    // Each reader has its own run and record buffer, so a difference in how far one of them reads
    // shows up in the cases that follow.
    Reader a(text, mc), b(text, mc);
    for (int c = 0; c < 1000; ++c) {
      // The number of variables changes from case to case, so cases end within records and also
      // run over several.
      const int nvar = 1 + static_cast<int>(gen() % 7);
      int ia = -9, ib = -9;
      std::vector<double> xa(static_cast<std::size_t>(nvar), -1.0), xb(static_cast<std::size_t>(nvar), -1.0);
      REDFRE(a.run, xa.data(), nvar, kUnit, a.rec, kRecordLimit, ia);
      free_by_fields(b, xb.data(), nvar, kUnit, b.rec, ib);
      ASSERT_EQ(ia, ib) << "case " << c << " missing character " << mc;
      if (ia != 0) {
        // Code 1 ends the comparison for this missing character; after any other nonzero code the
        // values are undefined and only the next case is compared.
        if (ia == 1) break;
        continue;
      }
      for (int i = 0; i < nvar; ++i)
        ASSERT_EQ(
            std::memcmp(&xa[static_cast<std::size_t>(i)], &xb[static_cast<std::size_t>(i)], sizeof(double)),
            0)
            << "case " << c << " variable " << i + 1 << ": " << xa[static_cast<std::size_t>(i)] << " against "
            << xb[static_cast<std::size_t>(i)] << ", missing character " << mc;
    }
  }
}

TEST(NumericField, GwdInputRules) {
  // d is the number of implied decimals, k the scale factor, and bz reads blanks as zeros. A sign
  // after digits starts an exponent without a letter: " 1+ 2" is 1 x 10^2. An exponent without
  // digits is an error, but with bz the blank in "1.5E " supplies a zero. In "1.5e-3" the point
  // cancels d = 3 and the exponent cancels k = 2.
  const struct {
    const char* field;
    int d, k;
    bool bz;
    bool ok;
    double value;
  } rows[] = {
      {"12345", 2, 0, false, true, 123.45}, {"1 2  ", 2, 0, true, true, 102.0},
      {"  300", 0, 2, false, true, 3.0},    {"  3E2", 0, 2, false, true, 300.0},
      {" 15E1", 2, 0, false, true, 1.5},    {" -1D2", 1, 0, false, true, -10.0},
      {"    -", 0, 0, false, true, 0.0},    {"   E5", 0, 0, false, true, 0.0},
      {" 1+ 2", 0, 0, false, true, 100.0},  {"1.E-1", 0, 0, false, true, 0.1},
      {"  1d2", 0, 0, false, true, 100.0},  {" +.5 ", 0, 0, false, true, 0.5},
      {"   1-", 0, 0, false, false, 0.0},   {"  1E+", 0, 0, false, false, 0.0},
      {"1.2.3", 0, 0, false, false, 0.0},   {"1.5E ", 0, 0, true, true, 1.5},
      {"1e999", 0, 0, false, false, 0.0},   {"0.1", 0, 0, false, true, 0.1},
      {"abc", 0, 0, false, false, 0.0},     {"1.5e-3", 3, 2, false, true, 0.0015},
  };
  for (const auto& r : rows) {
    // A preset that no row expects: a failed conversion must leave the caller's variable as it
    // was.
    double v = -7.0;
    EXPECT_EQ(convert_numeric_field(r.field, r.d, r.k, r.bz, v), r.ok) << r.field;
    if (r.ok)
      EXPECT_EQ(v, r.value) << r.field;
    else
      EXPECT_EQ(v, -7.0) << r.field;
  }
}

// Every value must be the correctly rounded double of its decimal text,
// whether it is short enough for the quick product by a power of ten or
// not. The expected values are the compiler's own conversions of the same
// literals (correctly rounded); the 16-digit odd integer lies halfway
// between two doubles and rounds to the even one.
TEST(NumericField, CorrectlyRoundedAcrossDigitsAndExponents) {
  // The rows lie on both sides of limits of the double format: 1E22 is the largest power of ten
  // held exactly and 1E23 is not, while 4.9E-324 and 1.7976931348623157E308 are the smallest and
  // largest positive values. Leading zeros must not count as significant digits.
  const struct {
    const char* field;
    double value;
  } rows[] = {
      {"0.1234", 0.1234},
      {"-2.7183", -2.7183},
      {"0.3", 0.3},
      {"123456789012345", 123456789012345.0},
      {"9007199254740993", 9007199254740992.0},
      {"1234567890123456789", 1234567890123456789.0},
      {"1E22", 1e22},
      {"1E23", 1e23},
      {"0.000000000000000000000001", 1e-24},
      {"123.456D-20", 123.456e-20},
      {"4.9E-324", 4.9e-324},
      {"1.7976931348623157E308", 1.7976931348623157e308},
      {"-000000000000000000012.5", -12.5},
      {"-0", -0.0},
  };
  for (const auto& r : rows) {
    double v = -7.0;
    ASSERT_TRUE(convert_numeric_field(r.field, 0, 0, false, v)) << r.field;
    EXPECT_EQ(v, r.value) << r.field;
    // -0.0 and 0.0 compare equal, so only the sign bit shows that the minus of "-0" survives.
    EXPECT_EQ(std::signbit(v), std::signbit(r.value)) << r.field;
  }
}

}  // namespace
}  // namespace zav
