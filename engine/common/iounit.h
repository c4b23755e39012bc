// IOUNIT: the unit numbers and character constants of the engine, fixed for
// the whole run.
#pragma once

namespace zav {

struct IOUnitRecord {
  int command = 8;         // the command file
  int report = 3;          // the output listing: every message and table
  int zero_code = 48;      // character code of "0"
  int case_offset = -32;   // added to a lower-case letter to make it upper case
  int unit2 = 2;           // used by the report headings
  int scratch11 = 11;      // run scratch
  int simulation = 20;     // simulation data
  int output_data = 4;     // the /OUTPUT data file
  int job_scratch = 1;     // job scratch of the estimation and test routines
  int scratch29 = 29;      // run scratch of the data input
  int scratch28 = 28;      // run scratch of the case files
  int scratch27 = 27;      // run scratch of the resampling routines
  int model_state = 19;    // model-state saves between passes
  int block_save = 31;     // work-array block saves
  int save_files = 32;     // the /SAVE files
  int interface = 21;      // the interface file (negative once deleted)
  int html_contents = 22;  // the HTML contents file
  int window = 6;          // the window (console)
  int window_input = 5;    // replies typed into the window
};

}  // namespace zav
