// The model window's Build_ZAV section commands: which group's record each
// edits, and when each is greyed.
#pragma once

#include "documents/model_contents.h"

// The group (index into the group list) that section command `id` edits,
// which becomes the current group: with several groups Print, Output,
// LMTEST and Constraints edit the last group; Constraints in one group the
// first record; every other command the current group. -1 without groups.
int section_command_group(const ModelContents& contents, int id, int& currentGroup);

// Whether section command `id` (57500..57522) is enabled for the current
// group: the greying rules of reliability, factor analysis, a model built
// from a diagram and a model not built yet; Reliability and EFA also while
// the group's slot has equations. Title/Specifications and ZAV
// Working Array are never greyed.
bool section_command_enabled(const ModelContents& contents, int currentGroup, bool builtFromDiagram, int id);
