/*
 * Checks that a report layout survives being written to JSON and read back, and that damaged or
 * excessive JSON is refused. One large fixture layout feeds most of the tests: it is written with
 * layoutToJson, then read back as it is, after one targeted change, cut short, or with random
 * bytes overwritten. The refusal tests expect layoutFromJson to return false, and the malformed
 * cases also expect an error text and an output layout that keeps its old name. The last test
 * checks the same promise one level up, through Report::loadLayout.
 */
#include "platform/report/layout_json.h"

#include "platform/report/report.h"
#include "tests/platform/report/report_test_util.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

using namespace report;

// A layout with one of everything, in inches like the document print-outs.
Layout everything() {
    Layout layout;
    layout.name = "rptInvoice";
    layout.title = "Invoice";
    layout.units = Units::Inches;
    layout.twoPass = true;
    layout.page = PageSetup::a4(Orientation::Landscape);
    // Lengths are held in millimetres whatever the layout's units: 8.89 is 0.35 inch and 6.35 is
    // 0.25 inch. The inches() and inchRect() helpers let the rest of the fixture be given in
    // inches.
    layout.page.setMargins(8.89, 6.35, 6.35, 6.35);
    Section& body = layout.body;
    body.pipeline = "ppDBInvoice";
    body.columns.count = 3;
    // One left edge for each of the three columns, evenly spaced: 73.414 - 8.89 and 137.938 -
    // 73.414 are both 64.524.
    body.columns.lefts = {8.89, 73.414, 137.938};
    Band& header = body.ensurePageHeader(inches(2.5));
    header.name = "ppHeaderBand1";
    auto& title = header.addLabel("pplblInvTitle", "Valdermok Tallivex", inchRect(0, 0, 2, 0.2));
    title.font.italic = true;
    title.color = QColor(255, 0, 0);
    title.background = QColor(10, 20, 30, 128);
    QImage mascot(8, 4, QImage::Format_RGB32);
    mascot.fill(Qt::green);
    header.addImage("ppimgMascot", mascot, inchRect(2, 0, 0.5, 0.5)).stretch = true;
    header.addDBImage("ppdbimgLogo", "ppDBCompany", "Logo", inchRect(0, 0.5, 1, 1)).center = true;
    auto& page = header.addSystemValue("sysPage", SystemValueKind::PageNumberOfCount,
                                       inchRect(6, 0, 1, 0.2));
    page.displayFormat = "%1/%2";
    auto& bar = header.addShape("ppshpBillTo", ShapeKind::RoundRect, inchRect(0, 1.6, 3, 0.25));
    bar.brush = QColor(0, 0, 128);
    // A default QColor is invalid, which is not the same as black. The round trip has to bring it
    // back as invalid.
    bar.pen = QColor();
    header.addLine("ln1", LinePosition::Bottom, inchRect(0, 2.4, 7, 0.1)).style = LineStyle::Dash;
    Group& doc = body.addGroup("ppGroup1", "DocNo");
    doc.newPage = true;
    doc.keepTogether = true;
    doc.resetPageNumber = true;
    auto& net = doc.footer.addDBText("ppdbNet", "", "NetTotal", inchRect(5, 0, 1.5, 0.2));
    net.displayFormat = "$#,0.00;($#,0.00)";
    net.hAlign = HAlign::Right;
    doc.footer.addVariable("ppVDiscount", inchRect(5, 0.2, 1.5, 0.2));
    body.detail.name = "ppDetailBand1";
    body.detail.copies = 3;
    // The nested section is filled through the reference section() returns, so the components
    // below belong to the sub-report and not to the body's own detail band.
    auto& sub =
        body.detail.addSubReport("ppSubReport1", "ppDBInvoiceDetail", inchRect(0, 0, 7, 0.3));
    sub.section().masterFields = "DocNo";
    sub.section().detailFields = "DocNo";
    auto& notes =
        sub.section().detail.addDBMemo("ppdbmmNotes", "", "Notes", inchRect(1, 0.5417, 3, 0.2));
    notes.blankWhenZero = true;
    auto& no =
        sub.section().detail.addCalc("ppNo", Aggregate::Count, "", "", inchRect(0, 0, 0.3, 0.2));
    no.reset = ResetKind::Never;
    sub.section()
        .detail.addChild("child", inches(0.2))
        .addLabel("c", "child", inchRect(0, 0, 1, 0.2));
    auto& code = body.detail.addDBBarcode("ppdbBarCode", BarcodeSymbology::UpcA, "", "BarcodeNo",
                                          inchRect(0, 0.3, 2, 0.5));
    code.showText = false;
    auto& ct = body.detail.addCrossTab("ctXTab", "XTab", inchRect(0, 1, 7, 1));
    // The last value of each row is showSubtotal. The two rows differ in it, so a reader that
    // ignored the flag and gave both the same value would be caught.
    ct.rows = {{"Region", "", "", true}, {"Customer ID", "Customer", "", false}};
    ct.columns = {{"Month", "", "0", true}};
    ct.values = {{"Net Total", Aggregate::Sum, "", "$#,0.00;($#,0.00)"},
                 {"Transaction", Aggregate::Count, "Documents", ""}};
    Band& footer = body.ensurePageFooter(inches(1));
    footer.addMemo("ppmmDelInst", "", inchRect(0, 0.2, 4, 0.4));
    body.ensureSummary(inches(0.3)).visible = false;
    return layout;
}

TEST(LayoutJson, RoundTripKeepsEverything) {
    const Layout original = everything();
    const QByteArray json = layoutToJson(original);
    Layout read;
    QString error;
    ASSERT_TRUE(layoutFromJson(json, &read, &error)) << error.toStdString();
    // Written again, the text is the same: nothing was lost or changed.
    EXPECT_EQ(QString::fromUtf8(layoutToJson(read)), QString::fromUtf8(json));

    // Equal text can't reveal a property that the writer leaves out, since it would be missing
    // from both texts. These checks therefore compare the layout that was read with values set in
    // the fixture.
    EXPECT_EQ(read.units, Units::Inches);
    EXPECT_EQ(read.page.orientation, Orientation::Landscape);
    // The file holds inches, so the value is converted on the way out and back. Hence a tolerance
    // and not exact equality.
    EXPECT_NEAR(read.page.marginLeft, 8.89, 1e-4);
    // The memo sits inside the sub-report's detail band, so this also relies on component()
    // searching nested sections. The cast gives null both for a missing component and for one of
    // the wrong type, and the assertion stops the test before it is dereferenced.
    const auto* notes = dynamic_cast<TextComponent*>(read.component("ppdbmmNotes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_NEAR(notes->top, inches(0.5417), 1e-4);
    // The fixture never sets stretch on this memo; the value comes with the component that
    // addDBMemo creates, and must survive as well.
    EXPECT_TRUE(notes->stretch);
    EXPECT_TRUE(notes->blankWhenZero);
    const auto* title = dynamic_cast<TextComponent*>(read.component("pplblInvTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->color, QColor(255, 0, 0));
    EXPECT_EQ(title->background, QColor(10, 20, 30, 128));
    EXPECT_TRUE(title->font.italic);
    const auto* mascot = dynamic_cast<ImageComponent*>(read.component("ppimgMascot"));
    ASSERT_NE(mascot, nullptr);
    EXPECT_EQ(mascot->image.size(), QSize(8, 4));
    // Matching size alone would pass for a blank picture, so one pixel is compared to show that
    // the content came through too.
    EXPECT_EQ(QColor(mascot->image.pixel(3, 2)), QColor(Qt::green));
    const auto* bar = dynamic_cast<ShapeComponent*>(read.component("ppshpBillTo"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->pen.isValid());
    EXPECT_EQ(bar->shape, ShapeKind::RoundRect);
    const auto* ct = dynamic_cast<CrossTabComponent*>(read.component("ctXTab"));
    ASSERT_NE(ct, nullptr);
    ASSERT_EQ(ct->rows.size(), 2u);
    EXPECT_FALSE(ct->rows[1].showSubtotal);
    EXPECT_EQ(ct->values[1].aggregate, Aggregate::Count);
    const Group* g = read.group("ppGroup1");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->newPage && g->keepTogether && g->resetPageNumber);
    EXPECT_EQ(read.body.detail.copies, 3);
    EXPECT_EQ(read.body.columns.lefts.size(), 3u);
    // The summary is optional, so its presence is asserted before the next line dereferences it.
    ASSERT_TRUE(read.body.summary.has_value());
    EXPECT_FALSE(read.body.summary->visible);
    const auto* sub = dynamic_cast<SubReportComponent*>(read.component("ppSubReport1"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->section().masterFields, "DocNo");
    EXPECT_EQ(sub->section().detail.children.size(), 1u);
}

TEST(LayoutJson, MillimetreLayoutsWriteMillimetres) {
    Layout layout;
    layout.units = Units::Millimetres;
    layout.body.detail.height = 12.5;
    // Parsed as plain JSON and not with layoutFromJson, because a reader and writer making the
    // same unit mistake would cancel each other out.
    const QJsonObject o = QJsonDocument::fromJson(layoutToJson(layout)).object();
    EXPECT_EQ(o["units"].toString(), "millimetres");
    // A missing key yields an empty object or 0 along this chain, so a renamed or dropped key
    // fails the comparison with 12.5.
    EXPECT_DOUBLE_EQ(o["body"].toObject()["detail"].toObject()["height"].toDouble(), 12.5);
}

TEST(LayoutJson, MalformedInputIsRefused) {
    const QByteArray valid = layoutToJson(everything());
    // Most cases below start from this valid document and change one thing, so a refusal can be
    // put down to that change.
    const QJsonObject base = QJsonDocument::fromJson(valid).object();
    // Works on a copy of base, so changes do not carry over from one case to the next.
    auto with = [&base](const std::function<void(QJsonObject&)>& change) {
        QJsonObject o = base;
        change(o);
        return QJsonDocument(o).toJson();
    };
    auto detail = [](QJsonObject& o, const std::function<void(QJsonObject&)>& change) {
        QJsonObject body = o["body"].toObject();
        QJsonObject d = body["detail"].toObject();
        change(d);
        // toObject() returned copies, so the edited band has to be put back into the body, and
        // then the body into the document. Without both steps the change would be lost and the
        // case would test valid input.
        body["detail"] = d;
        o["body"] = body;
    };
    auto firstComponent = [&detail](QJsonObject& o,
                                    const std::function<void(QJsonObject&)>& change) {
        detail(o, [&change](QJsonObject& d) {
            QJsonArray comps = d["components"].toArray();
            // Needs at least one component in the detail band, which the fixture provides.
            QJsonObject c = comps[0].toObject();
            change(c);
            comps[0] = c;
            d["components"] = comps;
        });
    };
    const QByteArray cases[] = {
        "",
        "{",
        "[]",
        "null",
        "\"text\"",
        "{\"format\":\"something else\",\"version\":1,\"body\":{}}",
        with([](QJsonObject& o) { o["version"] = 99; }),
        with([](QJsonObject& o) { o.remove("body"); }),
        with([](QJsonObject& o) { o["body"] = 5; }),
        with([](QJsonObject& o) { o["units"] = "cubits"; }),
        with([](QJsonObject& o) { o["twoPass"] = "yes"; }),
        with([](QJsonObject& o) {
            QJsonObject page = o["page"].toObject();
            // Together the side margins take 400, more than the 297 mm width of a landscape A4
            // page, whether the numbers are read as inches or millimetres.
            page["marginLeft"] = 200;
            page["marginRight"] = 200;
            o["page"] = page;
        }),
        with([&detail](QJsonObject& o) { detail(o, [](QJsonObject& d) { d["copies"] = 0; }); }),
        with([&detail](QJsonObject& o) { detail(o, [](QJsonObject& d) { d["copies"] = 1.5; }); }),
        with([&detail](QJsonObject& o) { detail(o, [](QJsonObject& d) { d["height"] = -1; }); }),
        with([&detail](QJsonObject& o) { detail(o, [](QJsonObject& d) { d["height"] = 1e9; }); }),
        with([&detail](QJsonObject& o) { detail(o, [](QJsonObject& d) { d["components"] = 3; }); }),
        with([&firstComponent](QJsonObject& o) {
            firstComponent(o, [](QJsonObject& c) { c["type"] = "script"; });
        }),
        with([&firstComponent](QJsonObject& o) {
            firstComponent(o, [](QJsonObject& c) { c.remove("type"); });
        }),
        with([&firstComponent](QJsonObject& o) {
            firstComponent(o, [](QJsonObject& c) {
                c["name"] = "ppbdNet";
                // The net total text in the group footer already has this name, so the duplicate
                // lies in a different band.
                c["name"] = "ppdbNet";
            });
        }),
        with([&detail](QJsonObject& o) {
            detail(o, [](QJsonObject& d) {
                QJsonArray comps = d["components"].toArray();
                // Here the duplicate is in the same band: the fixture's barcode already has this
                // name.
                QJsonObject c{{"type", "label"}, {"name", "ppdbBarCode"}};
                comps.append(c);
                d["components"] = comps;
            });
        }),
        with([&detail](QJsonObject& o) {
            detail(o, [](QJsonObject& d) {
                QJsonArray comps{QJsonObject{{"type", "image"}, {"image", "@@not base64@@"}}};
                d["components"] = comps;
            });
        }),
        with([&detail](QJsonObject& o) {
            detail(o, [](QJsonObject& d) {
                QJsonArray comps{QJsonObject{{"type", "label"}, {"color", "red"}}};
                d["components"] = comps;
            });
        }),
    };
    for (const QByteArray& json : cases) {
        Layout out = everything();
        // A marker that none of the inputs contain. If the reader filled the caller's layout
        // before finding the fault, the name would change and the last check would fail.
        out.name = "untouched";
        QString error;
        EXPECT_FALSE(layoutFromJson(json, &out, &error)) << json.left(200).toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(out.name, "untouched");
    }
}

TEST(LayoutJson, SubReportsNestedTooDeepAreRefused) {
    Layout layout;
    Section* section = &layout.body;
    for (int i = 0; i < 12; ++i) {
        // Each pass moves the pointer into the sub-report just added, which gives a chain twelve
        // levels deep and not twelve siblings.
        section = &section->detail.addSubReport(QString("sub%1").arg(i), "", QRectF(0, 0, 10, 10))
                       .section();
    }
    Layout out;
    QString error;
    EXPECT_FALSE(layoutFromJson(layoutToJson(layout), &out, &error));
    EXPECT_TRUE(error.contains("deep"));
}

// Copies multiply down the sub-reports: a small stored layout must not
// print a record a hundred million times.
TEST(LayoutJson, CopiesAcrossSubReportsAreBounded) {
    // The detail band of the body, then of each nested sub-report, prints
    // each record this many times.
    const auto nested = [](const std::vector<int>& copies) {
        QByteArray json = "{}";
        // Builds from the innermost section outwards, hence the reverse iteration. For {99, 101}
        // the section with 101 copies is made first, with no components because json is still
        // "{}", and is then wrapped as a sub-report in the section with 99.
        for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
            const QByteArray sub =
                json == "{}" ? QByteArray() : R"({"type":"subReport","section":)" + json + "}";
            json = R"({"pipeline":"p","detail":{"copies":)" + QByteArray::number(*it) +
                   R"(,"components":[)" + sub + "]}}";
        }
        // Only the format, version and body are given. The accepted cases show that the other
        // top-level keys may be left out.
        return R"({"format":"tallivex-report","version":1,"body":)" + json + "}";
    };
    // What counts is the product over all levels, with 9999 still allowed: 99 * 101 = 9999 passes,
    // while 100 * 100 = 10000 is refused. In the last case the factors of 1 separate the large
    // counts, and 1 * 9999 * 1 * 2 = 19998 must still be caught.
    const struct {
        std::vector<int> copies;
        bool accepted;
    } cases[] = {
        {{9999}, true},    {{9999, 9999}, false},  // the layout that took every workstation down
        {{99, 101}, true}, {{100, 100}, false},   {{1, 9999, 1, 2}, false},
    };
    for (const auto& c : cases) {
        const QByteArray json = nested(c.copies);
        Layout out;
        QString error;
        EXPECT_EQ(layoutFromJson(json, &out, &error), c.accepted) << json.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(error.contains("9999 times")) << error.toStdString();
        }
    }
}

TEST(LayoutJson, TruncatedAndGarbledTextNeverCrashes) {
    const QByteArray valid = layoutToJson(everything());
    Layout out;
    // Stops short of the end because a cut that removes only trailing white space would leave a
    // complete document, which is rightly accepted. The step of 7 keeps the number of parses down.
    for (int n = 0; n < valid.size() - 2; n += 7) {
        EXPECT_FALSE(layoutFromJson(valid.left(n), &out)) << n;
    }
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    QRandomGenerator random(12345);
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        // Starts again from the valid text, so damage does not build up over the rounds; each has
        // one to eight bytes overwritten.
        QByteArray garbled = valid;
        const int flips = 1 + random.bounded(8);
        for (int i = 0; i < flips; ++i) {
            garbled[random.bounded(int(garbled.size()))] = char(random.bounded(256));
        }
        Layout read;
        if (layoutFromJson(garbled, &read)) {
            ++accepted;
            // Whatever was accepted is a layout that writes and reads again.
            Layout again;
            EXPECT_TRUE(layoutFromJson(layoutToJson(read), &again));
        }
    }
    // Some garbled texts may still be valid, for instance when a byte changes inside a name, so
    // acceptance is no failure in itself. Accepting all 400 would mean that the reader checks
    // nothing.
    EXPECT_LT(accepted, 400);
}

TEST(LayoutJson, ReportKeepsItsLayoutWhenTheStoredOneIsDamaged) {
    Report rpt(everything());
    QString error;
    // The text breaks off after its first key, so the load fails and the report must still hold
    // the layout it was constructed with.
    EXPECT_FALSE(rpt.loadLayout("{\"format\":\"tallivex-report\"", &error));
    EXPECT_EQ(rpt.layout().name, "rptInvoice");
    Layout other;
    other.name = "rptOther";
    // A good layout loaded after the failure does replace the old one, so the refusal leaves the
    // report usable.
    EXPECT_TRUE(rpt.loadLayout(layoutToJson(other)));
    EXPECT_EQ(rpt.layout().name, "rptOther");
}

}  // namespace
