#include "platform/widgets/input_values.h"

#include "platform/widgets/money_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A card of three pages, each with boxes: turning its pages by their tabs
// (which reorders the pages among their parent's children) is no change;
// typing into a box is one, and typing it back undoes it.
TEST(InputValuesTest, TurningPagesIsNoChangeTypingIs) {
    QTabWidget card;
    QLineEdit* first = nullptr;
    for (const char* name : {"General", "Product", "Others"}) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* edit = new QLineEdit(S(name), page);
        auto* box = new QComboBox(page);
        box->addItems({S("One"), S("Two")});
        layout->addWidget(edit);
        layout->addWidget(box);
        layout->addWidget(new widgets::MoneyEdit(page));
        card.addTab(page, S(name));
        first = first != nullptr ? first : edit;
    }
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    const widgets::InputTexts shown = widgets::InputValues({&card});
    ASSERT_EQ(shown.size(), 9);

    QTabBar* tabs = card.tabBar();
    for (int tab : {1, 2, 0, 2}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        ASSERT_EQ(card.currentIndex(), tab);
        EXPECT_EQ(widgets::InputValues({&card}), shown) << "page " << tab;
    }

    first->setText(S("Generals"));
    EXPECT_NE(widgets::InputValues({&card}), shown);
    first->setText(S("General"));
    EXPECT_EQ(widgets::InputValues({&card}), shown);
}

}  // namespace
