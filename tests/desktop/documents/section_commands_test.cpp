// The Build_ZAV section commands' target groups and greying, and the
// working copy a section dialog edits.
#include "documents/section_commands.h"

#include <gtest/gtest.h>

#include "documents/model_contents.h"
#include "documents/section_exchange.h"
#include "platform/resource_ids.h"

namespace {

// Gives a model with one group, or with n groups once make_group_records has run for n above 1.
// EXPECT_TRUE is used because the ASSERT macros return without a value and so can't stand in a
// function that returns one.
ModelContents groups(int n) {
  ModelContents m;
  ModelGroup g;
  set(g.record, GroupRecordHeader::modelBuilt, 0);
  m.groupList.push_back(g);
  if (n > 1) {
    EXPECT_TRUE(make_group_records(m, n));
  }
  return m;
}

// Group numbers count from 0, so the last of two groups is 1. The function both returns the group
// to edit and writes it back through current, which is how the choice carries over to the next
// command.
TEST(SectionCommands, SeveralGroupsEditTheLastGroupForFourCommands) {
  ModelContents m = groups(2);
  for (int id : {cmd::kBuildPrint, cmd::kBuildOutput, cmd::kBuildLmTest, cmd::kBuildConstraints}) {
    SCOPED_TRACE(id);
    // Reset for each command: left at 1 by the previous pass, current would hide a command that
    // fails to move to the last group.
    int current = 0;
    EXPECT_EQ(section_command_group(m, id, current), 1);
    EXPECT_EQ(current, 1);
    // A following Technical edits the group now current: the last.
    EXPECT_EQ(section_command_group(m, cmd::kBuildTechnical, current), 1);
  }
  // Technical on its own stays at group 0 even with two groups, so the 1 seen in the loop comes
  // from the command before it.
  int current = 0;
  EXPECT_EQ(section_command_group(m, cmd::kBuildTechnical, current), 0);
}

TEST(SectionCommands, OneGroupEditsTheCurrentOne) {
  ModelContents m = groups(1);
  for (int id : {cmd::kBuildPrint, cmd::kBuildOutput, cmd::kBuildLmTest, cmd::kBuildConstraints,
                 cmd::kBuildTechnical}) {
    int current = 0;
    EXPECT_EQ(section_command_group(m, id, current), 0);
  }
}

// Each row lists exactly the commands that must be grey. All others in the table of ids must be
// enabled, so a new id has to be weighed against every row.
TEST(SectionCommands, Greying) {
  using namespace cmd;
  // kBuildTitleSpecifications and kBuildWorkingArray appear in no greyed list, so they must stay
  // enabled in every case.
  const int all[] = {kBuildTitleSpecifications,
                     kBuildEquations,
                     kBuildVariancesCovariances,
                     kBuildConstraints,
                     kBuildInequality,
                     kBuildLmTest,
                     kBuildWaldTest,
                     kBuildPrint,
                     kBuildTechnical,
                     kBuildSimulation,
                     kBuildOutput,
                     kBuildSaveData,
                     kBuildReliability,
                     kBuildEfa,
                     kBuildRunZav,
                     kBuildWorkingArray};
  // Rows are filled by position and five bools stand side by side, so two swapped values still
  // compile. Reliability, efa and built go into the group's record, diagram is passed as an
  // argument, and terms fills the first equation table.
  struct Case {
    const char* name;
    bool reliability, efa, diagram, built, terms;
    std::vector<int> greyed;
  } cases[] = {
      {"built, plain", false, false, false, true, true, {kBuildReliability, kBuildEfa}},
      {"built, no equations", false, false, false, true, false, {}},
      {"reliability",
       true,
       false,
       false,
       true,
       true,
       {kBuildEquations, kBuildVariancesCovariances, kBuildEfa, kBuildReliability, kBuildConstraints,
        kBuildInequality, kBuildLmTest, kBuildWaldTest, kBuildSimulation}},
      {"efa",
       false,
       true,
       false,
       true,
       true,
       {kBuildEquations, kBuildVariancesCovariances, kBuildReliability, kBuildEfa, kBuildConstraints,
        kBuildInequality, kBuildLmTest, kBuildOutput, kBuildPrint, kBuildSimulation, kBuildSaveData,
        kBuildTechnical, kBuildWaldTest}},
      {"from a diagram",
       false,
       false,
       true,
       true,
       true,
       {kBuildEquations, kBuildVariancesCovariances, kBuildEfa, kBuildReliability}},
      {"not built, with equations",
       false,
       false,
       false,
       false,
       true,
       {kBuildRunZav, kBuildReliability, kBuildEfa}},
      {"not built, no equations",
       false,
       false,
       false,
       false,
       false,
       {kBuildRunZav, kBuildConstraints, kBuildInequality, kBuildLmTest, kBuildWaldTest}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each row, so flags and equation tables from one case can't leak into the
    // next.
    ModelContents m = groups(1);
    ModelGroupRecord& r = m.groupList.front().record;
    set(r, ReliabilityRecord::reliabilityOn, static_cast<std::int16_t>(c.reliability));
    set(r, EFARecord::efaOn, static_cast<std::int16_t>(c.efa));
    set(r, GroupRecordHeader::modelBuilt, c.built ? 1 : 0);
    if (c.terms) m.equationTables[0].make_tables(2, 1, 0);
    for (int id : all) {
      const bool greyed = std::find(c.greyed.begin(), c.greyed.end(), id) != c.greyed.end();
      EXPECT_EQ(section_command_enabled(m, 0, c.diagram, id), !greyed) << id;
    }
  }
}

// A constraint record with one statement.
ModelGroup constrained() {
  ModelGroup g;
  set(g.record, ConstraintsRecord::hasConstraints, 1);
  append_entry(g.constraintList, "(F1,F1)=(F2,F2);", 1);
  return g;
}

// Copies the half-open byte range from kAt to kAt + kSize, so the snapshot doesn't change when the
// group is edited later.
std::vector<std::uint8_t> section_bytes(const ModelGroup& g) {
  return {g.record.bytes.begin() + ConstraintsSection::kAt,
          g.record.bytes.begin() + ConstraintsSection::kAt + ConstraintsSection::kSize};
}

TEST(SectionExchange, CancelLeavesTheRecordAndItsList) {
  ModelGroup g = constrained();
  const auto before = section_bytes(g);
  // The whole record is kept as well, to catch a write that lands outside the constraints section.
  const ModelGroupRecord whole = g.record;
  {
    // The inner scope destroys the exchange before the checks run, so anything its destructor
    // wrote back would show.
    SectionExchange<ConstraintsSection> x(g);
    set(x.record(), ConstraintsRecord::hasConstraints, 0);
    set(x.record(), ConstraintsRecord::constrainFactorVariances, 1);
    // Clearing and then adding one entry leaves the copy with one entry, the same count as the
    // original. Only the text comparison at the end tells the two lists apart.
    x.list().clear();
    append_entry(x.list(), "(E1,E1)=(E2,E2);", 1);
  }  // Cancel: the copy goes
  EXPECT_EQ(section_bytes(g), before);
  EXPECT_EQ(g.record.bytes, whole.bytes);
  ASSERT_EQ(g.constraintList.size(), 1u);
  EXPECT_EQ(g.constraintList[0].text, "(F1,F1)=(F2,F2);");
}

// The first commit has no edits and must change nothing; the second starts from that result, adds
// a statement and sets a flag.
TEST(SectionExchange, OkHandsTheCopyOver) {
  ModelGroup g = constrained();
  const auto before = section_bytes(g);
  {
    SectionExchange<ConstraintsSection> x(g);
    x.commit();
  }
  EXPECT_EQ(section_bytes(g), before);
  ASSERT_EQ(g.constraintList.size(), 1u);
  {
    SectionExchange<ConstraintsSection> x(g);
    append_entry(x.list(), "(E1,E1)=(E2,E2);", 1);
    set(x.record(), ConstraintsRecord::constrainErrorVariances, 1);
    set(x.record(), SpecificationsRecord::caseCount, 77);  // outside the section: not handed over
    x.commit();
  }
  // One statement from constrained() plus the one added makes two. The size is asserted first
  // because the next line reads index 1.
  ASSERT_EQ(g.constraintList.size(), 2u);
  EXPECT_EQ(g.constraintList[1].text, "(E1,E1)=(E2,E2);");
  EXPECT_EQ(get(g.record, ConstraintsRecord::constrainErrorVariances), 1);
  EXPECT_EQ(get(g.record, SpecificationsRecord::caseCount), 0);
}

// The sections a dialog edits follow each other in the record as the
// record's layout gives them, each with the size of its dialog's copy.
TEST(SectionExchange, SectionsTileTheirPartOfTheRecord) {
  // Each pair is the end of one section and the offset where the next must start. The rows form
  // two separate chains, SaveData up to Reliability and LMTest up to the end of WaldTest, so
  // resizing a section breaks the join after it.
  const std::size_t runs[][2] = {
      {SaveDataSection::kAt + SaveDataSection::kSize, PrintSection::kAt},
      {PrintSection::kAt + PrintSection::kSize, TechnicalSection::kAt},
      {TechnicalSection::kAt + TechnicalSection::kSize, SimulationSection::kAt},
      {SimulationSection::kAt + SimulationSection::kSize, ConstraintsSection::kAt},
      {ConstraintsSection::kAt + ConstraintsSection::kSize, InequalitySection::kAt},
      {InequalitySection::kAt + InequalitySection::kSize, ReliabilityRecord::kAt},
      {LMTestSection::kAt + LMTestSection::kSize, OutputSection::kAt},
      {OutputSection::kAt + OutputSection::kSize + 4, WaldTestSection::kAt},  // 4 reserved bytes between
      {WaldTestSection::kAt + WaldTestSection::kSize, 1736},                  // then the next-group word
  };
  for (const auto& r : runs) EXPECT_EQ(r[0], r[1]);
}

// A section with three lists: each is copied in, and only OK hands them over.
TEST(SectionExchange, EveryListOfTheSectionIsCopied) {
  ModelGroup g;
  append_entry(g.lmAprioriList, "(V1,F1)", 0);
  append_entry(g.lmBlockList, "(V1,V2)", 0);
  append_entry(g.lmLagList, "2", 2);
  // Both passes share this edit, so the call to commit is the only difference between them.
  const auto edit = [](SectionExchange<LMTestSection>& x) {
    for (std::size_t k = 0; k < 3; ++k) append_entry(x.list(k), "(E1,E1)", 0);
    set(x.record(), LMTestRecord::lmTestOn, 1);
  };
  {
    SectionExchange<LMTestSection> x(g);
    edit(x);
  }
  // One entry in each list gives 3; had the cancelled edit reached the group, the sum would be 6.
  EXPECT_EQ(g.lmAprioriList.size() + g.lmBlockList.size() + g.lmLagList.size(), 3u);
  EXPECT_EQ(get(g.record, LMTestRecord::lmTestOn), 0);
  {
    SectionExchange<LMTestSection> x(g);
    edit(x);
    x.commit();
  }
  // Pointers let the loop read the group's own lists instead of copies. Each held one entry and
  // gained one, so the new text is at index 1.
  for (const NamedEntryList* l : {&g.lmAprioriList, &g.lmBlockList, &g.lmLagList}) {
    ASSERT_EQ(l->size(), 2u);
    EXPECT_EQ((*l)[1].text, "(E1,E1)");
  }
  EXPECT_EQ(get(g.record, LMTestRecord::lmTestOn), 1);
}

}  // namespace
