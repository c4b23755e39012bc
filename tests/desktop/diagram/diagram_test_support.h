// Helpers of the diagram tests: preferences P (five distinct diagram
// colours, sizes 0, docking 0), symbols placed at a centre, links joined at
// the centre ports, and the headless message lines.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "common/preference_set.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_symbol.h"
#include "platform/choosers.h"
#include "platform/message_box.h"

namespace dgm_test {

constexpr COLORREF_OD kDependent = 0x00102030;
constexpr COLORREF_OD kFixedVariance = 0x00405060;
constexpr COLORREF_OD kFreeVariance = 0x00708090;
constexpr COLORREF_OD kFreeParameter = 0x00A0B0C0;
constexpr COLORREF_OD kFixedParameter = 0x00D0E0F0;

// Installs preferences P as thePreferences for the lifetime of the object.
class PreferencesP {
 public:
  PreferencesP() {
    old_ = thePreferences;
    prefs_ = std::make_unique<PreferenceSet>();
    const std::uint8_t zero[1] = {0};
    prefs_->decode(zero, 0);
    DiagrammerPreferences& d = *prefs_->diagrammer;
    d.dependentColor = kDependent;
    d.fixedVarianceColor = kFixedVariance;
    d.freeVarianceColor = kFreeVariance;
    d.freeParameterColor = kFreeParameter;
    d.fixedParameterColor = kFixedParameter;
    thePreferences = prefs_.get();
  }
  ~PreferencesP() { thePreferences = old_; }

 private:
  PreferenceSet* old_ = nullptr;
  std::unique_ptr<PreferenceSet> prefs_;
};

// A new symbol of `templateId` with its centre at (x, y), in the model.
inline CZAVDgmSym* place(CODModel& model, int templateId, int x, int y) {
  auto sym = std::make_unique<CZAVDgmSym>(&model);
  EXPECT_TRUE(sym->CreateFromTemplate(templateId));
  sym->MoveCenterTo({x, y});
  return static_cast<CZAVDgmSym*>(model.Add(std::move(sym)));
}

// A link of `type` (0-3) from tail to head, joined at the centre ports.
inline CODLinkComponent* join(CODModel& model, CZAVDgmSym* tail, CZAVDgmSym* head, int type, int free,
                              const std::string& start = "*") {
  auto link = std::make_unique<CODLinkComponent>();
  auto spec = std::make_unique<CZAVDgmLinkSpec>(type + 1);
  spec->SetLinkType(type);
  spec->SetFree(free);
  spec->SetStartValue(start);
  spec->SetName("(" + head->Spec()->GetCodeName() + "," + tail->Spec()->GetCodeName() + ")");
  link->SetSpec(std::move(spec));
  link->SetCurved(type >= 2);
  link->SetTailArrow(type == 1 || type == 3);
  auto* l = static_cast<CODLinkComponent*>(model.Add(std::move(link)));
  l->Connect(tail->GetCenterPort(), head->GetCenterPort());
  return l;
}

template <typename F>
std::string messages_of(F&& f) {
  ::testing::internal::CaptureStderr();
  f();
  return ::testing::internal::GetCapturedStderr();
}

class DiagramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_headless(true);
    clear_message_answers();
    clear_chooser_answers();
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override {
    clear_message_answers();
    clear_chooser_answers();
  }
  QString qpath(const std::string& name) const { return dir_.path() + "/" + QString::fromStdString(name); }
  std::string path(const std::string& name) const { return qpath(name).toStdString(); }

  PreferencesP prefs_;
  QTemporaryDir dir_;
};

}  // namespace dgm_test
