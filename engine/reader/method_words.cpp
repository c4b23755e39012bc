// The METHOD words of /SPECIFICATIONS: the reading of a method list into the
// method slots (slots 1 LS, 2 GLS, 3 ML, 4 ELS, 5 EGLS, 6 ERLS, 7 AGLS, 8
// the second arbitrary-distribution word), PLSMETH, and the two steps after
// the section that turn the slots into the method range ITI..ITF step ITM
// and the elliptical and arbitrary-distribution switches.
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav {

namespace {

const char* const kMethodCodes[13] = {"LS", "GL", "ML", "EL", "EG", "ER", "AG",
                                      "AL", "UN", "TS", "RO", "HK", "KU"};

int& slot(Run& run, int k) { return run.SPECIFICATIONS.MethodSlots[static_cast<std::size_t>(k - 1)]; }

}  // namespace

// PLSMETH: the PLS variant of the word PL... at `cursor`: PLS 1, PLSC 2,
// PLSE1 11, PLSE2 and PLSE 12.
void PLSMETH(Run& run, const char* text, int end, int cursor) {
  run.TECH.PLSMOD = 1;
  for (int p = cursor + 2; p <= end; ++p) {
    const char c = text[p - 1];
    if (c == ',' || c == ';') return;
    if (c == 'C') {
      run.TECH.PLSMOD = 2;
      return;
    }
    if (c == '1') {
      run.TECH.PLSMOD = 11;
      return;
    }
    if (c == '2') {
      run.TECH.PLSMOD = 12;
      return;
    }
    if (c == 'E') run.TECH.PLSMOD = 12;
  }
}

// The words of a method list; only the first two letters of a word count
// (a third for LS... and HK...). `first` starts a METHOD statement.
bool read_method_words(Run& run, const char* text, int end, int pos, bool first, int& errors) {
  bool robust_digit = false;
  if (first) {
    run.SPECIFICATIONS.ITI = run.SPECIFICATIONS.ITF = run.SPECIFICATIONS.ITM = 0;
    run.SPECIFICATIONS.NoMethodYet = true;
  }
  for (;;) {
    const char a = pos <= end ? text[pos - 1] : ';';
    const char b = pos + 1 <= end ? text[pos] : ';';
    const char c = pos + 2 <= end ? text[pos + 1] : ';';
    int code = 0;
    for (int i = 0; i < 13; ++i)
      if (a == kMethodCodes[i][0] && b == kMethodCodes[i][1]) {
        code = i + 1;
        break;
      }
    if (code == 0) {
      if (a == 'P' && b == 'L') {
        if (run.SPECIFICATIONS.NoMethodYet) slot(run, 3) = 1;
        PLSMETH(run, text, end, pos);
      } else if (a == 'R' && b == 'G') {
        code = 2;
        run.SPECIFICATIONS.RGLSSW = 1;
      } else {
        SUBERR(run, 4, errors, text, end);
        return false;
      }
    }
    if (code >= 1 && code <= 8) {
      if (run.SPECIFICATIONS.NoMethodYet) {
        run.SPECIFICATIONS.AdfFirst = code == 7 || code == 8;
        run.SPECIFICATIONS.EllipticalFirst = code >= 4 && code <= 6;
        run.SPECIFICATIONS.NoMethodYet = false;
      } else {
        run.SPECIFICATIONS.AdfFirst = run.SPECIFICATIONS.EllipticalFirst = false;
      }
      slot(run, code) = 1;
      if (code == 1 && c == 'S') run.SPECIFICATIONS.LssSwitch = 1;
    } else if (code == 9) {
      run.SPECIFICATIONS.UnstructuredMixture = true;
    } else if (code == 11) {
      run.SPECIFICATIONS.JROBST = 1;
      if (run.SPECIFICATIONS.RobustVariant < 0 && run.TECH.MODERA != 0) robust_digit = true;
    } else if (code == 12) {
      if (c == 'R') {
        run.SPECIFICATIONS.HkrChosen = true;
        slot(run, 3) = 1;
      } else {
        run.SPECIFICATIONS.HkgChosen = true;
        slot(run, 2) = 1;
      }
    } else if (code == 10 || code == 13) {
      SUBERR(run, 4, errors, text, end);
      return false;
    }
    // The next word.
    int p = pos + 2;
    for (;; ++p) {
      if (p > end) return true;
      const char x = text[p - 1];
      if (x == ';') return true;
      if (robust_digit && x >= '0' && x <= '4') {
        run.SPECIFICATIONS.RobustVariant = x - '0';
        robust_digit = false;
        continue;
      }
      if (x == ',') break;
    }
    pos = p + 1;
  }
}

// Step R25: the elliptical slots bring their normal-theory slot and switch;
// the arbitrary-distribution slots set IADF.
void expand_methods(Run& run) {
  std::int32_t* switches[3] = {&run.SPECIFICATIONS.KKELS, &run.SPECIFICATIONS.KKEGL,
                               &run.SPECIFICATIONS.KKEML};
  for (int k = 4; k <= 6; ++k) {
    if (slot(run, k) == 0) continue;
    slot(run, k - 3) = 1;
    *switches[k - 4] = 1;
    if (run.SPECIFICATIONS.KanoCorrection != 0) {
      if (SHOWMSG(run, 1, 364)) {
        report_blank(run);
        report(run, " *** ERROR *** KANO CORRECTION DISALLOWS ELLIPTICAL METHODS.");
      }
      run.NERR += 1;
    }
  }
  const bool normal = slot(run, 1) || slot(run, 2) || slot(run, 3);
  for (int k = 7; k <= 8; ++k) {
    if (slot(run, k) == 0) continue;
    run.SPECIFICATIONS.IADF = 2;
    if (!normal) {
      slot(run, 1) = 1;
      if (run.TECH.ITENOR < 0) run.TECH.ITENOR = 0;
    }
  }
  run.TECH.ITENOR = std::abs(run.TECH.ITENOR);
}

// Step R27: the lowest chosen method begins the range, the highest ends it.
void method_range(Run& run) {
  if (run.SPECIFICATIONS.ITI < 1 && !slot(run, 1) && !slot(run, 2)) slot(run, 3) = 1;
  if (slot(run, 3)) run.SPECIFICATIONS.ITI = 3;
  if (slot(run, 2)) run.SPECIFICATIONS.ITI = 2;
  if (slot(run, 1)) run.SPECIFICATIONS.ITI = 1;
  if (slot(run, 1)) run.SPECIFICATIONS.ITF = 1;
  if (slot(run, 2)) run.SPECIFICATIONS.ITF = 2;
  if (slot(run, 3)) run.SPECIFICATIONS.ITF = 3;
  run.SPECIFICATIONS.ITM = 1;
  if (run.SPECIFICATIONS.ITF - run.SPECIFICATIONS.ITI > 1 && !slot(run, 2)) run.SPECIFICATIONS.ITM = 2;
  if (run.TECH.MODERA != 0) {
    run.SPECIFICATIONS.ITI = 1;
    run.SPECIFICATIONS.ITF = 3;
    run.SPECIFICATIONS.ITM = 2;
  }
}

}  // namespace zav
