// CZAVGridView's command table: File, Edit, View, Data, Analysis, Build_ZAV
// and Help commands of the data-sheet window, their enabling rules and the
// matrix guards. Commands whose dialog or document is not part of this build
// are greyed; sent directly, a guarded one still refuses a matrix sheet.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUndoStack>
#include <algorithm>

#include "datasheet/contract_dialog.h"
#include "datasheet/document_lookup.h"
#include "datasheet/expand_dialog.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/grid_view_settings.h"
#include "datasheet/group_dialog.h"
#include "datasheet/missing_value_dialogs.h"
#include "datasheet/reverse_dialog.h"
#include "datasheet/series_dialogs.h"
#include "datasheet/sheet_analysis_commands.h"
#include "datasheet/sort_dialog.h"
#include "datasheet/transform_dialog.h"
#include "datasheet/use_data_dialog.h"
#include "datasheet/variable_dialogs.h"
#include "platform/frame_services.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "services/application_services.h"

namespace {

// One analysis command and the refusal shown when the sheet is a matrix. The message does double
// duty: a nonzero one makes the handler refuse a matrix and makes the menu rule ask for raw data,
// while 0 lets the command through on both kinds of sheet.
struct GuardedCommand {
  int id;
  int message;  // 0: no matrix guard
};

// Data and Analysis commands: their dialogs come with later parts.
constexpr GuardedCommand kDialogCommands[] = {
    {cmd::kStatDescriptive, str::kMatrixNoDescriptive},
    {cmd::kStatFrequency, str::kMatrixNoFrequency},
    {cmd::kStatTTestOneSample, str::kMatrixNoTTest},
    {cmd::kStatTTestPaired, str::kMatrixNoTTest},
    {cmd::kStatTTestIndependent, str::kMatrixNoTTest},
    {cmd::kStatTTestMatched, str::kMatrixNoTTest},
    {cmd::kStatCrosstabTwoWay, str::kMatrixNoCrosstab},
    {cmd::kStatCrosstabThreeWay, str::kMatrixNoCrosstab},
    {cmd::kStatAnovaOneWay, str::kMatrixNoAnova},
    {cmd::kStatAnovaTwoWay, str::kMatrixNoAnova},
    {cmd::kStatGeneralLinearModel, str::kMatrixNoGeneralLinearModel},
    {cmd::kStatFactorAnalysis, 0},
    {cmd::kStatCorrelations, str::kMatrixNoCorrelations},
    {cmd::kStatRegressionStandard, 0},
    {cmd::kStatRegressionStepwise, 0},
    {cmd::kStatRegressionHierarchical, 0},
    {cmd::kStatNonparametric, str::kMatrixNoNonparametric},
    {cmd::kStatMissingDiagnosis, str::kMatrixNoMissingDiagnosis},
    {cmd::kStatMissingMeanImputation, str::kMatrixNoMeanImputation},
    {cmd::kStatMissingRegressionImputation, str::kMatrixNoRegressionImputation},
    {cmd::kStatMissingEmImputation, str::kMatrixNoEmImputation},
    {cmd::kStatIntraclassCorrelation, str::kMatrixNoIntraclass},
};

}  // namespace

// Fills the view's command table by pairing each command id with a handler and, mostly, a rule
// that enables or greys its menu item. The lambdas run long after this function has returned, so
// they capture ids, messages and helper rules by value; capturing a local by reference would leave
// it dangling.
void CZAVGridView::register_commands() {
  const auto always = [](CCmdUI& ui) { ui.Enable(true); };
  const auto greyed = [](CCmdUI& ui) { ui.Enable(false); };
  // The rule for commands that need cases in rows. A view without a document is greyed as well,
  // because doc is tested before its header is read.
  const auto raw = [this](CCmdUI& ui) {
    const CZAVGridDoc* doc = GetDocument();
    ui.Enable(doc && doc->header().kind == kSheetKindRaw);
  };

  // File
  on_command(
      cmd::kFileCloseAllWindows, [](int) { close_all_windows(); }, always);
  on_command(
      cmd::kFilePrint,
      [this](int) {
        // The printer is declared before the dialog because the dialog keeps a pointer to it and
        // writes the user's choices into it. Accepting the dialog leaves those choices in place
        // for print_to.
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted) print_to(&printer);
      },
      always);
  on_command(
      cmd::kFilePrintDirect,
      [this](int) {
        // No dialog here: a default-constructed QPrinter stands for the system's default printer
        // and settings.
        QPrinter printer;
        print_to(&printer);
      },
      always);
  on_command(
      cmd::kFilePrintPreview,
      [this](int) {
        QPrinter printer;
        QPrintPreviewDialog preview(&printer, this);
        // The preview asks for its pages through this signal, possibly more than once, for example
        // after a change of page layout. print_to must therefore be able to draw the whole sheet
        // again from the start on the printer it is handed.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { print_to(p); });
        preview.exec();
      },
      always);

  // Edit
  on_command(
      cmd::kDataSheetPreference,
      [](int) {
        if (ApplicationServices* app = application_services()) app->run_preference_sheet(nullptr);
      },
      [](CCmdUI& ui) { ui.Enable(application_services() != nullptr); });
  // Shared by Delete and Cut, which both run OnEditDelete. That method removes whole columns or
  // whole rows, so a selection of just some cells in a column leaves both items greyed.
  const auto delete_rule = [this](CCmdUI& ui) { ui.Enable(has_whole_columns_or_rows()); };
  on_command(
      cmd::kEditDelete, [this](int) { OnEditDelete(); }, delete_rule);
  on_command(
      cmd::kEditCut, [this](int) { OnEditDelete(); }, delete_rule);
  on_command(
      cmd::kEditClear, [this](int) { OnEditClear(); },
      [this](CCmdUI& ui) { ui.Enable(currentIndex().isValid() || selectionModel()->hasSelection()); });
  on_command(
      cmd::kEditSelectAll, [this](int) { OnEditSelectAll(); }, always);
  on_command(
      cmd::kEditFillDown, [this](int) { OnEditFill(Fill::Down); }, always);
  on_command(
      cmd::kEditFillRight, [this](int) { OnEditFill(Fill::Right); }, always);
  on_command(
      cmd::kEditFillUp, [this](int) { OnEditFill(Fill::Up); }, always);
  on_command(
      cmd::kEditFillLeft, [this](int) { OnEditFill(Fill::Left); }, always);
  on_command(
      cmd::kEditInsertColumn, [this](int) { OnEditInsertColumn(); }, always);
  // Greyed on a matrix to agree with OnEditInsertRow, which returns at once there: a matrix row
  // belongs to a variable and comes in with its column.
  on_command(
      cmd::kEditInsertRow, [this](int) { OnEditInsertRow(); }, raw);
  on_command(
      cmd::kEditUndo, [this](int) { OnEditUndo(); }, [this](CCmdUI& ui) { ui.Enable(m_undo->canUndo()); });
  on_command(
      cmd::kEditRedo, [this](int) { OnEditRedo(); }, [this](CCmdUI& ui) { ui.Enable(m_undo->canRedo()); });
  on_command(
      cmd::kEditCopy, [this](int) { OnEditCopy(); }, always);
  on_command(
      cmd::kEditPaste, [this](int) { OnEditPaste(); }, always);
  on_command(
      cmd::kEditFind, [this](int) { OnEditFind(); }, always);
  on_command(
      cmd::kEditFindNext, [this](int) { OnEditFindNext(); }, always);
  on_command(
      cmd::kEditReplace, [this](int) { OnEditReplace(); }, always);

  // View
  on_command(
      cmd::kViewZoomIn, [this](int) { OnZoomIn(); }, [this](CCmdUI& ui) { ui.Enable(zoom() < 300); });
  on_command(
      cmd::kViewZoomOut, [this](int) { OnZoomOut(); }, [this](CCmdUI& ui) { ui.Enable(zoom() > 40); });
  on_command(
      cmd::kViewZoom100, [this](int) { OnZoom100(); }, always);

  // Data and Analysis: the matrix guard, then the analysis, or nothing until
  // its dialog comes.
  for (const GuardedCommand& g : kDialogCommands) {
    const int message = g.message;
    const int id = g.id;
    // Asked again at each use rather than once at registration, so the answer follows whatever
    // sheet_analysis_commands returns at that moment, including null.
    const auto available = [id] {
      const SheetAnalysisCommands* analyses = sheet_analysis_commands();
      return analyses && analyses->is_statistics_command(id);
    };
    on_command(
        id,
        [this, message, id, available](int) {
          const CZAVGridDoc* doc = GetDocument();
          // The matrix guard comes ahead of the availability test, so a matrix sheet gets its
          // explanation even when no analysis answers to this id.
          if (message && doc && doc->header().kind == kSheetKindMatrix) {
            message_box(message);
            return;
          }
          // StoreCurrentEdit stands last in the condition so that an open edit is committed only
          // when the analysis can really start. If the typed text is refused, the analysis does
          // not run and the edit box stays open.
          if (available() && doc && StoreCurrentEdit())
            sheet_analysis_commands()->run_statistics_command(id, *this, this);
        },
        // Unguarded analyses (the regressions) run on any sheet.
        [this, raw, greyed, available, message](CCmdUI& ui) {
          // Three cases. With the analysis available, kStatFrequency has a message and is enabled
          // on raw data only, while kStatFactorAnalysis has message 0 and is enabled on any sheet
          // with a document. Without the analysis both are greyed.
          if (!available())
            greyed(ui);
          else if (message)
            raw(ui);
          else
            ui.Enable(GetDocument() != nullptr);
        });
  }
  // Edit > Go To...: the current cell moves to the row and column given.
  on_command(
      cmd::kEditGoTo,
      [this](int) {
        CdlgGridEditGoto dialog(this);
        if (run_modal(dialog) == QDialog::Accepted) set_current_cell(dialog.row, dialog.column);
      },
      always);

  // Data > Information: names, types, categories, a matrix's sample size.
  on_command(
      cmd::kDataInformation,
      [this](int) {
        CdlgGridDataInformation dialog(this, this);
        run_modal(dialog);
      },
      always);

  // Data > Use Data: the case selection of a raw-data sheet.
  on_command(
      cmd::kDataUseData,
      [this](int) {
        // The menu rule already greys this on a matrix, but a command sent directly bypasses the
        // rule, so the handler tests the document and its kind again.
        CZAVGridDoc* doc = GetDocument();
        if (!doc) return;
        if (doc->header().kind == kSheetKindMatrix) {
          message_box(str::kMatrixNoCaseSelection);
          return;
        }
        CdlgGridDataUse dialog(this, this);
        // The document is marked as changed only when the dialog is accepted; cancelling leaves
        // the flag as it was.
        if (run_modal(dialog) == QDialog::Accepted) doc->SetModifiedFlag(true);
      },
      raw);

  // Data > Missing Values: the user-missing codes of a raw-data sheet.
  on_command(
      cmd::kDataMissingValues,
      [this](int) {
        CZAVGridDoc* doc = GetDocument();
        if (!doc) return;
        if (doc->header().kind == kSheetKindMatrix) {
          message_box(str::kMatrixNoMissingValues);
          return;
        }
        CdlgGridDataMissingValues dialog(doc, this);
        if (run_modal(dialog) == QDialog::Accepted) doc->SetModifiedFlag(true);
      },
      raw);

  // Data operations that move or recode cells in place; their dialogs
  // record each change as they make it.
  const auto data_operation = [this, raw](int id, int message, auto run) {
    // Registers one data operation with the common frame: refuse a matrix with the operation's own
    // message, commit the open edit, then call run. `run` is a generic parameter copied into the
    // handler, so each caller below can pass a lambda of its own type.
    on_command(
        id,
        [this, message, run](int) {
          CZAVGridDoc* doc = GetDocument();
          if (!doc) return;
          if (doc->header().kind == kSheetKindMatrix) {
            message_box(message);
            return;
          }
          // The edit is stored before the dialog opens, so the operation works on the value the
          // user has just typed. A refused text cancels the operation.
          if (StoreCurrentEdit()) run();
        },
        raw);
  };
  data_operation(cmd::kDataSort, str::kMatrixNoSort, [this] {
    CdlgGridDataSort dialog(this);
    run_modal(dialog);
  });
  data_operation(cmd::kDataDifferences, str::kMatrixNoDifferences, [this] {
    CdlgGridDataDifferences dialog(this);
    run_modal(dialog);
  });
  data_operation(cmd::kDataMovingAverage, str::kMatrixNoMovingAverage, [this] {
    CdlgGridDataMovingAverage dialog(this);
    run_modal(dialog);
  });
  data_operation(cmd::kDataContractVariables, str::kMatrixNoSplit, [this] {
    dlgGridDataSplitVariable dialog(this);
    // The flag is set here after acceptance. GetDocument can be used without a test because the
    // common frame has already returned when there is no document.
    if (run_modal(dialog) == QDialog::Accepted) GetDocument()->SetModifiedFlag(true);
  });
  data_operation(cmd::kDataExpandVariables, str::kMatrixNoContract, [this] {
    dlgGridDataContractCases dialog(this);
    if (run_modal(dialog) == QDialog::Accepted) GetDocument()->SetModifiedFlag(true);
  });
  data_operation(cmd::kDataGroup, str::kMatrixNoGrouping, [this] {
    CdlgGridDataGroup dialog(this);
    run_modal(dialog);
  });
  data_operation(cmd::kDataReverse, str::kMatrixNoReverse, [this] {
    CdlgGridDataReverse dialog(this);
    run_modal(dialog);
  });

  // Data > Transformation: the formula dialog on raw data.
  on_command(
      cmd::kDataTransformation,
      [this](int) {
        CZAVGridDoc* doc = GetDocument();
        if (!doc) return;
        if (doc->header().kind == kSheetKindMatrix) {
          message_box(str::kMatrixNoTransformation);
          return;
        }
        CdlgGridDataTransform dialog(this, this);
        // A cancelled dialog returns before the table is reset. After acceptance the reset comes
        // first, so the grid takes up the document's current counts and names, and then the
        // document is marked as changed.
        if (run_modal(dialog) != QDialog::Accepted) return;
        SyncDocumentHeader();
        doc->SetModifiedFlag(true);
      },
      raw);
  // These two ids get just an enabling rule in this table; no handler is registered with them
  // here.
  on_update(cmd::kRawDataRule1, raw);
  on_update(cmd::kRawDataRule2, raw);
  // Data Plot: enabled on raw data only; a plot this build has no builder
  // for stays greyed (its command would open nothing). The command itself
  // runs on any sheet: the factor analysis asks for its scree plot through
  // the line plot's command, on a matrix sheet too.
  for (int id :
       {cmd::kPlotMissingData, cmd::kPlotLine, cmd::kPlotArea, cmd::kPlotHistogram, cmd::kPlotPieChart,
        cmd::kPlotBarChart, cmd::kPlotQuantile, cmd::kPlotQuantileQuantile, cmd::kPlotNormalProbability,
        cmd::kPlotScatter, cmd::kPlotSurface, cmd::kPlotBox, cmd::kPlotError, cmd::kPlotMultipleFrame}) {
    const auto built = [id] {
      const SheetAnalysisCommands* plots = sheet_analysis_commands();
      return plots && plots->is_plot_command(id);
    };
    on_command(
        id,
        [this, id, built](int) {
          const CZAVGridDoc* doc = GetDocument();
          // Same order as for the analyses: the plot must exist and a document must be there
          // before the open edit is committed, and a refused edit stops the plot.
          if (built() && doc && StoreCurrentEdit()) sheet_analysis_commands()->run_plot_command(id, this);
        },
        [this, built](CCmdUI& ui) {
          const CZAVGridDoc* doc = GetDocument();
          ui.Enable(built() && doc && doc->header().kind == kSheetKindRaw);
        });
  }

  // Build_ZAV > Title/Specifications: a new model window, when models exist.
  on_command(
      cmd::kBuildTitleSpecifications,
      [](int) {
        // The conditions of the menu rule are tested again, since the command can arrive without
        // passing through the menu. The id is routed a second time only after open_new_model has
        // reported success, so a failed creation cannot send the command round again.
        ApplicationServices* app = application_services();
        if (!app || !app->can_create_model()) return;
        if (app->open_new_model() && frame_services())
          frame_services()->route_command(cmd::kBuildTitleSpecifications);
      },
      [](CCmdUI& ui) {
        const ApplicationServices* app = application_services();
        ui.Enable(app && app->can_create_model());
      });

  // Help
  on_command(
      cmd::kHelpUsersGuide, [](int) { open_help_file(QStringLiteral("ZAV6W.hlp")); }, always);
  on_command(
      cmd::kHelpProgramManual, [](int) { open_help_file(QStringLiteral("ZAV6PM.hlp")); }, always);
}

// ---- zoom ------------------------------------------------------------------

int CZAVGridView::zoom() const {
  // Without a settings object the view counts as being at 100 percent.
  const CZAVGridSettings* s = settings();
  return s ? s->zoom : 100;
}

// Stores the percentage as given and applies it to this view. The limits of 40 and 300 are kept by
// OnZoomIn and OnZoomOut, so another caller must pass a sensible positive value. Without a
// settings object nothing happens.
void CZAVGridView::set_zoom(int percent) {
  if (CZAVGridSettings* s = settings()) {
    s->zoom = percent;
    apply_zoom();
  }
}

// Steps up by a tenth in whole numbers: 100, 110, 121, 133 and so on. The limit is tested before
// the step, so the last step from 281 gives 309, and after that the command is greyed by the same
// test.
void CZAVGridView::OnZoomIn() {
  if (zoom() < 300) set_zoom(zoom() * 11 / 10);
}

// The inverse step, rounded down: 100 goes to 90, then 81, and on through 44 to 40, where the test
// fails. Because of the rounding a step in and a step out need not cancel: 133 goes back to 120,
// not 121.
void CZAVGridView::OnZoomOut() {
  if (zoom() > 40) set_zoom(zoom() * 10 / 11);
}

void CZAVGridView::OnZoom100() { set_zoom(100); }

// Rebuilds fonts and section sizes from the stored point size and zoom. The size is worked out
// from fontPoints each time and not from the present font, so repeated calls do not compound: 10
// points at 150 percent is 15 points however often this runs.
void CZAVGridView::apply_zoom() {
  const CZAVGridSettings* s = settings();
  const int points = s ? s->fontPoints : 10;
  const double factor = (s ? s->zoom : 100) / 100.0;
  QFont f = font();
  // The floating-point setter keeps fractions, so 10 points at 121 percent becomes 12.1 and small
  // zoom steps still show.
  f.setPointSizeF(points * factor);
  setFont(f);
  // The headers get the font explicitly so that names and row numbers scale together with the
  // cells.
  horizontalHeader()->setFont(f);
  verticalHeader()->setFont(f);
  const QFontMetrics fm(f);
  verticalHeader()->setDefaultSectionSize(fm.height() + 6);
  // Default column width: room for seven digits, the point and four decimals plus a margin, but at
  // least 40 pixels however small the font is.
  horizontalHeader()->setDefaultSectionSize(
      std::max(40, fm.horizontalAdvance(QStringLiteral("0000000.0000")) + 8));
  viewport()->update();
}

// ---- find and replace ----------------------------------------------------------

void CZAVGridView::OnEditFind() {
  bool ok = false;
  const QString text = QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Find what:"),
                                             QLineEdit::Normal, m_lastFind, &ok);
  // `ok` separates Cancel from an empty text. An empty text does no harm: find_text returns false
  // before it touches m_lastFind.
  if (ok) find_text(text);
}

void CZAVGridView::OnEditFindNext() {
  // With nothing searched for yet, Find Next falls back to asking for a text.
  if (!m_lastFind.isEmpty())
    find_text(m_lastFind);
  else
    OnEditFind();
}

void CZAVGridView::OnEditReplace() {
  // The dialog lives on the stack and is parent to the form, boxes and buttons created with new,
  // so they are deleted with it. Their texts must be read before this function ends.
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Replace"));
  auto* form = new QFormLayout(&dialog);
  auto* what = new QLineEdit(m_lastFind, &dialog);
  auto* with = new QLineEdit(&dialog);
  form->addRow(QStringLiteral("Find what:"), what);
  form->addRow(QStringLiteral("Replace with:"), with);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  // A button box only emits signals; without these two connections OK and Cancel would not close
  // the dialog.
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() == QDialog::Accepted) {
    // Remembered here because replace_text does not set it. Find Next and the next Replace then
    // start from the same text.
    m_lastFind = what->text();
    replace_text(what->text(), with->text());
  }
}

// ---- printing -------------------------------------------------------------------

void CZAVGridView::print_to(QPrinter* printer) {
  CZAVGridDoc* doc = GetDocument();
  // The open edit is stored first so that the printed value is the one just typed; a refused text
  // cancels printing.
  if (!doc || !StoreCurrentEdit()) return;
  QPainter p;
  if (!p.begin(printer)) return;
  QFont f = font();
  // Print size is fixed at 9 points, so the zoom of the window does not change the number of
  // pages.
  f.setPointSize(9);
  p.setFont(f);
  const QFontMetrics fm(f);
  const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
  const int line = fm.height() + 4;
  const int head = fm.horizontalAdvance(QStringLiteral("_MEAN_WW"));
  const int cell = fm.horizontalAdvance(QStringLiteral("0000000.0000")) + 8;
  const int R = doc->GetRowCount();
  const int C = doc->GetVariableCount();
  // Columns that fit beside the row headings: a page 1000 wide with headings of 80 and cells of
  // 110 takes 920 / 110 = 8. The minimum of 1 matters, since this is also the loop step and a step
  // of 0 would never end.
  const int per_page_cols = std::max(1, (page.width() - head) / cell);
  // One line is taken off for the variable names at the top of each page; the minimum of 1 again
  // keeps the loop moving.
  const int per_page_rows = std::max(1, page.height() / line - 1);
  bool first = true;
  for (int c0 = 1; c0 <= C; c0 += per_page_cols) {
    for (int r0 = 1; r0 <= R; r0 += per_page_rows) {
      // The painter already starts on a first page, so a new one is asked for only before the
      // later pages. This avoids a blank sheet at either end.
      if (!first) printer->newPage();
      first = false;
      int y = line;
      for (int c = c0; c < c0 + per_page_cols && c <= C; ++c)
        p.drawText(QRect(head + (c - c0) * cell, 0, cell - 4, line), Qt::AlignRight | Qt::AlignVCenter,
                   doc->GetVariableNameText(c - 1));
      for (int r = r0; r < r0 + per_page_rows && r <= R; ++r, y += line) {
        p.drawText(QRect(0, y, head, line), Qt::AlignLeft | Qt::AlignVCenter,
                   m_table->headerData(r - 1, Qt::Vertical, Qt::DisplayRole).toString());
        for (int c = c0; c < c0 + per_page_cols && c <= C; ++c) {
          // Mind the index bases: the variable record counts from 0, while CellDisplayText takes
          // 1-based rows and columns. Text cells go to the left and numbers to the right, as
          // `text` decides.
          const bool text = doc->GetVariableRecord(c - 1).is_string();
          p.drawText(QRect(head + (c - c0) * cell, y, cell - 4, line),
                     (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, doc->CellDisplayText(r, c));
        }
      }
    }
  }
  p.end();
}
