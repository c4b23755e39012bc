/*
 * Builds the preference pages for model runs and moves their values between controls and a
 * ModelGroupRecord. Each page's constructor lays out titled columns of controls and ties most of
 * them to record fields through RecordBindings, which keeps a load and a store lambda per control.
 * LoadPreferences remembers the set and fills the page, CheckPreferences tests the typed text, and
 * store_fields writes the controls back into the same set. Values that do not map one to one onto
 * a field go through load_more and store_more, which run after the bindings. The calls belong in
 * that order, because storing does no checking of its own.
 */
#include "shell/model_preference_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "common/preference_set.h"
#include "modeldialogs/dialog_numbers.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"

using namespace dialog_controls;

namespace {

// Integers typed as reals are truncated toward zero, then narrowed.
std::int32_t truncated(const QString& text) {
  // The fraction is dropped before the range tests, so 2147483647.5 becomes 2147483647 and still
  // passes. Likewise 12.9 gives 12 and -3.7 gives -3.
  const double v = std::trunc(leading_real(text));
  // Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
  // here and yields INT32_MIN. Casting NaN or an out-of-range double to an integer is undefined
  // behaviour, so both limits must be tested before the cast.
  if (!(v >= -2147483648.0)) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

// The pieces pages are built of: a titled group with its controls one
// under the other.
struct Column {
  // Controls are created as children of parent and placed in layout. The two are separate because
  // a column need not have a group box of its own: the simulation page passes itself with a nested
  // layout.
  QWidget* parent;
  QVBoxLayout* layout;
};

// The new layout is installed on the box by its constructor, so controls added through the
// returned Column appear inside the titled frame.
Column titled(QWidget* page, QGridLayout* grid, int row, int column, int id, const char* title) {
  QGroupBox* box = group(page, id, QString::fromLatin1(title));
  grid->addWidget(box, row, column);
  return {box, new QVBoxLayout(box)};
}

QCheckBox* add_check(const Column& c, int id, const char* text) {
  QCheckBox* b = check(c.parent, id, QString::fromLatin1(text));
  c.layout->addWidget(b);
  return b;
}

// The two lists are walked in step, so texts must hold at least as many entries as ids. A button's
// position in the list, not its id, is the choice number that gets loaded and stored: ids 1305,
// 1307, 1308 stand for 0, 1, 2. Reordering a list therefore changes what existing records mean.
QButtonGroup* add_radios(QObject* owner, const Column& c, std::initializer_list<int> ids,
                         std::initializer_list<const char*> texts) {
  std::vector<QAbstractButton*> buttons;
  auto t = texts.begin();
  for (int id : ids) {
    QRadioButton* r = radio(c.parent, id, QString::fromLatin1(*t++));
    c.layout->addWidget(r);
    buttons.push_back(r);
  }
  // Each set gets its own button group. Qt otherwise makes all radio buttons under one parent
  // exclude each other, and the Wald column puts two independent sets under the same parent.
  return radio_group(owner, buttons);
}

// A label (id < 0: none) and its edit on one line.
QLineEdit* add_edit(const Column& c, int labelId, const char* text, int editId) {
  auto* row = new QHBoxLayout;
  // A negative labelId leaves out the visible label only; the text is still handed to the edit.
  if (labelId >= 0) row->addWidget(label(c.parent, labelId, QString::fromLatin1(text)));
  QLineEdit* e = edit(c.parent, editId, QString::fromLatin1(text));
  row->addWidget(e);
  c.layout->addLayout(row);
  return e;
}

// A check box with its edit beside it.
std::pair<QCheckBox*, QLineEdit*> add_check_edit(const Column& c, int checkId, const char* text, int editId) {
  // The box and the edit are not linked here. Callers usually bind them to two fields, a switch
  // and a value, so the value is kept even while its switch is off.
  auto* row = new QHBoxLayout;
  QCheckBox* b = check(c.parent, checkId, QString::fromLatin1(text));
  QLineEdit* e = edit(c.parent, editId, QString::fromLatin1(text));
  row->addWidget(b);
  row->addWidget(e);
  c.layout->addLayout(row);
  return {b, e};
}

}  // namespace

// ---------------------------------------------------------------------------

void RecordBindings::check(QCheckBox* box, model_field::I16 field) {
  // Any non-zero field shows as ticked, but storing writes exactly 1 or 0, so a field holding 5
  // becomes 1 after a load and a store. The lambdas keep the raw widget pointer, so the bindings
  // may run only while the control exists.
  m_bindings.push_back({[box, field](const ModelGroupRecord& r) { box->setChecked(get(r, field) != 0); },
                        [box, field](ModelGroupRecord& r) { set(r, field, box->isChecked() ? 1 : 0); }});
}

void RecordBindings::check(QCheckBox* box, model_field::I32 field) {
  m_bindings.push_back({[box, field](const ModelGroupRecord& r) { box->setChecked(get(r, field) != 0); },
                        [box, field](ModelGroupRecord& r) { set(r, field, box->isChecked() ? 1 : 0); }});
}

// The field holds the zero-based position of the chosen button. When no button is chosen,
// radio_choice is negative and the store leaves the field as it was instead of writing -1 into the
// record.
void RecordBindings::radios(QButtonGroup* group, model_field::I16 field) {
  m_bindings.push_back({[group, field](const ModelGroupRecord& r) { set_radio_choice(group, get(r, field)); },
                        [group, field](ModelGroupRecord& r) {
                          if (radio_choice(group) >= 0)
                            set(r, field, static_cast<std::int16_t>(radio_choice(group)));
                        }});
}

void RecordBindings::radios(QButtonGroup* group, model_field::I32 field) {
  m_bindings.push_back({[group, field](const ModelGroupRecord& r) { set_radio_choice(group, get(r, field)); },
                        [group, field](ModelGroupRecord& r) {
                          if (radio_choice(group) >= 0) set(r, field, radio_choice(group));
                        }});
}

// The typed number is first clamped to 32 bits and then cut to its low 16 bits, so 70000 is stored
// as 4464 (70000 - 65536).
void RecordBindings::integer(QLineEdit* edit, model_field::I16 field) {
  m_bindings.push_back(
      {[edit, field](const ModelGroupRecord& r) { edit->setText(c_format_int(get(r, field))); },
       [edit, field](ModelGroupRecord& r) {
         set(r, field, static_cast<std::int16_t>(truncated(edit->text())));
       }});
}

// The 32-bit field takes the clamped value as it is: 3000000000 is stored as 2147483647.
void RecordBindings::integer(QLineEdit* edit, model_field::I32 field) {
  m_bindings.push_back(
      {[edit, field](const ModelGroupRecord& r) { edit->setText(c_format_int(get(r, field))); },
       [edit, field](ModelGroupRecord& r) { set(r, field, truncated(edit->text())); }});
}

// The format is used for loading only, yet it also limits what survives a round trip, since the
// store reads back the displayed text. With "%.2f" a field of 1.234 shows as 1.23 and is stored as
// 1.23 even if the user never touches it. The format pointer is kept in the lambda, so it must
// outlive the bindings; the pages pass string literals.
void RecordBindings::real(QLineEdit* edit, model_field::F64 field, const char* format) {
  m_bindings.push_back(
      {[edit, field, format](const ModelGroupRecord& r) { edit->setText(c_format(format, get(r, field))); },
       [edit, field](ModelGroupRecord& r) { set(r, field, leading_real(edit->text())); }});
}

// Besides its load and store pair, a text control is entered in m_texts so that check_texts can
// try it beforehand. The store lambda ignores the result of set, which is why that check has to
// come first. The name given here is the one the user sees in the refusal message.
void RecordBindings::text(QLineEdit* edit, model_field::Text field, const QString& name) {
  edit->setMaxLength(static_cast<int>(field.limit));
  m_texts.push_back({edit, field, name});
  m_bindings.push_back(
      {[edit, field](const ModelGroupRecord& r) {
         edit->setText(QString::fromLatin1(get(r, field).c_str()));
       },
       [edit, field](ModelGroupRecord& r) { set(r, field, edit->text().toLatin1().toStdString()); }});
}

void RecordBindings::load(const ModelGroupRecord& rec) const {
  for (const Binding& b : m_bindings) b.load(rec);
}

// Tries each text on a copy of the record, so a refused text leaves the real record untouched. It
// stops at the first failure, reports the field by name and puts the focus there; later fields are
// not looked at until the next attempt.
bool RecordBindings::check_texts(const ModelGroupRecord& rec) const {
  for (const TextBinding& t : m_texts) {
    ModelGroupRecord trial = rec;
    const QString text = t.edit->text();
    bool latin1 = true;
    // Characters above 0xFF must be caught before toLatin1, which cannot represent them and would
    // hand set a changed text that it might accept.
    for (QChar c : text) latin1 = latin1 && c.unicode() <= 0xFF;
    if (!latin1 || !set(trial, t.field, text.toLatin1().toStdString())) {
      message_box(QStringLiteral(" %1 cannot be used in a model.").arg(t.name));
      t.edit->setFocus();
      return false;
    }
  }
  return true;
}

// Runs the bindings in the order they were added. When two controls share a field the later one
// has the last word, so such controls must agree, as the two "fully iterated" boxes do.
void RecordBindings::store(ModelGroupRecord& rec) const {
  for (const Binding& b : m_bindings) b.store(rec);
}

// Keeps the pointer, not a copy: the set must stay alive as long as the page may be checked or
// stored. load_more comes last so that it can set controls the bindings do not cover.
void CModelPreferencePage::LoadPreferences(PreferenceSet* set) {
  m_pSet = set;
  m_bind.load(*set->model);
  load_more(*set);
}

// A page that was never loaded has nothing to refuse and passes.
bool CModelPreferencePage::CheckPreferences() { return !m_pSet || m_bind.check_texts(*m_pSet->model); }

// Requires an earlier LoadPreferences, since m_pSet is used without a test. store_more runs after
// the bindings, so what it derives from the controls is written last.
void CModelPreferencePage::store_fields() {
  m_bind.store(*m_pSet->model);
  store_more(*m_pSet);
}

// ---------------------------------------------------------------------------

namespace {

// The multilevel choice, in the buttons' order ML, HLM, MUML, None: bits 4
// to 7 of the option word.
constexpr std::uint32_t kMultilevelBits[] = {0x10, 0x40, 0x20, 0x80};

}  // namespace

// Controls bound through m_bind need no further code. Those kept in members (AGLS, loop, start
// values, multilevel) are handled in load_more and store_more, because they show part of a word,
// depend on another value or live in BuildModelPreferences rather than in the record.
CPageBuildZavModel::CPageBuildZavModel() : CModelPreferencePage(5102, QStringLiteral("Build ZAV Model")) {
  namespace S = SpecificationsRecord;
  using model_field::I16;
  using model_field::I32;
  auto* grid = new QGridLayout(this);
  const Column input = titled(this, grid, 0, 0, 1048, "Input data type");
  m_bind.radios(add_radios(this, input, {1300, 1301, 1302, 1303},
                           {"ZVD raw data file", "ASCII raw data file", "ZVD covariance matrix",
                            "ASCII covariance matrix"}),
                S::inputKind);
  const Column analysis = titled(this, grid, 1, 0, 1304, "Type of analysis");
  m_bind.radios(add_radios(this, analysis, {1305, 1307, 1308},
                           {"Covariance structure", "Correlation structure", "Covariance with Z scores"}),
                S::analysisKind);
  const Column output = titled(this, grid, 2, 0, 1309, "Type of output");
  m_bind.radios(add_radios(this, output, {1310, 1311}, {"Regular text file", "HTML file"}), S::outputKind);
  const Column methods = titled(this, grid, 3, 0, 1312, "Analysis methods");
  m_bind.radios(add_radios(this, methods, {1313, 1314, 1315}, {"LS", "GLS", "ML"}), S::methodFamily);

  const Column nonnormal = titled(this, grid, 0, 1, 1299, "Non-normal methods");
  m_bind.check(add_check(nonnormal, 1316, "Elliptical"), S::ellipticalOn);
  m_bind.check(add_check(nonnormal, 1320, "Heterogeneous kurtosis"), S::hetKurtosisOn);
  m_bind.check(add_check(nonnormal, 1322, "Robust method"), S::robustOn);
  // Shown from the AGLS word; what the user ticks here is not kept.
  m_agls = add_check(nonnormal, 1319, "AGLS");

  const Column missing = titled(this, grid, 1, 1, 1323, "Missing data analysis");
  m_bind.check(add_check(missing, 1324, "Perform EM missing data ?"), S::missingOn);
  m_bind.radios(add_radios(this, missing, {1325, 1326},
                           {"Fisher score standard errors", "observed data standard errors"}),
                S::seKindCopy);
  m_bind.text(add_edit(missing, 1329, "Missing character", 1330), S::missingChar,
              QStringLiteral("Missing character"));

  const Column other = titled(this, grid, 2, 1, 1327, "Other options");
  // The box has no field of its own. Loading ticks it when the count is above zero, and storing
  // takes the count from the edit alone.
  auto [loop, loopCount] = add_check_edit(other, 1332, "Loop", 1331);
  m_loop = loop;
  m_loopCount = loopCount;
  // One switch governs two parameters. The first edit sits beside the box; the second is added
  // below it on a line of its own, since add_check_edit makes room for one edit only.
  auto [campbell, first] = add_check_edit(other, 1333, "Campbell correction", 1334);
  m_bind.check(campbell, S::caseRobustOn);
  m_bind.real(first, S::caseRobustParam1, "%.2f");
  QLineEdit* second = edit(other.parent, 1335, QStringLiteral("Campbell correction"));
  other.layout->addWidget(second);
  m_bind.real(second, S::caseRobustParam2, "%.2f");

  const Column start = titled(this, grid, 0, 2, 1348, "Start value option");
  m_startValue = add_radios(this, start, {1338, 1339, 1340, 1341},
                            {"All free parameters", "Fix one & free others", "Intercept ", "Slope"});
  m_intercept = edit(start.parent, 1342, QStringLiteral("Intercept "));
  start.layout->addWidget(m_intercept);
  m_slopeStart = add_edit(start, 1346, "start", 1343);
  m_slopeIncrement = add_edit(start, 1347, "inc.", 1344);
  m_showDialog = add_check(start, 1345, "Show dialog box ?");

  const Column multilevel = titled(this, grid, 1, 2, 1349, "Multilevel Options");
  // The button order must match kMultilevelBits, because the choice number is used as an index
  // into that table. The ids are out of sequence on purpose of that order: 1352 is position 1 and
  // selects 0x40.
  m_multilevel = add_radios(this, multilevel, {1350, 1352, 1351, 1353}, {"ML", "HLM", "MUML", "None"});
  const Column weights = titled(this, grid, 2, 2, 1328, "Case weight options");
  m_bind.radios(add_radios(this, weights, {1354, 1355}, {"Original", "Normalized"}), S::weightKind);
}

void CPageBuildZavModel::load_more(const PreferenceSet& set) {
  namespace S = SpecificationsRecord;
  const ModelGroupRecord& rec = *set.model;
  const std::int32_t loops = get(rec, S::loopCount);
  m_loopCount->setText(c_format_int(loops));
  m_loop->setChecked(loops > 0);
  m_agls->setChecked(rec.i32(ModelGroupRecord::kAglsSwitch) == 4);
  // The mask leaves only the four multilevel bits, so other options in the word do not disturb the
  // comparison. For example 0x123 gives 0x20, which is entry 2, MUML. A word with two of the bits
  // set, such as 0x30, matches no entry and keeps the default 0.
  const std::uint32_t bits = static_cast<std::uint32_t>(rec.i32(ModelGroupRecord::kMultilevelBits)) & 0xF0;
  int choice = 0;  // ML for anything else
  for (int i = 0; i < 4; ++i)
    if (bits == kMultilevelBits[i]) choice = i;
  set_radio_choice(m_multilevel, choice);
  // The start values come from the set's separate buildModel structure, so they are not part of
  // the model record that the bindings handle.
  const BuildModelPreferences& b = *set.buildModel;
  set_radio_choice(m_startValue, b.startValueOption);
  m_intercept->setText(c_format("%.2f", b.interceptStart));
  m_slopeStart->setText(c_format("%.2f", b.slopeStart));
  m_slopeIncrement->setText(c_format("%.2f", b.slopeIncrement));
  m_showDialog->setChecked(b.showStartValueDialog != 0);
}

// The loop count is tested before the bound texts, so the user gets one message at a time. A
// failure leaves the focus on the edit and nothing has been stored yet. Passing here is what lets
// store_more read the count with leading_integer without dropping trailing characters.
bool CPageBuildZavModel::CheckPreferences() {
  if (!is_whole_number_text(m_loopCount->text())) {
    message_box(QStringLiteral("Please enter an integer."));
    m_loopCount->setFocus();
    return false;
  }
  return CModelPreferencePage::CheckPreferences();
}

void CPageBuildZavModel::store_more(PreferenceSet& prefs) {
  ModelGroupRecord& rec = *prefs.model;
  set(rec, SpecificationsRecord::loopCount, leading_integer(m_loopCount->text()));
  const int choice = radio_choice(m_multilevel);
  // With no button chosen the word is left alone; a negative index must not reach the table.
  if (choice >= 0) {
    const std::uint32_t word = static_cast<std::uint32_t>(rec.i32(ModelGroupRecord::kMultilevelBits));
    // Clears all four multilevel bits before setting one, so the choices stay exclusive while the
    // rest of the word is preserved. With 0x123 and HLM chosen, 0x103 | 0x40 gives 0x143.
    rec.set_i32(ModelGroupRecord::kMultilevelBits,
                static_cast<std::int32_t>((word & ~0xF0u) | kMultilevelBits[choice]));
  }
  BuildModelPreferences& b = *prefs.buildModel;
  if (radio_choice(m_startValue) >= 0) b.startValueOption = radio_choice(m_startValue);
  // These three are shown with two decimals and read back from the text, so they are stored to two
  // decimals unless the user types more.
  b.interceptStart = leading_real(m_intercept->text());
  b.slopeStart = leading_real(m_slopeStart->text());
  b.slopeIncrement = leading_real(m_slopeIncrement->text());
  b.showStartValueDialog = m_showDialog->isChecked() ? 1 : 0;
}

// ---------------------------------------------------------------------------

CPageZavInfo::CPageZavInfo() : CModelPreferencePage(5103, QStringLiteral("ZAV info")) {
  namespace P = PrintRecord;
  namespace O = OutputRecord;
  namespace T = TechnicalRecord;
  auto* grid = new QGridLayout(this);
  const Column print = titled(this, grid, 0, 0, 1296, "/PRINT (extra information) options");
  m_bind.check(add_check(print, 1250, "Effect decomposition"), P::effectOn);
  m_bind.check(add_check(print, 1251, "Model covariance matrix"), P::covarianceOn);
  m_bind.check(add_check(print, 1252, "Model correlation matrix"), P::correlationOn);
  m_bind.check(add_check(print, 1253, "Correlation of parameter estimates"), P::parameterCorrelationsOn);
  m_bind.check(add_check(print, 1254, "All fit indices"), P::fitAllOn);
  m_bind.check(add_check(print, 1255, "Report equations in matrix format"), P::matrixEquationsOn);
  m_bind.check(add_check(print, 1256, "ADF type re-scaled chi-square"), P::adfRescaledOn);
  m_bind.check(add_check(print, 1261, "Factor means"), P::factorMeansOn);
  // The pattern for the optional settings on this page: the switch and its value are bound to
  // separate fields, and both are stored whatever the state of the box.
  auto [digitsOn, digits] = add_check_edit(print, 1258, "Number of digits", 1257);
  m_bind.check(digitsOn, P::digitsOn);
  m_bind.integer(digits, P::digits);
  auto [lineOn, line] = add_check_edit(print, 1260, "Line size", 1259);
  m_bind.check(lineOn, P::lineSizeOn);
  m_bind.integer(line, P::lineSize);
  auto [retestOn, retest] = add_check_edit(print, 1263, "Create RETEST file", 1262);
  m_bind.check(retestOn, P::retestOn);
  m_bind.text(retest, P::retestFile, QStringLiteral("Create RETEST file"));
  m_bind.check(add_check(print, 1264, "Add LM parameters to retest file"), P::lmRetestOn);
  // Named as the print dialog and the command text name them: 850 is
  // WTEST=YES, the Wald parameters removed from the retest file.
  m_bind.check(add_check(print, 1265, "Add constants to WTEST parameters"), P::waldConstantsOn);
  m_bind.check(add_check(print, 1266, "Remove Wald parameters from retest"), P::waldRetestOn);
  const Column format = titled(this, grid, 1, 0, 1438, "Parameters Output Format");
  m_bind.radios(add_radios(this, format, {1007, 1008, 1009}, {"Equation", "Compact", "Matrix"}),
                P::tableFormat);

  const Column output = titled(this, grid, 0, 1, 1267, "/OUTPUT (export information) options");
  // Keeps id, caption and field of each output option on one line, so that the loop can bind the
  // box and also collect it in m_outputChecks. An option added here is picked up by store_more
  // without further work.
  const struct {
    int id;
    const char* text;
    model_field::I16 field;
  } outputs[] = {{1268, "Derivatives", O::derivativesOn},
                 {1269, "Gradients", O::gradientsOn},
                 {1270, "Inverted information matrix", O::informationOn},
                 {1271, "Parameter estimates", O::parametersOn},
                 {1272, "Model covariance matrix (SIGMA)", O::sigmaOn},
                 {1273, "Sample covariance matrix", O::sampleCovarianceOn},
                 {1274, "Standard errors", O::standardErrorsOn},
                 {1276, "Standardized solution", O::standardizedOn},
                 {1278, "Results from WTEST", O::waldResultsOn},
                 {1279, "All of the above results", O::allOn},
                 {17, "List ZAV results", O::listingOn}};
  for (const auto& o : outputs) {
    QCheckBox* b = add_check(output, o.id, o.text);
    m_bind.check(b, o.field);
    m_outputChecks.push_back(b);
  }
  auto [fileOn, file] = add_check_edit(output, 1282, "Output File Name", 1281);
  m_bind.check(fileOn, O::outputDataFileOn);
  m_bind.text(file, O::outputDataFile, QStringLiteral("Output File Name"));
  // Boxes made outside the table have to be added to m_outputChecks by hand. This one is included,
  // so asking for an output file alone already marks the output section as present.
  m_outputChecks.push_back(fileOn);
  QCheckBox* weight = add_check(output, 1275, "Weight matrix");
  QCheckBox* lm = add_check(output, 1277, "Results from LMTEST");
  QCheckBox* rsquare = add_check(output, 20, "Zavezed-Viriri corrected R-square");
  m_bind.check(weight, O::weightMatrixOn);
  m_bind.check(lm, O::lmResultsOn);
  m_bind.check(rsquare, O::rSquareOn);
  m_outputChecks.insert(m_outputChecks.end(), {weight, lm, rsquare});

  const Column technical = titled(this, grid, 1, 1, 1283, "/TECHNICAL (detail control) options");
  auto [iterOn, iter] = add_check_edit(technical, 1285, "Normal theory iteration", 1284);
  m_bind.check(iterOn, T::iterOn);
  m_bind.integer(iter, T::iter);
  auto [eOn, e] = add_check_edit(technical, 1287, "Elliptical iteration", 1286);
  m_bind.check(eOn, T::eIterOn);
  m_bind.integer(e, T::eIter);
  auto [hOn, h] = add_check_edit(technical, 1439, "Heter. kurtosis iteration", 7);
  m_bind.check(hOn, T::hIterOn);
  m_bind.integer(h, T::hIter);
  auto [aOn, a] = add_check_edit(technical, 1289, "AGLS (ADF) iteration", 1288);
  m_bind.check(aOn, T::aIterOn);
  m_bind.integer(a, T::aIter);
  auto [convOn, conv] = add_check_edit(technical, 1291, "Convergence criterion", 1290);
  m_bind.check(convOn, T::convOn);
  // Three decimals are shown and therefore kept: 0.0015 does not survive a load and a store
  // unchanged, while 0.001 does. The tolerance below uses "%f", which gives six decimals.
  m_bind.real(conv, T::conv, "%.3f");
  auto [tolOn, tol] = add_check_edit(technical, 1293, "Tolerance", 1292);
  m_bind.check(tolOn, T::tolOn);
  m_bind.real(tol, T::tol, "%f");
  // Both boxes show the one switch and tick together.
  m_aglsFully = add_check(technical, 1294, "AGLS fully iterated");
  m_ellipticalFully = add_check(technical, 1295, "Elliptical fully iterated");
  m_bind.check(m_aglsFully, T::fullyIteratedOn);
  m_bind.check(m_ellipticalFully, T::fullyIteratedOn);
  // The two connections do not loop, because toggled is emitted only when the state really
  // changes. Ticking the first box ticks the second, whose signal then finds the first already
  // ticked and stops. Since both are bound to the same field, this also keeps the two stores from
  // writing different values.
  connect(m_aglsFully, &QCheckBox::toggled, m_ellipticalFully, &QCheckBox::setChecked);
  connect(m_ellipticalFully, &QCheckBox::toggled, m_aglsFully, &QCheckBox::setChecked);
}

// Derives the flag for the whole output section from its boxes: 1 if at least one is ticked,
// otherwise 0. It is recomputed on each store and never loaded into a control, so a box left out
// of m_outputChecks would be stored without raising the flag.
void CPageZavInfo::store_more(PreferenceSet& set) {
  bool any = false;
  for (const QCheckBox* b : m_outputChecks) any = any || b->isChecked();
  set.model->set_i16(ModelGroupRecord::kOutputPresent, any ? 1 : 0);
}

// ---------------------------------------------------------------------------

CPageZavSimulation::CPageZavSimulation() : CModelPreferencePage(5104, QStringLiteral("ZAV Simulation")) {
  namespace M = SimulationRecord;
  auto* grid = new QGridLayout(this);
  // This check box stands outside a titled group. A nested layout wrapped in a Column, with the
  // page itself as parent, lets add_check serve here as well.
  auto* top = new QVBoxLayout;
  grid->addLayout(top, 0, 0);
  const Column page{this, top};
  m_bind.check(add_check(page, 1006, "Always perform simulation in the model ?"), M::simulationOn);
  const Column kind = titled(this, grid, 1, 0, 1000, "Type of simulations");
  m_bind.radios(
      add_radios(this, kind, {1001, 1002, 1003},
                 {"Generating data and estimates", "Resampling -- Bootstrap", "Resampling -- Jackknife"}),
      M::simulationType);
  m_bind.integer(add_edit(kind, 1004, "N = ", 1005), M::sampleSize);
  const Column missing = titled(this, grid, 2, 0, 1007, "Simulating missing data");
  m_bind.check(add_check(missing, 1008, "Do you want to simulating missing cells ?"), M::missingOn);
  m_bind.real(add_edit(missing, 1009, "Ratio of missings (%) = ", 1010), M::missingRatio, "%.2f");
  const Column data = titled(this, grid, 0, 1, 1012, "Simulation data parameters");
  data.layout->addWidget(label(data.parent, 1013, QStringLiteral("Where the population comes from ?")));
  m_bind.radios(add_radios(this, data, {1014, 1015},
                           {"From the specified model", "From the specified covariance matrix"}),
                M::population);
  m_bind.check(add_check(data, 1016, "Do you want to contaminate your data ?"), M::contaminateOn);
  m_bind.real(add_edit(data, 1017, "Contamination factor", 1018), M::contaminationFactor, "%.2f");
  m_bind.real(add_edit(data, 1019, "Contamination ratio", 1020), M::contaminationPercent, "%.2f");
  const Column run = titled(this, grid, 1, 1, 1021, "Simulation parameters");
  m_bind.integer(add_edit(run, 1022, "Number of replications", 1023), M::replications);
  // "%.f" prints no decimals, so a seed held as a double appears as a whole number: 123456.0 shows
  // as 123456.
  m_bind.real(add_edit(run, 1024, "Seeds", 1025), M::seed, "%.f");
  const Column save = titled(this, grid, 2, 1, 1026, "Save options");
  m_bind.radios(add_radios(this, save, {1027, 1028, 1029},
                           {"Do not save data", "Save to separate files", "Concatenate to one file"}),
                M::saveMode);
  const Column prefix = titled(this, grid, 3, 1, 1030, "File name prefix");
  m_bind.text(add_edit(prefix, 1032, "Prefix of file name", 1031), M::dataPrefix,
              QStringLiteral("Prefix of file name"));
}

// ---------------------------------------------------------------------------

CPageZavParamTest::CPageZavParamTest() : CModelPreferencePage(5105, QStringLiteral("ZAV Parameter Test")) {
  namespace L = LMTestRecord;
  namespace W = WaldTestRecord;
  auto* grid = new QGridLayout(this);
  const Column process = titled(this, grid, 0, 0, 1045, "Process control for LMtest");
  m_bind.check(add_check(process, 1046, "Always perform LMtest in the analysis"), L::lmTestOn);
  m_bind.radios(
      add_radios(this, process, {1047, 1048, 1049},
                 {"Test all fixed parameters simultaneously", "Test blocks of fixed parameters sequentially",
                  "Test blocks of fixed parameters separately"}),
      L::lmProcess);
  const Column groups = titled(this, grid, 1, 0, 1050, "Groups of fixed parameters to be tested");
  m_bind.check(add_check(groups, 1051, "Always test fixed parameters in following groups"), L::lmSetOn);
  // The order is tied to the record: entry i is bound to the i-th 16-bit switch from
  // lmSetMatrices. Moving a name without moving its field would make a box set a different matrix.
  const char* sets[] = {"PVV", "PFV", "PFF", "PEV", "PEF", "PEE", "PDV", "PDF", "PDE", "PDD", "GVV",
                        "GVF", "GVE", "GVD", "GFV", "GFF", "GFE", "GFD", "BVV", "BVF", "BFV", "BFF"};
  auto* boxes = new QGridLayout;
  groups.layout->addLayout(boxes);
  // The headings take rows 0, 3 and 6 across five columns, leaving rows 1-2, 4-5 and 7 for boxes
  // arranged 5, 4 and 4 to a row.
  boxes->addWidget(label(groups.parent, 1052, QStringLiteral("Variance/covariance matrix")), 0, 0, 1, 5);
  boxes->addWidget(label(groups.parent, 1063, QStringLiteral("Dependent <- Independent")), 3, 0, 1, 5);
  boxes->addWidget(label(groups.parent, 1072, QStringLiteral("Dependent <- Dependent")), 6, 0, 1, 5);
  for (int i = 0; i < 22; ++i) {
    // Ids 1053 to 1062, 1064 to 1071, 1073 to 1076: one past each label.
    const int id = 1053 + i + (i >= 10 ? 1 : 0) + (i >= 18 ? 1 : 0);
    QCheckBox* b = check(groups.parent, id, QString::fromLatin1(sets[i]));
    // Three blocks of 10, 8 and 4 boxes. Entry 9 (PDD) lands in row 1 + 9 / 5 = 2, column 4; entry
    // 10 (GVV) in row 4, column 0, with id 1064; entry 17 (GFD) in row 4 + 7 / 4 = 5, column 3;
    // entry 18 (BVV) in row 7, column 0, with id 1073.
    const int row = i < 10 ? 1 + i / 5 : i < 18 ? 4 + (i - 10) / 4 : 7;
    const int column = i < 10 ? i % 5 : i < 18 ? (i - 10) % 4 : i - 18;
    boxes->addWidget(b, row, column);
    // The fields are adjacent 16-bit values, hence the step of 2: entry 10 is at lmSetMatrices +
    // 20. The cast keeps the sum unsigned, as brace initialisation does not allow a narrowing
    // conversion.
    m_bind.check(b, model_field::I16{L::lmSetMatrices + 2 * static_cast<std::size_t>(i)});
  }
  const Column wald = titled(this, grid, 0, 1, 25, "Wald tests");
  m_bind.check(add_check(wald, 1078, "Always perform Wald test in the analysis"), W::waldOn);
  m_bind.check(add_check(wald, 17, "Compare with the sub-model after dropping"), W::waldCompare);
  // Uses the same parent and layout as the Wald column. The group boxes added next serve as
  // headings in that layout, and the radio buttons follow below them as siblings, not as their
  // children.
  const Column priority{wald.parent, wald.layout};
  priority.layout->addWidget(group(wald.parent, 1079, QStringLiteral("Priority of tests")));
  m_bind.radios(
      add_radios(this, priority, {11, 12}, {"Test against zero constant", "Test against non-zero constant"}),
      W::waldPriority);
  priority.layout->addWidget(group(wald.parent, 1083, QStringLiteral("Parameters dropping options")));
  m_bind.radios(add_radios(this, priority, {18, 19},
                           {"Based on parameters' chi-square value", "Based on user specified sequence"}),
                W::waldOrder);
  m_bind.real(add_edit(wald, 10, "P-value for the Wald test", 24), W::waldPValue, "%.2f");
}

// ---------------------------------------------------------------------------

CPageZavSave::CPageZavSave() : CModelPreferencePage(5107, QStringLiteral("ZAV Save")) {
  namespace D = SaveDataRecord;
  // Every input control on this page is bound directly to a SaveDataRecord field, so loading, text
  // checks and storing all run through the base class.
  auto* grid = new QGridLayout(this);
  const Column save = titled(this, grid, 0, 0, 1201, "Save ZAV data");
  m_bind.check(add_check(save, 1202, "Always save ZAV data ?"), D::saveOn);
  m_bind.text(add_edit(save, 1215, "File name to save", 1216), D::fileName,
              QStringLiteral("File name to save"));
  const Column types = titled(this, grid, 1, 0, 1203, "Types of file to save");
  m_bind.radios(add_radios(this, types, {1205, 1206, 1207}, {"Raw data file", "Matrix file", "Factor score"}),
                D::contents);
  const Column format = titled(this, grid, 2, 0, 1208, "Format of file");
  m_bind.radios(add_radios(this, format, {1209, 1210}, {"ZAV system file (ZVD)", "Text data file (DAT)"}),
                D::fileType);
  const Column scores = titled(this, grid, 3, 0, 1211, "Factor scores");
  m_bind.check(add_check(scores, 1212, "Save factor scores ?"), D::factorScoresOn);
  m_bind.radios(add_radios(this, scores, {1213, 1214}, {"GLS estimators", "Regression estimators"}),
                D::factorScoreMethod);
  const Column text = titled(this, grid, 0, 1, 1217, "Text data file information");
  // A heading only: the delimiter buttons are added to the surrounding column after it, not inside
  // this group box.
  text.layout->addWidget(group(text.parent, 1218, QStringLiteral("Variable delimiter")));
  // The record keeps the position, 0 for tab, 1 for space and 2 for comma, not the delimiter
  // character itself.
  m_bind.radios(add_radios(this, text, {1219, 1220, 1221}, {"Tab", "Space", "Comma"}), D::delimiter);
  m_bind.check(add_check(text, 1222, "Always save variable labels ?"), D::labelsOn);
  m_bind.integer(add_edit(text, 1223, "Number of decimal places ?", 1225), D::decimals);
  text.layout->addWidget(label(text.parent, 1224, QStringLiteral("(3-7)")));
  m_bind.integer(add_edit(text, 1226, "Number of variables per line of data ?", 1227), D::variablesPerLine);
  m_bind.text(add_edit(text, 1228, "Missing character", 1229), D::missingText,
              QStringLiteral("Missing character"));
}
