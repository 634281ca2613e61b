/*
 * Checks that the picture, fill style and tile mode held in the settings reach the fill panels of
 * a form. The fixture sets up a context whose settings are reached through globals, so a test
 * first stores values with Choose and only then builds a form or panel. An open form keeps its old
 * picture until RefreshOpenFormBackgrounds runs. Results are read from the panel's properties or
 * from a grabbed pixel.
 */
#include "app/zqv_form.h"

#include "app/module_switcher.h"
#include "data/app_context.h"
#include "tests/app/module_fakes.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QVBoxLayout>

#include <memory>
#include <ostream>

namespace {

using widgets::FillPanel;

// A module form as the later ones are written: fill panels given the
// shared background at creation and on every refresh.
class TfrmSample : public TzqvForm {
  public:
    TfrmSample() {
        setObjectName(QStringLiteral("frmCompanyInfo"));
        auto* layout = new QVBoxLayout(this);
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("pnlCompanyInfo"));
        layout->addWidget(panel);
        pnlHeader = new FillPanel(panel);
        pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
        // The layout holds only the outer panel, so this one keeps its 40 by 20 size and Shown
        // samples it near 20, 10.
        pnlHeader->resize(40, 20);
        pnlDetails = new FillPanel(panel);
        pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
        // Must come last, since it hands both panels to ApplyBackgroundFill. Called from a
        // constructor, the virtual call runs this class's own version.
        RefreshBackground();
    }

    void RefreshBackground() override {
        TzqvForm::RefreshBackground();
        ApplyBackgroundFill(pnlHeader);
        ApplyBackgroundFill(pnlDetails);
    }

    FillPanel* pnlHeader;
    FillPanel* pnlDetails;
};

// Gives the bytes of an encoded image file, not raw pixels. The picture is one flat colour, so a
// single pixel tells which picture was drawn.
QByteArray PictureFile(const QColor& colour, const char* format = "PNG") {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The colour in the middle of a panel as painted.
QColor Shown(FillPanel* panel) {
    // grab renders the widget even if it was never shown, so a form can be checked without show().
    const QImage image = panel->grab().toImage();
    return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

class Backgrounds : public ::testing::Test {
  protected:
    Backgrounds() {
        // Paths come first because the settings are constructed from a reference to them.
        context.paths = std::make_unique<TPaths>(dir.file(QStringLiteral("program/tallivex")),
                                                 dir.file(QStringLiteral("user")));
        context.settings =
            std::make_unique<TRegEdit>(dir.file(QStringLiteral("Tallivex.ini")), *context.paths);
    }

    // Changes the settings only; open forms are not told. The casts narrow to one byte, so the
    // numbers must lie in 0 to 255.
    void Choose(const QByteArray& picture, int fillStyle, int tileMode) {
        RegSettings().BackgroundImage = picture;
        RegSettings().FillStyle = static_cast<std::uint8_t>(fillStyle);
        RegSettings().TileMode = static_cast<std::uint8_t>(tileMode);
    }

    // Declared before the context and so destroyed after it: the folder still exists while paths
    // and settings are torn down.
    testsupport::TempDir dir;
    AppContext context;
};

struct StoredCase {
    int fillStyle, tileMode;
    FillPanel::FillStyle style;
    FillPanel::TileMode mode;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << "Fill Style " << c.fillStyle << ", Tile Mode " << c.tileMode;
}

class StoredValues : public Backgrounds, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, ReachThePanelWithItsOwnCopyOfThePicture) {
    Choose(PictureFile(Qt::red), GetParam().fillStyle, GetParam().tileMode);
    FillPanel panel;
    TzqvForm::ApplyBackgroundFill(&panel);
    EXPECT_EQ(panel.fillStyle(), GetParam().style);
    EXPECT_EQ(panel.tileMode(), GetParam().mode);
    // The picture is copied even when the style shows none.
    ASSERT_FALSE(panel.picture().isNull());
    EXPECT_EQ(QColor(panel.picture().pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(panel.showsPicture(), GetParam().style == FillPanel::FillStyle::Picture);
}

// The two numbers are mapped independently: 1, 2 draws nothing yet still yields Stretch, and 3, 9
// keeps the Picture style while the unknown tile mode becomes None.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredValues,
    ::testing::Values(StoredCase{3, 0, FillPanel::FillStyle::Picture, FillPanel::TileMode::None},
                      StoredCase{3, 1, FillPanel::FillStyle::Picture, FillPanel::TileMode::Center},
                      StoredCase{3, 2, FillPanel::FillStyle::Picture, FillPanel::TileMode::Stretch},
                      StoredCase{3, 3, FillPanel::FillStyle::Picture, FillPanel::TileMode::Tile},
                      StoredCase{0, 3, FillPanel::FillStyle::None, FillPanel::TileMode::Tile},
                      // Values the preferences never write fall back to nothing drawn.
                      StoredCase{1, 2, FillPanel::FillStyle::None, FillPanel::TileMode::Stretch},
                      StoredCase{3, 9, FillPanel::FillStyle::Picture, FillPanel::TileMode::None}));

TEST_F(Backgrounds, FormsMadeAfterAChangeShowTheNewPictureAndARefreshReachesTheOpenOnes) {
    Choose(PictureFile(Qt::red), 3, 3);
    fakes::Bench bench;
    bench.switcher.Registry().Register<TfrmSample>(11);  // as a later form registers
    bench.switcher.ShowModule(11);
    auto* docked = bench.switcher.FormAs<TfrmSample>(11);
    ASSERT_NE(docked, nullptr);
    TfrmSample dialog;  // an open dialog takes part as well
    dialog.show();
    EXPECT_EQ(Shown(docked->pnlHeader), QColor(Qt::red));

    // Stretch replaces Tile here so that the loop below can tell that the mode was refreshed along
    // with the picture.
    Choose(PictureFile(Qt::blue, "BMP"), 3, 2);
    TfrmSample later;
    EXPECT_EQ(Shown(later.pnlHeader), QColor(Qt::blue)) << "made after the change";
    EXPECT_EQ(Shown(docked->pnlHeader), QColor(Qt::red)) << "not refreshed yet";

    RefreshOpenFormBackgrounds();
    for (TfrmSample* form : {docked, &dialog}) {
        EXPECT_EQ(Shown(form->pnlHeader), QColor(Qt::blue)) << form->objectName().toStdString();
        EXPECT_EQ(form->pnlDetails->tileMode(), FillPanel::TileMode::Stretch);
    }
}

TEST_F(Backgrounds, NoPictureOrAnUnreadableOneShowsNothing) {
    // Empty bytes and undecodable bytes must end alike: style 3 is stored, yet the panel has a
    // null picture and reports showing none.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a picture")}) {
        Choose(bytes, 3, 3);
        TfrmSample form;
        EXPECT_TRUE(form.pnlHeader->picture().isNull());
        EXPECT_FALSE(form.pnlHeader->showsPicture());
    }
}

TEST_F(Backgrounds, TheBaseFormKeepsItsOwnNameAndDoesNothingAsAModule) {
    TzqvForm form;
    EXPECT_EQ(form.objectName(), QStringLiteral("zqvForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("zqvForm"));
    form.ActivateModule();
    form.DeactivateModule();
    form.RefreshBackground();
}

}  // namespace
