// The caption's keywords and the expansion of a title template.
#include <gtest/gtest.h>

#include <cstring>

#include "diagram/dgm_caption.h"

// Pins the table by position as well as by name: p1 to p16 take the sixteen places 11 to 26, and
// nf stands at both 6 and 80, told apart only by the field each reads. An entry inserted earlier
// moves the later indexes.
TEST(CaptionKeywords, TableOrderAndFields) {
  const auto& k = dgm_keywords();
  ASSERT_EQ(k.size(), 85u);
  EXPECT_STREQ(k[0].keyword, "method");
  EXPECT_STREQ(k[11].keyword, "p1");
  EXPECT_STREQ(k[26].keyword, "p16");
  EXPECT_STREQ(k[27].keyword, "null");
  EXPECT_STREQ(k[51].keyword, "salpha");
  EXPECT_STREQ(k[52].keyword, "bdrho");
  EXPECT_STREQ(k[66].keyword, "scchi");
  EXPECT_STREQ(k[70].keyword, "funct");
  EXPECT_STREQ(k[77].keyword, "aic");
  EXPECT_STREQ(k[78].keyword, "nnn");
  EXPECT_STREQ(k[80].keyword, "nf");
  EXPECT_STREQ(k[83].keyword, "nardia");
  EXPECT_STREQ(k[84].keyword, "fname");
  EXPECT_EQ(k[6].intField, &DgmSettingsRecord::nf);
  EXPECT_EQ(k[80].intField, &DgmSettingsRecord::nf2);
  // Each field is named once (nf's two entries name two fields).
  for (int a = 0; a < 84; ++a)
    for (int b = a + 1; b < 84; ++b) {
      // Null pointers are skipped, since entries of another kind would otherwise compare equal.
      if (k[a].intField) {
        EXPECT_NE(k[a].intField, k[b].intField) << a << " " << b;
      }
      if (k[a].doubleField) {
        EXPECT_NE(k[a].doubleField, k[b].doubleField) << a << " " << b;
      }
    }
}

TEST(CaptionExpansion, DefaultTemplateWorkedExample) {
  DgmSettingsRecord r;
  r.chi = 9.876;
  r.p1 = 0.0789;
  r.cfi = 0.98;
  r.rmsea = 0.051;
  EXPECT_EQ(ExpandDiagramTitle(r, kDefaultDiagramTitle, "model1.zvg"),
            "Figure X: ZAV 6 model1.zvg Chi Sq.=9.88 P=0.08 CFI=0.98 RMSEA=0.05");
}

TEST(CaptionExpansion, LongestKeywordWins) {
  DgmSettingsRecord r;
  r.p1 = 0.0789;
  r.p10 = 0.25;
  r.p16 = 0.5;
  r.ndfm = 4;
  r.ndfha = 9;
  r.rc = 1.5;
  r.rchi = 3.25;
  r.rcfi = 0.97;
  r.bbnn = 0.8;
  r.ybrcf = 4.75;
  r.aglsa = 0.55;
  r.rbbnn = 0.7;
  r.radff = 1.25;
  r.nf = 7;
  r.nf2 = 2;
  // \p10 must not be read as \p1 with a 0 behind it, which would give 0.080. \nf prints 7 from the
  // earlier table entry, not the 2 of nf2, and \p1x leaves its x as plain text.
  EXPECT_EQ(ExpandDiagramTitle(r,
                               "\\p10 \\p16 \\ndfm \\ndfha \\rchi \\rcfi \\bbnn \\ybrcf \\aglsa \\rbbnn "
                               "\\radff \\nf \\p1x",
                               ""),
            "0.25 0.50 4 9 3.25 0.97 0.80 4.75 0.55 0.70 1.25 7 0.08x");
}

TEST(CaptionExpansion, BackslashesAndLength) {
  DgmSettingsRecord r;
  r.chi = 1.0;
  EXPECT_EQ(ExpandDiagramTitle(r, "x\\", ""), "x");
  // An unknown word loses only its backslash.
  EXPECT_EQ(ExpandDiagramTitle(r, "\\zz", ""), "zz");
  std::string many;
  // Each \chi becomes the four characters 1.00, so 500 of them make 2000.
  for (int i = 0; i < 500; ++i) many += "\\chi";
  EXPECT_EQ(ExpandDiagramTitle(r, many, "").size(), 2000u);
  r.chi = 1e300;  // far longer than any fixed buffer
  // 1e300 has 301 digits before the point, and .00 adds three.
  EXPECT_EQ(ExpandDiagramTitle(r, "\\chi", "").size(), 301u + 3u);
}
