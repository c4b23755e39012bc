// The message layer's on-screen presenter (desktop_ui): a modal message box
// titled with the application's name.
#pragma once

#include "platform/message_box.h"

class WidgetMessagePresenter : public MessagePresenter {
 public:
  int present(int id, const QString& text, int buttons) override;
};

// Installs one presenter for the whole program.
void install_widget_message_presenter();
