/*
 * Checks the report designer from the inside out: the editable document by itself, the property
 * grid writing into such a document, then the whole window driven by simulated mouse, keys and
 * actions. These parts start from one small sample layout whose bands are addressed by index (0
 * page header, 1 detail, 2 summary), so its millimetre positions are the base of the numbers
 * expected later. Canvas, grid and actions are judged mainly by what they leave in the document.
 * The window tests share a fixture that owns the report, the scripted answers to message boxes and
 * an in-memory store for saved layouts. The last test needs no window and asks pipelines over
 * closed data sets for their field names.
 */
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/os/message_service.h"
#include "platform/report/design_canvas.h"
#include "platform/report/design_document.h"
#include "platform/report/design_properties.h"
#include "platform/report/layout_json.h"
#include "platform/report/report.h"
#include "platform/report/report_designer.h"
#include "platform/report/report_viewer.h"
#include "tests/platform/report/report_test_util.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using report::ComponentKind;
using report::DesignDocument;
using report::Layout;

// Decodes UTF-8, so a literal beyond ASCII would come through unchanged as well.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A page header with a title, a detail band with a data field over
// "ppDBLines", and a summary; millimetres.
Layout sampleLayout() {
    Layout layout;
    layout.name = S("rptSample");
    layout.units = report::Units::Millimetres;
    layout.body.pipeline = S("ppDBLines");
    report::Band& header = layout.body.ensurePageHeader(20);
    // Tests count on these places: the title spans 10 to 70 mm across and the date 100 to 140 mm,
    // and both run from 2 to 10 mm down in the 20 mm header.
    header.addLabel(S("lblTitle"), S("Sample"), QRectF(10, 2, 60, 8));
    header.addLabel(S("lblDate"), S("Date"), QRectF(100, 2, 40, 8));
    layout.body.detail.height = 10;
    // 6 mm high at the top of a 10 mm band, which leaves 4 mm to move down before it meets the
    // band's foot.
    layout.body.detail.addDBText(S("dbLine"), S("ppDBLines"), S("Line"), QRectF(0, 0, 50, 6));
    layout.body.ensureSummary(10);
    return layout;
}

// Stored form of a layout as text, so that two layouts can be compared whole and not field by
// field.
QString json(const Layout& l) {
    return QString::fromUtf8(report::layoutToJson(l));
}

// ---------------------------------------------------------------- the document

TEST(DesignDocument, EditsAreStepsThatUndoAndRedoWithTheirSelection) {
    DesignDocument doc;
    doc.setLayout(sampleLayout());
    // Baseline for the undo check below: after every step is taken back, the stored form must
    // match it to the letter.
    const QString original = json(doc.layout());
    EXPECT_FALSE(doc.isModified());

    const auto bands = doc.bands();
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].title, S("Page Header"));
    EXPECT_EQ(bands[1].title, S("Detail"));

    // The rectangle is relative to band 1, the detail. The name comes from the kind plus a number;
    // the sample has no Label1, so counting starts at 1.
    const QString label = doc.insert(ComponentKind::Label, 1, QRectF(60, 0, 20, 5));
    EXPECT_EQ(label, S("Label1"));
    EXPECT_EQ(doc.selection(), QStringList{label});
    // A move is an offset: (60 + 2, 0 + 1) gives (62, 1), and the size stays 20 x 5.
    doc.moveSelection(2, 1);
    EXPECT_EQ(doc.component(label)->rect(), QRectF(62, 1, 20, 5));
    doc.deleteSelection();
    EXPECT_EQ(doc.component(label), nullptr);
    EXPECT_TRUE(doc.isModified());
    // Insert, move and delete are one step each; the selection changes that came with them add
    // none.
    EXPECT_EQ(doc.undoStack().count(), 3);

    doc.undoStack().undo();  // the delete
    EXPECT_NE(doc.component(label), nullptr);
    // Undoing the delete brings back the selection as well as the component, so the user can go on
    // with what was restored.
    EXPECT_EQ(doc.selection(), QStringList{label});
    // These two take back the move and then the insert.
    doc.undoStack().undo();
    doc.undoStack().undo();
    EXPECT_EQ(json(doc.layout()), original);
    // Being modified follows the position among the steps: back at the start, the document counts
    // as unchanged although it has been edited.
    EXPECT_FALSE(doc.isModified());
    // Redoes the insert alone, so the label stands at its first place (60, 0) and not at the moved
    // one (62, 1).
    doc.undoStack().redo();
    EXPECT_EQ(doc.component(label)->rect(), QRectF(60, 0, 20, 5));

    // An edit that changes nothing is no step.
    const int steps = doc.undoStack().count();
    // Selected explicitly so that the move by nothing has a component to act on; with an empty
    // selection the check would prove little.
    doc.select({label});
    doc.moveSelection(0, 0);
    EXPECT_EQ(doc.undoStack().count(), steps);
}

// The order in which components are selected matters: the first one is the reference and keeps its
// place and size, and the others are fitted to it.
TEST(DesignDocument, ArrangesTheSelectionOnItsFirstComponent) {
    DesignDocument doc;
    doc.setLayout(sampleLayout());
    // The date comes first, so the title goes to it: its left edge from 10 to 100, and below its
    // width from 60 to 40.
    doc.select({S("lblDate"), S("lblTitle")});
    doc.alignSelection(DesignDocument::Edge::Left);
    EXPECT_EQ(doc.component(S("lblTitle"))->left, 100);
    doc.component(S("lblTitle"));
    // Takes over the width but not the height.
    doc.sameSize(true, false);
    EXPECT_EQ(doc.component(S("lblTitle"))->width, 40);
    // Both components are 8 mm high with their top at 2, so the common bottom edge is 2 + 8 = 10.
    doc.alignSelection(DesignDocument::Edge::Bottom);
    EXPECT_EQ(doc.component(S("lblTitle"))->rect().bottom(), 10);

    // Stacking is the order of the band's component list: sent to the back means first in it,
    // brought to the front means last.
    doc.select({S("lblTitle")});
    doc.sendToBack();
    EXPECT_EQ(doc.bandAt(0)->components.front()->name, S("lblTitle"));
    doc.bringToFront();
    EXPECT_EQ(doc.bandAt(0)->components.back()->name, S("lblTitle"));

    // Into another band, at a new place.
    doc.place({{S("lblTitle"), QRectF(5, 1, 40, 8)}}, 2);
    // The component has left the page header for the summary, and its rectangle is now measured
    // from the summary's corner.
    EXPECT_EQ(doc.bandOf(S("lblTitle")), 2);
    EXPECT_EQ(doc.component(S("lblTitle"))->rect(), QRectF(5, 1, 40, 8));
}

TEST(DesignDocument, PastedComponentsAndRenamesKeepNamesUnique) {
    DesignDocument doc;
    doc.setLayout(sampleLayout());
    // The selection spans two bands, the page header and the detail; pasting puts both copies into
    // the one band given.
    doc.select({S("lblTitle"), S("dbLine")});
    const QByteArray clip = doc.copySelection();
    const QStringList pasted = doc.paste(clip, 2);
    // The originals keep their names, so the copies get fresh ones made from their kinds, in the
    // order of the selection.
    EXPECT_EQ(pasted, (QStringList{"Label1", "DBText1"}));
    EXPECT_EQ(doc.bandOf(S("DBText1")), 2);
    // The copy keeps its data binding. The cast is unchecked and relies on DBText1 being a text
    // component, as the copy of a data field is.
    EXPECT_EQ(static_cast<report::TextComponent*>(doc.component(S("DBText1")))->field, S("Line"));
    EXPECT_EQ(doc.selection(), pasted);
    // Clipboard bytes that are no layout are turned down with an empty list of names.
    EXPECT_TRUE(doc.paste("not a layout", 2).isEmpty());

    // A name in use and a name of blanks are both refused; the component stays Label1, which the
    // third call depends on.
    EXPECT_FALSE(doc.rename(S("Label1"), S("lblDate")));
    EXPECT_FALSE(doc.rename(S("Label1"), S("  ")));
    EXPECT_TRUE(doc.rename(S("Label1"), S("lblCopy")));
    // The selection holds names, so a rename has to be carried over into it or it would point at
    // nothing.
    EXPECT_EQ(doc.selection(), (QStringList{"lblCopy", "DBText1"}));
    Layout read;
    QString error;
    // Reading the stored form back shows that the pasted and renamed components still make a
    // layout the loader accepts.
    EXPECT_TRUE(report::layoutFromJson(report::layoutToJson(doc.layout()), &read, &error))
        << error.toStdString();
}

// A sub-report has a section with bands of its own. The document shows one section at a time, and
// bands, selection and edits refer to the one shown.
TEST(DesignDocument, ShowsAndEditsTheSectionOfASubReport) {
    Layout layout = sampleLayout();
    auto& sub =
        layout.body.detail.addSubReport(S("subLines"), S("ppDBDetail"), QRectF(0, 6, 100, 4));
    // The section is filled through the reference into the local layout, before that layout is
    // handed to the document.
    sub.section().detail.height = 5;
    sub.section().detail.addDBText(S("dbQty"), S("ppDBDetail"), S("Qty"), QRectF(0, 0, 20, 5));
    DesignDocument doc;
    doc.setLayout(layout);
    EXPECT_EQ(doc.subReportNames(), QStringList{S("subLines")});
    doc.showSection(S("subLines"));
    // The sub-report's section has a detail band and nothing else, unlike the three bands of the
    // main body.
    ASSERT_EQ(doc.bands().size(), 1u);
    doc.select({S("dbQty"), S("dbLine")});  // only those of the section shown
    EXPECT_EQ(doc.selection(), QStringList{S("dbQty")});
    doc.moveSelection(4, 0);
    EXPECT_EQ(doc.component(S("dbQty"))->left, 4);
    doc.undoStack().undo();
    // Undo changes the layout but leaves the view where it was, in the sub-report's section.
    EXPECT_EQ(doc.sectionName(), S("subLines"));
    doc.showSection(S("nothing"));
    // A section that does not exist is not kept as the current one; the name falls back to empty.
    EXPECT_EQ(doc.sectionName(), QString());
}

// Values are set by the label the grid shows, and each is then checked in the document. The target
// decides which labels are on offer: a component by name, a band by index, or the report as a
// whole.
TEST(DesignProperties, WriteWhatTheStoredLayoutKeeps) {
    DesignDocument doc;
    doc.setLayout(sampleLayout());
    report::DesignProperties grid(doc);
    QString refusal;
    // Connected before the first value is set, since the reason for a refusal arrives by signal
    // and the return value says just that there was one.
    QObject::connect(&grid, &report::DesignProperties::refused,
                     [&refusal](const QString& why) { refusal = why; });

    // The last member is a band index, -1 where the target is not a band.
    grid.setTarget({report::DesignTarget::Kind::Component, S("dbLine"), -1});
    EXPECT_TRUE(grid.labels().contains(S("Field")));
    EXPECT_TRUE(grid.labels().contains(S("Display Format")));
    EXPECT_TRUE(grid.setValue(S("Display Format"), S("#,0.00")));
    EXPECT_TRUE(grid.setValue(S("Width"), 33.5));
    // Choices are set by their index in the list: 2 is read back as HAlign::Right below.
    EXPECT_TRUE(grid.setValue(S("Alignment"), 2));
    EXPECT_TRUE(grid.setValue(S("Colour"), QColor(Qt::red)));
    // lblTitle is taken by the label in the page header, so the rename is refused with a reason
    // and dbLine keeps its name.
    EXPECT_FALSE(grid.setValue(S("Name"), S("lblTitle")));
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(grid.setValue(S("Name"), S("dbTheLine")));
    // Looked up by the new name; the earlier edits must have stayed with the component through the
    // rename.
    const auto* t = static_cast<report::TextComponent*>(doc.component(S("dbTheLine")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->displayFormat, S("#,0.00"));
    EXPECT_EQ(t->width, 33.5);
    EXPECT_EQ(t->hAlign, report::HAlign::Right);
    EXPECT_EQ(t->color, QColor(Qt::red));

    grid.setTarget({report::DesignTarget::Kind::Report, QString(), -1});
    EXPECT_TRUE(grid.setValue(S("Paper"), 2));  // Letter
    EXPECT_TRUE(grid.setValue(S("Orientation"), 1));
    EXPECT_TRUE(grid.setValue(S("Two Passes"), true));
    EXPECT_EQ(doc.layout().page.paperName, S("Letter"));
    EXPECT_EQ(doc.layout().page.orientation, report::Orientation::Landscape);
    EXPECT_TRUE(doc.layout().twoPass);

    // Band 1 is the detail, which is why the copies turn up in body.detail.
    grid.setTarget({report::DesignTarget::Kind::Band, QString(), 1});
    EXPECT_TRUE(grid.setValue(S("Copies"), 2));
    EXPECT_EQ(doc.layout().body.detail.copies, 2);

    // Every property of every kind reads and writes without touching anything else.
    for (ComponentKind kind : report::componentKinds()) {
        // One component of each kind is added to the detail band and stays there, so the layout
        // read back at the end holds them all.
        const QString name = doc.insert(kind, 1, QRectF(0, 0, 10, 5));
        grid.setTarget({report::DesignTarget::Kind::Component, name, -1});
        for (const QString& label : grid.labels()) {
            // The name is passed over; the lookup after the inner loop finds the component by it.
            if (label != S("Name")) {
                const QVariant value = grid.value(label);
                grid.setValue(label, value);
            }
        }
        EXPECT_NE(doc.component(name), nullptr) << name.toStdString();
    }
    // A value written back in the wrong type or range could leave a layout that no longer loads.
    Layout read;
    EXPECT_TRUE(report::layoutFromJson(report::layoutToJson(doc.layout()), &read));
}

// ---------------------------------------------------------------- the window

class Designer : public ::testing::Test {
  protected:
    // Runs anew for each window test, so no test sees another's edits, saves or answers.
    Designer() {
        rpt = std::make_unique<report::Report>(sampleLayout());
        // Carries the name that the sample's detail band refers to; its two fields are what the
        // field list shows.
        rpt->addPipeline(std::make_shared<report::ValuesPipeline>(
            S("ppDBLines"), QStringList{"Line", "Qty"},
            std::vector<QVariantList>{{S("first"), 1}, {S("second"), 2}}));
        designer.setMessageTitle(S("Designer"));
        designer.resize(900, 600);
        designer.open(rpt->layout(), source());
        designer.show();
        // Mouse positions are worked out from the canvas geometry, so the window has to be on
        // screen first. This is an EXPECT because gtest's ASSERT macros cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&designer));
    }

    // Gives the designer a title, a way to reach the report and a way to save. The report is
    // fetched through a call and not held, so that after rpt.reset() the designer gets null
    // instead of a stale pointer. Both lambdas use the fixture and must not be called after it is
    // gone.
    report::DesignSource source() {
        return {S("Sample"), [this] { return rpt.get(); },
                [this](const Layout& l) {
                    // Counted before the refusal is decided, so failed attempts count too.
                    ++saves;
                    if (failSave) {
                        return false;
                    }
                    stored = report::layoutToJson(l);
                    return true;
                }};
    }

    // Mouse events go to the viewport, and the canvas areas are used as positions in it; key
    // events are sent to the canvas itself.
    QWidget* surface() { return designer.canvas->viewport(); }

    // Declared ahead of the designer, so it is there before the window is built and until the
    // window has been destroyed.
    os::ScriptedMessages boxes;
    std::unique_ptr<report::Report> rpt;
    report::ReportDesigner designer;
    int saves = 0;
    bool failSave = false;
    QByteArray stored;
};

TEST_F(Designer, DragsAndResizesByMouseAndMovesByKeys) {
    DesignDocument& doc = designer.document();
    report::DesignCanvas& canvas = *designer.canvas;
    const double px = canvas.pixelsPerMm();
    const QRect title = canvas.componentArea(S("lblTitle"));
    ASSERT_TRUE(title.isValid());

    // Drag by 10 mm right and 2 mm down (snapped to the 2 mm grid).
    const QPoint from = title.center();
    // Rounding to whole pixels makes the distance slightly inexact; snapping to the grid is what
    // lets the test compare exact millimetres.
    const QPoint to = from + QPoint(int(std::lround(10 * px)), int(std::lround(2 * px)));
    QTest::mousePress(surface(), Qt::LeftButton, {}, from);
    QTest::mouseMove(surface(), to);
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, to);
    EXPECT_EQ(doc.selection(), QStringList{S("lblTitle")});
    EXPECT_EQ(doc.component(S("lblTitle"))->rect(), QRectF(20, 4, 60, 8));

    // The bottom right handle makes it 6 mm wider.
    const QPoint grip = canvas.handleArea(S("lblTitle"), 4).center();
    // Pulled sideways only, so the width goes from 60 to 66 and the height stays 8.
    const QPoint pulled = grip + QPoint(int(std::lround(6 * px)), 0);
    QTest::mousePress(surface(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(surface(), pulled);
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, pulled);
    EXPECT_EQ(doc.component(S("lblTitle"))->width, 66);

    // One key press is one grid step of 2 mm: left goes from 20 to 22, and with Shift the height
    // from 8 to 10.
    QTest::keyClick(&canvas, Qt::Key_Right);
    EXPECT_EQ(doc.component(S("lblTitle"))->left, 22);
    QTest::keyClick(&canvas, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(doc.component(S("lblTitle"))->height, 10);

    // Shift+click adds, a rubber band over empty paper selects what it touches.
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::ShiftModifier,
                      canvas.componentArea(S("lblDate")).center());
    EXPECT_EQ(doc.selection(), (QStringList{"lblTitle", "lblDate"}));
    const QRect detail = canvas.bandArea(1);
    // 60 mm across is beyond dbLine, which ends at 50, so the press lands on empty paper and
    // starts a rubber band instead of a drag.
    const QPoint corner = detail.topLeft() + QPoint(int(60 * px), 2);
    QTest::mousePress(surface(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(surface(), detail.topLeft() + QPoint(2, 4));
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, detail.topLeft() + QPoint(2, 4));
    // Without Shift the rubber band replaces the two labels selected before.
    EXPECT_EQ(doc.selection(), QStringList{S("dbLine")});

    // Undo takes the steps back one by one.
    designer.action(S("actUndo"))->trigger();
    // Four steps in all: the drag, the resize, the key move and the key resize. Selecting is no
    // step, so four undos reach the start.
    designer.action(S("actUndo"))->trigger();
    designer.action(S("actUndo"))->trigger();
    designer.action(S("actUndo"))->trigger();
    EXPECT_EQ(doc.component(S("lblTitle"))->rect(), QRectF(10, 2, 60, 8));
    EXPECT_FALSE(designer.isModified());
}

// The arrow keys move and Shift with them sizes what is selected, but
// never out of its band: down to the band's foot, across to the page's
// printable width, up and left to the band's corner. A selection of
// several stops as one, each keeping its place beside the others.
TEST_F(Designer, ArrowKeysKeepTheSelectionInsideItsBand) {
    DesignDocument& doc = designer.document();
    report::DesignCanvas& canvas = *designer.canvas;
    const double width = doc.layout().page.printableWidth();
    // Sends separate key clicks, so a limit has to hold for each small step and not just for one
    // large move.
    const auto press = [&canvas](Qt::Key key, int times, Qt::KeyboardModifiers modifiers = {}) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(&canvas, key, modifiers);
        }
    };

    // dbLine: 50 x 6 mm at the top left of the detail band, 10 mm high.
    QTest::mouseClick(surface(), Qt::LeftButton, {}, canvas.componentArea(S("dbLine")).center());
    ASSERT_EQ(doc.selection(), QStringList{S("dbLine")});
    // Ten presses ask for 20 mm, but 10 mm of band less 6 mm of height leaves a top of 4 at most.
    press(Qt::Key_Down, 10);
    EXPECT_EQ(doc.component(S("dbLine"))->rect(), QRectF(0, 4, 50, 6));
    // Far more presses than the page is wide; the right edge must end on the printable width even
    // if that is off the 2 mm grid.
    press(Qt::Key_Right, 200);
    EXPECT_DOUBLE_EQ(doc.component(S("dbLine"))->rect().right(), width);
    press(Qt::Key_Down, 3, Qt::ShiftModifier);  // no taller than the band
    EXPECT_DOUBLE_EQ(doc.component(S("dbLine"))->rect().bottom(), 10);
    press(Qt::Key_Right, 3, Qt::ShiftModifier);  // no wider than the page
    EXPECT_DOUBLE_EQ(doc.component(S("dbLine"))->rect().right(), width);
    press(Qt::Key_Up, 10);
    press(Qt::Key_Left, 200);
    EXPECT_EQ(doc.component(S("dbLine"))->rect().topLeft(), QPointF(0, 0));
    // Pressing Up at the band's top does not carry the component over into the page header above.
    EXPECT_EQ(doc.bandOf(S("dbLine")), 1);

    // Title (10, 2) and date (100, 2) in the 20 mm page header, together.
    QTest::mouseClick(surface(), Qt::LeftButton, {}, canvas.componentArea(S("lblTitle")).center());
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::ShiftModifier,
                      canvas.componentArea(S("lblDate")).center());
    ASSERT_EQ(doc.selection(), (QStringList{"lblTitle", "lblDate"}));
    // Up stops after 2 mm. Left stops when the title reaches 0 after 10 mm, and the date stops
    // with it at 100 - 10 = 90, although it has room of its own.
    press(Qt::Key_Up, 3);
    press(Qt::Key_Left, 10);
    EXPECT_EQ(doc.component(S("lblTitle"))->rect(), QRectF(0, 0, 60, 8));
    EXPECT_EQ(doc.component(S("lblDate"))->rect(), QRectF(90, 0, 40, 8));
    // With 8 mm of height in a 20 mm band, both end with their top at 12 and their foot at 20.
    press(Qt::Key_Down, 20);
    EXPECT_EQ(doc.component(S("lblDate"))->rect().bottom(), 20);
    EXPECT_EQ(doc.component(S("lblTitle"))->rect().bottom(), 20);
}

TEST_F(Designer, PlacesThePalettesKindAndDroppedFields) {
    DesignDocument& doc = designer.document();
    report::DesignCanvas& canvas = *designer.canvas;
    // Arms the palette with a kind; the next click on a band places a component of it there.
    designer.action(S("kindShape"))->trigger();
    const QRect summary = canvas.bandArea(2);
    QTest::mouseClick(surface(), Qt::LeftButton, {}, summary.topLeft() + QPoint(5, 5));
    EXPECT_EQ(doc.selection(), QStringList{S("Shape1")});
    EXPECT_EQ(doc.bandOf(S("Shape1")), 2);
    // Placing one component puts the palette back to selecting, so a further click does not add a
    // second shape.
    EXPECT_TRUE(designer.action(S("kindSelect"))->isChecked());

    // The pipelines' fields, as the report has them, dropped onto a band.
    ASSERT_EQ(designer.fieldList->topLevelItemCount(), 1);
    EXPECT_EQ(designer.fieldList->topLevelItem(0)->childCount(), 2);
    // 70 mm lies on the 2 mm grid, so the new field's left edge can be compared exactly.
    const QPoint drop = canvas.bandArea(1).topLeft() + QPoint(int(70 * canvas.pixelsPerMm()), 2);
    EXPECT_FALSE(canvas.dropField(canvas.bandArea(1).topLeft() - QPoint(0, 5), S("ppDBLines"),
                                  S("Qty")));  // on the band's caption
    EXPECT_TRUE(canvas.dropField(drop, S("ppDBLines"), S("Qty")));
    // Still number 1, since the refused drop on the caption added nothing.
    ASSERT_NE(doc.component(S("DBText1")), nullptr);
    const auto* field = static_cast<report::TextComponent*>(doc.component(S("DBText1")));
    EXPECT_EQ(field->field, S("Qty"));
    EXPECT_EQ(field->left, 70);
    EXPECT_EQ(doc.bandOf(S("DBText1")), 1);
}

TEST_F(Designer, PreviewsTheLayoutOverTheReportsDataAndKeepsTheReportsOwn) {
    // Taken before the edit, to show that the preview works from the designer's layout and never
    // writes it into the report.
    const QString own = json(rpt->layout());
    designer.document().select({S("lblTitle")});
    designer.properties->setTarget({report::DesignTarget::Kind::Component, S("lblTitle"), -1});
    designer.properties->setValue(S("Text"), S("Changed"));
    designer.showPreview();
    // With the report at hand the preview page is shown; the label page is for when there is
    // nothing to print from.
    ASSERT_EQ(designer.previewPages->currentWidget(), designer.pnlPreview);
    const auto pages = designer.viewer->document();
    ASSERT_TRUE(pages);
    EXPECT_TRUE(reporttest::allTexts(*pages).contains(S("Changed")));
    EXPECT_EQ(json(rpt->layout()), own);

    rpt.reset();  // the form that owned it was freed
    // Goes back to the design first, so that the preview is asked for again with the report now
    // missing.
    designer.showDesign();
    designer.showPreview();
    EXPECT_EQ(designer.previewPages->currentWidget(), designer.lblPreview);
    EXPECT_TRUE(designer.lblPreview->text().contains(S("gone")));
    // Saving needs the layout and the store but not the report, so it still works.
    EXPECT_TRUE(designer.save());
    EXPECT_EQ(saves, 1);
}

TEST_F(Designer, NeverDropsChangesUnasked) {
    designer.document().insert(ComponentKind::Label, 1, QRectF(0, 0, 10, 5));
    ASSERT_TRUE(designer.isModified());

    // Answers are queued before the action, because the question is asked and answered inside
    // close().
    boxes.answer(os::MessageResult::Cancel);
    EXPECT_FALSE(designer.close());
    EXPECT_TRUE(designer.isVisible());
    EXPECT_EQ(boxes.last().kind, os::MessageKind::QuestionCancel);

    failSave = true;  // Yes, but the store refuses: still open, still changed
    boxes.answer(os::MessageResult::Yes);
    // A failed save must count as a cancelled close, or the changes would be lost with the window.
    EXPECT_FALSE(designer.close());
    EXPECT_TRUE(designer.isModified());

    failSave = false;
    boxes.answer(os::MessageResult::Yes);
    EXPECT_TRUE(designer.close());
    // The refused attempt and the successful one; the cancelled close never got as far as saving.
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(designer.isModified());
    Layout saved;
    // Reads what the store received, to prove that the edit itself was saved.
    ASSERT_TRUE(report::layoutFromJson(stored, &saved));
    EXPECT_NE(saved.component(S("Label1")), nullptr);

    // Opening another layout over changes asks too; No drops them.
    designer.document().insert(ComponentKind::Label, 1, QRectF(0, 0, 10, 5));
    boxes.answer(os::MessageResult::No);
    // No discards Label1 and lets the new layout in, which starts out unmodified.
    EXPECT_TRUE(designer.open(sampleLayout(), source()));
    EXPECT_FALSE(designer.isModified());
    // A question beyond those scripted would show up here.
    EXPECT_EQ(boxes.unansweredQuestions(), 0);
}

}  // namespace

namespace {

// The designer's field list needs column names before a report has run, so they have to come from
// the statement itself.
TEST(DesignerFields, AClosedDataSetListsItsStatementsColumnsWithoutRunningIt) {
    QTemporaryDir dir;
    db::Connection c;
    c.open(dir.filePath(S("p.db")), db::Connection::OpenMode::CreateNew);
    c.execScript(S("CREATE TABLE Lines (DocNo INTEGER, Item TEXT, Qty REAL)"));
    db::DataSet lines(S("queLines"));
    lines.setConnection(&c);
    // The parameter has no value here. Aliases count as column names, so the fields are DocNo,
    // Product and Twice, not Item and Qty.
    lines.setSql(
        S("SELECT DocNo, Item AS Product, Qty * 2 AS Twice FROM Lines WHERE DocNo = :DocNo"));
    db::DataSet bad(S("queBad"));
    bad.setConnection(&c);
    // Neither table nor column exists: the pipeline must answer with no fields and not fail.
    bad.setSql(S("SELECT Nothing FROM Nowhere"));

    // Declared after the data sets its pipelines point to, so it is destroyed before them.
    report::Report rpt;
    rpt.addPipeline(std::make_shared<report::DataSetPipeline>(S("ppLines"), &lines));
    rpt.addPipeline(std::make_shared<report::DataSetPipeline>(S("ppBad"), &bad));
    // A second kind of pipeline over the same data set, which must list the same fields.
    rpt.addPipeline(std::make_shared<report::CurrentRowPipeline>(S("ppA"), &lines));
    QStringList names;
    for (const report::Pipeline* p : rpt.pipelines()) {
        names << p->name();
    }
    // Listed by name and not in the order they were added, which was ppLines, ppBad, ppA.
    EXPECT_EQ(names, (QStringList{"ppA", "ppBad", "ppLines"}));
    EXPECT_EQ(rpt.pipeline(S("ppLines"))->fieldNames(), (QStringList{"DocNo", "Product", "Twice"}));
    EXPECT_EQ(rpt.pipeline(S("ppA"))->fieldNames(), (QStringList{"DocNo", "Product", "Twice"}));
    EXPECT_TRUE(rpt.pipeline(S("ppBad"))->fieldNames().isEmpty());
    // Asking for the names must leave the data set closed, with no records fetched.
    EXPECT_FALSE(lines.isOpen());
    EXPECT_EQ(rpt.pipeline(S("ppLines"))->recordCount(), 0);
}

}  // namespace
