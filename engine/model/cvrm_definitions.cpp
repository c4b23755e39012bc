// The N letter of a CV or RM model: its parameters get names in a
// generated /DEFINE section, and the nonlinear constraints among them are
// written with those names. The /MODEL expansion leaves blank templates in
// both sections; CVDEFCN fills them along the fitting order, lists the
// definitions and squeezes the blanks out (SQUISH), so that the sections
// read as if the user had typed them.
//
// The names, for the variable Vk at place b of the fitting order:
//   LOADVk  the loading of Vk on its factor, (Vk,Fk)
//   COVFkl  the covariance of the factors of Vk and of Vl at a later place
//           (structure 1); when k or l has two or more digits, l is
//           replaced by one letter standing for the later place
//   VARFk   the variance of the factor (structure 2: the independent F of
//           the place; structure 3: F for the first place and the D of Vk
//           after it), VAREk that of the error with Q
// and the constraints: LOADVk*(1+VARFk+VAR of the place before)-1=0 (the
// second name with structures 2 and 3 only), VARFk-COVFkl=0 and VARFk>0.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "model/model.h"
#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {

namespace {

// Characters that end a COV name when a V number of the pair has two or
// more digits: one per place of the fitting order. Digits are left out, so
// that such a name never equals one made of two one-digit numbers.
constexpr char kPlaceMarks[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%&@_!?";
constexpr int kPlaceMarkCount = static_cast<int>(sizeof(kPlaceMarks)) - 1;

// The statements of one section: their starts and lengths.
class Statements {
 public:
  Statements(int count, const std::int32_t* lengths, char* text) : text_(text) {
    int at = 0;
    for (int k = 0; k < std::max(count, 0); ++k) {
      start_.push_back(at);
      length_.push_back(lengths[k]);
      at += lengths[k];
    }
  }
  int count() const { return static_cast<int>(start_.size()); }
  char* text(int k) const { return text_ + start_[static_cast<std::size_t>(k)]; }
  int length(int k) const { return length_[static_cast<std::size_t>(k)]; }
  std::string copy(int k) const { return std::string(text(k), static_cast<std::size_t>(length(k))); }

 private:
  char* text_;
  std::vector<int> start_, length_;
};

// Writes the label of `code` into the 4-character field at `pos` and
// returns the position just after it.
int put_label(char* stmt, int pos, int code) {
  std::memset(stmt + pos, ' ', 4);
  int at = pos;
  PUTLAB(code, stmt, at);
  return at;
}

// Copies `n` characters from `from` into `to`, when both are there.
void put_name(char* to, const char* from, int n) {
  if (to != nullptr && from != nullptr) std::memcpy(to, from, static_cast<std::size_t>(n));
}

}  // namespace

void SQUISH(char* text, int length) {
  int to = 0;
  for (int from = 0; from < length; ++from)
    if (text[from] != ' ') text[to++] = text[from];
  std::fill(text + to, text + std::max(length, to), ' ');
}

void CVDEFCN(Run& run, int group, int nconst, const std::int32_t* constraint_lengths, char* constraint_text,
             int ndefine, const std::int32_t* define_lengths, char* define_text) {
  const BWVarsRecord& b = run.BWVARS;
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const int form = run.SPECIFICATIONS.IANALY == 10 ? cv.CvForm : cv.RmForm;
  const Statements cons(constraint_text != nullptr ? nconst : 0, constraint_lengths, constraint_text);
  const Statements defs(define_text != nullptr ? ndefine : 0, define_lengths, define_text);

  // The templates by kind, in their order: definitions by their name,
  // constraints by their length (33 or 25 the loads, 19 the covariances,
  // 10 the positive variances).
  std::vector<int> load_def, cov_def, var_def, load_con, cov_con, var_con;
  for (int k = 0; k < defs.count(); ++k) {
    const std::string name = defs.copy(k).substr(0, 4);
    if (name == "LOAD")
      load_def.push_back(k);
    else if (name.compare(0, 3, "COV") == 0)
      cov_def.push_back(k);
    else if (name == " VAR")
      var_def.push_back(k);
  }
  for (int k = 0; k < cons.count(); ++k) {
    const int n = cons.length(k);
    if (n == 33 || n == 25)
      load_con.push_back(k);
    else if (n == 19)
      cov_con.push_back(k);
    else if (n == 10)
      var_con.push_back(k);
  }
  auto def_at = [&](const std::vector<int>& v, int i) {
    return i < static_cast<int>(v.size()) ? defs.text(v[static_cast<std::size_t>(i)]) : nullptr;
  };
  auto con_at = [&](const std::vector<int>& v, int i) {
    return i < static_cast<int>(v.size()) ? cons.text(v[static_cast<std::size_t>(i)]) : nullptr;
  };

  const int s = b.NDV;
  const auto& order = cv.FittingOrder;
  auto place = [&](int i) {
    return i >= 1 && i <= static_cast<int>(order.size()) ? order[static_cast<std::size_t>(i - 1)] : i;
  };
  auto v_number = [&](int i) { return b.DVLIST[place(i) - 1]; };

  report_blank(run);
  report(run, run.NGRDEF < 2 ? std::string(" DEFINE SECTION GENERATED")
                             : " DEFINE SECTION GENERATED IN GROUP" + edit_I(group, 3));
  // A definition is listed as soon as it is filled, blanks and all.
  auto show = [&](const std::vector<int>& v, int i) {
    const int k = v[static_cast<std::size_t>(i)], n = defs.length(k);
    for (int at = 0; at < n; at += 72)
      report(run, " " + std::string(defs.text(k) + at, static_cast<std::size_t>(std::min(72, n - at))));
  };

  // The loadings.
  for (int i = 1; i <= s; ++i) {
    char* def = def_at(load_def, i - 1);
    if (def == nullptr) break;
    const int k = v_number(i);
    put_label(def, 4, k);
    put_label(def, 10, k);
    put_label(def, 15, 10000 + k);
    show(load_def, i - 1);
    put_name(con_at(load_con, i - 1), def, 8);
  }

  // The covariances of the factors, pair by pair of places.
  int pair = 0;
  for (int i = 1; i <= s && !cov_def.empty(); ++i) {
    for (int j = i + 1; j <= s; ++j, ++pair) {
      char* def = def_at(cov_def, pair);
      if (def == nullptr) break;
      const int ki = v_number(i), kj = v_number(j);
      const int end = put_label(def, 3, 10000 + ki);
      if (ki <= 9 && kj <= 9)
        def[end] = static_cast<char>('0' + kj);
      else
        def[end] = kPlaceMarks[(j - 1) % kPlaceMarkCount];
      put_label(def, 10, 10000 + ki);
      put_label(def, 15, 10000 + kj);
      show(cov_def, pair);
      put_name(con_at(cov_con, pair) != nullptr ? con_at(cov_con, pair) + 8 : nullptr, def, 8);
    }
  }

  // The variances: of the factors, then with Q of the errors. Each name
  // goes to the next positive-variance constraint.
  const int rounds = cv.QSuffix ? 2 : 1;
  for (int r = 0; r < rounds; ++r) {
    for (int i = 1; i <= s; ++i) {
      char* def = def_at(var_def, r * s + i - 1);
      if (def == nullptr) break;
      const int k = v_number(i);
      int code = 10000 + k;
      if (r == 1)
        code = 20000 + k;
      else if (form == 2)
        code = 10000 + b.IFLIST[place(i) - 1];
      else if (i > 1 && form != 1)
        code = 30000 + k;
      put_label(def, 4, code);
      put_label(def, 10, code);
      put_label(def, 15, code);
      show(var_def, r * s + i - 1);
      put_name(con_at(var_con, r * s + i - 1), def + 1, 7);
    }
  }

  // The variance names in the loadings' and the covariances' constraints;
  // the name of the place before only where the template has room for it.
  for (int i = 1; i <= s; ++i) {
    char* con = con_at(load_con, i - 1);
    if (con == nullptr) break;
    const char* own = def_at(var_def, i - 1);
    put_name(own != nullptr ? con + 12 : nullptr, own != nullptr ? own + 1 : nullptr, 7);
    const char* before = i > 1 ? def_at(var_def, i - 2) : nullptr;
    if (cons.length(load_con[static_cast<std::size_t>(i - 1)]) == 33 && before != nullptr)
      put_name(con + 20, before + 1, 7);
  }
  pair = 0;
  for (int i = 1; i <= s; ++i) {
    for (int j = i + 1; j <= s; ++j, ++pair) {
      char* con = con_at(cov_con, pair);
      const char* own = def_at(var_def, i - 1);
      if (con != nullptr && own != nullptr) put_name(con, own + 1, 7);
    }
  }

  for (int k = 0; k < cons.count(); ++k) SQUISH(cons.text(k), cons.length(k));
  for (int k = 0; k < defs.count(); ++k) SQUISH(defs.text(k), defs.length(k));
}

}  // namespace zav
