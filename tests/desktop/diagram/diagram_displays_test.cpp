// The view's displays: numbers on variables and links, visibility of kinds
// of paths, covariances and symbols, labels or code names.
#include <clocale>

#include "diagram/dgm_displays.h"
#include "diagram_test_support.h"
#include "platform/resource_ids.h"

using namespace dgm_test;
using W = DgmDisplayWords;

namespace {

class DisplaysTest : public DiagramTest {
 protected:
  void SetUp() override {
    DiagramTest::SetUp();
    ASSERT_TRUE(doc_.OnNewDocument());
  }
  CODModel& model() { return *doc_.GetModel(); }
  std::string label(CODLinkComponent* l) {
    return l->GetLinkLabel() ? l->GetLinkLabel()->GetText() : "<none>";
  }
  CZAVDgmDoc doc_;
};

TEST_F(DisplaysTest, StartValuesAndEstimates) {
  CZAVDgmSym* v1 = place(model(), kTemplateV, 100, 100);
  CZAVDgmSym* v2 = place(model(), kTemplateV, 300, 100);
  CZAVDgmSym* f1 = place(model(), kTemplateF, 200, 300);
  v1->Spec()->SetVarianceMode(1);
  v1->Spec()->SetStartValue("1.0");
  CODLinkComponent* fixed1 = join(model(), f1, v1, 0, 0, "1.0");
  CODLinkComponent* free1 = join(model(), f1, v2, 0, 1);
  v1->Spec()->SetDependentFlag(0);  // shown as an independent variable here
  RunDisplayCommand(doc_, cmd::kViewStartValues);
  EXPECT_EQ(v1->GetLabelText()->GetText(), "V1\n1.0");
  EXPECT_EQ(v2->GetLabelText()->GetText(), "V2*");
  EXPECT_EQ(label(fixed1), "1.0");
  EXPECT_EQ(label(free1), "*");
  EXPECT_EQ(free1->GetLinkLabel()->GetFontSize(), 10);

  fixed1->GetLinkSpec()->SetValue(1.0);
  free1->GetLinkSpec()->SetValue(0.5);
  const char* was = std::setlocale(LC_ALL, nullptr);
  const std::string saved = was ? was : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  RunDisplayCommand(doc_, cmd::kViewEstimates);
  std::setlocale(LC_ALL, saved.c_str());
  const W& w = doc_.GetDisplayWords();
  EXPECT_EQ((std::vector<int>{w[0], w[1], w[2], w[3]}), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(label(fixed1), "1");
  EXPECT_EQ(label(free1), "0.50");
  EXPECT_EQ(free1->GetLinkLabel()->GetFontSize(), 8);
}

TEST_F(DisplaysTest, LinkNumberTexts) {
  struct Case {
    int word;
    int free;
    double value, standardized;
    const char* text;
  };
  const Case cases[] = {
      {W::kEstimates, 0, 1.0, 0, "1"},        {W::kEstimates, 0, 0.75, 0, "0.75"},
      {W::kEstimates, 0, -999.0, 0, ""},      {W::kEstimates, 1, 0.5, 0, "0.50"},
      {W::kEstimates, 1, -999.0, 0, ""},      {W::kEstimates, 0, 3e9, 0, "3000000000.00"},
      {W::kStandardized, 1, 0, 0.3, "0.30*"}, {W::kStandardized, 0, 0, 0.3, "0.30"},
      {W::kStandardized, 0, 0, -9.0, ""},     {W::kStandardized, 1, 0, -999.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CZAVDgmLinkSpec s(1);
    s.SetFree(c.free);
    s.SetValue(c.value);
    s.SetStandardized(c.standardized);
    EXPECT_EQ(LinkDisplayText(s, c.word), c.text);
  }
  CZAVDgmLinkSpec named(1);
  named.SetName("(V1,F1)");
  EXPECT_EQ(LinkDisplayText(named, W::kParameterLabels), "(V1,F1)");
}

TEST_F(DisplaysTest, PathKindsHideAndShow) {
  CZAVDgmSym* v1 = place(model(), kTemplateV, 100, 100);
  CZAVDgmSym* v2 = place(model(), kTemplateV, 300, 100);
  CZAVDgmSym* f1 = place(model(), kTemplateF, 200, 300);
  CZAVDgmSym* e1 = place(model(), kTemplateE, 0, 100);
  CODLinkComponent* vv = join(model(), v1, v2, 0, 1);
  CODLinkComponent* fv = join(model(), f1, v1, 0, 1);
  CODLinkComponent* ev = join(model(), e1, v1, 0, 0);
  CODLinkComponent* covFV = join(model(), f1, v2, 1, 1);
  CODLinkComponent* covVF = join(model(), v2, f1, 3, 1);
  for (int id : {cmd::kViewPathVv, cmd::kViewPathVf, cmd::kViewPathFv, cmd::kViewPathFf, cmd::kViewPathEdv,
                 cmd::kViewPathEdf})
    RunDisplayCommand(doc_, id);
  const W& w = doc_.GetDisplayWords();
  std::vector<int> words(w.words.begin() + W::kShowAllPaths, w.words.begin() + W::kPathKinds + 6);
  EXPECT_EQ(words, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(vv->IsVisible() || fv->IsVisible() || ev->IsVisible());
  EXPECT_TRUE(covFV->IsVisible());
  RunDisplayCommand(doc_, cmd::kViewPathVv);
  words.assign(w.words.begin() + W::kShowAllPaths, w.words.begin() + W::kPathKinds + 6);
  EXPECT_EQ(words, (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(vv->IsVisible());
  EXPECT_FALSE(fv->IsVisible());
  RunDisplayCommand(doc_, cmd::kViewCovVv + 1);  // F<--->V, either way
  EXPECT_FALSE(covFV->IsVisible());
  EXPECT_FALSE(covVF->IsVisible());
  RunDisplayCommand(doc_, cmd::kViewVariables + 1);
  EXPECT_FALSE(f1->IsVisible());
  EXPECT_TRUE(v1->IsVisible());
  EXPECT_FALSE(fv->IsVisible());  // links are not touched by the symbol kinds
  v1->Spec()->SetLabel("Height");
  RunDisplayCommand(doc_, cmd::kViewLabels);
  EXPECT_EQ(v1->GetLabelText()->GetText(), "V1");
  RunDisplayCommand(doc_, cmd::kViewLabels);
  EXPECT_EQ(v1->GetLabelText()->GetText(), "Height");
}

}  // namespace
