/*
 * Writes the save file: raw data, scores, posterior probabilities, Guttman items or matrices, as
 * text or as a data sheet. SAVE_GATE decides whether a request can be met and clears the options
 * of one it refuses. SAVDAT then opens the file, puts one label per column on a scratch unit,
 * builds the columns in memory and writes them by case for text or by variable for a data sheet.
 * Labels and columns are matched only by their order, so both must be produced in the same
 * sequence. The options in run.SAVOPT are shared state, and some are changed on the way.
 */
#include "report/saved_data.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>

#include "base/base.h"
#include "factor/factor.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/data_sheet_writer.h"
#include "report/result_files.h"

namespace zav {

namespace {

// The line end is added here because the record goes out as raw bytes; the result tells the caller
// whether the write succeeded.
bool write_checked(Run& run, const std::string& line) {
  const std::string record = line + "\n";
  return run.units.write_bytes(kSaveUnit, record.data(), record.size());
}

char separator(const Run& run) {
  switch (run.SAVOPT.SVDELM) {
    case 1:
      return ',';
    case 2:
      return '\t';
    default:
      return ' ';
  }
}

// Joins items into lines of SVPERL items, as the values of one case.
void write_items(Run& run, const std::vector<std::string>& items, int& status) {
  status = 0;
  // At least 1, so that the remainder taken below never divides by zero.
  const int per_line = std::max(1, static_cast<int>(run.SAVOPT.SVPERL));
  std::string line;
  const int n = static_cast<int>(items.size());
  for (int i = 1; i <= n; ++i) {
    line += items[static_cast<std::size_t>(i - 1)];
    // Seven items at three a line give lines of 3, 3 and 1. The separator is added only between
    // items, so no line ends with one.
    if (i % per_line == 0 || i == n) {
      if (!write_checked(run, line)) {
        status = 1;
        return;
      }
      line.clear();
    } else {
      line += separator(run);
    }
  }
}

void append_label(Run& run, const std::string& label, std::size_t width) {
  std::string record = label;
  record.resize(width, ' ');
  run.units.write_line(kLabelScratchUnit, record);
}

}  // namespace

// With d = 4, 1.5 is edited as 1.5000E+00 and comes out as "1.5", while 1500 comes out as
// "1.5E+03". Values from 1.0E30 up count as missing and become the single missing character.
std::string SAVNUM(double value, int d, char missing) {
  if (value >= 1.0E30) return std::string(1, missing);
  std::string s = edit_1PE(value, d + 7, d);
  const std::size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos) return s;  // asterisks or a non-finite value
  // The mantissa ends d digits after the point; what follows is the exponent. Trailing zeros are
  // removed down to the point but not the point itself, so 2 is written as "2.".
  const std::size_t exp_at = std::min(s.size(), dot + 1 + static_cast<std::size_t>(d));
  std::string mantissa = s.substr(0, exp_at);
  const std::string exponent = s.substr(exp_at);
  while (mantissa.size() > dot + 1 && mantissa.back() == '0') mantissa.pop_back();
  return exponent == "E+00" ? mantissa : mantissa + exponent;
}

// Values and labels both pass through write_items, so a text file breaks its label lines and its
// case lines at the same items.
void SAVCAS(Run& run, const double* values, int n, int& status) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back(SAVNUM(values[i], run.SAVOPT.SVDECI, run.SVMISS));
  write_items(run, items, status);
}

// Reads back the labels in the order they were appended, so the scratch unit must already hold one
// for each of the n columns; a failed read sets status and writes nothing.
void SAVLBL(Run& run, int n, int& status) {
  run.units.rewind(kLabelScratchUnit);
  std::vector<std::string> items;
  std::string label;
  for (int i = 0; i < n; ++i) {
    if (!run.units.read_record(kLabelScratchUnit, label, 8)) {
      status = 1;
      return;
    }
    // A blank label becomes an empty item, which still keeps its place between the separators.
    const std::size_t a = label.find_first_not_of(' ');
    items.push_back(a == std::string::npos ? std::string()
                                           : label.substr(a, static_cast<std::size_t>(LENSTR(label)) - a));
  }
  write_items(run, items, status);
}

// The positions caseweight and kurtosis are 1-based, and 0 means there is no such column. With n =
// 0 the labels pointer is not read, so the call can append the two closing names alone.
void SCRATLB(Run& run, const char* labels, int n, int caseweight, int kurtosis, bool likelihood,
             bool pattern) {
  for (int i = 1; i <= n; ++i) {
    std::string label(labels + 8 * static_cast<std::size_t>(i - 1), 8);
    if (i == caseweight) label = "CASEWEIT";
    if (i == kurtosis) label = "KURTOSIS";
    append_label(run, label, 8);
  }
  if (likelihood) append_label(run, "LIKLHOOD", 8);
  if (pattern) append_label(run, "PATTERN", 8);
}

void BKPOST(Run& run, int k) {
  for (int g = 1; g <= k; ++g) append_label(run, "POST" + std::to_string(g), 32);
}

// Gives exactly six names, which must agree with the width of 6 that SAVDAT sets for both kinds of
// block. An external variable replaces the last three: for 7 the fourth name is "V7HAT".
void SMPNAM(Run& run, bool simplex, int external) {
  std::vector<std::string> names =
      simplex ? std::vector<std::string>{"SIMBELOW", "SIMCDF", "SIMPLEXZ", "TOTSCORE", "EMPBELOW", "EMPCDF"}
              : std::vector<std::string>{"QSMBELOW", "QSIMCDF", "QSIM_Z", "TOTSCORE", "EMPBELOW", "EMPCDF"};
  if (external > 0) {
    names[3] = "V" + std::to_string(external) + "HAT";
    names[4] = "EXTBELOW";
    names[5] = "EXTCDF";
  }
  for (const std::string& s : names) append_label(run, s, 32);
}

void SAVE_VALUES_PER_LINE(Run& run, int n) {
  SaveOptions& o = run.SAVOPT;
  // An item takes up to SVDECI + 7 characters and a separator. With SVDECI = 5, an SVPERL of 80
  // and n = 30, the line would need 13 * 30 = 390 characters, so SVPERL becomes 256 / 13 = 19.
  const int width = o.SVDECI + 8;
  if (width * std::min(o.SVPERL, n) <= 256) return;
  // The smaller number stays in SAVOPT, so later lines, also those of another matrix or group,
  // start from it. Line counts must be worked out after this call.
  o.SVPERL = 256 / width;
  if (SHOWMSG(run, 3, 73)) {
    report_blank(run);
    report(run, " *** NOTE *** THE NUMBER OF VARIABLES PER LINE ON THE SAVE FILE WAS REDUCED TO");
    report(run, std::string(14, ' ') + edit_I(o.SVPERL, 3) + ", SO THAT EACH RECORD WILL HAVE AT MOST" +
                    edit_I(256, 4) + " CHARACTERS.");
  }
}

// Entry k of the result is the held place, from 1, of the case to be written k-th. Input numbers
// 5, 2, 9, 1 give 4, 2, 1, 3. Equal numbers keep their held order.
std::vector<std::int32_t> SAVE_CASE_ORDER(const std::vector<std::int32_t>& input_numbers) {
  std::vector<std::int32_t> order(input_numbers.size());
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return input_numbers[static_cast<std::size_t>(a - 1)] < input_numbers[static_cast<std::size_t>(b - 1)];
  });
  return order;
}

bool OPEN_SAVE_FILE(Run& run, const std::string& padded, UnitForm form, int error_number) {
  const std::string file = padded.substr(0, static_cast<std::size_t>(LENSTR(padded)));
  if (!file.empty() && !IS_RUN_FILE(run, file) && run.units.open(kSaveUnit, file, UnitStatus::Unknown, form))
    return true;
  if (SHOWMSG(run, 1, error_number)) {
    report_blank(run);
    report(run, " *** ERROR *** CANNOT OPEN SAVE FILE ");
    report(run, std::string(15, ' ') + file);
  }
  // The error counts even when SHOWMSG suppresses its text.
  ++run.NERR;
  // SAVDAT returns at once after a failure here, so the label unit it opened has to be released in
  // this place.
  run.units.close(kLabelScratchUnit, CloseStatus::Delete);
  return false;
}

void SAVE_FILE_BANNER(Run& run, const std::string& padded, const char* type) {
  std::string field = padded;
  field.resize(256, ' ');
  report_blank(run);
  report(run, " A SAVE FILE IS BEING WRITTEN ON FILE ");
  report(run, "     " + field);
  report(run, std::string(" TYPE    = ") + type);
}

// The early returns mean that nothing is to be written by this call and leave the options alone. A
// refusal with a note instead clears the options, so that later steps do not act on the same
// request.
bool SAVE_GATE(Run& run, bool raw_data, bool simulation, bool has_factors, bool raw_analysis, bool listing) {
  SaveOptions& o = run.SAVOPT;
  const bool FS = o.SVFSCO > 0, RAW = o.SVCONT == 1, PR = o.SVPOST != 0 && run.MixtureState != -1;
  const bool SQ = o.SVSIMS != 0 || o.SVQUAS != 0;
  if (o.SVCONT == 3) return false;
  if (!(o.SVGUTT > 0 || o.SVCONT > 0 || FS || PR || SQ)) return false;
  // In mixture state 1 only the listing call for group 1 may go on, so the other calls write
  // nothing.
  if (!(run.MixtureState == 0 || (run.MixtureState == 1 && listing && run.IGROUP == 1))) return false;
  auto note = [&](int number, std::initializer_list<const char*> lines) {
    if (SHOWMSG(run, 3, number)) {
      report_blank(run);
      bool first = true;
      for (const char* l : lines) {
        report(run, (first ? std::string() : std::string(14, ' ')) + l);
        first = false;
      }
    }
  };
  bool on = true;
  // The tests form one chain, so a request that fails several of them gets only the first note.
  // Missing raw data comes first, unless the run is a simulation.
  if ((FS || RAW || PR || SQ) && !raw_data && !simulation) {
    note(54, {" *** NOTE *** NEITHER RAW DATA NOR FACTOR SCORES CAN BE SAVED,",
              "BECAUSE RAW DATA IS NOT AVAILABLE.  NO FILE WILL BE SAVED."});
    on = false;
  } else if ((FS && (SQ || PR)) || (FS && !has_factors)) {
    note(55, {" *** NOTE *** FACTOR SCORES CANNOT BE SAVED BECAUSE THERE ARE",
              "NO F-VARIABLES, OR POSTERIOR PROBABILITES ARE SAVED.", "NO FILE WILL BE SAVED."});
    on = false;
  } else if (PR && run.MixtureState != 1) {
    note(56, {" *** NOTE *** POSTERIOR PROBABILITIES CANNOT BE SAVED WHEN",
              "MIXTURE MODELING IS NOT DONE.  NO FILE WILL BE SAVED."});
    on = false;
  } else if (SQ && !raw_analysis) {
    note(57, {" *** NOTE *** GUTTMAN SCORES CAN BE SAVED ONLY WHEN ANALYSIS=",
              "CV OR RAW OR RMM.  NO FILE WILL BE SAVED."});
    on = false;
  }
  // SVCONT is cleared only when it asked for raw data; SVGUTT keeps its value.
  if (!on) {
    o.SVFSCO = 0;
    if (o.SVCONT == 1) o.SVCONT = 0;
    o.SVPOST = 0;
    o.SVSIMS = 0;
    o.SVQUAS = 0;
  }
  return on;
}

namespace {

// The order of these values must match kBlockNames in SAVDAT, which is indexed by them.
enum class SaveBlock { None, Scores, Posterior, Binaries, Simplex, QuasiSimplex };

// The Guttman items of the measured variables: /GUTTMAN's variables cut
// by CONBIN when it lists any, else the categorical variables by ORDBIN,
// on a copy of the m measured columns followed by the SVGUTT columns
// reserved; `items` receives the copy, `labels` the item names. Returns
// the number of items made.
int guttman_items(Run& run, const SaveDataInput& in, std::vector<double>& items, std::string& labels) {
  const int m = in.measured, nc = in.cases, reserved = run.SAVOPT.SVGUTT;
  // Stored by columns of nc values, so the items made begin at offset m * nc, where SAVDAT later
  // reads them.
  items.assign(static_cast<std::size_t>(nc) * (m + reserved), 0.0);
  std::copy(in.X, in.X + static_cast<std::size_t>(nc) * m, items.begin());
  labels.assign(8 * static_cast<std::size_t>(reserved), ' ');
  if (run.GUTOPT.GUNVAR <= 0) return ORDBIN(run, items.data(), nc, nc, m, reserved, labels.data());
  std::vector<double> score(static_cast<std::size_t>(nc));
  std::vector<std::int32_t> order(static_cast<std::size_t>(nc));
  return CONBIN(run, items.data(), nc, nc, m, in.means, in.sds, score.data(), order.data(), labels.data());
}

void write_error(Run& run, int number, const char* text) {
  if (SHOWMSG(run, 1, number)) {
    report_blank(run);
    report(run, text);
  }
  ++run.NERR;
}

}  // namespace

void SAVDAT(Run& run, const SaveDataInput& in) {
  UnitTable& units = run.units;
  SaveOptions& o = run.SAVOPT;
  const int NV = in.columns, m = in.measured, r = in.factors, nc = in.cases;
  // Scores without weights or factors do not count as a block, and the choice below then goes on
  // to the next kind.
  const bool FS = o.SVFSCO > 0 && in.score_weights != nullptr && r > 0;
  const bool RAW = o.SVCONT == 1;
  const bool PR = o.SVPOST != 0 && in.posterior != nullptr;
  const bool LI = o.SVLISW != 0, PA = o.SVPATT != 0;
  const bool text = o.SVTYPE == 1;
  // Opened before the save file, because OPEN_SAVE_FILE closes this unit when it fails.
  units.open(kLabelScratchUnit, "", UnitStatus::Scratch);

  // Kinds and the one extra block.
  SaveBlock block = SaveBlock::None;
  // At most one block is saved beside the raw data. The tests run in order of priority: scores,
  // posteriors, items already made, items still to be made, then the simplex kinds.
  int width = 0;
  if (FS)
    block = SaveBlock::Scores, width = r;
  else if (PR)
    block = SaveBlock::Posterior, width = in.posterior_groups;
  else if (o.SVGUTT > 0 && in.binaries > 0)
    block = SaveBlock::Binaries, width = in.binaries;
  else if (o.SVGUTT > 0 && in.X != nullptr && o.SVSIMS == 0 && o.SVQUAS == 0)
    block = SaveBlock::Binaries, width = o.SVGUTT;  // made below, after the saved names
  else if (o.SVSIMS != 0)
    block = SaveBlock::Simplex, width = 6;
  else if (o.SVQUAS != 0)
    block = SaveBlock::QuasiSimplex, width = 6;
  // Matrices are the content only when neither raw data nor a block is wanted; the likelihood and
  // pattern columns are then left out as well.
  const bool matrices = !RAW && block == SaveBlock::None;

  // 3. The save file, opened on the first call under the group's name.
  const std::string& padded = run.SaveFileName[static_cast<std::size_t>(std::max(run.IGROUP, 1) - 1)];
  // A later call that finds the unit open goes on writing to the same file. A first call closes a
  // file left open before it takes its own name.
  if (in.first_call || !units.is_open(kSaveUnit)) {
    if (units.is_open(kSaveUnit)) units.close(kSaveUnit, CloseStatus::Keep);
    if (!OPEN_SAVE_FILE(run, padded, text ? UnitForm::Formatted : UnitForm::Unformatted, 10)) return;
  }

  // 4, 5. The report lines and the saved columns.
  SAVE_FILE_BANNER(run, padded, text ? "ASCII" : "ZAV");
  static const char* kBlockNames[] = {"", "FACSCORE", "POSTPROB", "BINARIES", "SIMSCORE", "QUASISCR"};
  const std::string block_name = kBlockNames[static_cast<int>(block)];
  int n = 0;
  if (matrices) {
    n = m;
    report(run, " CONTENT = MATRICES");
  } else {
    // With 10 raw columns, 2 scores and the likelihood column, n is 13. For items still to be made
    // this is provisional, since width holds only the number reserved.
    n = (RAW ? NV : 0) + width + (LI ? 1 : 0) + (PA ? 1 : 0);
    if (RAW && block != SaveBlock::None)
      report(run, " CONTENT = RAW DATA, INCLUDING " + block_name);
    else
      report(run, " CONTENT = " + (RAW ? std::string("RAW DATA") : block_name));
  }

  // 6. One label for each saved column, in the column order.
  std::vector<double> items;
  std::string item_labels;
  if (matrices) {
    SCRATLB(run, in.labels, m, 0, 0, false, false);
  } else {
    if (RAW) {
      std::string raw(static_cast<std::size_t>(8 * NV), ' ');
      for (int k = 1; k <= std::min(NV, m); ++k)
        raw.replace(static_cast<std::size_t>(8 * (k - 1)), 8, in.labels + 8 * (k - 1), 8);
      // The case weight is the last raw column, and the kurtosis column comes just before it, or
      // last without weights. With NV = 12 and weights these are columns 12 and 11.
      const int cw = in.case_weights ? NV : 0;
      const int ku = o.SVKURT != 0 ? (in.case_weights ? NV - 1 : NV) : 0;
      SCRATLB(run, raw.data(), NV, cw, ku, false, false);
    }
    switch (block) {
      case SaveBlock::Scores:
        SCRATLB(run, in.labels + 8 * static_cast<std::size_t>(m), r, 0, 0, false, false);
        break;
      case SaveBlock::Posterior:
        BKPOST(run, width);
        break;
      case SaveBlock::Binaries:
        if (in.binaries <= 0) {
          // The number of items made replaces the number reserved, and n must follow before the
          // columns are allocated and counted in the report: 7 items made out of 10 reserved give
          // a width of 7.
          width = guttman_items(run, in, items, item_labels);
          n = (RAW ? NV : 0) + width + (LI ? 1 : 0) + (PA ? 1 : 0);
          SCRATLB(run, item_labels.data(), width, 0, 0, false, false);
        } else if (in.binary_labels != nullptr) {
          SCRATLB(run, in.binary_labels, width, 0, 0, false, false);
        }
        break;
      case SaveBlock::Simplex:
        SMPNAM(run, true, run.SaveExternalVariable[std::max(run.IGROUP, 1) - 1]);
        break;
      case SaveBlock::QuasiSimplex:
        SMPNAM(run, false, run.SaveExternalVariable[std::max(run.IGROUP, 1) - 1]);
        break;
      case SaveBlock::None:
        break;
    }
    // These two names come after the block's, as their columns do below.
    SCRATLB(run, nullptr, 0, 0, 0, LI, PA);
  }

  // 7, 8. The saved columns, case by case (held order).
  std::vector<std::vector<double>> col;
  if (!matrices) {
    col.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(nc), 0.0));
    auto x = [&](int c, int v) { return in.X[static_cast<std::size_t>(v - 1) * nc + c - 1]; };
    const bool by_pattern = in.patterns > 0 && in.pattern_end != nullptr;
    // Without patterns one pass covers all cases and g stays 1.
    const int groups = by_pattern ? in.patterns : 1;
    int from = 1;
    for (int g = 1; g <= groups; ++g) {
      // pattern_end holds the last held case of each pattern: ends of 4 and 9 mean cases 1 to 4
      // and 5 to 9. The limit nc keeps the index inside the arrays.
      const int to = by_pattern ? std::min(in.pattern_end[g - 1], nc) : nc;
      for (int c = from; c <= to; ++c) {
        // k steps through the columns in label order: raw data, block, likelihood, pattern.
        int k = 0;
        if (RAW)
          for (int v = 1; v <= NV; ++v) {
            // Measured columns are fetched through variable_order; the columns after them are
            // taken by place.
            const int src = in.variable_order != nullptr && v <= m ? in.variable_order[v - 1] : v;
            double value = x(c, src);
            // Where the pattern marks a variable as not observed, the value held in X is replaced
            // by the missing code. A nonzero SVIMPT lets the held value through.
            if (by_pattern && o.SVIMPT == 0 && in.observed != nullptr && src <= m &&
                in.observed[static_cast<std::size_t>(g - 1) * m + src - 1] == 0)
              value = kSavedMissingCode;
            col[static_cast<std::size_t>(k++)][static_cast<std::size_t>(c - 1)] = value;
          }
        for (int j = 1; j <= width; ++j) {
          double value = 0.0;
          if (block == SaveBlock::Scores) {
            // The weights are in ascending variable order, the case records
            // and their means in model order.
            for (int v = 1; v <= m; ++v) {
              const int src = in.variable_order != nullptr ? in.variable_order[v - 1] : v;
              const double xv = x(c, src);
              // A missing value under pairwise treatment gives a deviation of 0, the same as
              // putting the variable's mean in its place.
              const double d = in.pairwise && xv >= 1.0E30 ? 0.0 : xv - in.means[src - 1];
              value += in.score_weights[static_cast<std::size_t>(v - 1) * r + j - 1] * d;
            }
          } else if (block == SaveBlock::Posterior) {
            value = in.posterior[static_cast<std::size_t>(j - 1) * nc + c - 1];
          } else {
            // Items made in this call come first, then a block handed in by the caller, then the
            // columns that follow the NV raw ones in X.
            const double* e = !items.empty()              ? items.data() + static_cast<std::size_t>(m) * nc
                              : in.extra_block != nullptr ? in.extra_block
                                                          : in.X + static_cast<std::size_t>(NV) * nc;
            value = e[static_cast<std::size_t>(j - 1) * nc + c - 1];
          }
          col[static_cast<std::size_t>(k++)][static_cast<std::size_t>(c - 1)] = value;
        }
        if (LI) {
          // The terms are two columns of nc values, and the saved figure is the first minus the
          // second.
          const double* t =
              in.likelihood_terms != nullptr ? in.likelihood_terms : in.X + static_cast<std::size_t>(NV) * nc;
          col[static_cast<std::size_t>(k++)][static_cast<std::size_t>(c - 1)] =
              t[static_cast<std::size_t>(c - 1)] - t[static_cast<std::size_t>(nc + c - 1)];
        }
        if (PA) col[static_cast<std::size_t>(k++)][static_cast<std::size_t>(c - 1)] = g;
      }
      from = to + 1;
    }
  }

  // 9, 10. The count and the case order.
  report(run, " THERE ARE" + edit_I(n, 6) + " VARIABLES ON THE FILE.");
  std::vector<std::int32_t> order(static_cast<std::size_t>(nc));
  std::iota(order.begin(), order.end(), 1);
  // Cases grouped by pattern go back to their input order, unless the pattern or likelihood column
  // is saved; then the held order stays.
  if (in.input_numbers != nullptr && in.patterns > 0 && !matrices && !PA && !LI)
    order = SAVE_CASE_ORDER(std::vector<std::int32_t>(in.input_numbers, in.input_numbers + nc));

  int status = 0;
  // A data sheet takes header, labels and categories first and then one variable at a time; each
  // step is skipped once status is set. A matrix variable has n + 2 entries: its n correlations,
  // then its standard deviation and its mean.
  if (!text) {
    // 11. Data-sheet file.
    ZVDHED(run, n, matrices ? n + 2 : nc, matrices ? in.sample_size : nc, matrices, status);
    if (status == 0) ZVDLBL(run, n, status);
    if (status == 0) ZVDCAT(run, status);
    if (matrices) {
      std::vector<double> cor(in.cov, in.cov + static_cast<std::size_t>(m) * (m + 1) / 2);
      for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= i; ++j) {
          // Read from in.cov, since the diagonal of cor is overwritten as the loop goes on. A
          // covariance of 3 with variances 4 and 9 gives 3 / 6 = 0.5; a product that is not
          // positive gives 0.
          const double d = std::sqrt(in.cov[IDSYMM(i, i) - 1] * in.cov[IDSYMM(j, j) - 1]);
          cor[IDSYMM(i, j) - 1] = d > 0.0 ? in.cov[IDSYMM(i, j) - 1] / d : 0.0;
        }
      const bool permute = in.variable_order != nullptr;
      for (int i = 1; i <= m && status == 0; ++i) {
        // The standard deviation and mean are picked through the same order that ZVDVAR receives
        // for the correlations.
        const int src = permute ? in.variable_order[i - 1] : i;
        const double extra[2] = {in.sds[src - 1], in.means[src - 1]};
        ZVDVAR(run, in.variable_order, cor.data(), extra, 2, permute, i, m, kSavedMissingCode, status);
      }
    } else {
      for (int k = 0; k < n && status == 0; ++k)
        ZVDVAR(run, order.data(), col[static_cast<std::size_t>(k)].data(), nullptr, 0, true, 0, nc,
               kSavedMissingCode, status);
    }
  } else {
    // 12. Text file.
    SAVE_VALUES_PER_LINE(run, n);
    // Rounds up: 7 columns at 3 a line take 3 lines.
    const int L = (n - 1) / std::max(1, static_cast<int>(o.SVPERL)) + 1;
    // Labels go out on the first call only, so a file that receives several groups carries them
    // once, at its top.
    if (in.first_call && o.SVLABL != 0) {
      report(run, " VARIABLE LABELS ARE ON THE FIRST" + edit_I(L, 3) + " LINE(S).");
      SAVLBL(run, n, status);
    }
    if (!matrices) {
      report(run, " EACH CASE OF DATA TAKES" + edit_I(L, 3) + " LINE(S).");
      std::vector<double> row(static_cast<std::size_t>(n));
      for (int i = 0; i < nc && status == 0; ++i) {
        for (int k = 0; k < n; ++k)
          row[static_cast<std::size_t>(k)] =
              col[static_cast<std::size_t>(k)][static_cast<std::size_t>(order[i] - 1)];
        SAVCAS(run, row.data(), n, status);
      }
    } else {
      auto rows = [&](const double* source, int size, bool negate, const char* what) {
        // Repeated for each matrix, because its row length differs from n; a weight matrix for m =
        // 4 has rows of 10.
        SAVE_VALUES_PER_LINE(run, size);
        const int lines = (size - 1) / std::max(1, static_cast<int>(o.SVPERL)) + 1;
        report(run, " THERE ARE" + edit_I(size, 4) + " ROWS OF THE " + what + " MATRIX, EACH OF WHICH TAKES" +
                        edit_I(lines, 4) + " LINES.");
        std::vector<double> row(static_cast<std::size_t>(size));
        for (int i = 1; i <= size && status == 0; ++i) {
          for (int j = 1; j <= size; ++j) {
            // Only the lower triangle is stored, and IDSYMM is called with the indexes either way
            // round, so full symmetric rows are written.
            const double v = source[IDSYMM(i, j) - 1];
            // Subtracting from 0.0 keeps a zero positive, where a plain minus would make it -0.
            row[static_cast<std::size_t>(j - 1)] = negate ? 0.0 - v : v;
          }
          SAVCAS(run, row.data(), size, status);
        }
      };
      std::vector<double> cov(in.cov, in.cov + static_cast<std::size_t>(m) * (m + 1) / 2);
      if (in.variable_order != nullptr)
        for (int i = 1; i <= m; ++i)
          for (int j = 1; j <= i; ++j)
            cov[IDSYMM(i, j) - 1] = in.cov[IDSYMM(in.variable_order[i - 1], in.variable_order[j - 1]) - 1];
      if (in.weight_kind > 1 && in.weight != nullptr) {
        // Moment (i, j) of the ascending order is held at packed position
        // held[IDSYMM(i, j) - 1].
        const int ms = m * (m + 1) / 2;
        // For m = 2 with variable_order 2, 1 the list is 3, 2, 1: the variance of the first
        // ascending variable is held in the last packed place.
        std::vector<int> held(static_cast<std::size_t>(ms));
        for (int i = 1; i <= m; ++i)
          for (int j = 1; j <= i; ++j)
            held[IDSYMM(i, j) - 1] = in.variable_order != nullptr
                                         ? IDSYMM(in.variable_order[i - 1], in.variable_order[j - 1])
                                         : IDSYMM(i, j);
        std::vector<double> w(static_cast<std::size_t>(ms) * (ms + 1) / 2);
        // The rows and columns of the weight matrix are moments, so both indexes go through held.
        for (int a = 1; a <= ms; ++a)
          for (int b = 1; b <= a; ++b) w[IDSYMM(a, b) - 1] = in.weight[IDSYMM(held[a - 1], held[b - 1]) - 1];
        // The weight matrix is written before the covariances and with its sign reversed.
        rows(w.data(), ms, true, "  WEIGHT  ");
      }
      rows(cov.data(), m, false, "COVARIANCE");
    }
  }
  // 13. A failed write.
  if (status != 0) write_error(run, 11, " *** ERROR *** I/O ERROR WRITING ON SAVE FILE");

  // 14-16. Close when complete; the notes; the label scratch file.
  if (!text || run.SPECIFICATIONS.MultilevelMode == kMultilevelML || in.last_call)
    units.close(kSaveUnit, CloseStatus::Keep);
  if (FS && in.pairwise && SHOWMSG(run, 3, 74)) {
    report_blank(run);
    report(run, " *** NOTE *** WHEN MISSING = PAIR, FACTOR SCORES ARE CALCULATED");
    report(run, std::string(14, ' ') + "BY SUBSTITUTING VARIABLE MEANS FOR MISSING DATA.");
  }
  if (RAW && in.categorical && SHOWMSG(run, 3, 75)) {
    report_blank(run);
    report(run, " *** NOTE *** EACH DATA VALUE OF A CATEGORICAL VARIABLE");
    report(run, std::string(14, ' ') + "IS REPLACED BY ITS GROUP NUMBER (1, 2, 3, ,,,).");
  }
  // Deleting the scratch unit lets the next call start with an empty label list.
  units.close(kLabelScratchUnit, CloseStatus::Delete);
}

}  // namespace zav
