// The choosers' on-screen presenter (desktop_ui): the standard file, folder
// and colour dialogs.
#pragma once

#include "platform/choosers.h"

class WidgetChooserPresenter : public ChooserPresenter {
 public:
  ChooserAnswer present(const ChooserRequest& request) override;
};

// Installs one presenter for the whole program.
void install_widget_chooser_presenter();
