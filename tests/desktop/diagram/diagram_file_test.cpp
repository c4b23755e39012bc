// The diagram file: a new diagram's bytes, Save As, a full round trip, the
// failed save, and the damaged files that are refused.
#include <QDir>
#include <QFile>
#include <cstring>

#include "common/diagram_archive.h"
#include "diagram_test_support.h"
#include "platform/document.h"
#include "support/file_size_limit.h"

using namespace dgm_test;
using zav_fixture::FileSizeLimit;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const QString& p) {
  QFile f(p);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray a = f.readAll();
  return Bytes(a.begin(), a.end());
}

void write_bytes(const QString& p, const Bytes& b) {
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
}

std::uint32_t u32_at(const Bytes& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[off + i]) << (8 * i);
  return v;
}

std::size_t find(const Bytes& b, const std::string& s, std::size_t from = 0) {
  const auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), s.begin(), s.end());
  return it == b.end() ? std::string::npos : static_cast<std::size_t>(it - b.begin());
}

class DiagramFileTest : public DiagramTest {
 protected:
  // A new diagram saved through Save As answered `name`.
  std::unique_ptr<CZAVDgmDoc> new_saved(const std::string& name) {
    auto doc = std::make_unique<CZAVDgmDoc>();
    EXPECT_TRUE(doc->OnNewDocument());
    doc->SetTitle(QStringLiteral("Untitled.zvg"));
    queue_chooser_answer(qpath(name));
    EXPECT_TRUE(doc->SaveAs());
    return doc;
  }
  std::unique_ptr<CZAVDgmDoc> open(const QString& p, bool* ok, std::string* messages = nullptr) {
    auto doc = std::make_unique<CZAVDgmDoc>();
    const std::string out = messages_of([&] { *ok = doc->OnOpenDocument(p); });
    if (messages) *messages = out;
    return doc;
  }
  int files_in_folder() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(); }
};

TEST_F(DiagramFileTest, NewDiagramSavedAsGetsTheExtensionAndTheEmptyTail) {
  auto doc = new_saved("n");
  EXPECT_EQ(doc->GetPathName(), qpath("n.zvg"));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("n.zvg"));
  EXPECT_FALSE(doc->IsModified());
  const Bytes b = read_bytes(qpath("n.zvg"));
  ASSERT_GE(b.size(), 921u);
  EXPECT_EQ(std::memcmp(b.data(), "ZAVDGM\r\n", 8), 0);
  const std::size_t tail = b.size() - 921;
  EXPECT_EQ(u32_at(b, tail), 65535u);
  const std::int32_t words[24] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
  for (int k = 0; k < 24; ++k)
    EXPECT_EQ(u32_at(b, tail + 4 + 4 * k), static_cast<std::uint32_t>(words[k])) << k;
  EXPECT_EQ(u32_at(b, tail + 100), 0u);  // show-title flag
  EXPECT_EQ(b[tail + 104], 0);           // empty template
  EXPECT_TRUE(std::all_of(b.begin() + static_cast<std::ptrdiff_t>(tail + 105), b.end(),
                          [](auto v) { return v == 0; }));
  // The kit part of a new diagram, as doc/formats/zvg.md lists it.
  const Bytes head = {0x5A, 0x41, 0x56, 0x44, 0x47, 0x4D, 0x0D, 0x0A, 0x01, 0x00, 0xE8, 0x03, 0x00, 0x00,
                      0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x0A, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  ASSERT_EQ(b.size(), 963u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
}

TEST_F(DiagramFileTest, NamesAreSavedAsChosen) {
  auto doc = new_saved("Mixed.ZVG");
  EXPECT_EQ(doc->GetPathName(), qpath("Mixed.ZVG"));
  EXPECT_TRUE(QFile::exists(qpath("Mixed.ZVG")));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("Mixed.ZVG")});
}

TEST_F(DiagramFileTest, FailedSaveKeepsTheOldBytesAndTheDiagramModified) {
  auto doc = new_saved("n");
  const Bytes before = read_bytes(qpath("n.zvg"));
  place(*doc->GetModel(), kTemplateV, 100, 100);
  ASSERT_TRUE(doc->IsModified());
  std::string messages;
  bool ok = true;
  {
    FileSizeLimit limit(before.size() + 10);
    messages = messages_of([&] { ok = doc->DoFileSave(); });
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "MSG -: Cannot save file " + path("n.zvg") + ".\n");
  EXPECT_EQ(read_bytes(qpath("n.zvg")), before);
  EXPECT_EQ(files_in_folder(), 1);
  EXPECT_TRUE(doc->IsModified());
}

// Every kind of component and value the file keeps.
void fill_everything(CZAVDgmDoc& doc) {
  CODModel& m = *doc.GetModel();
  CZAVDgmSym* v1 = place(m, kTemplateV, 100, 100);
  CZAVDgmSym* v2 = place(m, kTemplateV, 300, 100);
  CZAVDgmSym* f1 = place(m, kTemplateF, 200, 300);
  CZAVDgmSym* e1 = place(m, kTemplateE, 100, 20);
  CZAVDgmSym* d1 = place(m, kTemplateD, 400, 300);
  join(m, f1, v1, 0, 0, "1.0");
  join(m, f1, v2, 2, 1);
  join(m, e1, v1, 0, 0, "1.0");
  join(m, v1, v2, 1, 1);
  CODLinkComponent* curved = join(m, d1, f1, 3, 1);
  curved->SetCurveFlipped(true);
  auto label = std::make_unique<CODLabelComponent>();
  label->SetText("0.50");
  curved->SetLinkLabel(std::move(label));
  v1->Spec()->SetEstimate(0.75);
  v1->Spec()->SetLabel("Height");
  // A group holding a symbol and a text.
  auto group = std::make_unique<CODGroupComponent>();
  auto v3 = std::make_unique<CZAVDgmSym>(&m);
  ASSERT_TRUE(v3->CreateFromTemplate(kTemplateV));
  v3->MoveCenterTo({500, 500});
  auto* v3p = v3.get();
  group->AddChild(std::move(v3));
  auto note = std::make_unique<CODTextComponent>();
  note->SetText("note");
  note->SetBounds({450, 560, 500, 580});
  group->AddChild(std::move(note));
  m.Add(std::move(group));
  join(m, f1, v3p, 0, 1);
  auto caption = std::make_unique<CODTextComponent>();
  caption->SetName("ZAVDiagramTitle");
  caption->SetText("Figure X");
  caption->SetProperty(OD_PROP_TEXT_ALIGN, 4);
  m.Add(std::move(caption));
  CODPageSettings page;
  page.canvasWidth = 2000;
  page.gridVisible = 1;
  m.SetPageSettings(page);

  doc.GetDisplayWords()[DgmDisplayWords::kEstimates] = 1;
  doc.GetDisplayWords()[DgmDisplayWords::kShowE] = 0;
  doc.GetDisplayWords()[DgmDisplayWords::kCovarianceKinds + 2] = 0;
  doc.SetTitleTemplate(QStringLiteral("Chi=\\chi;P=\\p1"));
  doc.SetShowTitle(1);
  DgmSettingsRecord& r = *doc.GetSettings();
  const auto& keys = dgm_keywords();
  for (int k = 0; k < kDgmFnameKeyword; ++k) {
    if (keys[k].intField) r.*keys[k].intField = k;
    if (keys[k].doubleField) r.*keys[k].doubleField = k + 0.5;
  }
  r.unnamedInts = {101, 102};
  r.unnamedIntsLast[16] = 117;
  r.unnamedDoubles[10] = 11.5;
  r.unnamedDoublesLast[4] = 5.5;
  r.unnamedAfterP16 = {1, 1, 1};
}

TEST_F(DiagramFileTest, EverythingSurvivesSaveOpenSave) {
  CZAVDgmDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  fill_everything(doc);
  ASSERT_TRUE(doc.OnSaveDocument(qpath("all.zvg")));
  bool ok = false;
  auto back = open(qpath("all.zvg"), &ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(back->IsModified());
  ASSERT_TRUE(back->OnSaveDocument(qpath("again.zvg")));
  EXPECT_EQ(read_bytes(qpath("all.zvg")), read_bytes(qpath("again.zvg")));

  // Specifications, in model order.
  CODModel& a = *doc.GetModel();
  CODModel& b = *back->GetModel();
  ASSERT_EQ(b.ComponentCount(), a.ComponentCount());
  for (int i = 0; i < a.ComponentCount(); ++i) {
    SCOPED_TRACE(i);
    CODComponent* x = a.Component(i);
    CODComponent* y = b.Component(i);
    EXPECT_STREQ(x->GetClassName(), y->GetClassName());
    EXPECT_EQ(x->GetBounds(), y->GetBounds());
    if (x->GetVarianceSpec()) {
      ASSERT_TRUE(y->GetVarianceSpec());
      EXPECT_EQ(*x->GetVarianceSpec(), *y->GetVarianceSpec());
    }
    if (x->GetLinkSpec()) {
      ASSERT_TRUE(y->GetLinkSpec());
      EXPECT_EQ(*x->GetLinkSpec(), *y->GetLinkSpec());
      auto* lx = static_cast<CODLinkComponent*>(x);
      auto* ly = static_cast<CODLinkComponent*>(y);
      EXPECT_EQ(lx->GetPoints(), ly->GetPoints());
      EXPECT_EQ(a.IndexOf(lx->GetTailSymbol()), b.IndexOf(ly->GetTailSymbol()));
      EXPECT_EQ(lx->GetTailPort()->code, ly->GetTailPort()->code);
      EXPECT_EQ(lx->IsCurveFlipped(), ly->IsCurveFlipped());
    }
  }
  // The link into the grouped V3 joins the symbol inside the group.
  auto* grouped = static_cast<CODLinkComponent*>(b.Component(b.ComponentCount() - 2));
  ASSERT_TRUE(grouped->GetHeadSymbol());
  EXPECT_EQ(grouped->GetHeadSymbol()->GetParent(), b.Component(b.ComponentCount() - 3));
  EXPECT_EQ(b.GetPageSettings(), a.GetPageSettings());

  EXPECT_EQ(back->GetDisplayWords(), doc.GetDisplayWords());
  EXPECT_EQ(back->GetShowTitle(), 1);
  EXPECT_EQ(back->GetTitleTemplate(), QStringLiteral("Chi=\\chi;P=\\p1"));
  const DgmSettingsRecord& r = *back->GetSettings();
  const auto& keys = dgm_keywords();
  for (int k = 0; k < kDgmFnameKeyword; ++k) {
    SCOPED_TRACE(keys[k].keyword);
    if (keys[k].intField) {
      EXPECT_EQ(r.*keys[k].intField, k);
    }
    if (keys[k].doubleField) {
      EXPECT_EQ(r.*keys[k].doubleField, k + 0.5);
    }
  }
  EXPECT_EQ(r.unnamedInts, (std::array<std::int32_t, 2>{101, 102}));
  EXPECT_EQ(r.unnamedIntsLast[16], 117);
  EXPECT_EQ(r.unnamedDoubles[10], 11.5);
  EXPECT_EQ(r.unnamedDoublesLast[4], 5.5);
  EXPECT_EQ(r.unnamedAfterP16, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(back->m_nEstimatesPresent, 0);

  // A model change alone makes the document modified.
  back->GetModel()->Component(0)->SetLineWidth(3);
  EXPECT_TRUE(back->IsModified());
}

TEST_F(DiagramFileTest, SettingAValueToItselfIsNoChange) {
  CZAVDgmDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  fill_everything(doc);
  ASSERT_TRUE(doc.OnSaveDocument(qpath("all.zvg")));
  ASSERT_FALSE(doc.IsModified());
  CODComponent* c = doc.GetModel()->Component(0);
  c->SetBounds(c->GetBounds());
  c->SetProperty(OD_PROP_SYMBOL_FLAG, 1);
  static_cast<CZAVDgmSym*>(c)->SetLabelText("V1");
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DiagramFileTest, DamagedFilesAreRefused) {
  // Made from a saved diagram with symbols and links.
  CZAVDgmDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  CZAVDgmSym* v1 = place(*doc.GetModel(), kTemplateV, 100, 100);
  CZAVDgmSym* f1 = place(*doc.GetModel(), kTemplateF, 300, 100);
  join(*doc.GetModel(), f1, v1, 0, 1);
  ASSERT_TRUE(doc.OnSaveDocument(qpath("good.zvg")));
  const Bytes good = read_bytes(qpath("good.zvg"));

  const std::size_t link_class = find(good, "CODLinkComponent");
  const std::size_t var_spec = find(good, "CZAVDgmVarianceSpec");
  const std::size_t link_spec = find(good, "CZAVDgmLinkSpec");
  ASSERT_NE(link_class, std::string::npos);
  ASSERT_NE(var_spec, std::string::npos);
  ASSERT_NE(link_spec, std::string::npos);
  const std::size_t tail = good.size() - 921;

  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
  };
  const Damage cases[] = {
      {"one byte cut", [](Bytes& b) { b.pop_back(); }},
      {"one byte added", [](Bytes& b) { b.push_back(0); }},
      {"link class CFoo",
       [&](Bytes& b) {
         // The name's length word precedes it.
         b[link_class - 2] = 4;
         b[link_class - 1] = 0;
         const std::string foo = "CFoo";
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(link_class),
                 b.begin() + static_cast<std::ptrdiff_t>(link_class + 16));
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(link_class), foo.begin(), foo.end());
       }},
      {"template length FF FF FF F0 FF FF 7F",
       [&](Bytes& b) {
         const std::uint8_t big[] = {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F};
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(tail + 104));
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(tail + 104), std::begin(big), std::end(big));
       }},
      // The kind follows the version word of the first variance spec.
      {"symbol kind 7", [&](Bytes& b) { b[var_spec + 19 + 4] = 7; }},
      // The link type is the last word of the link spec's 74 bytes.
      {"link type 9", [&](Bytes& b) { b[link_spec + 15 + 70] = 9; }},
      {"tool kind 0", [&](Bytes& b) { b[link_spec + 15 + 4] = 0; }},
      {"link end naming no component",
       [&](Bytes& b) {
         // The link's record: class name, type "Link", empty name, bounds,
         // six words, no properties, the point count and two points, then
         // the tail's component number (F1 is component 2).
         const std::size_t at = link_class + 16 + 5 + 1 + 16 + 24 + 4 + 4 + 16;
         ASSERT_EQ(b[at], 2);
         b[at] = 50;
       }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    Bytes b = good;
    d.apply(b);
    write_bytes(qpath("bad.zvg"), b);
    bool ok = true;
    std::string messages;
    auto bad = open(qpath("bad.zvg"), &ok, &messages);
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages, "MSG -: Unexpected file format.\n");
    EXPECT_EQ(bad->GetModel()->ComponentCount(), 0);
  }
  bool ok = false;
  open(qpath("good.zvg"), &ok);
  EXPECT_TRUE(ok);
}

TEST_F(DiagramFileTest, SaveAsMovesTheOpenDocumentToTheNewFile) {
  auto doc = new_saved("a");
  const Bytes a_bytes = read_bytes(qpath("a.zvg"));
  place(*doc->GetModel(), kTemplateV, 100, 100);
  QString recent;
  CDocManager::instance().on_recent_file = [&](const QString& p) { recent = p; };
  queue_chooser_answer(qpath("b"));
  EXPECT_TRUE(doc->SaveAs());
  EXPECT_EQ(read_bytes(qpath("a.zvg")), a_bytes);
  EXPECT_TRUE(QFile::exists(qpath("b.zvg")));
  EXPECT_EQ(doc->GetPathName(), qpath("b.zvg"));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("b.zvg"));
  EXPECT_EQ(recent, qpath("b.zvg"));
  EXPECT_FALSE(doc->IsModified());

  // Again to the same file: in place.
  recent.clear();
  queue_chooser_answer(qpath("b.zvg"));
  EXPECT_TRUE(doc->SaveAs());
  EXPECT_TRUE(recent.isEmpty());
  EXPECT_EQ(doc->GetPathName(), qpath("b.zvg"));

  // Another letter case is another file.
  queue_chooser_answer(qpath("B.ZVG"));
  EXPECT_TRUE(doc->SaveAs());
  EXPECT_EQ(doc->GetPathName(), qpath("B.ZVG"));
  EXPECT_TRUE(QFile::exists(qpath("b.zvg")));
  EXPECT_TRUE(QFile::exists(qpath("B.ZVG")));

  // A picture: written by the view's writer; the document stays as it was.
  place(*doc->GetModel(), kTemplateV, 300, 100);
  QString picture;
  doc->write_picture = [&](const QString& p) {
    picture = p;
    return true;
  };
  queue_chooser_answer(qpath("p.Svg"));
  EXPECT_FALSE(doc->SaveAs());
  EXPECT_EQ(picture, qpath("p.Svg"));
  EXPECT_EQ(doc->GetPathName(), qpath("B.ZVG"));
  EXPECT_TRUE(doc->IsModified());

  // Cancelled: nothing.
  queue_chooser_cancel();
  EXPECT_FALSE(doc->SaveAs());
  EXPECT_TRUE(doc->IsModified());
  CDocManager::instance().on_recent_file = nullptr;
}

TEST_F(DiagramFileTest, TheOneFactorExampleHoldsItsModel) {
  bool ok = false;
  auto doc = open(QStringLiteral(ZAV_EXAMPLES_DIR "/onefactor.zvg"), &ok);
  ASSERT_TRUE(ok);
  std::vector<std::string> symbols;
  std::vector<std::string> links;
  CODModel& m = *doc->GetModel();
  for (int i = 0; i < m.ComponentCount(); ++i) {
    CODComponent* c = m.Component(i);
    if (CZAVDgmVarianceSpec* s = c->GetVarianceSpec()) symbols.push_back(s->GetCodeName());
    if (CZAVDgmLinkSpec* l = c->GetLinkSpec()) {
      auto* link = static_cast<CODLinkComponent*>(c);
      ASSERT_TRUE(link->GetTailSymbol() && link->GetHeadSymbol());
      const std::string tail = link->GetTailSymbol()->GetVarianceSpec()->GetCodeName();
      const std::string head = link->GetHeadSymbol()->GetVarianceSpec()->GetCodeName();
      EXPECT_EQ(l->GetName(), "(" + head + "," + tail + ")");
      EXPECT_EQ(l->GetLinkType(), 0);
      links.push_back(l->GetName() + (l->GetFree() ? " free " : " fixed ") + l->GetStartValue());
    }
  }
  std::sort(symbols.begin(), symbols.end());
  std::sort(links.begin(), links.end());
  EXPECT_EQ(symbols, (std::vector<std::string>{"E1", "E2", "E3", "F1", "V1", "V2", "V3"}));
  EXPECT_EQ(links, (std::vector<std::string>{"(V1,E1) fixed 1.0", "(V1,F1) fixed 1.0", "(V2,E2) fixed 1.0",
                                             "(V2,F1) free *", "(V3,E3) fixed 1.0", "(V3,F1) free *"}));
  EXPECT_EQ(doc->GetDisplayWords()[DgmDisplayWords::kStartValues], 1);
}

// A message box on screen would fail the test.
class NoMessages : public MessagePresenter {
 public:
  int present(int, const QString& text, int) override {
    ADD_FAILURE() << text.toStdString();
    return 1;
  }
};

// Records what a Save As asked and answers with a path.
class RecordingChooser : public ChooserPresenter {
 public:
  explicit RecordingChooser(QString answer) : answer_(std::move(answer)) {}
  ChooserAnswer present(const ChooserRequest& request) override {
    asked = request;
    ChooserAnswer a;
    a.accepted = true;
    a.path = answer_;
    return a;
  }
  ChooserRequest asked;

 private:
  QString answer_;
};

// A diagram made for a data sheet lies in the sheet's folder under the
// sheet's file name with ".zvg" for its last extension, case kept; it is
// unmodified and reaches the recent files only when first saved. A name
// already taken gives the title alone, and the first Save asks, starting
// in the sheet's folder, so nothing there is overwritten.
TEST_F(DiagramFileTest, ADiagramForADataSheetIsNamedAfterItAndOverwritesNothing) {
  QStringList recent;
  CDocManager::instance().on_recent_file = [&](const QString& p) { recent << p; };
  const QString d = dir_.path();
  const struct {
    QString sheetPath;
    QString sheetTitle;
    QString path;
    QString title;
  } cases[] = {
      {d + "/Data/Study.ZVD", "Study.ZVD", d + "/Data/Study.zvg", "Study.zvg"},
      {d + "/x.zvd.d/Run.zvd", "Run.zvd", d + "/x.zvd.d/Run.zvg", "Run.zvg"},
      {d + "/d/run.dat", "run.dat", d + "/d/run.zvg", "run.zvg"},
      {d + "/d/noext", "noext", d + "/d/noext.zvg", "noext.zvg"},
      {"", "Untitled", "", "Untitled.zvg"},
  };
  for (const auto& k : cases) {
    CDocument sheet;
    sheet.SetPathName(k.sheetPath, false);
    sheet.SetTitle(k.sheetTitle);
    CZAVDgmDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetModifiedFlag(true);
    doc.TieToDataSheet(&sheet);
    EXPECT_EQ(doc.GetSourceDataDoc(), &sheet);
    EXPECT_EQ(doc.GetPathName(), k.path) << k.sheetPath.toStdString();
    EXPECT_EQ(doc.GetTitle(), k.title) << k.sheetPath.toStdString();
    EXPECT_FALSE(doc.IsModified());
  }
  EXPECT_TRUE(recent.isEmpty());

  // The first save of a given path adds it to the recent files, once.
  ASSERT_TRUE(QDir().mkpath(d + "/Data"));
  CDocument sheet;
  sheet.SetPathName(d + "/Data/Study.ZVD");
  {
    CZAVDgmDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.TieToDataSheet(&sheet);
    ASSERT_TRUE(doc.DoFileSave());
    ASSERT_TRUE(doc.DoFileSave());
  }
  EXPECT_EQ(recent, QStringList{d + "/Data/Study.zvg"});
  const Bytes study = read_bytes(d + "/Data/Study.zvg");
  ASSERT_FALSE(study.empty());

  // Study.zvg is there now: the next diagram takes only the title; its
  // Save asks from the sheet's folder and writes the name given.
  CZAVDgmDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.TieToDataSheet(&sheet);
  EXPECT_TRUE(doc.GetPathName().isEmpty());
  EXPECT_EQ(doc.GetTitle(), QStringLiteral("Study.zvg"));
  EXPECT_EQ(doc.GetSaveFolder(), d + "/Data");
  CODModel& m = *doc.GetModel();
  place(m, kTemplateV, 100, 100);
  RecordingChooser chooser(d + "/Data/model");
  NoMessages noMessages;
  set_headless(false);
  install_message_presenter(&noMessages);
  install_chooser_presenter(&chooser);
  const bool saved = doc.DoFileSave();
  install_chooser_presenter(nullptr);
  install_message_presenter(nullptr);
  set_headless(true);
  ASSERT_TRUE(saved);
  EXPECT_EQ(chooser.asked.initialPath, d + "/Data/Study");
  EXPECT_EQ(doc.GetPathName(), d + "/Data/model.zvg");
  EXPECT_TRUE(QFileInfo::exists(d + "/Data/model.zvg"));
  EXPECT_EQ(read_bytes(d + "/Data/Study.zvg"), study);
  EXPECT_EQ(recent.size(), 2);

  // No sheet: the diagram keeps its name and has no source.
  CZAVDgmDoc plain;
  ASSERT_TRUE(plain.OnNewDocument());
  plain.SetTitle(QStringLiteral("Untitled.zvg"));
  plain.TieToDataSheet(nullptr);
  EXPECT_EQ(plain.GetTitle(), QStringLiteral("Untitled.zvg"));
  EXPECT_EQ(plain.GetSourceDataDoc(), nullptr);
  CDocManager::instance().on_recent_file = nullptr;
}

}  // namespace
