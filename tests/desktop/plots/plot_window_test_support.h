// What the plot window tests share: a started zavdesk (offscreen,
// headless) whose queued dialog drivers go with each test, a sheet written
// and opened as the active window, and the plot windows of the frame.
#pragma once

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>
#include <utility>
#include <vector>

#include "desk_test_support.h"
#include "platform/modal_dialog.h"
#include "plots/plot_view.h"
#include "services/child_frame.h"

namespace plot_test {

class PlotWindowTest : public desk_test::DeskTest {
 protected:
  void TearDown() override {
    clear_dialog_drivers();
    DeskTest::TearDown();
  }
  CZAVGridDoc* sheet(const std::string& name, std::vector<zav_fixture::Variable> variables) {
    zav_fixture::Sheet s;
    s.fileName = name;
    s.variables = std::move(variables);
    CZAVGridDoc* doc = open_sheet(write_sheet(name, s));
    if (doc) activate(doc);
    return doc;
  }
  CZAVGridDoc* sheet(std::vector<zav_fixture::Variable> variables) {
    return sheet("t.zvd", std::move(variables));
  }
  // A copy of the example sheet `name` opened by File > Open, as a new user
  // opens it; false when it could not be copied.
  bool open_example_sheet(const QString& name) {
    const QString path = dir_.path() + QLatin1Char('/') + name;
    if (!QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/") + name, path)) return false;
    frame()->set_open_file_prompter([path](const QStringList&, int, QString* out, int* chosen) {
      *out = path;
      *chosen = 0;
      return true;
    });
    frame()->route_command(57601);
    desk_test::process_events();
    return true;
  }
  // The plot windows' views, oldest first.
  std::vector<CZAVPlotView*> plot_views() const {
    std::vector<CZAVPlotView*> out;
    for (QMdiSubWindow* w : frame()->mdi_area()->subWindowList())
      if (auto* c = dynamic_cast<CChildFrame*>(w))
        if (auto* v = dynamic_cast<CZAVPlotView*>(c->view())) out.push_back(v);
    return out;
  }
  CZAVPlotView* newest_plot() const {
    const std::vector<CZAVPlotView*> views = plot_views();
    return views.empty() ? nullptr : views.back();
  }
};

}  // namespace plot_test
