// The settings records of a job that the command reader fills and the later
// phases read.
#pragma once

namespace zav {

struct JobRecords {};

}  // namespace zav
