/*
 * Wraps the one report designer window of the program: it opens a report's layout in it, stores
 * the edited layout in the company file and keeps the window's size between uses. Open hands the
 * designer the live report's layout together with a data source and a callback to Store. After a
 * successful open it records the report, its template name, its caption and the stamp of the
 * stored layout, and Store relies on these four to know where to save and whether someone else
 * saved in between. The event filter watches both the main window, so that closing it asks the
 * designer first, and the designer, so that its size is remembered on hiding.
 */
#include "reports/report_designer_window.h"

#include "app/icon_table.h"
#include "data/app_context.h"
#include "data/messages.h"
#include "data/reg_settings.h"
#include "data/tdm.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/report/design_canvas.h"
#include "platform/report/layout_json.h"
#include "platform/report/report.h"
#include "platform/report/report_designer.h"
#include "reports/report_catalogue.h"
#include "reports/report_view_form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include <cmath>
#include <map>

namespace {

const QString kTitle = QStringLiteral("Valdermok Tallivex 2001 - Report Designer");

// The designer's commands and palette in the program's icon table.
QIcon DesignerIcon(const QString& name) {
    // Built on the first call and kept, as the designer asks for icons by name one at a time.
    static const std::map<QString, TFormIcon> icons{
        {"actSave", TFormIcon::Save},
        {"actPreview", TFormIcon::Preview},
        {"actDesign", TFormIcon::Edit},
        {"actClose", TFormIcon::Close},
        {"actUndo", TFormIcon::Undo},
        {"actRedo", TFormIcon::Redo},
        {"actCut", TFormIcon::Cut},
        {"actCopy", TFormIcon::Copy},
        {"actPaste", TFormIcon::Paste},
        {"actDelete", TFormIcon::Delete},
        {"actAlignLeft", TFormIcon::AlignLeft},
        {"actAlignRight", TFormIcon::AlignRight},
        {"actAlignTop", TFormIcon::AlignTop},
        {"actAlignBottom", TFormIcon::AlignBottom},
        {"actSameWidth", TFormIcon::SameWidth},
        {"actSameHeight", TFormIcon::SameHeight},
        {"actBringToFront", TFormIcon::BringToFront},
        {"actSendToBack", TFormIcon::SendToBack},
        {"actGrid", TFormIcon::Grid},
        {"actAddGroup", TFormIcon::Add},
        {"actRemoveGroup", TFormIcon::Remove},
        {"actFirstPage", TFormIcon::First},
        {"actPriorPage", TFormIcon::Prior},
        {"actNextPage", TFormIcon::Next},
        {"actLastPage", TFormIcon::Last},
        {"kindSelect", TFormIcon::Select},
        {"kindLabel", TFormIcon::TextLabel},
        {"kindDataField", TFormIcon::DataText},
        {"kindMemo", TFormIcon::TextMemo},
        {"kindDataMemo", TFormIcon::DataMemo},
        {"kindSystemValue", TFormIcon::SystemValue},
        {"kindCalculatedValue", TFormIcon::Calculated},
        {"kindVariable", TFormIcon::Variable},
        {"kindShape", TFormIcon::Shape},
        {"kindLine", TFormIcon::Line},
        {"kindPicture", TFormIcon::Picture},
        {"kindDataPicture", TFormIcon::DataPicture},
        {"kindBarcode", TFormIcon::Barcode},
        {"kindDataBarcode", TFormIcon::DataBarcode},
        {"kindSubReport", TFormIcon::SubReport},
        {"kindCrossTab", TFormIcon::CrossTab},
    };
    const auto found = icons.find(name);
    // A name missing from the table gives an empty icon, so a new designer command works without
    // one until it is added above.
    return found == icons.end() ? QIcon() : FormIcon(found->second);
}

}  // namespace

TReportDesignerWindow::TReportDesignerWindow(QWidget* mainWindow)
    : QObject(mainWindow), designer_(new report::ReportDesigner(mainWindow)) {
    setObjectName(QStringLiteral("ppdsgInvWindow"));
    // Makes the designer a top-level window of its own although the main window is its parent;
    // without the flag a plain child widget would be drawn inside the main window.
    designer_->setWindowFlag(Qt::Window);
    if (mainWindow != nullptr) {
        // Lets eventFilter see the main window's Close event before the main window does.
        mainWindow->installEventFilter(this);
    }
    designer_->setWindowModality(Qt::NonModal);
    designer_->setWindowTitle(kTitle);
    designer_->setWindowIcon(ApplicationIcon());
    designer_->setMessageTitle(ProductTitle);
    designer_->setIconProvider(&DesignerIcon);
}

TReportDesignerWindow::~TReportDesignerWindow() = default;

// Written out in full: TRegEdit::SettingsKey lives in another library, and
// whether it is initialised before this constant depends on the link order.
const QString TReportDesignerWindow::DesignerSizeKey =
    QStringLiteral("Software\\Valdermok\\Tallivex\\Interface\\Report Designer");

bool TReportDesignerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == designer_.data()) {
        if (event->type() == QEvent::Hide) {
            // The size is still that of the window the user leaves. The event itself is passed on,
            // not swallowed.
            RememberSize();
        }
        return QObject::eventFilter(watched, event);
    }
    // The main window is closing: a visible designer is closed first, and if it refuses, close()
    // returns false and the main window stays open too. A designer that does close gets hidden,
    // which comes back through the branch above and stores its size.
    if (event->type() == QEvent::Close && designer_ && designer_->isVisible() &&
        !designer_->close()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TReportDesignerWindow::Open(const TGuardedReport& Report) {
    auto* view = dynamic_cast<TfrmReportView*>(Report.Form());
    report::Report* rpt = Report.Report();
    // The form may be gone, or be something other than a report view. The designer is then just
    // brought up with whatever it holds.
    if (view == nullptr || rpt == nullptr) {
        ShowWindow();
        return;
    }
    const QString templateName = view->TemplateName();
    const TReportEntry* entry = FindReportByTemplateName(templateName);
    // A template name outside the catalogue is shown as it is in place of a caption.
    const QString caption = entry != nullptr ? QString::fromLatin1(entry->Caption) : templateName;

    if (db::Connection* company = OpenCompanyConnection()) {
        const QByteArray stored = ReadStoredLayout(*company, templateName);
        // Parsed only to learn whether the stored text can be read; what the designer opens is the
        // live report's layout. A report with nothing stored gives no message.
        report::Layout unused;
        QString why;
        if (!stored.isEmpty() && !report::layoutFromJson(stored, &unused, &why)) {
            ShowInfoMessage(QStringLiteral("The layout stored for the report \"%1\" cannot be read "
                                           "(%2). The designer opens the layout built into the "
                                           "program; saving it replaces the stored one.")
                                .arg(caption, why));
        }
    }

    // The source reads the guarded reference every time: a form freed
    // meanwhile leaves the designer without data but with its layout.
    const TGuardedReport guarded = Report;
    const bool opened =
        designer_->open(rpt->layout(), {caption, [guarded] { return guarded.Report(); },
                                        [this](const report::Layout& l) { return Store(l); }});
    // The fields change only after open() has returned true. While it runs, Store may still be
    // called for the previous layout and must find the previous template name; after a refusal the
    // designer still holds that layout, so the fields must go on describing it.
    if (opened) {
        report_ = Report;
        templateName_ = templateName;
        caption_ = caption;
        // Read once the designer has let go of the layout it held: saving
        // that one (its own question on opening) may have stored this very
        // report, and a stamp read before would take that save for one made
        // elsewhere.
        opened_ = TStoredStamp();
        // Without a company connection, or when the read fails, opened_ keeps its default value,
        // and Store compares the stored stamp with that.
        if (db::Connection* company = OpenCompanyConnection()) {
            try {
                opened_ = StoredLayoutStamp(*company, templateName);
            } catch (const std::exception&) {
                // Told when saving; the designer opens all the same.
            }
        }
    }
    ShowWindow();
}

void TReportDesignerWindow::ShowWindow() {
    // Size and place are set on the first showing only; later calls leave the window where the
    // user put it and just bring it forward.
    if (!shownOnce_) {
        shownOnce_ = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        designer_->resize(OpeningSize(area.size()));
        // Must follow the resize, as it uses the new size. On a 1024 x 768 area at the origin, an
        // 800 x 600 window goes to (511, 383) - (399, 299) = (112, 84).
        designer_->move(area.center() - designer_->rect().center());
        // The size the user leaves it at is the one it opens at next time.
        designer_->installEventFilter(this);
    }
    designer_->show();
    designer_->raise();
    designer_->activateWindow();
}

// Returns the remembered size if it is usable, otherwise one worked out from the page. The second
// way resizes the designer in order to measure it, so the caller has to apply the result
// afterwards.
QSize TReportDesignerWindow::OpeningSize(const QSize& screen) const {
    const QSize room = screen - QSize(40, 60);  // the window's frame and a margin
    const QSize minimum(600, 400);
    if (AppContext::current() != nullptr && app().settings != nullptr) {
        const QSize stored(RegSettings().ReadIntValue(TRegRoot::CurrentUser, DesignerSizeKey,
                                                      QStringLiteral("Width")),
                           RegSettings().ReadIntValue(TRegRoot::CurrentUser, DesignerSizeKey,
                                                      QStringLiteral("Height")));
        // Both lengths must reach the minimum: 500 x 900 is ignored. On a 1024 x 768 screen the
        // room is 984 x 708, so a stored 1200 x 700 opens at 984 x 700. The minimum is applied
        // last and wins on a screen too small for it.
        if (stored.width() >= minimum.width() && stored.height() >= minimum.height()) {
            return stored.boundedTo(room).expandedTo(minimum);
        }
    }
    // Wide enough for the page's printable width at the canvas's scale
    // beside the property and field panels, as high as the screen allows.
    designer_->resize(room);
    if (QLayout* layout = designer_->layout()) {
        // Places the child widgets at once instead of at the next layout event; otherwise the
        // canvas width read below would still be the old one.
        layout->activate();
    }
    report::DesignCanvas* canvas = designer_->canvas;
    // The width taken by all that is not canvas: panels, borders and scroll bar.
    const int around = designer_->width() - canvas->viewport()->width();
    // Rounded up so that the page's right edge is not cut off: 190.2 mm at 4 pixels per mm is
    // 760.8, so 761 pixels, before the ruler and the two extra pixels are added.
    const int page = int(std::ceil(designer_->document().layout().page.printableWidth() *
                                   canvas->pixelsPerMm())) +
                     report::DesignCanvas::kRuler + 2;
    return QSize(page + around, room.height()).boundedTo(room).expandedTo(minimum);
}

void TReportDesignerWindow::RememberSize() const {
    // Hiding can also happen while the program shuts down, when the context or the settings may
    // already be gone; the size is then not written.
    if (AppContext::current() == nullptr || app().settings == nullptr || !designer_) {
        return;
    }
    RegSettings().WriteIntValue(TRegRoot::CurrentUser, DesignerSizeKey, QStringLiteral("Width"),
                                designer_->width());
    RegSettings().WriteIntValue(TRegRoot::CurrentUser, DesignerSizeKey, QStringLiteral("Height"),
                                designer_->height());
}

// Returns true only after the layout is committed. Each failure shows a message and returns false,
// which tells the designer that the layout was not saved.
bool TReportDesignerWindow::Store(const report::Layout& Layout) {
    const QByteArray json = report::layoutToJson(Layout);
    report::Layout checked;
    QString why;
    // The text is read back before anything is written, so a layout that could not be opened again
    // is never stored. The copy read back is what gets saved and what the live report receives,
    // which keeps the two the same.
    if (!report::layoutFromJson(json, &checked, &why)) {
        ShowErrorMessage(QStringLiteral("The layout cannot be saved: %1").arg(why));
        return false;
    }
    db::Connection* company = OpenCompanyConnection();
    if (company == nullptr) {
        ShowErrorMessage(QStringLiteral("The layout cannot be saved: no company file is open."));
        return false;
    }
    // Runs at most twice: the second pass comes only after the user agreed to replace, and with
    // replace set the ChangedElsewhere outcome cannot arise again.
    for (bool replace = false;;) {
        // Starts as Failed so that an exception at any step, the commit included, leaves it that
        // way; Stored is set only after commit() has returned.
        enum class Outcome { Stored, Missing, ChangedElsewhere, Failed } outcome = Outcome::Failed;
        QString error;
        TStoredStamp now;
        try {
            db::TransactionGuard transaction(*company);
            // Read in the same transaction as the save, so that the check and the write belong
            // together.
            const TStoredStamp stamp = StoredLayoutStamp(*company, templateName_);
            if (!stamp.Exists) {
                outcome = Outcome::Missing;
            } else if (!replace && stamp != opened_) {
                outcome = Outcome::ChangedElsewhere;
            } else if (SaveStoredLayout(*company, templateName_, checked)) {
                // Taken before the commit, so it is the stamp of this save and not of one that
                // another workstation makes right after it.
                now = StoredLayoutStamp(*company, templateName_);
                transaction.commit();
                outcome = Outcome::Stored;
            } else {
                outcome = Outcome::Missing;
            }
        } catch (const db::DbError& e) {
            error = e.kind() == db::ErrorKind::Busy
                        ? QStringLiteral("The company file is in use on another workstation.")
                        : e.text();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Every box after the transaction has ended.
        switch (outcome) {
            case Outcome::Stored:
                // Without this the next save from the same window would take this one for a change
                // made elsewhere.
                opened_ = now;
                // The report form may have been closed meanwhile; the layout is then stored all
                // the same and there is just no live report to update.
                if (report::Report* live = report_.Report()) {
                    live->setLayout(checked);
                }
                return true;
            case Outcome::Missing:
                ShowErrorMessage(
                    QStringLiteral("The company file holds no stored layout named \"%1\", so the "
                                   "layout of \"%2\" cannot be saved there. Your changes stay in "
                                   "the designer.")
                        .arg(templateName_, caption_));
                return false;
            case Outcome::ChangedElsewhere:
                if (AskYesNo(QStringLiteral("The layout of \"%1\" was saved elsewhere after you "
                                            "opened it here. Do you want to replace it with "
                                            "yours?")
                                 .arg(caption_)) != MessageResult::Yes) {
                    return false;
                }
                // The next pass reads the stamp again, so a layout removed while the question was
                // open is reported as missing.
                replace = true;
                continue;
            case Outcome::Failed:
                ShowErrorMessage(QStringLiteral("The layout of \"%1\" was not saved: %2\nYour "
                                                "changes stay in the designer.")
                                     .arg(caption_, error));
                return false;
        }
    }
}
