/*
 * Drives the document manager, its templates and its documents with a counting document and a
 * windowless view. Opening a path picks a template by extension, creates the document and calls
 * the frame factory, which attaches a view that the fixture owns. Closing runs the other way, from
 * the view to the document and on to the template's list. The manager and the queue of message
 * answers are shared by the whole process, so the fixture resets them, and prompts are answered
 * from the queue and read back from stderr.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/document.h"
#include "platform/message_box.h"

namespace {

// A document that counts its saves and can be told to fail them.
class TestDoc : public CDocument {
 public:
  bool OnSaveDocument(const QString& path) override {
    // Counts attempts, so a save that fails is included. The failing path returns before the
    // modified flag is cleared, and the document still counts as changed.
    ++saves;
    if (fail_save) {
      message_box(text_cannot_save_file(path));
      return false;
    }
    SetModifiedFlag(false);
    return true;
  }
  int saves = 0;
  bool fail_save = false;
};

class TestView : public CView {
 public:
  void ActivateFrame() override { ++activations; }
  void CloseFrame() override {
    closed = true;
    // Detaching is what lets the document notice that its last view has gone. The view itself
    // stays alive, since the fixture owns it.
    if (GetDocument()) GetDocument()->RemoveView(this);
  }
  bool StoreCurrentEdit() override { return store_ok; }
  int activations = 0;
  bool closed = false;
  bool store_ok = true;
};

class DocumentKit : public ::testing::Test {
 protected:
  void SetUp() override {
    set_headless(true);
    clear_message_answers();
    CDocManager::instance().clear();
    auto zvd = std::make_unique<CDocTemplate>(
        133,
        QStringLiteral(
            "\nUntitled\nZVD ZAV Data Files\nZAV Data Files (*.zvd)\n.zvd\nzvd.Document\nZVD Document"),
        [] { return new TestDoc; });
    // The document gets a raw pointer while the views vector keeps ownership, so a view must
    // outlive its document's use of it. The factory also captures the fixture, so the template
    // must not outlive the test.
    zvd->SetFrameFactory([this](CDocTemplate*, CDocument* doc) {
      views.push_back(std::make_unique<TestView>());
      doc->AddView(views.back().get());
      return true;
    });
    CDocManager::instance().AddDocTemplate(std::move(zvd));
    // A kind whose document class is not built yet.
    CDocManager::instance().AddDocTemplate(std::make_unique<CDocTemplate>(
        138,
        QStringLiteral(
            "\nUntitled\nZAV Chart File\nZAV Chart Files (*.chf)\n.chf\nchf.Document\nCHF Document"),
        [] { return static_cast<CDocument*>(nullptr); }));
  }
  // Runs before the fixture's members are destroyed, so the documents and the factory go while the
  // views they refer to still exist.
  void TearDown() override { CDocManager::instance().clear(); }

  QString make_file(const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }

  QTemporaryDir dir;
  std::vector<std::unique_ptr<TestView>> views;
};

// The upper-case extension still finds the template registered for .zvd, while the path and title
// keep the spelling they were given.
TEST_F(DocumentKit, TemplatesChooseByExtensionIgnoringCaseAndKeepPathCase) {
  const QString path = make_file("Run1.ZVD");
  CDocument* doc = CDocManager::instance().OpenDocumentFile(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("Run1.ZVD"));
  EXPECT_EQ(doc->GetDocTemplate()->GetResourceId(), 133);
}

TEST_F(DocumentKit, OpeningAnOpenFileAgainActivatesItsWindow) {
  const QString path = make_file("a.zvd");
  // The link and the ./ spelling are two other names for one file, so an open document has to be
  // recognised by the file and not by comparing path text.
  ASSERT_TRUE(QFile::link(path, dir.filePath(QStringLiteral("link.zvd"))));
  CDocument* doc = CDocManager::instance().OpenDocumentFile(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(CDocManager::instance().OpenDocumentFile(dir.filePath(QStringLiteral("./a.zvd"))), doc);
  EXPECT_EQ(CDocManager::instance().OpenDocumentFile(dir.filePath(QStringLiteral("link.zvd"))), doc);
  EXPECT_EQ(views.size(), 1u);
  // Opening the first time does not count as an activation; the two come from the two later opens,
  // which also made no new view.
  EXPECT_EQ(views[0]->activations, 2);
  // Another case is another file on this system.
  EXPECT_EQ(CDocManager::instance().find_open_document(dir.filePath(QStringLiteral("A.zvd"))), nullptr);
}

TEST_F(DocumentKit, KindsNotAvailableAndUnknownTypesCannotBeOpened) {
  const QString chart = make_file("c.chf");
  const QString other = make_file("x.abc");
  // The chart template is found but its factory yields no document, whereas .abc matches no
  // template. Both end in the same message and a null result.
  testing::internal::CaptureStderr();
  EXPECT_EQ(CDocManager::instance().OpenDocumentFile(chart), nullptr);
  EXPECT_EQ(CDocManager::instance().OpenDocumentFile(other), nullptr);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      ("MSG -: Cannot open file " + chart + ".\nMSG -: Cannot open file " + other + ".\n").toStdString());
  EXPECT_FALSE(CDocManager::instance().find_template(138)->CanCreateDocuments());
  EXPECT_TRUE(CDocManager::instance().find_template(133)->CanCreateDocuments());
}

TEST_F(DocumentKit, ModifiedDocumentAsksBeforeItsWindowCloses) {
  // A failed save has to keep the window open just as Cancel does, or the changes would be lost.
  // It still counts as one save attempt.
  struct Case {
    int answer;
    bool fail_save;
    bool may_close;
    int saves;
  } cases[] = {
      {IDYES, false, true, 1},
      {IDNO, false, true, 0},
      {IDCANCEL, false, false, 0},
      {IDYES, true, false, 1},
  };
  for (const Case& c : cases) {
    const QString path = make_file("m.zvd");
    auto* doc = static_cast<TestDoc*>(CDocManager::instance().OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    doc->fail_save = c.fail_save;
    doc->SetModifiedFlag(true);
    // Must be queued before CanCloseFrame asks, because a headless prompt does not wait for an
    // answer.
    queue_message_answer(c.answer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(doc->CanCloseFrame(), c.may_close);
    const std::string out = testing::internal::GetCapturedStderr();
    // Tests only that the output starts with the question, since the failing save prints its own
    // message after it.
    EXPECT_EQ(out.rfind("MSG -: Save changes to m.zvd?\n", 0), 0u) << out;
    EXPECT_EQ(doc->saves, c.saves);
    // The order matters: documents close first, then their deferred deletions are delivered, as no
    // event loop runs here, and only then do the views go. Each round opens the same path, so a
    // document left open would be returned again with its old save count.
    CDocManager::instance().CloseAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    views.clear();
  }
}

TEST_F(DocumentKit, RefusedEditKeepsTheWindowOpenAndUnmodifiedClosesSilently) {
  CDocument* doc = CDocManager::instance().OpenDocumentFile(make_file("e.zvd"));
  ASSERT_NE(doc, nullptr);
  views[0]->store_ok = false;
  // The view's refusal to store its edit is enough to stop the close, even though the document is
  // not modified.
  EXPECT_FALSE(doc->CanCloseFrame());
  views[0]->store_ok = true;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(doc->CanCloseFrame());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DocumentKit, LastViewClosingClosesTheDocument) {
  CDocument* doc = CDocManager::instance().OpenDocumentFile(make_file("v.zvd"));
  ASSERT_NE(doc, nullptr);
  // Fetched before the close, because the document may not be used once its last view has gone.
  CDocTemplate* t = doc->GetDocTemplate();
  ASSERT_EQ(t->documents().size(), 1u);
  views[0]->CloseFrame();
  EXPECT_TRUE(t->documents().empty());
}

}  // namespace
