// The diagram window: maximised child frames with the tool bar at the left,
// the view on the document's model, and the picture written as SVG.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QToolBar>

#include "desktop/desk_test_support.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_symbol.h"
#include "diagram/dgm_view.h"
#include "platform/choosers.h"
#include "platform/command_ui.h"
#include "platform/modal_dialog.h"

namespace {

// Drives the diagram window inside the desktop application that the base fixture supplies. A
// document is opened from a path or made from its template, and its view and frame are then found
// from the document. Pending events are processed after each opening, so that queued window work
// is done before a test reads positions or scenes. Tests send command numbers through the main
// frame and button releases to the controller; answers for choosers and dialogs must be queued
// before the action that asks for them. Results are read from the model, the scene and the
// widgets.
class DiagramWindowTest : public desk_test::DeskTest {
 protected:
  CZAVDgmDoc* open_diagram(const QString& path) {
    auto* doc = dynamic_cast<CZAVDgmDoc*>(app_->OpenDocumentFile(path));
    desk_test::process_events();
    return doc;
  }
  // An empty path makes the template create an untitled document instead of reading a file. The
  // cast gives null for a document of another class, so callers assert on the result first.
  CZAVDgmDoc* new_diagram() {
    CDocTemplate* t = CDocManager::instance().find_template(134);
    EXPECT_TRUE(t && t->CanCreateDocuments());
    auto* doc = dynamic_cast<CZAVDgmDoc*>(t->OpenDocumentFile(QString()));
    desk_test::process_events();
    return doc;
  }
  // A first view of another class gives null here, and frame_of then returns null as well because
  // its loop does not start.
  static CZAVDgmView* view_of(CZAVDgmDoc* doc) { return dynamic_cast<CZAVDgmView*>(doc->first_view()); }
  static CZAVDgmFrame* frame_of(CZAVDgmDoc* doc) {
    // Climbs through the parent widgets, so it does not matter how many widgets lie between the
    // view and its frame.
    for (QWidget* w = view_of(doc); w; w = w->parentWidget())
      if (auto* f = dynamic_cast<CZAVDgmFrame*>(w)) return f;
    return nullptr;
  }
};

std::vector<int> tool_ids(QToolBar* bar) {
  std::vector<int> ids;
  // A separator is recorded as 0, so comparing the list checks the grouping of the tools as well
  // as their order.
  for (QAction* a : bar->actions()) ids.push_back(a->isSeparator() ? 0 : command_id_of(a));
  return ids;
}

TEST_F(DiagramWindowTest, TheExampleOpensMaximisedWithItsTools) {
  CZAVDgmDoc* doc = open_diagram(QStringLiteral(ZAV_EXAMPLES_DIR "/onefactor.zvg"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("onefactor.zvg"));
  CZAVDgmFrame* frame = frame_of(doc);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->isMaximized());
  ASSERT_TRUE(frame->GetToolBar());
  EXPECT_EQ(frame->GetToolBar()->orientation(), Qt::Vertical);
  // Fifteen commands and three separators; the second window's bar is checked below by that total
  // of 18.
  EXPECT_EQ(tool_ids(frame->GetToolBar()),
            (std::vector<int>{44525, 0, 44526, 32922, 0, 32923, 32904, 32903, 32906, 32905, 32910, 32908,
                              32907, 0, 32909, 32900, 32901, 32902}));
  // The tool bar stands left of the view.
  EXPECT_LT(frame->GetToolBar()->mapTo(frame, QPoint(0, 0)).x(),
            view_of(doc)->mapTo(frame, QPoint(0, 0)).x());
  EXPECT_EQ(view_of(doc)->GetViewport()->scene()->items().size(), 13);  // 7 symbols, 6 paths
  frame->resize(900, 700);
  desk_test::process_events();
  // The this-> is needed because the local variable frame hides the fixture's frame().
  this->frame()->grab().save(QStringLiteral("/tmp/diagram_window.png"));

  // A second diagram: its own maximised window and tool bar.
  CZAVDgmDoc* second = new_diagram();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetTitle(), QStringLiteral("Untitled.zvg"));
  EXPECT_FALSE(second->IsModified());
  ASSERT_TRUE(frame_of(second));
  EXPECT_NE(frame_of(second), frame);
  EXPECT_TRUE(frame_of(second)->isMaximized());
  EXPECT_EQ(tool_ids(frame_of(second)->GetToolBar()).size(), 18u);
}

TEST_F(DiagramWindowTest, ToolsPlaceSymbolsAndThePictureIsSvg) {
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_TRUE(doc);
  CZAVDgmViewport* vp = view_of(doc)->GetViewport();
  const QString svg = dir_.path() + QStringLiteral("/p.svg");
  EXPECT_EQ(vp->WriteMetafile(svg, {}), 0);  // an empty diagram writes nothing
  EXPECT_FALSE(QFile::exists(svg));

  // State 1001 is the one in which a button release places a symbol, so the command has to come
  // before the click.
  frame()->route_command(32904);
  CZAVDgmControler* c = vp->GetController();
  EXPECT_EQ(c->GetState(), 1001);
  // A window point: the rulers take 20 pixels at the top and left.
  c->OnLButtonUp(0, c->to_window ? c->to_window({154, 230}) : CODPoint{154, 230});
  desk_test::process_events();
  ASSERT_EQ(doc->GetModel()->ComponentCount(), 1);
  CODComponent* v1 = doc->GetModel()->Component(0);
  // The symbol is placed around the click, not with its corner on it: the corner lies 54 left of
  // and 30 above (154, 230), at (100, 200).
  EXPECT_EQ(v1->GetPosition(), (CODPoint{100, 200}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(vp->scene()->items().size(), 1);

  queue_chooser_answer(svg);
  // A name ending in .svg writes the picture and returns false, because the document itself is not
  // saved; its modified flag therefore stays set, as checked below.
  EXPECT_FALSE(doc->SaveAs());
  QFile f(svg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  // The picture starts two units outside the symbol's corner: 100 - 2 = 98 and 200 - 2 = 198.
  EXPECT_TRUE(text.contains("viewBox=\"98 198 113 65\"")) << text.left(400).toStdString();
  EXPECT_TRUE(doc->IsModified());

  // View > Show Ruler twice: shown again, item checked.
  frame()->route_command(555);
  frame()->route_command(555);
  CCmdUI ui;
  ui.id = 555;
  // With a CCmdUI the call reports the item's state and does not run the command; a third run
  // would hide the rulers and fail the last check.
  view_of(doc)->OnCmdMsg(555, &ui);
  EXPECT_TRUE(ui.checked);
  EXPECT_TRUE(vp->RulersShown());
}

TEST_F(DiagramWindowTest, TheCaptionShowsTheFitStatistics) {
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_TRUE(doc);
  // The statistics are written straight into the settings, so the caption can be tested without
  // running an estimation.
  DgmSettingsRecord& r = *doc->GetSettings();
  r.chi = 9.876;
  r.p1 = 0.0789;
  r.cfi = 0.98;
  r.rmsea = 0.051;
  queue_chooser_answer(dir_.path() + QStringLiteral("/model1"));
  ASSERT_TRUE(doc->SaveAs());
  // The chosen name had no extension; .zvg was added on saving.
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("model1.zvg"));

  QString shown;
  int keywords = 0;
  QString method, fname;
  // The driver is queued before the command because the dialog is modal: it runs while
  // route_command waits, and fills the captured locals.
  queue_dialog_driver([&](QDialog& d) {
    shown = d.findChild<QLineEdit*>(QStringLiteral("1062"))->text();
    auto* combo = d.findChild<QComboBox*>(QStringLiteral("1061"));
    keywords = combo->count();
    method = d.findChild<QLabel*>(QStringLiteral("1060"))->text();
    // Index 84 is the last of the 85 keywords. The label follows the selection, so its text is
    // read before and after the change.
    combo->setCurrentIndex(84);
    fname = d.findChild<QLabel*>(QStringLiteral("1060"))->text();
    d.findChild<QCheckBox*>(QStringLiteral("1058"))->setChecked(true);
    d.accept();
  });
  frame()->route_command(32990);
  desk_test::process_events();
  EXPECT_EQ(shown, QStringLiteral("Figure X: ZAV 6 \\fname Chi Sq.=\\chi P=\\p1 CFI=\\cfi RMSEA=\\rmsea"));
  EXPECT_EQ(keywords, 85);
  EXPECT_EQ(method, QStringLiteral("ESTIMATION METHOD"));
  EXPECT_TRUE(fname.isEmpty());
  // Searches the model anew at each call, so no pointer to a caption is kept across a redraw or a
  // deletion.
  const auto titles = [&] {
    std::vector<CODTextComponent*> found;
    CODModel& m = *doc->GetModel();
    for (int i = 0; i < m.ComponentCount(); ++i)
      if (auto* t = dynamic_cast<CODTextComponent*>(m.Component(i)))
        if (t->GetName() == "ZAVDiagramTitle") found.push_back(t);
    return found;
  };
  ASSERT_EQ(titles().size(), 1u);
  // The file name keyword becomes the document's title, and the numbers are rounded to two
  // decimals: 9.876 gives 9.88, 0.0789 gives 0.08 and 0.051 gives 0.05.
  EXPECT_EQ(titles()[0]->GetText(), "Figure X: ZAV 6 model1.zvg Chi Sq.=9.88 P=0.08 CFI=0.98 RMSEA=0.05");
  CZAVDgmViewport* vp = view_of(doc)->GetViewport();
  const CODPoint at = vp->CaptionPoint();
  EXPECT_EQ(vp->LogicalToWindow(titles()[0]->GetBounds().Center()).x, at.x);
  // Accepting the dialog a second time must not leave a second caption in the model.
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  frame()->route_command(32990);
  desk_test::process_events();
  EXPECT_EQ(titles().size(), 1u);

  // Saved, then drawn again: still unmodified.
  ASSERT_TRUE(doc->DoFileSave());
  vp->Rebuild();
  desk_test::process_events();
  EXPECT_FALSE(doc->IsModified());
  // Deleting the caption clears the switch.
  vp->GetController()->Select({titles()[0]});
  frame()->route_command(57632);
  EXPECT_EQ(doc->GetShowTitle(), 0);
  EXPECT_TRUE(titles().empty());
}

TEST_F(DiagramWindowTest, TheVariableToolDeploysTheDataSheetsVariables) {
  zav_fixture::Sheet five;
  five.fileName = "five.zvd";
  for (const char* n : {"A", "B", "C", "D", "E"})
    five.variables.push_back(zav_fixture::Variable::numeric(n, {1, 2}));
  CZAVGridDoc* sheet = open_sheet(write_sheet("five.zvd", five));
  ASSERT_TRUE(sheet);
  activate(sheet);
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_TRUE(doc);
  CZAVDgmViewport* vp = view_of(doc)->GetViewport();
  CZAVDgmControler* c = vp->GetController();
  frame()->route_command(32904);

  const auto names = [](QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  };
  QStringList listed;
  // List 6 holds the variables on offer and list 7 the chosen ones; button 8 moves the selected
  // items from the first to the second.
  queue_dialog_driver([&](QDialog& d) {
    auto* available = d.findChild<QListWidget*>(QStringLiteral("6"));
    listed = names(available);
    available->item(1)->setSelected(true);
    available->item(3)->setSelected(true);
    d.findChild<QPushButton*>(QStringLiteral("8"))->click();
    d.accept();
  });
  c->OnLButtonUp(0, {200, 100});
  EXPECT_EQ(listed, (QStringList{"A", "B", "C", "D", "E"}));
  // The codes come from the places in the sheet, not from the order of placing: B is second and D
  // fourth, so V1 and V3 stay unused.
  CZAVDgmSym* v2 = c->FindVariableByCode("V2");
  CZAVDgmSym* v4 = c->FindVariableByCode("V4");
  ASSERT_TRUE(v2 && v4);
  EXPECT_EQ(v2->Spec()->GetLabel(), "B");
  EXPECT_EQ(v4->Spec()->GetLabel(), "D");
  // The symbols are stacked below the click at (200, 100), with centres 50 apart: 150, then 200.
  EXPECT_EQ(vp->LogicalToWindow(v2->GetBounds().Center()), (CODPoint{200, 150}));
  EXPECT_EQ(vp->LogicalToWindow(v4->GetBounds().Center()), (CODPoint{200, 200}));

  QStringList chosen;
  queue_dialog_driver([&](QDialog& d) {
    auto* available = d.findChild<QListWidget*>(QStringLiteral("6"));
    listed = names(available);
    available->item(2)->setSelected(true);  // E
    d.findChild<QPushButton*>(QStringLiteral("8"))->click();
    available->item(0)->setSelected(true);  // A
    d.findChild<QPushButton*>(QStringLiteral("8"))->click();
    chosen = names(d.findChild<QListWidget*>(QStringLiteral("7")));
    d.reject();
  });
  c->OnLButtonUp(0, {400, 100});
  // B and D already stand in the diagram and are no longer offered.
  EXPECT_EQ(listed, (QStringList{"A", "C", "E"}));
  // E was moved first, yet A is listed first: the chosen list keeps the sheet's order.
  EXPECT_EQ(chosen, (QStringList{"A", "E"}));
  // Rejecting the dialog adds no symbol and leaves the tool active.
  EXPECT_EQ(doc->GetModel()->ComponentCount(), 2);
  EXPECT_EQ(c->GetState(), 1001);

  // Once the sheet's window is closed: one V, no dialog.
  sheet->OnCloseDocument();
  desk_test::process_events();
  c->OnLButtonUp(0, {600, 100});
  // The new code follows V4 and does not fill the gaps at V1 and V3.
  EXPECT_NE(c->FindVariableByCode("V5"), nullptr);
  EXPECT_EQ(c->GetDataVariableNumber("A"), -1);
}

}  // namespace
