// The section dialogs' Build_ZAV commands on a model window: the command
// table runs each dialog on the record its command names, and the commands
// that do more after OK (Simulation, Reliability) do it.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include "desktop/documents/hs9d_model.h"
#include "desktop/documents/text_windows_support.h"
#include "documents/model_document.h"
#include "modeldialogs/modeldialogs.h"
#include "modeldialogs/section_dialogs.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"

namespace {

// Checks what a command does to an open model window, where the dialog alone would not show it.
// Each test opens a fresh document through model_window(), queues a driver that will work the
// dialog's controls, and then calls the handler the command table gives for an id. The results are
// read from the document's records, its modified flag and the window's command text. The driver
// has to be queued before the handler is called, because the dialog opens and closes inside that
// call.
class SectionCommandsWindow : public text_windows::TextWindowTest {
 protected:
  // A new model window holding the nine-tests model, saved state.
  CZAVModelView* model_window() {
    // OpenDocumentFile with an empty name makes a new document. Its contents are then replaced and
    // the text built, and the modified flag is cleared last, so a flag found set later comes from
    // the command under test.
    doc_ = dynamic_cast<CZAVModelDoc*>(app_->m_pModelTemplate->OpenDocumentFile(QString()));
    desk_test::process_events();
    EXPECT_NE(doc_, nullptr);
    if (!doc_) return nullptr;
    doc_->contents = hs9d::model();
    CZAVModelView* v = view_of<CZAVModelView>(doc_);
    v->BuildCommandText(0);
    doc_->SetModifiedFlag(false);
    return v;
  }
  CZAVModelDoc* doc_ = nullptr;
};

TEST_F(SectionCommandsWindow, SimulationSwitchesTheOutputDataOn) {
  CZAVModelView* v = model_window();
  ASSERT_NE(v, nullptr);
  queue_dialog_driver([](QDialog& d) {
    d.findChild<QCheckBox*>(QStringLiteral("1018"))->click();
    d.findChild<QAbstractButton*>(QStringLiteral("1002"))->click();
    d.findChild<QLineEdit*>(QStringLiteral("1005"))->setText(QStringLiteral("500"));
    d.accept();
  });
  section_command_handler(cmd::kBuildSimulation)(*v);
  EXPECT_TRUE(doc_->IsModified());
  const QString text = v->GetWindowText();
  EXPECT_TRUE(text.contains(QStringLiteral("\nBOOTSTRAP=500;\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\nDATA='ZAVOUT.ZVT';\n"))) << text.toStdString();
}

TEST_F(SectionCommandsWindow, CancelledCommandsLeaveTheModelUnmodified) {
  CZAVModelView* v = model_window();
  ASSERT_NE(v, nullptr);
  // Records, modified flag and window text are compared separately, since a cancelled command
  // could leave the records alone and still mark the document or rebuild its text.
  const QByteArray before = model_file_bytes(doc_->contents);
  const QString textBefore = v->GetWindowText();
  for (int id : {cmd::kBuildPrint, cmd::kBuildTechnical, cmd::kBuildOutput, cmd::kBuildSaveData,
                 cmd::kBuildSimulation, cmd::kBuildReliability, cmd::kBuildEfa, cmd::kBuildConstraints,
                 cmd::kBuildInequality, cmd::kBuildLmTest, cmd::kBuildWaldTest}) {
    SCOPED_TRACE(id);
    queue_dialog_driver([](QDialog& d) {
      // The enabled state is read just before each click, so a box that an earlier click switched
      // off is skipped.
      for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
        if (b->isEnabled() && qobject_cast<QCheckBox*>(b)) b->click();
      d.reject();
    });
    section_command_handler(id)(*v);
    EXPECT_EQ(model_file_bytes(doc_->contents), before);
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(v->GetWindowText(), textBefore);
  }
}

TEST_F(SectionCommandsWindow, AReliabilityScaleBuildsTheModel) {
  CZAVModelView* v = model_window();
  ASSERT_NE(v, nullptr);
  // A group without equations: the scale is the model.
  doc_->contents.equationTables[0] = GroupEquationTable{};
  set(doc_->contents.groupList.front().record, GroupRecordHeader::modelBuilt, 0);
  // With modelBuilt cleared and the equations gone, the two flags and the SCALE line checked below
  // can only come from the command. The driver selects every variable in list 3 and moves them
  // over with button 15.
  queue_dialog_driver([](QDialog& d) {
    QListWidget* left = d.findChild<QListWidget*>(QStringLiteral("3"));
    for (int i = 0; i < left->count(); ++i) left->item(i)->setSelected(true);
    d.findChild<QAbstractButton*>(QStringLiteral("15"))->click();
    d.accept();
  });
  section_command_handler(cmd::kBuildReliability)(*v);
  const ModelGroupRecord& r = doc_->contents.groupList.front().record;
  EXPECT_EQ(get(r, GroupRecordHeader::modelBuilt), 1);
  EXPECT_EQ(get(r, GroupRecordHeader::groupModelDone), 1);
  EXPECT_TRUE(v->GetWindowText().contains(QStringLiteral("\nSCALE=V1,V2,V3,V4,V5,V6,V7,V8,V9;\n")))
      << v->GetWindowText().toStdString();
}

}  // namespace
