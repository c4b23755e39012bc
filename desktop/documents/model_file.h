// The model file (.zvm): the group blocks of a model, one per group record in
// list order, and nothing after the last (doc/formats/zvm.md). Pointer words
// are written as 0, except the two presence words: record bytes 412..415 are
// 1 when a data header follows, equation-table bytes 16..19 are 1 when a term
// table follows.
#pragma once

#include <cstdint>
#include <vector>

#include "documents/model_contents.h"

// The bytes of the model file of `contents`.
std::vector<std::uint8_t> WriteModelFile(const ModelContents& contents);

// Reads a model file. Every count is checked against the bytes left before
// anything is made; on any fault the read fails and `contents` stays as it
// was (the caller shows "Unexpected file format.").
bool ReadModelFile(const std::vector<std::uint8_t>& bytes, ModelContents& contents);
