// The section writers of the command text builder (inside documents/).
#pragma once

#include "common/equation_tables.h"
#include "documents/command_text_format.h"
#include "documents/model_contents.h"
#include "services/named_entry_list.h"

// What one group's writers need: the head and the group, its tables, and
// where the group stands.
struct GroupText {
  const ModelGroup& head;
  const ModelGroup& group;
  const GroupEquationTable& equations;
  const GroupCovarianceTable& covariances;
  int groupIndex;  // 0-based position in the list (its group number)
  int groupCount;  // the head's groupCount as stored
  bool lastGroup;  // every group while groupCount is 0
  bool diagramOpen;
};

// The Wald parameters gathered over the groups of one build.
struct WaldCollection {
  NamedEntryList noFix;
  NamedEntryList apriori;
};

// /TITLE, /SPECIFICATIONS, /LABELS. WriteSpecifications returns false for
// the early stop (multilevel on with no kind in the first group).
void WriteTitle(CommandText& out, const GroupText& g);
bool WriteSpecifications(CommandText& out, const GroupText& g);
void WriteLabels(CommandText& out, const GroupText& g);
// /EQUATIONS, /VARIANCES, /COVARIANCES.
void WriteModelSections(CommandText& out, const GroupText& g);
// The error or disturbance term of `cell` and the terms chained behind it.
void AppendErrorTerms(CommandText& out, const TermCell& cell, char sign);
// /RELIABILITY, /FACTOR, /STANDARD DEVIATIONS and /MEANS, /SIMULATION.
void WriteReliability(CommandText& out, const GroupText& g);
void WriteFactor(CommandText& out, const GroupText& g);
void WriteMultilevelMoments(CommandText& out, const GroupText& g);
void WriteSimulation(CommandText& out, const GroupText& g);
// /PRINT, /OUTPUT (from `outputGroup`), /SAVE, /TECHNICAL.
void WritePrint(CommandText& out, const GroupText& g);
void WriteOutput(CommandText& out, const GroupText& g, const ModelGroup& outputGroup);
void WriteSave(CommandText& out, const GroupText& g);
void WriteTechnical(CommandText& out, const GroupText& g);
// /LMTEST, /WTEST, /CONSTRAINTS, /INEQUALITY.
void WriteLmTest(CommandText& out, const GroupText& g);
void WriteWaldTest(CommandText& out, const GroupText& g, WaldCollection& wald);
void WriteConstraints(CommandText& out, const GroupText& g);
void WriteInequality(CommandText& out, const GroupText& g);

// A list of "V%d" items (or "%d" with `plainNumbers`) after `keyword`, ten
// to a record, "," between and ";" after the last; nothing for an empty list.
void WriteVariableList(CommandText& out, const char* keyword, const std::vector<std::int32_t>& items,
                       bool plainNumbers = false);
