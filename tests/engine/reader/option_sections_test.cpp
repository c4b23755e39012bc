// /PRINT, /TECHNICAL and /OUTPUT: their keywords, limits and messages.
#include <gtest/gtest.h>

#include <string>

#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;

// Reads the section header that begins `text` and parses the section.
void parse(ReaderRun& r, void (*parser)(zav::Run&)) {
  // The parsers start after their section's header, so READIN has to take the header record first.
  READIN(r.run());
  parser(r.run());
}

TEST(Print, SevenUnknownKeywordsAreGated) {
  // Seven statements with two errors each give 14 errors. Each message has its own counter, so
  // both stop at five and the notice of suppression appears twice.
  std::string text = "/PRINT\n";
  for (int i = 0; i < 7; ++i) text += "XX=YES;\n";
  text += "/END\n";
  ReaderRun r(text);
  parse(r, PRTOUT);
  zav::Run& run = r.run();
  // NERR goes up once for the section, not once for each message.
  EXPECT_EQ(run.NERR, 1);
  // The parser reads on to the next header and leaves that section's number in ISEC, here the one
  // of /END.
  EXPECT_EQ(run.ISEC, 32);
  EXPECT_EQ(r.count_lines(" *** ERROR IN PRINT SECTION"), 1);
  // Each unknown keyword gives the invalid-keyword error, and its value,
  // read as a keyword, the missing "=" error: both at most five times.
  EXPECT_EQ(r.count_lines("          ERROR: INVALID KEYWORD FOUND, CHECK THE FIRST THREE CHARACTERS"), 5);
  EXPECT_EQ(r.count_lines("          ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""), 5);
  EXPECT_EQ(r.count_lines(" *** THE FOLLOWING  ERROR  HAS BEEN PRINTED  5 TIMES."), 2);
  EXPECT_EQ(r.count_lines(" *** ANY ADDITIONAL ONES WILL BE BE SUPPRESSED."), 2);
}

// Commas separate keywords as well as semicolons do, and the end of a line closes a statement.
// DIGITS=12 is brought down to 7, and the later COR=NO overrides CORRELATION=YES. Keywords without
// a value, such as ZVI and PA, are no error here.
TEST(Print, KeywordsAndLimits) {
  ReaderRun r(
      "/PRINT\n"
      "LINESIZE=100; DIGITS=12; COVARIANCE=YES,CORRELATION=YES;\n"
      "COR=NO; EFFECT=YES; RELIABILITY=YES; RETEST='my.zav';\n"
      "TABLE=COMPACT; FIT=ALL; WPAR=MAYBE; ZVI; PR=YES; KO=NO;\n"
      "LMTEST=YES ! no semicolon, the line ends\n"
      "PA\n"
      "/END\n");
  parse(r, PRTOUT);
  const PrintSettings& p = r.run().PRTINF;
  EXPECT_EQ(r.run().NERR, 0) << r.report_text();
  EXPECT_EQ(p.JPROUT, 1);
  EXPECT_EQ(p.JDIGIT, 7);
  EXPECT_EQ(p.JPRCOV, 1);
  EXPECT_EQ(p.JPRCOR, 0);
  EXPECT_EQ(p.JEFFCT, 1);
  EXPECT_EQ(p.IRELPR, -1);
  EXPECT_EQ(p.IRTEST, 1);
  EXPECT_EQ(ReaderRun::rstrip(p.RetestFileName), "my.zav");
  EXPECT_EQ(p.JTABLE, 2);
  EXPECT_EQ(p.JFIT, 1);
  EXPECT_EQ(p.JWDIFF, 2);
  EXPECT_EQ(p.KeepInterfaceFile, -1);
  EXPECT_EQ(p.JPOSTP, 1);
  EXPECT_EQ(p.IRLM, 1);
  EXPECT_EQ(p.JPARA, 0);
}

TEST(Print, SecondRetestAndLaterGroups) {
  ReaderRun r("/PRINT\nRETEST='a.zav'; LINESIZE=132;\n/PRINT\nRETEST='b.zav'; EFFECT=YES;\n/END\n");
  zav::Run& run = r.run();
  parse(r, PRTOUT);
  run.IGROUP = 2;  // a later group adds to the settings
  // No READIN is needed here: the first PRTOUT stopped at the second /PRINT header and has already
  // taken it.
  PRTOUT(run);
  EXPECT_EQ(r.count_lines(" *** NOTE *** THE RETEST OPTION IS ALREADY ACTIVE."), 1);
  // The first RETEST file stays and the second gives only a note, while EFFECT from the same later
  // section is still added.
  EXPECT_EQ(ReaderRun::rstrip(run.PRTINF.RetestFileName), "a.zav");
  EXPECT_EQ(run.PRTINF.JEFFCT, 1);
  EXPECT_EQ(run.PRTINF.JPROUT, 0);
  EXPECT_EQ(run.NERR, 0);
}

TEST(Technical, LimitsAndSwitches) {
  ReaderRun r(
      "/TECHNICAL\n"
      "ITER=5000; HITER=5000; EITER=20; CONV=0.0001; TOL=0.5E-7;\n"
      "ST=ELL,AGLS; CV=M,FR; WT=C; OP=LI; LI=NO; CI=95; CL=5; MO=YES;\n"
      "/END\n");
  parse(r, HITECH);
  zav::Run& run = r.run();
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  // ITER is cut to 1000, but HITER keeps the same 5000, so the limit is not shared.
  EXPECT_EQ(run.TECH.ITENOR, 1000);
  EXPECT_EQ(run.TECH.ITRHET, 5000);
  EXPECT_EQ(run.TECH.ITRELP, 20);
  // Exact comparison works because the value read and the float literal must round to the same
  // float.
  EXPECT_EQ(run.TECH.CONVCR, 1.0e-4f);
  EXPECT_EQ(run.TECH.TOL, 0.5e-7f);
  EXPECT_EQ(run.TECH.ARBELP, 1);
  EXPECT_EQ(run.TECH.ARBADF, 1);
  EXPECT_EQ(run.CVSWM, -1);
  EXPECT_EQ(run.CVSWFR, -1);
  EXPECT_EQ(run.WTSWC, -1);
  EXPECT_EQ(run.LIUCHS, 1);
  EXPECT_EQ(run.ADFSIZ, 0);
  EXPECT_EQ(run.TECH.CILEVL, 95);
  EXPECT_EQ(run.TECH.MINCLS, 5);
  EXPECT_EQ(run.TECH.MODERA, -1);
}

TEST(Technical, Errors) {
  // CI=80 lies just below the accepted 81 to 99. TOL refuses both 0 and 1, so its range is open at
  // both ends. Each line must count as one error.
  struct Case {
    const char* line;
    std::vector<std::string> messages;
  } cases[] = {
      {"CI=80;",
       {" *** ERROR *** CONFIDENCE INTERVAL MUST BE AN INTEGER IN THE",
        "               RANGE (81,99) WHILE YOURS IS  80"}},
      {"TOL=1;", {"               ERROR: A FRACTION BETWEEN ZERO AND ONE WAS EXPECTED"}},
      {"TOL=0;", {"               ERROR: A FRACTION BETWEEN ZERO AND ONE WAS EXPECTED"}},
      {"ITER; CONV=2;", {"          ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""}},
      {"XY=3;", {"          ERROR: INVALID KEYWORD, CHECK FIRST TWO CHARACTERS"}},
  };
  for (const Case& c : cases) {
    ReaderRun r(std::string("/TECH\n") + c.line + "\n/END\n");
    parse(r, HITECH);
    EXPECT_EQ(r.run().NERR, 1) << c.line;
    for (const std::string& m : c.messages)
      EXPECT_EQ(r.count_lines(m), 1) << c.line << "\n" << r.report_text();
  }
  ReaderRun r("/TECH\nITER; CONV=2;\n/END\n");
  parse(r, HITECH);
  EXPECT_EQ(r.run().TECH.CONVCR, 2.0f);  // the next keyword after the ";"
  // The failed statements leave the confidence level at its default of 90.
  EXPECT_EQ(r.run().TECH.CILEVL, 90);
}

// UNKNOWN gives no error and switches on the univariate item, because a keyword is matched by its
// leading letters only.
TEST(Output, ItemsFileAndMessages) {
  ReaderRun r("/OUTPUT\nPARAMETERS; SE; CODEBOOK; UNKNOWN; DATA='res.dat';\nME=LAST; EFFECTS;\n/END\n");
  zav::Run& run = r.run();
  parse(r, INFSYN);
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  EXPECT_EQ(run.item(OUT_PARAMETERS), 1);
  EXPECT_EQ(run.item(OUT_STANDARD_ERRORS), 1);
  EXPECT_EQ(run.item(OUT_CODEBOOK), 1);
  EXPECT_EQ(run.item(OUT_COVARIANCE), 0);
  EXPECT_EQ(run.item(OUT_UNIVARIATE), 1);
  EXPECT_EQ(run.item(OUT_LAST_METHOD), 1);
  EXPECT_EQ(run.item(OUT_EFFECTS), 1);
  EXPECT_EQ(run.item(OUT_LISTING), 0);
  EXPECT_EQ(ReaderRun::rstrip(run.OutputDataFile), "res.dat");

  ReaderRun all("/OUTPUT\nALL; COVARIANCE MATRIX;\nPARAMETERS\n/END\n");
  parse(all, INFSYN);
  // ALL switches on items 1 to 16 but not the listing, which has to be asked for by name. Without
  // DATA= the file is ZAVOUT.DAT.
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(all.run().item(k), 1) << k;
  EXPECT_EQ(all.run().item(OUT_LISTING), 0);
  EXPECT_EQ(ReaderRun::rstrip(all.run().OutputDataFile), "ZAVOUT.DAT");
  EXPECT_EQ(all.count_lines(" *** WARNING *** KEYWORD MAY NOT BE ENDED WITH A \";\""), 1);
  EXPECT_EQ(all.run().NERR, 0);

  ReaderRun bad("/OUTPUT\nXYZ; LISTING;\n/END\n");
  parse(bad, INFSYN);
  EXPECT_EQ(bad.run().NERR, 1);
  EXPECT_EQ(bad.count_lines(" *** ERROR *** UNDEFINED KEYWORD FOUND."), 1);
  EXPECT_EQ(bad.count_lines("               CONSULT YOUR MANUAL FOR CORRECT KEYWORD."), 1);
  // An undefined keyword does not end the section: LISTING after it is still read.
  EXPECT_EQ(bad.run().item(OUT_LISTING), 1);
}

}  // namespace
}  // namespace zav
