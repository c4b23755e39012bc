// The specifications of variables and links: construction, the code-name
// rules, the link categories, and their stored bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/diagram_archive.h"
#include "common/diagram_components.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& b, std::initializer_list<int> bytes) {
  for (int v : bytes) b.push_back(static_cast<std::uint8_t>(v));
}
// Writes the low byte first. The cast to unsigned keeps the shift free of sign extension for
// negative values.
void append_i32(Bytes& b, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
// Uses the one-byte length form, so it fits only texts of at most 254 characters;
// ArchiveText.LengthPrefixes shows the longer forms.
void append_text(Bytes& b, const std::string& s) {
  b.push_back(static_cast<std::uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// -999.0 as an IEEE double, little-endian: 0xC08F380000000000.
void append_no_value(Bytes& b) { append(b, {0x00, 0x00, 0x00, 0x00, 0x00, 0x38, 0x8F, 0xC0}); }

}  // namespace

TEST(VarianceSpec, ConstructionFromNumberAndKindWord) {
  // The kind comes from the first letter of the word, and the label, code name and variance name
  // are built from that letter and the number.
  const CZAVDgmVarianceSpec e(3, "E_Variable");
  EXPECT_EQ(e.GetKind(), 2);
  EXPECT_EQ(e.GetLabel(), "E3");
  EXPECT_EQ(e.GetCodeName(), "E3");
  EXPECT_EQ(e.GetVarianceName(), "(E3,E3)");
  const CZAVDgmVarianceSpec other(2, "X_Variable");  // any other letter: kind V
  EXPECT_EQ(other.GetKind(), 0);
  const CZAVDgmVarianceSpec def;
  EXPECT_EQ(def.GetNumber(), 1);
  // A default specification has the plain name "V1", unlike the paired "(E3,E3)" form made by the
  // other constructor.
  EXPECT_EQ(def.GetVarianceName(), "V1");
  EXPECT_EQ(def.GetVarianceMode(), 3);
  EXPECT_EQ(def.GetStartValue(), "*");
  EXPECT_EQ(def.GetEstimate(), -999.0);
}

TEST(VarianceSpec, CodeNameAndNumberRules) {
  CZAVDgmVarianceSpec s(1, "F_Variable");
  s.SetLabel("Ability");
  // Setting the code name reads the number from the digits after the letter and rebuilds the
  // variance name, but leaves a label chosen earlier alone.
  s.SetCodeName("F12");
  EXPECT_EQ(s.GetNumber(), 12);
  EXPECT_EQ(s.GetVarianceName(), "(F12,F12)");
  EXPECT_EQ(s.GetLabel(), "Ability");

  CZAVDgmVarianceSpec d(1, "D_Variable");
  // The other direction: the number and the kind's letter give the code name, and the variance
  // name follows.
  d.SetNumber(4);
  EXPECT_EQ(d.GetCodeName(), "D4");
  EXPECT_EQ(d.GetVarianceName(), "(D4,D4)");

  struct Case {
    const char* code;
    std::int32_t number;
  };
  // Parsing starts after the first character and stops at the first non-digit, so "V12abc" gives
  // 12 and "V-5" gives 0, the minus sign being no digit. Values above the 32-bit maximum are held
  // at 2147483647 instead of wrapping round.
  const Case cases[] = {{"V99999999999", 2147483647},
                        {"V2147483647", 2147483647},
                        {"V2147483648", 2147483647},
                        {"V12abc", 12},
                        {"Vx", 0},
                        {"V-5", 0},
                        {"V", 0},
                        {"V007", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CZAVDgmVarianceSpec v;
    v.SetCodeName(c.code);
    EXPECT_EQ(v.GetNumber(), c.number);
  }
}

TEST(LinkSpec, NewSpecificationAndCategories) {
  const CZAVDgmLinkSpec l(1);
  EXPECT_EQ(l.GetToolKind(), 1);
  EXPECT_EQ(l.GetFree(), 1);
  EXPECT_EQ(l.GetShowFlag(), 1);
  EXPECT_EQ(l.GetStartValue(), "*");
  EXPECT_EQ(l.GetName(), "(V1,F1)");
  EXPECT_EQ(l.GetValue(), -999.0);
  EXPECT_EQ(l.GetStandardized(), -999.0);
  EXPECT_EQ(l.GetStdError(), -999.0);

  // (tail kind, head kind) -> category, in the order the tests run.
  const int expected[4][4] = {{0, 1, 8, 8}, {2, 3, 8, 8}, {4, 5, 6, 8}, {4, 5, 8, 7}};
  // The table is not symmetric: 0->1 is category 1 but 1->0 is category 2, so swapping tail and
  // head changes the result. Category 8 is the answer for the pairs that fit no other, such as
  // every link from kind 0 or 1 into kind 2 or 3.
  for (int t = 0; t < 4; ++t)
    for (int h = 0; h < 4; ++h) {
      SCOPED_TRACE(testing::Message() << t << "->" << h);
      EXPECT_EQ(CZAVDgmLinkSpec::LinkCategory(t, h), expected[t][h]);
    }
  EXPECT_EQ(CZAVDgmLinkSpec::LinkCategory(2, 3), 8);  // E with D
  EXPECT_EQ(CZAVDgmLinkSpec::LinkCategory(2, 2), 6);
}

TEST(SpecStorage, VarianceSpecBytes) {
  CZAVDgmVarianceSpec s;
  s.SetCodeName("V1");
  s.SetVarianceName("(V1,V1)");
  DiagramArchiveWriter ar;
  ar.put_object_tag(s.GetClassName(), s.GetClassVersion());
  s.Store(ar);

  Bytes want;
  // Tag of the first object of a class: FF FF, then version 1 and the name length 0x13 = 19 as
  // 16-bit words, low byte first. The name follows without a terminator.
  append(want, {0xFF, 0xFF, 0x01, 0x00, 0x13, 0x00});
  const std::string name = "CZAVDgmVarianceSpec";
  want.insert(want.end(), name.begin(), name.end());
  // Store writes its own 32-bit version word ahead of the fields, apart from the version in the
  // tag. Kind 0 and number 1 come next.
  append(want, {0x01, 0x00, 0x00, 0x00});
  append_i32(want, 0);
  append_i32(want, 1);
  append_text(want, "V1");
  append_text(want, "V1");
  append_text(want, "(V1,V1)");
  for (int v : {0, 3, 1, 1, 0, 0, 0}) append_i32(want, v);
  append_text(want, "*");
  for (int k = 0; k < 4; ++k) append_no_value(want);
  for (int v : {0, 0, 0}) append_i32(want, v);
  // The tag takes 6 + 19 bytes. The body is 12 for version, kind and number, 14 for three texts
  // with their length bytes, 28 for seven words, 2 for "*", 32 for four doubles and 12 for three
  // words: 100 in all.
  EXPECT_EQ(ar.bytes().size(), 6 + 19 + 100u);
  EXPECT_EQ(ar.bytes(), want);
}

TEST(SpecStorage, LinkSpecBytesAndSecondObjectOfAClass) {
  CZAVDgmLinkSpec l(1);
  DiagramArchiveWriter ar;
  ar.put_object_tag(l.GetClassName(), l.GetClassVersion());
  l.Store(ar);
  const std::string name = "CZAVDgmLinkSpec";
  Bytes head;
  append(head, {0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00});
  head.insert(head.end(), name.begin(), name.end());
  // The 74 bytes hold for a new specification only, since the body contains texts and its size
  // changes with their lengths.
  ASSERT_EQ(ar.bytes().size(), head.size() + 74);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), ar.bytes().begin()));
  // The second object of the class refers to class index 1.
  ar.put_object_tag(l.GetClassName(), l.GetClassVersion());
  // The tag is now the single word 0x8001, low byte first: the class index 1 with the top bit set,
  // and no class name.
  EXPECT_EQ(ar.bytes()[head.size() + 74], 0x01);
  EXPECT_EQ(ar.bytes()[head.size() + 75], 0x80);
}

TEST(SpecStorage, ReadBackKeepsAllButTheModelPosition) {
  CZAVDgmVarianceSpec s(7, "F_Variable");
  s.SetLabel("Verbal");
  s.SetDependentFlag(1);
  s.SetVarianceMode(1);
  s.SetShowFlag(0);
  s.SetSecondFlag(5);
  s.SetKindIndex(4);
  s.SetIndependentIndex(2);
  s.SetDependentIndex(3);
  s.SetFreeNumber(9);
  s.SetStartValue("0.5");
  s.SetEstimate(1.25);
  s.SetSecondValue(2.5);
  s.SetStdError(0.125);
  s.SetFourthValue(4.5);
  s.SetSpareWord1(11);
  s.SetSpareWord2(12);
  s.SetFixedLoadingFlag(1);
  CZAVDgmLinkSpec l(4);
  l.SetLinkType(3);
  l.SetFree(0);
  l.SetName("(F2,F1)");
  l.SetFirstSpareWord(8);
  l.SetShowFlag(0);
  l.SetSecondSpareWord(6);
  l.SetFreeNumber(5);
  l.SetStartValue("0.3");
  l.SetValue(0.3);
  l.SetStandardized(0.2);
  l.SetStdError(0.1);
  l.SetSpareWord3(2);
  l.SetMatrixCode(2);
  l.SetDrawingWord(77);

  // Both bodies are stored back to back without tags. Load of the first must consume exactly what
  // its Store wrote, or the second would start at the wrong byte; at_end() then confirms that
  // nothing is left over.
  DiagramArchiveWriter ar;
  s.Store(ar);
  l.Store(ar);
  DiagramArchiveReader in(ar.bytes().data(), ar.bytes().size());
  CZAVDgmVarianceSpec s2;
  s2.Load(in);
  CZAVDgmLinkSpec l2;
  l2.Load(in);
  EXPECT_TRUE(in.at_end());
  // The kind index is not stored and comes back as 0. It is set by hand so that the comparison
  // covers the stored fields; the drawing word of the link is treated the same way below.
  EXPECT_EQ(s2.GetKindIndex(), 0);
  s2.SetKindIndex(4);
  EXPECT_EQ(s2, s);
  EXPECT_EQ(l2.GetDrawingWord(), 0);
  l2.SetDrawingWord(77);
  EXPECT_EQ(l2, l);
}

TEST(SpecStorage, AnyVersionWordLoads) {
  CZAVDgmVarianceSpec s(2, "E_Variable");
  DiagramArchiveWriter ar;
  s.Store(ar);
  Bytes b = ar.bytes();
  // Byte 0 is the low byte of the version word. Load must accept 7 there and still read the fields
  // in the same layout.
  b[0] = 7;
  DiagramArchiveReader in(b.data(), b.size());
  CZAVDgmVarianceSpec s2;
  s2.Load(in);
  EXPECT_EQ(s2, s);
}

TEST(ArchiveText, LengthPrefixes) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  // The cases sit on both sides of each switch of form. One byte serves up to 254; FF announces a
  // 16-bit length, used up to 65533; FF FF FF announces a 32-bit one. 65534 already takes the long
  // form although it would fit in 16 bits.
  const Case cases[] = {{0, {0x00}},
                        {254, {0xFE}},
                        {255, {0xFF, 0xFF, 0x00}},
                        {65533, {0xFF, 0xFD, 0xFF}},
                        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    DiagramArchiveWriter ar;
    ar.put_string(std::string(c.length, 'x'));
    ASSERT_EQ(ar.bytes().size(), c.prefix.size() + c.length);
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), ar.bytes().begin()));
    DiagramArchiveReader in(ar.bytes().data(), ar.bytes().size());
    EXPECT_EQ(in.get_string().size(), c.length);
    EXPECT_TRUE(in.at_end());
  }
}

TEST(ArchiveText, LengthBeyondTheStreamIsRefused) {
  // The long form here claims 0x7FFFFFF0 characters while only two bytes follow, so the length has
  // to be checked against what is left in the stream.
  const Bytes b = {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b'};
  DiagramArchiveReader in(b.data(), b.size());
  EXPECT_THROW(in.get_string(), DiagramFormatError);
}
