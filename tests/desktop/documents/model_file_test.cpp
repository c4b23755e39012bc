// The model file: block sizes worked out from the layout (record 1912 bytes,
// equation image 76 after a zero word, covariance image 40, map 24, cells 56,
// labels 24, list nodes 20 + text + 0), round trips to the same bytes, and
// the reader's refusals, after which the contents stay as they were.
#include "documents/model_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/byte_codec.h"
#include "documents/command_text_builder.h"

namespace {

// The smallest model: one record with its optional sections off. The tables can be filled without
// being added first.
ModelContents one_group() {
  ModelContents m;
  m.groupList.emplace_back();
  return m;
}

// V1..V3, F1, F1 -> V1..V3, errors E1..E3, variances of F1 and E1..E3.
void one_factor_tables(ModelContents& m) {
  GroupEquationTable& t = m.equationTables[0];
  t.rebuilt = 1;
  // Creates the cells for three V and one F; term() below points into them, so this has to come
  // first.
  t.make_tables(3, 1, 0);
  for (int i = 1; i <= 3; ++i) {
    TermCell& c = *t.term(i, 1);
    c.dependentKind = kKindV;
    c.dependentNumber = i;
    c.predictorKind = kKindF;
    c.predictorNumber = 1;
    // The first loading is fixed at 1 to give F1 its scale. The other two are free, which is the 2
    // of freeGammaCount below.
    c.state = i == 1 ? kStateFixed : kStateFree;
    c.value = i == 1 ? 1.0 : kNoValue;
  }
  t.gammaRows = t.betaRows = t.betaColumns = 3;
  // Three rows of four columns, one row for each V, with F1 in the first column: -1 marks the
  // fixed loading, and 1 and 2 number the free ones.
  t.gammaCodes = {-1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  // No V predicts another, so the 3 x 3 table stays zero.
  t.betaCodes.assign(9, 0);
  t.variableNumbers = {1, 2, 3};
  GroupCovarianceTable& c = m.covarianceTables[0];
  // One flag for each of V1, V2, V3 and F1. Their number must agree with the counts in this table,
  // 3 dependent and 1 independent, or the reader refuses the file.
  c.dependentFlags = {1, 1, 1, 0};
  c.dependentMeasured = 3;
  c.independentFactors = 1;
  c.freeGammaCount = 2;
  // The variances of F1, E1, E2 and E3.
  c.freePhiCount = 4;
  c.variancesWanted = 1;
  m.variableMap.selectedVariables = {1, 2, 3};
  m.variableMap.factorNumbers = {1};
}

TEST(ModelFile, SizesOfItsBlocks) {
  ModelContents all_off = one_group();
  EXPECT_EQ(WriteModelFile(all_off).size(), 2056u);  // 1912 + 4 + 76 + 40 + 24

  ModelContents tables = one_group();
  one_factor_tables(tables);
  const std::vector<std::uint8_t> bytes = WriteModelFile(tables);
  // 1912; 4 + 76 + 30 cells + 13 labels + 21 codes + 15 cells + 3 numbers;
  // 40 + 4 flags; 24 + 3 + 1 numbers.
  EXPECT_EQ(bytes.size(), 1912u + (80 + 30 * 56 + 13 * 24 + 21 * 4 + 15 * 56 + 12) + 56 + 40);
  EXPECT_EQ(bytes.size(), 5016u);
  EXPECT_EQ(zav_bytes::get_i32(bytes.data(), 1912 + 4 + 16), 1);  // the term table follows

  ModelContents reliability = one_group();
  set(reliability.groupList[0].record, ReliabilityRecord::reliabilityOn, 1);
  reliability.groupList[0].set_scale_variables({1, 2, 3});
  // The record and three 4-byte numbers: a reliability run writes no equation, covariance or map
  // images.
  EXPECT_EQ(WriteModelFile(reliability).size(), 1924u);

  ModelContents constraints = one_group();
  set(constraints.groupList[0].record, ConstraintsRecord::hasConstraints, 1);
  // A section that is switched on writes its list count even when the list is empty, which adds
  // one zero word at 2056, right behind the map.
  const std::vector<std::uint8_t> with_empty_list = WriteModelFile(constraints);
  ASSERT_EQ(with_empty_list.size(), 2060u);
  EXPECT_EQ(zav_bytes::get_i32(with_empty_list.data(), 2056), 0);
}

TEST(ModelFile, ReadsBackToTheSameBytesAndText) {
  ModelContents m = one_group();
  one_factor_tables(m);
  ModelGroup& g = m.groupList[0];
  set(g.record, SpecificationsRecord::title, "T");
  set(g.record, SpecificationsRecord::variableCount, 3);
  set(g.record, SpecificationsRecord::categoryOn, 1);
  g.set_category_list({2});
  set(g.record, SpecificationsRecord::deleteOn, 1);
  g.set_delete_list({4, 7});
  GroupDataHeader h;
  h.bytes[120] = 3;
  for (const char* n : {"ANX", "DEP", "STR"}) {
    // The braces zero the slot, and memcpy leaves out the terminator, so the rest stays zero and
    // the bytes compare equal after reading.
    std::array<char, kNameSlotSize> slot{};
    std::memcpy(slot.data(), n, std::strlen(n));
    h.names.push_back(slot);
  }
  g.set_data_header(h);
  set(g.record, ConstraintsRecord::hasConstraints, 1);
  append_entry(g.constraintList, "(E1,E1)=(E2,E2);", 2);
  set(g.record, InequalityRecord::hasInequalities, 1);
  append_entry(g.inequalityList, "0 < (E3,E3);", 2);
  set(g.record, WaldTestRecord::waldOn, 1);
  append_entry(g.waldNoFixList, "(V2,F1)", 4);
  append_entry(g.waldAprioriList, "(V3,F1)", 4);
  set(g.record, LMTestRecord::lmTestOn, 1);
  set(g.record, LMTestRecord::lmAprioriOn, 1);
  set(g.record, LMTestRecord::lmBlockOn, 1);
  append_entry(g.lmAprioriList, "(V1,E2)", 0);
  append_entry(g.lmBlockList, "(V1,V2)", 0);
  // Entered as 2 before 1, so that a reader which sorted or reversed the list would be noticed.
  append_entry(g.lmLagList, "2", 2);
  append_entry(g.lmLagList, "1", 1);
  // A second group: the model has two blocks.
  set(g.record, GroupRecordHeader::groupCount, 2);
  // The count is set before the copy so that both records carry it. Since `g` refers into
  // groupList and push_back may move the elements, it must not be used from here on.
  m.groupList.push_back(g);
  set(m.groupList[1].record, SpecificationsRecord::groupNumber, 1);
  m.equationTables[1] = m.equationTables[0];
  m.covarianceTables[1] = m.covarianceTables[0];
  set(m.groupList[1].record, EFARecord::efaOn, 1);
  // Filled in the second group alone, so it also shows that its record is read from the right
  // offset.
  m.groupList[1].set_use_variables({2, 5});

  const std::vector<std::uint8_t> bytes = WriteModelFile(m);
  ModelContents read;
  ASSERT_TRUE(ReadModelFile(bytes, read));
  ASSERT_EQ(read.groupList.size(), 2u);
  // Comparing the bytes covers fields that no expectation here names; the command text then checks
  // that the contents also mean the same.
  EXPECT_EQ(WriteModelFile(read), bytes);
  EXPECT_EQ(BuildCommandText(read, 0, false).text, BuildCommandText(m, 0, false).text);
  EXPECT_EQ(read.groupList[0].lmLagList.size(), 2u);
  EXPECT_EQ(read.groupList[0].lmLagList[0].text, "2");
  EXPECT_EQ(read.groupList[1].useVariables, (std::vector<std::int32_t>{2, 5}));
  EXPECT_NE(BuildCommandText(read, 0, false).text.find("USE=V2,V5;"), std::string::npos);
}

TEST(ModelFile, ZeroBytesReadAsOneGroup) {
  ModelContents read;
  // 2056 bytes is exactly a model with everything off. Its group count is 0, which the reader
  // takes as one group.
  ASSERT_TRUE(ReadModelFile(std::vector<std::uint8_t>(2056, 0), read));
  EXPECT_EQ(read.groupList.size(), 1u);
}

TEST(ModelFile, FaultsAreRefusedAndTheContentsStay) {
  const std::vector<std::uint8_t> good = WriteModelFile(one_group());
  ModelContents tables = one_group();
  one_factor_tables(tables);
  const std::vector<std::uint8_t> good_tables = WriteModelFile(tables);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"100 bytes", std::vector<std::uint8_t>(100, 0)});
  // The bytes are taken by value, so each edit damages its own copy and the good file stays whole
  // for the next case.
  auto with = [&](const char* name, std::vector<std::uint8_t> b, auto edit) {
    edit(b);
    cases.push_back({name, std::move(b)});
  };
  // The group count is the word at 1744; 101 is also the number make_group_records refuses below.
  with("groupCount 101", good, [](auto& b) { zav_bytes::put_i32(b.data(), 1744, 101); });
  with("three groups, two blocks", good, [&](auto& b) {
    zav_bytes::put_i32(b.data(), 1744, 3);
    std::vector<std::uint8_t> second = good;
    // The second block is numbered correctly, so the absent third block is the one thing wrong
    // with this file.
    zav_bytes::put_i16(second.data(), 360, 1);
    b.insert(b.end(), second.begin(), second.end());
  });
  // Blocks are numbered from 0 in the order they stand, so the first one may not carry 5.
  with("block 1 numbered 5", good, [](auto& b) { zav_bytes::put_i16(b.data(), 360, 5); });
  // The count at 52 asks for 4,000,000,000 bytes while 4 follow the all-off model. It has to be
  // checked against the bytes left before memory is taken for the list.
  with("a billion deleted cases in 2060 bytes", good, [](auto& b) {
    zav_bytes::put_i16(b.data(), 48, 1);
    zav_bytes::put_i32(b.data(), 52, 1000000000);
    b.resize(2060);
  });
  // The list count lies at 2056 and the node behind it, with its size word 8 bytes from the count.
  // The 24 bytes are the count and a bare node head without text.
  with("node of size 1", good, [](auto& b) {
    zav_bytes::put_i16(b.data(), 1224, 1);
    const std::uint8_t node[] = {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
    b.insert(b.end(), node, node + sizeof node);
    b.resize(b.size() + 12, 0);
    zav_bytes::put_i32(b.data(), 2056 + 8, 1);
  });
  // The size word says 3, for two letters and the closing zero, but the file stops after the "b"
  // at offset 25 of the list.
  with("node without its final zero", good, [](auto& b) {
    zav_bytes::put_i16(b.data(), 1224, 1);
    std::vector<std::uint8_t> node(4 + 20 + 2, 0);
    zav_bytes::put_i32(node.data(), 0, 1);
    zav_bytes::put_i32(node.data(), 8, 3);
    node[24] = 'a';
    node[25] = 'b';
    b.insert(b.end(), node.begin(), node.end());
  });
  // The second word of the equation image, behind the record and the zero word.
  with("hasConstant 2", good_tables, [](auto& b) { zav_bytes::put_i32(b.data(), 1912 + 4 + 4, 2); });
  // The covariance image begins 3008 bytes after the record. Raising its second count from 0 to 1
  // makes the sum 5, while four flags are stored.
  with("covariance counts of 5 for 4 variables", good_tables,
       [](auto& b) { zav_bytes::put_i32(b.data(), 1912 + 3008 + 4, 1); });
  with("four bytes after the last block", good, [](auto& b) { b.resize(b.size() + 4, 0); });
  // The fill leaves no zero in the title field, so reading it as a C string would run on into the
  // fields behind.
  with("a title that does not end in its field", good, [](auto& b) { std::memset(b.data() + 60, 'x', 132); });

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The title sets these contents apart from a default model, so a reader that cleared or partly
    // filled them before refusing would be caught.
    ModelContents kept = one_group();
    set(kept.groupList[0].record, SpecificationsRecord::title, "kept");
    EXPECT_FALSE(ReadModelFile(c.bytes, kept));
    ASSERT_EQ(kept.groupList.size(), 1u);
    EXPECT_EQ(get(kept.groupList[0].record, SpecificationsRecord::title), "kept");
  }
}

TEST(ModelRecords, GroupsMadeFromTheFirst) {
  ModelContents m = one_group();
  append_entry(m.groupList[0].constraintList, "(E1,E1)=(E2,E2);", 2);
  // Grows the list to three, numbering the records from 0.
  ASSERT_TRUE(make_group_records(m, 3));
  ASSERT_EQ(m.groupList.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(m.groupList[static_cast<std::size_t>(k)].group_number(), k);
  append_entry(m.groupList[1].constraintList, "(E3,E3)=(E2,E2);", 2);
  EXPECT_EQ(m.groupList[0].constraintList.size(), 1u);  // each group owns its lists
  // Asking for fewer groups drops the ones at the end; asking for 101 is refused and leaves the
  // two in place.
  ASSERT_TRUE(make_group_records(m, 2));
  EXPECT_EQ(m.groupList.size(), 2u);
  EXPECT_FALSE(make_group_records(m, 101));
  EXPECT_EQ(m.groupList.size(), 2u);
  ASSERT_TRUE(make_group_records(m, 3));
  // The first record holds the count, 3, and numbers start at 0, so the last group is number 2.
  const int last = get(m.groupList[0].record, GroupRecordHeader::groupCount) - 1;
  ASSERT_NE(FindGroupRecord(m, last), nullptr);
  EXPECT_EQ(FindGroupRecord(m, last), &m.groupList.back());
  // A number that no group carries gives a null pointer, which callers have to test for.
  EXPECT_EQ(FindGroupRecord(m, 7), nullptr);
}

TEST(ModelRecords, NewModelFromThePreferenceDefault) {
  ModelGroupRecord preference;
  // A recognisable non-zero pattern: any pointer word carried over from the preference into the
  // new model would show up below.
  for (std::size_t word : kRecordPointerWords) preference.set_i32(word, 0x12345678);
  set(preference, SpecificationsRecord::deleteOn, 1);
  set(preference, SpecificationsRecord::deleteCount, 3);
  ModelContents m;
  ASSERT_TRUE(start_new_model(m, preference, std::string("/home/a/w/hs9.zvd"), '.'));
  const ModelGroupRecord& r = m.groupList[0].record;
  for (std::size_t word : kRecordPointerWords) EXPECT_EQ(r.i32(word), 0) << word;
  // The preference's count of 3 has no list behind it in the new model, so it must be reset along
  // with the pointers.
  EXPECT_EQ(get(r, SpecificationsRecord::deleteCount), 0);
  EXPECT_EQ(get(r, SpecificationsRecord::dataFile), "/home/a/w/hs9.zvd");
  // The last argument of start_new_model lands in this byte of the record.
  EXPECT_EQ(r.bytes[321], '.');
  EXPECT_FALSE(start_new_model(m, preference, std::string(129, 'p'), '*'));
  // The 129-character path is refused before anything is replaced, so the model started above
  // still names its own data file.
  EXPECT_EQ(get(m.groupList[0].record, SpecificationsRecord::dataFile), "/home/a/w/hs9.zvd");
}

TEST(ModelRecords, SettersRefuseTooLongTexts) {
  ModelGroupRecord r;
  // A text that does not fit is refused with false rather than cut. The title shows both sides of
  // its limit, 128 and 129 characters, and the data prefix shows 3 and 4.
  EXPECT_FALSE(set(r, SpecificationsRecord::title, std::string(129, 't')));
  EXPECT_TRUE(set(r, SpecificationsRecord::title, std::string(128, 't')));
  EXPECT_FALSE(set(r, PrintRecord::retestFile, std::string(71, 'r')));
  EXPECT_FALSE(set(r, OutputRecord::outputDataFile, std::string(65, 'o')));
  EXPECT_FALSE(set(r, SimulationRecord::dataPrefix, "SIMD"));
  EXPECT_TRUE(set(r, SimulationRecord::dataPrefix, "SIM"));
}

}  // namespace

namespace {

// A table whose grids were cancelled holds terms only: every array is
// written at its size, zero-filled, so the rest of the file reads right.
TEST(ModelFile, ATableWithTermsOnlyReadsBackWithEveryArray) {
  ModelContents m = one_group();
  one_factor_tables(m);
  GroupEquationTable& t = m.equationTables[0];
  // With these four arrays emptied the writer has to take their sizes from the table's counts, for
  // example 3 x 4 = 12 Gamma codes and 3 x 3 = 9 Beta codes.
  t.varianceCells.clear();
  t.gammaCodes.clear();
  t.betaCodes.clear();
  t.independentLabels.clear();
  set(m.groupList[0].record, ConstraintsRecord::hasConstraints, 1);
  append_entry(m.groupList[0].constraintList, "(E1,E1)=(E2,E2);", 2);
  const std::vector<std::uint8_t> bytes = WriteModelFile(m);
  // The tables take the same 5016 bytes as the full model. The list adds its count (4), one node
  // head (20) and 16 characters with their zero (17).
  EXPECT_EQ(bytes.size(), 5016u + 4 + 20 + 17);
  ModelContents read;
  ASSERT_TRUE(ReadModelFile(bytes, read));
  const GroupEquationTable& r = read.equationTables[0];
  EXPECT_EQ(r.varianceCells.size(), 15u);
  EXPECT_EQ(r.gammaCodes.size(), 12u);
  EXPECT_EQ(r.independentLabels.size(), 5u);
  // The constraint list stands behind the tables, so an array written short would have shifted it,
  // and this entry could not be read intact.
  ASSERT_EQ(read.groupList[0].constraintList.size(), 1u);
  EXPECT_EQ(read.groupList[0].constraintList[0].text, "(E1,E1)=(E2,E2);");
}

}  // namespace
