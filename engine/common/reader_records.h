// The records of the command reader that other subsystems read: the section
// table and presence sets, the record buffer, the statement store directory
// words, and the settings of the line-parsed sections.
#pragma once

namespace zav {

struct ReaderRecords {};

}  // namespace zav
