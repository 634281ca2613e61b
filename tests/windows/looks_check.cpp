/*
 * Measures the widgets of a window as they are laid out and returns every problem found as a line
 * of text, so an empty list means none was found. The check for clipped texts settles the window
 * first, then walks its visible widgets, giving grids and header views to caption checks of their
 * own, and repeats the walk for the pages of each visible tab widget. The public checks after it
 * each look at one matter and do not settle anything, so the window must be shown and laid out
 * before they are called. The helpers share no state but the list of problems handed to them.
 */
#include "tests/windows/looks_check.h"

#include "platform/grid/data_grid.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace looks {

namespace {

// Falls back to the class name, so that a message still points at something when a widget was
// given no name.
QString nameOf(const QWidget* w) {
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

// The text a control shows, when it is one whose text must be read whole.
QString shownText(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // A wrapped label grows downwards, a picture has no text.
        return label->wordWrap() || !label->pixmap().isNull() ? QString() : label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // A tool bar moves what it cannot hold into its extension menu.
        return qobject_cast<const QToolBar*>(w->parentWidget()) != nullptr ? QString()
                                                                           : button->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        return group->title();
    }
    // An empty text tells checkNow to leave the widget alone: line edits and plain containers are
    // neither measured nor compared for overlap.
    return {};
}

// Inside a scrolled area a control may lie beyond the visible part.
bool scrolled(const QWidget* w) {
    // Starts at the parent, so a scroll area is not taken as scrolled merely for being one.
    for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p) != nullptr) {
            return true;
        }
    }
    return false;
}

// The program's grid draws its own captions, each elided to its cell.
void gridCaptions(grid::DataGrid* grid, QStringList& problems) {
    auto* header = grid->findChild<QHeaderView*>();
    // With its header hidden a grid draws no captions, so columns and bands are both passed over.
    if (header == nullptr || !header->isVisibleTo(grid)) {
        return;
    }
    const QFontMetrics metrics = header->fontMetrics();
    const auto narrow = [&](const QString& what, const QString& caption, int width) {
        // Eight pixels are kept for the space around the text: a caption 60 pixels long is
        // reported in a cell of 67 and passes in one of 68.
        const int needed = metrics.horizontalAdvance(caption) + 8;
        if (width < needed) {
            problems << QStringLiteral("%1 \"%2\" of %3 is %4 pixels wide, its caption needs %5")
                            .arg(what, caption, nameOf(grid))
                            .arg(width)
                            .arg(needed);
        }
    };
    if (grid->showHeaders()) {
        for (const QString& id : grid->visibleColumns()) {
            narrow(QStringLiteral("column"), grid->caption(id), grid->columnWidth(id));
        }
    }
    if (grid->showBands()) {
        for (const grid::DataGrid::BandSpan& span : grid->layout().bands) {
            // Columns outside every band sit under a band of their own.
            if (span.band < 0 || std::size_t(span.band) >= grid->bands().size()) {
                continue;
            }
            // The test above leaves only indexes inside bands(), so this lookup stays in range.
            narrow(QStringLiteral("band"), grid->bands()[std::size_t(span.band)].caption,
                   span.width);
        }
    }
}

void headerCaptions(QHeaderView* header, QStringList& problems) {
    QAbstractItemModel* model = header->model();
    if (model == nullptr || header->orientation() != Qt::Horizontal) {
        return;
    }
    // The walk over all widgets also meets the header inside a grid. gridCaptions answers for that
    // one by column and band, so measuring its sections here would judge it twice.
    for (const QWidget* p = header->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const grid::DataGrid*>(p) != nullptr) {
            return;
        }
    }
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0) {
            continue;
        }
        // The style may make its margin depend on the header's state, so it is asked with an
        // option filled in for this section.
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = i;
        option.text = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        option.fontMetrics = header->fontMetrics();
        if (option.text.isEmpty()) {
            continue;
        }
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
        // The margin counts on both sides: a caption of 50 pixels with a margin of 4 needs 58.
        const int needed = header->fontMetrics().horizontalAdvance(option.text) + 2 * margin;
        if (header->sectionSize(i) < needed) {
            problems << QStringLiteral(
                            "column \"%1\" of %2 is %3 pixels wide, its caption needs %4")
                            .arg(option.text, nameOf(header->parentWidget()))
                            .arg(header->sectionSize(i))
                            .arg(needed);
        }
    }
}

// Takes the sizes as they stand, so settle must have run before. The text in where goes in front
// of the messages made here, to tell on which page a problem was seen.
void checkNow(QWidget* root, const QString& where, QStringList& problems) {
    std::vector<QWidget*> shown;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Visibility is asked relative to root, so widgets on a tab page that is not in front drop
        // out; clippedOrOverlapping turns the pages to reach them.
        if (!w->isVisibleTo(root)) {
            continue;
        }
        if (auto* grid = qobject_cast<grid::DataGrid*>(w)) {
            gridCaptions(grid, problems);
            continue;
        }
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            headerCaptions(header, problems);
            continue;
        }
        const QString text = shownText(w);
        if (text.isEmpty()) {
            continue;
        }
        shown.push_back(w);
        // Wide enough for the whole text, and high enough for its lines (a
        // layout may take a few pixels of padding when the window is small;
        // the text still reads).
        QSize need(w->minimumSizeHint().width(),
                   w->fontMetrics().height() * int(text.count(QLatin1Char('\n')) + 1));
        // A group box's own hint also takes in its contents; here only its title has to fit.
        if (qobject_cast<QGroupBox*>(w) != nullptr) {
            need.setWidth(w->fontMetrics().horizontalAdvance(text) + 8);
        }
        // The height grows with the line breaks: at 16 pixels a line, a text with one break needs
        // 32.
        if (w->width() < need.width() || w->height() < need.height()) {
            problems << where + QStringLiteral("%1 (\"%2\") is %3x%4, its text needs %5x%6")
                                    .arg(nameOf(w), text)
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(need.width())
                                    .arg(need.height());
        }
        QWidget* holder = w->parentWidget();
        // A widget's geometry is in its parent's coordinates, the same ones the parent's rect
        // uses, so the two compare directly.
        if (holder != nullptr && !scrolled(w) && !holder->rect().contains(w->geometry())) {
            problems << where + QStringLiteral("%1 (\"%2\") reaches past the edge of %3")
                                    .arg(nameOf(w), text, nameOf(holder));
        }
    }
    for (std::size_t a = 0; a < shown.size(); ++a) {
        // Starting after a takes each pair once and never compares a widget with itself.
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
            QWidget* one = shown[a];
            QWidget* two = shown[b];
            // Geometries share an origin only between children of one parent; across parents the
            // comparison would mean nothing.
            if (one->parentWidget() != two->parentWidget()) {
                continue;
            }
            // Neighbours that merely touch pass: a widget 50 pixels wide at 0 ends at pixel 49,
            // and the next may start at 50.
            if (one->geometry().intersects(two->geometry())) {
                problems << where +
                                QStringLiteral("%1 (\"%2\") and %3 (\"%4\") overlap")
                                    .arg(nameOf(one), shownText(one), nameOf(two), shownText(two));
            }
        }
    }
}

}  // namespace

void settle(QWidget* window) {
    // A page just shown lays itself out on the next turn of the event loop,
    // and the window grows to its new minimum as a window manager makes it.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        if (window != nullptr) {
            // The window only grows: at 640x400 with a least size of 700x300 it becomes 700x400.
            // The resize can call for another layout, which the next turn carries out.
            const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
            if (window->width() < least.width() || window->height() < least.height()) {
                window->resize(window->size().expandedTo(least));
            }
        }
    }
}

QStringList clippedOrOverlapping(QWidget* root) {
    QStringList problems;
    // It is the top-level window that has to grow, even when root is only a part of it.
    settle(root->window());
    checkNow(root, QString(), problems);
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(root)) {
            continue;
        }
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            // Only the page in front is visible, so each has to be turned up and laid out before
            // it can be measured.
            tabs->setCurrentIndex(i);
            settle(root->window());
            checkNow(root, QStringLiteral("page \"%1\": ").arg(tabs->tabText(i)), problems);
        }
        // Without this the last page would stay in front while the next tab widget is checked, and
        // after the return.
        tabs->setCurrentIndex(was);
    }
    // Grid and header messages carry no page, so a grid beside the tabs yields the same line on
    // every pass.
    problems.removeDuplicates();
    return problems;
}

QStringList iconsOutsideTheTheme(QWidget* root) {
    QStringList problems;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        const QIcon icon = button->icon();
        // Qt's own tool bar extension arrow is the style's.
        if (button->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        // An icon taken from the theme keeps its theme name, while one built from a pixmap has
        // none.
        if (button->isVisibleTo(root) && !icon.isNull() && icon.name().isEmpty()) {
            problems << QStringLiteral("%1 (\"%2\") shows a picture that is not of the icon theme")
                            .arg(nameOf(button),
                                 button->text().isEmpty() ? button->toolTip() : button->text());
        }
    }
    return problems;
}

QStringList overflowingToolBars(QWidget* root) {
    QStringList problems;
    for (QToolBar* bar : root->findChildren<QToolBar*>()) {
        // Qt's extension button is known only by its object name; it is shown when the bar has
        // more than it can hold.
        auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
        if (bar->isVisibleTo(root) && more != nullptr && more->isVisibleTo(root)) {
            problems << QStringLiteral("%1 is %2 pixels wide and hides commands behind its arrow")
                            .arg(nameOf(bar))
                            .arg(bar->width());
        }
    }
    return problems;
}

QStringList hiddenMenus(QMenuBar* bar) {
    QStringList problems;
    for (QAction* menu : bar->actions()) {
        // The bar gives an invalid rectangle to a menu it has no place for. This is asked first,
        // so that such a menu is not called cut off.
        if (menu->isVisible() && !bar->actionGeometry(menu).isValid()) {
            problems << QStringLiteral("menu \"%1\" is out of sight").arg(menu->text());
        } else if (menu->isVisible() && !bar->rect().contains(bar->actionGeometry(menu))) {
            problems << QStringLiteral("menu \"%1\" is cut off").arg(menu->text());
        }
    }
    return problems;
}

QStringList dialogProblems(QWidget* dialog, QWidget* parent) {
    QStringList problems;
    // Centred on the parent, but kept on the screen where the parent is
    // smaller than the dialog and lies near the screen's edge.
    QRect expected(QPoint(), dialog->frameGeometry().size());
    expected.moveCenter(parent->frameGeometry().center());
    if (const QScreen* screen = parent->screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen from 0 to 1279, a dialog 400 wide that would start at 1000 is expected at
        // 880. The outer max makes the left edge win when the dialog is wider than the screen.
        expected.moveLeft(
            std::max(area.left(), std::min(expected.left(), area.right() - expected.width() + 1)));
        expected.moveTop(
            std::max(area.top(), std::min(expected.top(), area.bottom() - expected.height() + 1)));
    }
    const QPoint off = dialog->frameGeometry().topLeft() - expected.topLeft();
    // The two distances are added: 5 across and 3 down pass, 5 and 4 do not.
    if (off.manhattanLength() > 8) {
        problems << QStringLiteral("%1 is not centred on %2 (off by %3, %4)")
                        .arg(nameOf(dialog), nameOf(parent))
                        .arg(off.x())
                        .arg(off.y());
    }
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    bool any = false;
    bool hasDefault = false;
    for (QPushButton* button : buttons) {
        if (button->isVisibleTo(dialog)) {
            any = true;
            hasDefault = hasDefault || button->isDefault();
        }
    }
    // A dialog showing no push buttons needs no default, and a default button that is hidden does
    // not count.
    if (any && !hasDefault) {
        problems << QStringLiteral("%1 has no default button").arg(nameOf(dialog));
    }
    return problems;
}

namespace {

// The relative luminance of a colour, as contrast ratios are measured.
double luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, black and white 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

QStringList boxesHardToTell(QWidget* root) {
    QStringList problems;
    for (QWidget* box : root->findChildren<QWidget*>()) {
        bool readOnly = false;
        if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
            readOnly = line->isReadOnly();
        } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box)) {
            readOnly = memo->isReadOnly();
        } else {
            continue;
        }
        // Only boxes closed to typing are judged, whether disabled or read-only.
        if (!box->isVisible() || (box->isEnabled() && !readOnly)) {
            continue;
        }
        const QPalette colours = box->palette();
        // An enabled box is read in its active colours even when its window lacks the focus, so
        // the result does not depend on which window is in front.
        const QPalette::ColorGroup group = box->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QColor base = colours.color(group, QPalette::Base);
        const QColor text = colours.color(group, QPalette::Text);
        // The editor inside a combo box or spin box has no name the program chose, so the parent's
        // name is added to find it.
        const QString name = nameOf(box) + QLatin1Char('/') + nameOf(box->parentWidget());
        // Compared with the colour the application gives this kind of box by default. Disabled
        // boxes are held only to the contrast below.
        if (box->isEnabled() &&
            base == QApplication::palette(box).color(QPalette::Active, QPalette::Base)) {
            problems << name + QStringLiteral(": read-only, but as white as a box open to typing");
        }
        const double ratio = contrast(base, text);
        // The unrounded ratio decides: 4.46 is reported, though the message shows it as 4.5.
        if (ratio < 4.5) {
            problems << name + QStringLiteral(": text %1 on %2, contrast %3 to 1")
                                   .arg(text.name(), base.name())
                                   .arg(ratio, 0, 'f', 1);
        }
    }
    return problems;
}

}  // namespace looks
