// The statement store CMDTXT (run.CMDTXT, 500000 characters) and its
// directory STMDIR, which occupies the last tenth of WORK from word DIRPOS.
//
// STMDIR words (from 1): 1-100 GTEXT(g), the characters of CMDTXT taken by
// group g; 101 unused; from 102 one block per group, each following the
// previous one. A block: word 1 NDIR (entry words used; after the pre-pass
// has finished the group, the length of the whole block), words 2-23
// SECPTR(1..22), from word 24 the section entries (a count word, then one
// length word per statement). SECPTR(k) = C * 1000 + D: C characters of
// the group's text before the section, D entry words before its count word;
// -1 when the group has no such section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace zav {

inline constexpr int kStatementStoreSize = 500000;

// The characters of CMDTXT. A run uses the front for the statements and the
// end for the held parameter names and the label list, rarely much of it,
// so the store is not filled when the run starts: it comes as zero pages
// from the system, which cost nothing until a character is written, and a
// position never written reads as a blank (a NUL, which no statement
// holds, reads as one). A reader that may pass the written text goes
// through substr(), find() or the const operator[]; the routines that read
// by pointer read only what was written before them in the job
// (statements by their length words, labels and names by their counts).
//
// Beside the characters the store keeps each stored statement as typed
// (its letters in the case of the command file, at the same positions), so
// that a file name read without quotes names the file the user typed.
class StatementStore {
 public:
  static constexpr std::size_t npos = std::string::npos;

  StatementStore() : chars_(allocate()), typed_(allocate()) {}
  StatementStore(const StatementStore& other) : chars_(allocate()), typed_(allocate()) {
    std::memcpy(chars_, other.chars_, kStatementStoreSize);
    std::memcpy(typed_, other.typed_, kStatementStoreSize);
  }
  StatementStore& operator=(const StatementStore& other) {
    if (this != &other) {
      std::memcpy(chars_, other.chars_, kStatementStoreSize);
      std::memcpy(typed_, other.typed_, kStatementStoreSize);
    }
    return *this;
  }
  ~StatementStore() {
    std::free(chars_);
    std::free(typed_);
  }

  // Keeps `typed`, n characters, as the typed form of the characters at
  // `at` (a position of the store; elsewhere nothing is kept).
  void keep_typed(const char* at, const char* typed, std::size_t n) {
    if (!holds(at, n)) return;
    std::memcpy(typed_ + (at - chars_), typed, n);
  }
  // The n characters at `at` with their letters as typed: a character
  // written since without its typed form (generated text) is taken as
  // stored. Text outside the store is returned as it stands.
  std::string as_typed(const char* at, std::size_t n) const {
    std::string out(at, n);
    if (!holds(at, n)) return out;
    const char* typed = typed_ + (at - chars_);
    for (std::size_t i = 0; i < n; ++i) out[i] = typed_char(out[i], typed[i]);
    return out;
  }
  // `typed` when it is the letter `stored` in another case (or the same
  // character), else `stored`.
  static char typed_char(char stored, char typed) {
    const char up = (typed >= 'a' && typed <= 'z') ? static_cast<char>(typed - 'a' + 'A') : typed;
    return typed != '\0' && up == stored ? typed : stored;
  }

  std::size_t size() const { return kStatementStoreSize; }
  char* data() { return chars_; }
  const char* data() const { return chars_; }
  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i] == '\0' ? ' ' : chars_[i]; }

  // Characters [pos, pos + n) (to the end when n passes it), those never
  // written as blanks.
  std::string substr(std::size_t pos, std::size_t n = npos) const {
    if (pos >= size()) return std::string();
    std::string out(chars_ + pos, n < size() - pos ? n : size() - pos);
    for (char& c : out)
      if (c == '\0') c = ' ';
    return out;
  }
  // The first `c` (not a blank) at or after `pos`; npos when there is none.
  std::size_t find(char c, std::size_t pos) const {
    if (pos >= size()) return npos;
    const void* at = std::memchr(chars_ + pos, c, size() - pos);
    return at == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(at) - chars_);
  }
  // Writes `text` over characters [pos, pos + n), n being its length.
  void replace(std::size_t pos, std::size_t n, std::string_view text) {
    std::memcpy(chars_ + pos, text.data(), n < text.size() ? n : text.size());
  }
  void replace(std::size_t pos, std::size_t n, const char* text, std::size_t count) {
    replace(pos, n, std::string_view(text, count));
  }

 private:
  static char* allocate() {
    // calloc takes fresh zero pages for a block of this size and does not
    // write them.
    void* p = std::calloc(kStatementStoreSize, 1);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<char*>(p);
  }
  bool holds(const char* at, std::size_t n) const {
    const auto first = reinterpret_cast<std::uintptr_t>(chars_), p = reinterpret_cast<std::uintptr_t>(at);
    return p >= first && p - first <= kStatementStoreSize && n <= kStatementStoreSize - (p - first);
  }
  char* chars_;
  char* typed_;
};

inline constexpr int kSectionSlots = 22;
inline constexpr int kFirstBlockWord = 102;
inline constexpr int kBlockHeaderWords = 23;
inline constexpr int kMaxEntriesBeforeSection = 999;

// Slots of SECPTR (1-based), in their fixed order.
enum SectionSlot : int {
  SLOT_EQUATIONS = 1,
  SLOT_VARIANCES,
  SLOT_COVARIANCES,
  SLOT_LABELS,
  SLOT_LMTEST,
  SLOT_WTEST,
  SLOT_CONSTRAINTS,
  SLOT_INEQUALITIES,
  SLOT_SPECIFICATION,
  SLOT_SIMULATION,
  SLOT_DIAGRAM,
  SLOT_DEFINE,
  SLOT_INTERACTION,
  SLOT_RELIABILITY,
  SLOT_MODEL,
  SLOT_THRESHOLDS,
  SLOT_TCONSTRAINTS,
  SLOT_DTEST,
  SLOT_GUTTMAN,
  SLOT_FACTOR,
  SLOT_SAVE,
  SLOT_FUNCTION
};

// Read access to one group's block (`block` points at its word 1) and text.
struct GroupBlockView {
  const std::int32_t* block = nullptr;
  const char* text = nullptr;

  std::int32_t NDIR() const { return block[0]; }
  std::int32_t SECPTR(int slot) const { return block[slot]; }
  bool has(int slot) const { return block[slot] >= 0; }
  // Statement count of the section in `slot`.
  std::int32_t count(int slot) const { return block[kBlockHeaderWords + block[slot] % 1000]; }
  // Length word of statement i (from 1) of the section.
  std::int32_t length(int slot, int i) const { return block[kBlockHeaderWords + block[slot] % 1000 + i]; }
  // First character of the section's first statement.
  const char* section_text(int slot) const { return text + block[slot] / 1000; }
};

}  // namespace zav
