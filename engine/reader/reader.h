// The model command reader: what the other subsystems call. It reads the
// command file into the statement store, records which sections each group
// holds, parses the line sections (/PRINT, /TECHNICAL, /OUTPUT) at once,
// and offers the token layer and the generic error writers that every
// section parser uses.
//
// Texts are 1-based as the command language counts columns: a routine that
// takes `const char* text` with positions reads position p at text[p - 1].
#pragma once

#include <cstdint>
#include <string_view>

#include "base/base.h"
#include "common/run.h"
#include "common/statement_store.h"

namespace zav {

// --- Command-file reader and section table --------------------------------
// Reads the next record of the command file (unit IOUNIT.command) into
// LINBUF and the reader state words; returns on a section header, a
// statement record, or the end of the file (ISEC 32).
void READIN(Run& run);
// Reads past the records of the current section; returns with the next
// header read.
void SKIP(Run& run);
// Where LIST80 keeps group IGROUP: its 22 section pointers, its directory
// entry words and its part of the statement text.
struct GroupStore {
  std::int32_t* secptr = nullptr;
  std::int32_t* stmdir = nullptr;
  char* text = nullptr;
};
// Reads all sections of group IGROUP up to /END; see group_reader.cpp.
void LIST80(Run& run, int& nchar, int& ndir, const GroupStore& where, bool& namesflag, int& nreserve,
            int dirroom, bool& labelsflag, int& textroom);
// Pre-scan of one /SPECIFICATIONS statement piece STMT(first..last).
void VERGRP(Run& run, int first, int last, int code);
// Builds SECSET(g) from presence marks of sections 1-32 (marks[k-1]).
void set_section_set(Run& run, int g, const bool* marks);

// --- Statement store ------------------------------------------------------
// Store the section whose header was just read, up to the next header.
// `count` is its count word, `lengths` the first length word after it,
// `text` the first free character of the group's text.
void STOGEN(Run& run, int& nchar, int& ndir, std::int32_t* count, std::int32_t* lengths, char* text,
            int dirroom, int& textroom);
void STOCON(Run& run, int& nchar, int& ndir, std::int32_t* count, std::int32_t* lengths, char* text,
            int dirroom, int& textroom);

// --- Token layer ----------------------------------------------------------
// Delimiter set n (1-11): the three stop characters c1, c2, c3.
void delimiter_set(int set, char& c1, char& c2, char& c3);
void GETKEY(Run& run, char key[2], int& pos, int spare, int& status);
// The three characters that end a number for GETVAL (as delimiter_set
// gives them).
struct ValueStops {
  char c1 = ' ';
  char c2 = ' ';
  char c3 = ' ';
};
void GETVAL(Run& run, int& pos, int end, std::int32_t& ival, double& rval, const char* text, int& term,
            const ValueStops& stops, int mode);
// GETVAL whose value counts only when it raised no new error: true when
// NERR is unchanged.
bool guarded_value(Run& run, int& pos, int end, std::int32_t& ival, double& rval, const char* text, int& term,
                   const ValueStops& stops, int mode);
// `labels`: nlab entries of 8 characters, back to back.
void GETLAB(Run& run, const char* labels, int nlab, const char* text, int end, int set, int& pos, int& kind,
            int& num, int& term);
// The labels a variable name is looked up in: `count` entries of 8
// characters, back to back.
struct LabelTableView {
  const char* labels = nullptr;
  int count = 0;
};
void GETTOO(Run& run, const LabelTableView& table, const char* text, int end, int set, int& pos, int& kind,
            int& num1, int& num2, int& term);
// The group's free-parameter codes plist[0..nplist-1].
struct ParameterCodes {
  const std::int32_t* plist = nullptr;
  int nplist = 0;
};
void CHKVAR(Run& run, int& pos, int end, const char* text, const ParameterCodes& codes, int& term, int& flag,
            int& result, int mode, const LabelTableView& table);
// pair = {kind X, number X, kind Y, number Y}; `code` receives the
// parameter code; text(1..len) is shown with an error.
void CHKLST(Run& run, const int pair[4], const std::int32_t* plist, int nplist, int& found, int& flag,
            int& code, const char* text, int len);
void GETEQU(Run& run, int len, const char* stmt, const char* labels, int nlab);
void EQUERR(Run& run, int spare, int& status, const char* text, int len);
void UPDVAR(Run& run, int num, int kind, int& status);
// Inserts `value` into the ascending list(1..n) (list[0..n-1]).
void INSORT(std::int32_t* list, std::int32_t value, int& n);

// --- Variable lists, generated text, generic syntax errors ---------------
void GETIND(Run& run, const GroupBlockView& group);
void GETDEP(Run& run, int len, const char* stmt, const char* labels, int nlab);
void GETVAR(Run& run, int len, const char* stmt, const char* labels, int nlab);
void AUXIND(Run& run);
void MODRTRF(Run& run);
void OKLABL(Run& run, const char* labels, int nlab);
// Finishes group g's lists and files them in `save` (GroupVariableLists,
// save[0] is its word 1).
void CLEAR(Run& run, int g, std::int32_t* save);
void PRZAVST(Run& run, std::int32_t* save, const std::int32_t* dir, const char* text);
// Appends a variable name / a number (0-999) after text position `pos`.
void PUTLAB(int code, char* text, int& pos);
void PUTNUM(int n, char* text, int& pos);
// index[0..n-1] receives the order (1-based) of the 8-character names.
void SORTNV(const char* names, int n, std::int32_t* index);
// One syntax error of a number or a variable (ERROR 181 + code); with code
// 14 a positive `limit` is the largest value a count may take.
void GLBERR(Run& run, int code, int limit, const char* text, int len);

// --- Section error reporters ---------------------------------------------
void CONERR(Run& run, int code, int& count, const char* text, int length);
void DEFERR(Run& run, int code, int& count, const char* text, int length);
void INTERR(Run& run, int code, int& count, const char* text, int length);
void THRERR(Run& run, int code, int& count, const char* text, int length);
void MOVREL(const void* from, void* to, int n);

// --- Line-parsed option sections -----------------------------------------
void PRTOUT(Run& run);
void PRTERR(Run& run, int code, int& count);
void HITECH(Run& run);
void TECERR(Run& run, int code, int& count);
void INFSYN(Run& run);

// --- Job pre-pass ---------------------------------------------------------
// Reads the next job of the command file into the statement store and its
// directory (WORK from word DIRPOS, NDIRW words). `call` 1 starts a job;
// 2 is the second call of a multilevel run. Returns the numeric room left
// (negative: the work array is too small). Errors are in NERR; when the
// command file holds no further job, NoMoreInput is set.
int PRZAV(Run& run, int call);

// Helpers shared inside the reader.
// Begins a new report page when the page line count passes 60.
// True when a new page was begun.
bool reader_count_line(Run& run, int lines = 1);
// One line to the interface file, while that file is open.
void write_interface_line(Run& run, std::string_view line);

}  // namespace zav
