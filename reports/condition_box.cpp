/*
 * Lets a user build a list of filter conditions, joined by "and" or "or" and nested by indent, and
 * turns them into condition text. The vector conditions_ is the master copy: a command or an edit
 * changes it, calls Changed to report it, then Refill to rebuild the list rows, and ShowCurrent
 * where the editors must follow the selected row. BeginUpdate and EndUpdate bracket the larger
 * changes so that listeners hear of them once, after the list is consistent. The flag showing_
 * stops the editors' signals from being taken for user edits while they are filled. Sets also
 * travel through files and through memory slots shared by the boxes.
 */
#include "reports/condition_box.h"

#include "app/icon_table.h"
#include "data/exceptions.h"
#include "data/messages.h"
#include "platform/os/folders.h"
#include "platform/widgets/date_edit.h"
#include "platform/widgets/keyboard.h"
#include "platform/widgets/number_spin_box.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>

using namespace criteria;

namespace {

const QString kFileFilter = QStringLiteral("Condition sets (*.json);;All files (*)");
constexpr int kIndentPixels = 24;
constexpr int kPopupWidth = 250;

// One map for the whole process, made on first use, so a set kept in one box can be taken back in
// another. It is not written to disk and lasts until ForgetMemorySlots or the end of the program.
std::map<int, ConditionSet>& memorySlots() {
    static std::map<int, ConditionSet> kept;
    return kept;
}

// The rows of the list: the caption line as rich text, indented by its
// level, with the word that joins it to the row before.
class TConditionDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString html = opt.text;
        // With its text emptied, the item is drawn by the style as background, selection and focus
        // alone; the rich text is then painted on top. Left in place, the raw markup would show
        // beneath it.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setHtml(html);
        const int indent = index.data(Qt::UserRole).toInt() * kIndentPixels;
        // The left edge moves by the level times 24 plus a 2 pixel gap, so a row at level 2 starts
        // 50 pixels further right than the style's own text position.
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                               .adjusted(indent + 2, 0, 0, 0);
        painter->save();
        painter->translate(text.left(), text.top() + (text.height() - doc.size().height()) / 2);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = opt.palette;
        const bool selected = opt.state & QStyle::State_Selected;
        // The document takes its default text colour from this palette and knows nothing of
        // selection, so the highlighted colour has to be put in by hand.
        context.palette.setColor(
            QPalette::Text,
            opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        context.clip = QRectF(0, 0, text.width(), text.height());
        // The painter is already translated, so the clip starts at 0,0 and keeps a long line
        // inside its own row. The save and restore around it undo both the shift and the clip for
        // the next row.
        painter->setClipRect(context.clip);
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }

    // Measures the same HTML in a document of its own, with the same indent that paint applies;
    // change the indent in one and the other must follow. The 8 pixels cover paint's 2 pixel gap
    // and leave a little room at the end.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QTextDocument doc;
        doc.setDefaultFont(option.font);
        doc.setHtml(index.data().toString());
        const int indent = index.data(Qt::UserRole).toInt() * kIndentPixels;
        return QSize(int(doc.idealWidth()) + indent + 8, int(doc.size().height()) + 4);
    }
};

// A pick list outranks the category: a Number field with one starts at its first entry, not at 0.
// The types match what TConditionValueEdit::Value returns for each page, so an untouched default
// and an edited value are of the same kind.
QVariant defaultValue(const ConditionField& field) {
    if (!field.pickList.empty()) {
        return field.pickList.front().value;
    }
    switch (field.category) {
        case Category::Number:
        case Category::Unit:
            return QVariant(qlonglong(0));
        case Category::Date:
            return QDate::currentDate();
        case Category::Time:
            return QTime(0, 0);
        case Category::Boolean:
            return true;
        default:
            return QString();
    }
}

// Ordered by the caption the user reads, in the order of the current locale; captions that compare
// equal keep the order in which they were offered. The order matters beyond display, because
// NewCondition takes the first one as the starting template.
std::vector<const ConditionTemplate*> sortedTemplates(Category category) {
    std::vector<const ConditionTemplate*> list = offeredTemplates(category);
    std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) {
        return QString::localeAwareCompare(plainCaption(a->caption), plainCaption(b->caption)) < 0;
    });
    return list;
}

// The pointers lead into `fields` itself, so use them before that object is changed or destroyed.
// AddCondition starts a new condition on the first one.
std::vector<const ConditionField*> sortedFields(const ConditionFields& fields) {
    std::vector<const ConditionField*> list;
    for (const ConditionField& f : fields.fields) {
        list.push_back(&f);
    }
    std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) {
        return QString::localeAwareCompare(a->label, b->label) < 0;
    });
    return list;
}

QToolButton* toolButton(QToolBar* bar, const char* name, TFormIcon icon, const QString& tip) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(FormIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

// Indents that follow the rules again after a change: the first at the
// outside, none more than one deeper than the one before.
void settleIndents(std::vector<Condition>& conditions) {
    int previous = -1;
    for (Condition& c : conditions) {
        // Starting from -1 forces the first level to 0. Deleting the first of levels 0, 1, 2
        // leaves 1, 2, which become 0, 1; levels 0, 2, 1 become 0, 1, 1.
        c.indent = std::clamp(c.indent, 0, previous + 1);
        previous = c.indent;
    }
}

}  // namespace

// ---------------------------------------------------------------- value editor

TConditionValueEdit::TConditionValueEdit(QWidget* parent) : QWidget(parent) {
    pages = new QStackedWidget(this);
    edText = new QLineEdit(pages);
    edText->setMaxLength(kMaxConditionText);
    cbPick = new QComboBox(pages);
    edNumber = new widgets::NumberSpinBox(pages);
    // The limits also keep the value well inside the range of qlonglong, which the conversion in
    // Value relies on.
    edNumber->setRange(-1e12, 1e12);
    edNumber->setDecimals(4);
    edNumber->setGroupSeparatorShown(true);
    edDate = new widgets::DateEdit(pages);
    edDate->setCalendarPopup(true);
    edTime = new QTimeEdit(pages);
    cbBoolean = new QComboBox(pages);
    cbBoolean->addItem(QStringLiteral("True"), true);
    cbBoolean->addItem(QStringLiteral("False"), false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edText, cbPick, edNumber, edDate, edTime, cbBoolean}) {
        pages->addWidget(w);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    setFocusProxy(edText);

    // textEdited and activated come from the user alone, while valueChanged, dateChanged and
    // timeChanged also fire when code sets a value. That is why SetValue has to block the editors'
    // signals.
    connect(edText, &QLineEdit::textEdited, this, &TConditionValueEdit::valueChanged);
    connect(cbPick, &QComboBox::activated, this, &TConditionValueEdit::valueChanged);
    connect(edNumber, &QDoubleSpinBox::valueChanged, this, &TConditionValueEdit::valueChanged);
    connect(edDate, &QDateEdit::dateChanged, this, &TConditionValueEdit::valueChanged);
    connect(edTime, &QTimeEdit::timeChanged, this, &TConditionValueEdit::valueChanged);
    connect(cbBoolean, &QComboBox::activated, this, &TConditionValueEdit::valueChanged);
}

// Chooses the page for the field, with a pick list before the category and the plain text line for
// the rest. Call it before SetValue, which writes to the current page only; apart from refilling
// the pick list it leaves the editors' contents alone.
void TConditionValueEdit::SetField(const ConditionField& field) {
    field_ = field;
    QWidget* page = edText;
    if (!field.pickList.empty()) {
        const QSignalBlocker block(cbPick);
        cbPick->clear();
        for (const PickEntry& entry : field.pickList) {
            cbPick->addItem(entry.shown, entry.value);
        }
        page = cbPick;
    } else {
        switch (field.category) {
            case Category::Number:
            case Category::Unit:
                page = edNumber;
                break;
            case Category::Date:
                page = edDate;
                break;
            case Category::Time:
                page = edTime;
                break;
            case Category::Boolean:
                page = cbBoolean;
                break;
            default:
                break;
        }
    }
    pages->setCurrentWidget(page);
    setFocusProxy(page);
}

QWidget* TConditionValueEdit::Editor() const {
    return pages->currentWidget();
}

QVariant TConditionValueEdit::Value() const {
    QWidget* page = pages->currentWidget();
    if (page == cbPick) {
        return cbPick->currentData();
    }
    if (page == edNumber) {
        const double d = edNumber->value();
        // Whole numbers are handed on as integers: 5.0 becomes 5, while 2.5 stays a double.
        return d == qlonglong(d) ? QVariant(qlonglong(d)) : QVariant(d);
    }
    if (page == edDate) {
        return edDate->date();
    }
    if (page == edTime) {
        return edTime->time();
    }
    if (page == cbBoolean) {
        return cbBoolean->currentData();
    }
    return edText->text();
}

void TConditionValueEdit::SetValue(const QVariant& value) {
    // Blocks all six editors until the method returns, so loading a condition into the editor is
    // not reported as an edit of it.
    const QSignalBlocker blocks[] = {QSignalBlocker(edText),   QSignalBlocker(cbPick),
                                     QSignalBlocker(edNumber), QSignalBlocker(edDate),
                                     QSignalBlocker(edTime),   QSignalBlocker(cbBoolean)};
    QWidget* page = pages->currentWidget();
    if (page == cbPick) {
        // findData gives -1 for a value that is not in the pick list; the first entry is shown
        // then instead of an empty box.
        cbPick->setCurrentIndex(std::max(0, cbPick->findData(value)));
    } else if (page == edNumber) {
        edNumber->setValue(value.toDouble());
    } else if (page == edDate) {
        edDate->setDate(value.toDate());
    } else if (page == edTime) {
        edTime->setTime(value.toTime());
    } else if (page == cbBoolean) {
        // Relies on the constructor adding True first and False second.
        cbBoolean->setCurrentIndex(value.toBool() ? 0 : 1);
    } else {
        edText->setText(value.toString());
    }
}

// ---------------------------------------------------------------- the editor

TConditionBox::TConditionBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fltboxConditions"));

    tbarConditions = new QToolBar(this);
    tbarConditions->setObjectName(QStringLiteral("tbarConditions"));
    tbarConditions->setIconSize(QSize(22, 22));
    btnAdd = toolButton(tbarConditions, "btnAdd", TFormIcon::Add,
                        QStringLiteral("Add a condition below the selected one"));
    btnDelete = toolButton(tbarConditions, "btnDelete", TFormIcon::Remove,
                           QStringLiteral("Delete the selected condition"));
    btnIndent = toolButton(tbarConditions, "btnIndent", TFormIcon::Indent,
                           QStringLiteral("Indent the selected condition: it joins the one above "
                                          "in parentheses"));
    btnOutdent = toolButton(tbarConditions, "btnOutdent", TFormIcon::Outdent,
                            QStringLiteral("Move the selected condition out of its parentheses"));
    tbarConditions->addSeparator();
    btnOpen = toolButton(tbarConditions, "btnOpen", TFormIcon::Open,
                         QStringLiteral("Open a set of conditions saved in a file"));
    btnSave = toolButton(tbarConditions, "btnSave", TFormIcon::Save,
                         QStringLiteral("Save these conditions to a file"));
    btnMemory = toolButton(tbarConditions, "btnMemory", TFormIcon::Memory,
                           QStringLiteral("Keep these conditions in a memory slot, or take them "
                                          "back"));
    btnMemory->setPopupMode(QToolButton::InstantPopup);
    auto* memory = new QMenu(btnMemory);
    memory->setObjectName(QStringLiteral("pmenuMemory"));
    for (int slot = 1; slot <= kMemorySlots; ++slot) {
        QAction* store = memory->addAction(QStringLiteral("Keep in Slot &%1").arg(slot));
        store->setObjectName(QStringLiteral("miStore%1").arg(slot));
        connect(store, &QAction::triggered, this, [this, slot] { StoreInSlot(slot); });
    }
    memory->addSeparator();
    for (int slot = 1; slot <= kMemorySlots; ++slot) {
        QAction* restore = memory->addAction(QStringLiteral("Take Back Slot %1").arg(slot));
        restore->setObjectName(QStringLiteral("miRestore%1").arg(slot));
        connect(restore, &QAction::triggered, this, [this, slot] { RestoreSlot(slot); });
    }
    // Slots can be filled or emptied from another box, so which ones can be taken back is looked
    // up each time the menu opens. The actions are found by object name, which must stay the same
    // as the one given in the loop above.
    connect(memory, &QMenu::aboutToShow, this, [memory] {
        for (int slot = 1; slot <= kMemorySlots; ++slot) {
            memory->findChild<QAction*>(QStringLiteral("miRestore%1").arg(slot))
                ->setEnabled(memorySlots().contains(slot));
        }
    });
    btnMemory->setMenu(memory);

    lstConditions = new QListWidget(this);
    lstConditions->setObjectName(QStringLiteral("lstConditions"));
    // A view does not take ownership of its delegate; the parent passed here is what deletes it
    // with the list.
    lstConditions->setItemDelegate(new TConditionDelegate(lstConditions));
    lstConditions->setSelectionMode(QAbstractItemView::SingleSelection);

    lblField = new QLabel(QStringLiteral("Fi&eld:"), this);
    cbField = new QComboBox(this);
    cbField->setObjectName(QStringLiteral("cbField"));
    cbField->setMaxVisibleItems(20);
    cbField->view()->setMinimumWidth(kPopupWidth);
    lblField->setBuddy(cbField);
    lblCondition = new QLabel(QStringLiteral("&Condition:"), this);
    cbCondition = new QComboBox(this);
    cbCondition->setObjectName(QStringLiteral("cbCondition"));
    cbCondition->setMaxVisibleItems(20);
    cbCondition->view()->setMinimumWidth(kPopupWidth);
    lblCondition->setBuddy(cbCondition);
    lblValue = new QLabel(QStringLiteral("Val&ue:"), this);
    edValue1 = new TConditionValueEdit(this);
    edValue1->setObjectName(QStringLiteral("edValue1"));
    lblValue->setBuddy(edValue1);
    lblAnd = new QLabel(QStringLiteral("and"), this);
    edValue2 = new TConditionValueEdit(this);
    edValue2->setObjectName(QStringLiteral("edValue2"));
    lblJoin = new QLabel(QStringLiteral("&Join the next with:"), this);
    cbOperation = new QComboBox(this);
    cbOperation->setObjectName(QStringLiteral("cbOperation"));
    cbOperation->addItem(QStringLiteral("and"));
    cbOperation->addItem(QStringLiteral("or"));
    lblJoin->setBuddy(cbOperation);

    auto* editors = new QGridLayout;
    editors->addWidget(lblField, 0, 0);
    editors->addWidget(cbField, 0, 1);
    editors->addWidget(lblCondition, 0, 2);
    editors->addWidget(cbCondition, 0, 3);
    editors->addWidget(lblJoin, 0, 4);
    editors->addWidget(cbOperation, 0, 5);
    editors->addWidget(lblValue, 1, 0);
    auto* values = new QHBoxLayout;
    values->addWidget(edValue1, 1);
    values->addWidget(lblAnd);
    values->addWidget(edValue2, 1);
    editors->addLayout(values, 1, 1, 1, 5);
    editors->setColumnStretch(1, 2);
    editors->setColumnStretch(3, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tbarConditions);
    layout->addWidget(lstConditions, 1);
    layout->addLayout(editors);
    setTabOrder(lstConditions, cbField);
    setTabOrder(cbField, cbCondition);
    setTabOrder(cbCondition, cbOperation);
    setTabOrder(cbOperation, edValue1);
    setTabOrder(edValue1, edValue2);

    connect(lstConditions, &QListWidget::currentRowChanged, this, [this] { ShowCurrent(); });
    // The combo boxes report through activated, which comes from a user's choice and not from
    // setCurrentIndex, and which fires even when the same entry is picked again. The handlers
    // therefore test for an unchanged choice themselves.
    connect(cbField, &QComboBox::activated, this, &TConditionBox::FieldChosen);
    connect(cbCondition, &QComboBox::activated, this, &TConditionBox::TemplateChosen);
    connect(cbOperation, &QComboBox::activated, this, &TConditionBox::OperationChosen);
    connect(edValue1, &TConditionValueEdit::valueChanged, this, &TConditionBox::ValuesEdited);
    connect(edValue2, &TConditionValueEdit::valueChanged, this, &TConditionBox::ValuesEdited);
    // Each command of the toolbar, whose buttons take no Tab stop, runs by
    // its key too: those on the selected condition while the list has the
    // focus (Insert, Delete, Ctrl with the arrows to indent and outdent),
    // the file and memory ones anywhere in the box. The button runs the
    // same action.
    const auto command = [this](QToolButton* button, QKeyCombination key, QWidget* scope,
                                Qt::ShortcutContext context, std::function<void()> run) {
        auto* action = new QAction(button->icon(), QString(), scope);
        action->setObjectName(button->objectName() + QStringLiteral("Action"));
        action->setToolTip(button->toolTip());
        widgets::giveKey(action, key);
        action->setShortcutContext(context);
        scope->addAction(action);
        connect(action, &QAction::triggered, this, std::move(run));
        // From here on the button mirrors the action's icon, tip and enabled state, so
        // UpdateButtons switches the action and thereby button and key together.
        button->setDefaultAction(action);
    };
    // The first four keys also mean something inside a text editor, where Delete removes a
    // character and Ctrl with an arrow moves by a word. Tying them to the list's own focus keeps
    // those meanings in the value fields.
    command(btnAdd, QKeyCombination(Qt::Key_Insert), lstConditions, Qt::WidgetShortcut,
            [this] { AddCondition(); });
    command(btnDelete, QKeyCombination(Qt::Key_Delete), lstConditions, Qt::WidgetShortcut,
            [this] { DeleteCondition(); });
    command(btnIndent, QKeyCombination(Qt::ControlModifier, Qt::Key_Right), lstConditions,
            Qt::WidgetShortcut, [this] { IndentCondition(); });
    command(btnOutdent, QKeyCombination(Qt::ControlModifier, Qt::Key_Left), lstConditions,
            Qt::WidgetShortcut, [this] { OutdentCondition(); });
    // Ctrl+O is the main window's Open Company.
    command(btnOpen, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_O), this,
            Qt::WidgetWithChildrenShortcut, [this] { AskOpen(); });
    command(btnSave, QKeyCombination(Qt::ControlModifier, Qt::Key_S), this,
            Qt::WidgetWithChildrenShortcut, [this] { AskSave(); });
    // A click opens the slots at once; the key does the same.
    command(btnMemory, QKeyCombination(Qt::ControlModifier, Qt::Key_M), this,
            Qt::WidgetWithChildrenShortcut, [this] { btnMemory->showMenu(); });
    // Must follow the command calls: it ends in UpdateButtons, which uses each button's default
    // action without a null test. With no conditions yet it hides the value editors.
    ShowCurrent();
}

TConditionBox::~TConditionBox() = default;

// The old conditions name fields of the old set, and Refill dereferences the field lookup
// unchecked, so they are dropped before the rows are rebuilt. Listeners get one signal at the end.
// Each combo entry shows the label but carries the field's name, by which FieldChosen and
// ShowCurrent find it.
void TConditionBox::SetFields(ConditionFields fields) {
    fields_ = std::move(fields);
    const QSignalBlocker block(cbField);
    cbField->clear();
    for (const ConditionField* f : sortedFields(fields_)) {
        cbField->addItem(f->label, f->name);
    }
    BeginUpdate();
    conditions_.clear();
    Changed();
    Refill();
    EndUpdate();
}

// Takes the new set whole or not at all: the check comes before any change, so on false the former
// conditions, rows and selection stand and no signal is sent. On success the first row is
// selected, or none when the set is empty.
bool TConditionBox::SetConditions(std::vector<Condition> conditions, QString* error) {
    const QString problem = conditionsProblem(fields_, conditions, true);
    if (!problem.isEmpty()) {
        if (error != nullptr) {
            *error = problem;
        }
        return false;
    }
    BeginUpdate();
    conditions_ = std::move(conditions);
    Changed();
    Refill();
    SetCurrentIndex(conditions_.empty() ? -1 : 0);
    EndUpdate();
    return true;
}

QString TConditionBox::ConditionText(const DateContext& context) const {
    return buildConditionText(fields_, conditions_, context);
}

// Updates nest by counting, so a method that brackets its own work can be called inside a caller's
// bracket. Each call needs its EndUpdate, or the signal stays held back.
void TConditionBox::BeginUpdate() {
    ++updates_;
}

void TConditionBox::EndUpdate() {
    // AddCondition inside an outer update takes the count from 1 to 2 and back to 1 without a
    // signal; the outer end brings it to 0 and sends one. A surplus call does nothing, since the
    // count never drops below 0. pending_ is cleared before the signal, so a listener that runs an
    // update of its own does not set off the same report again.
    if (updates_ > 0 && --updates_ == 0 && pending_) {
        pending_ = false;
        emit conditionsChanged();
    }
}

// Call it after conditions_ has changed. Within an update the signal waits for the last EndUpdate;
// outside one it goes out at once, ahead of the caller's Refill, so a listener should read the
// conditions and not the rows.
void TConditionBox::Changed() {
    if (updates_ > 0) {
        pending_ = true;
    } else {
        emit conditionsChanged();
    }
}

int TConditionBox::CurrentIndex() const {
    return lstConditions->currentRow();
}

void TConditionBox::SetCurrentIndex(int index) {
    lstConditions->setCurrentRow(index);
    // setCurrentRow signals only when the row differs, and Refill has often set the same row
    // already with signals blocked. The direct call fills the editors in that case; after a real
    // change it merely runs a second time with the same result.
    ShowCurrent();
}

Condition TConditionBox::NewCondition(const ConditionField& field) const {
    // The category must offer at least one template, as the first is taken without a test. Level 0
    // and And are starting values that AddCondition and FieldChosen adjust to the place in the
    // list.
    const ConditionTemplate& tmpl = *sortedTemplates(field.category).front();
    Condition c{field.name, tmpl.caption, {}, 0, Operation::And};
    for (int i = 0; i < tmpl.valueCount(); ++i) {
        c.values << defaultValue(field);
    }
    return c;
}

void TConditionBox::AddCondition() {
    if (fields_.fields.empty()) {
        return;
    }
    // With nothing selected the row is -1, so the new condition goes in at 0, the front; with row
    // 2 selected it goes in at 3.
    const int at = CurrentIndex() + 1;
    Condition c = NewCondition(*sortedFields(fields_).front());
    // Sharing the level of the condition above puts the new one in the same parentheses. The one
    // below was at most one deeper than that level and still is, so no settling is needed.
    c.indent = at > 0 ? conditions_[at - 1].indent : 0;
    BeginUpdate();
    conditions_.insert(conditions_.begin() + at, std::move(c));
    Changed();
    Refill();
    SetCurrentIndex(at);
    EndUpdate();
    // Focus moves from the list to the field choice. Insert works only while the list has the
    // focus, so adding another by key means going back there first.
    cbField->setFocus();
}

void TConditionBox::DeleteCondition() {
    const int at = CurrentIndex();
    if (at < 0) {
        return;
    }
    BeginUpdate();
    conditions_.erase(conditions_.begin() + at);
    // Conditions that were nested under the deleted one may now be too deep for what precedes
    // them.
    settleIndents(conditions_);
    Changed();
    Refill();
    // The condition that moved up into the gap is selected, or the new last one when the end was
    // deleted. Deleting the only condition gives min(0, -1), which selects nothing.
    SetCurrentIndex(std::min(at, int(conditions_.size()) - 1));
    EndUpdate();
}

void TConditionBox::IndentCondition() {
    const int at = CurrentIndex();
    // The first condition has nothing above it to join, and no condition may be more than one
    // level deeper than its predecessor. With levels 0, 0 the second can go to 1; another try is
    // refused because 1 is already greater than 0.
    if (at <= 0 || conditions_[at].indent > conditions_[at - 1].indent) {
        return;
    }
    BeginUpdate();
    ++conditions_[at].indent;
    Changed();
    Refill();
    SetCurrentIndex(at);
    EndUpdate();
}

void TConditionBox::OutdentCondition() {
    const int at = CurrentIndex();
    if (at < 0 || conditions_[at].indent == 0) {
        return;
    }
    BeginUpdate();
    --conditions_[at].indent;
    // Conditions below may have depended on the old level: outdenting the second of 0, 1, 2 gives
    // 0, 0, 2, which settles to 0, 0, 1.
    settleIndents(conditions_);
    Changed();
    Refill();
    SetCurrentIndex(at);
    EndUpdate();
}

void TConditionBox::ClearConditions() {
    // Reported even when there was nothing to remove: the criteria forms
    // answer with an empty memo.
    BeginUpdate();
    conditions_.clear();
    Changed();
    Refill();
    // Refill blocks the list's signals, so the editors are not told that the selection has gone;
    // this call hides them.
    ShowCurrent();
    EndUpdate();
}

bool TConditionBox::OpenConditionSet(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorMessage(QStringLiteral("The file %1 cannot be read: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    ConditionSet set;
    QString error;
    // Reading stops one byte past the limit, so a huge file is not loaded whole while one over the
    // limit still yields more bytes than allowed. SetConditions runs only when the reading
    // succeeded, and either step leaves its reason in `error`. A failure of either keeps the
    // present conditions.
    if (!readConditionSet(file.read(kMaxConditionSetBytes + 1), &set, &error) ||
        !SetConditions(std::move(set.conditions), &error)) {
        ShowErrorMessage(QStringLiteral("The conditions of %1 cannot be used here.\n\n%2")
                             .arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    return true;
}

bool TConditionBox::SaveConditionSet(const QString& path) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(writeConditionSet({fields_.table, conditions_}));
        // The result of write is not tested because commit returns false after any write error.
        // The target is replaced only by a successful commit; a failed open or commit falls
        // through to the message, and the former file stays.
        if (file.commit()) {
            return true;
        }
    }
    ShowErrorMessage(QStringLiteral("The conditions could not be saved to %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString()));
    return false;
}

// Stores a copy, replacing what the slot held without asking. Later edits in the box do not reach
// it.
void TConditionBox::StoreInSlot(int slot) {
    memorySlots()[slot] = ConditionSet{fields_.table, conditions_};
}

bool TConditionBox::RestoreSlot(int slot) {
    const auto found = memorySlots().find(slot);
    if (found == memorySlots().end()) {
        ShowInfoMessage(QStringLiteral("Memory slot %1 holds no conditions.").arg(slot));
        return false;
    }
    QString error;
    // The slot's conditions are passed as a copy, so the slot can be taken back again. They may
    // come from a box with other fields; SetConditions then refuses them and this box stays as it
    // was.
    if (!SetConditions(found->second.conditions, &error)) {
        ShowErrorMessage(
            QStringLiteral("The conditions of memory slot %1 cannot be used here.\n\n%2")
                .arg(slot)
                .arg(error));
        return false;
    }
    return true;
}

// Empties the slots for the boxes together, not for this one alone.
void TConditionBox::ForgetMemorySlots() {
    memorySlots().clear();
}

void TConditionBox::AskOpen() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Conditions"),
                                                      os::dialogFolder(), kFileFilter);
    if (!path.isEmpty()) {
        OpenConditionSet(path);
    }
}

void TConditionBox::AskSave() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Conditions"),
                                                os::dialogFolder(), kFileFilter);
    if (path.isEmpty()) {
        return;
    }
    // A name typed without an extension gets one: "jan" becomes "jan.json", while "jan.txt" is
    // left as it is.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".json");
    }
    SaveConditionSet(path);
}

// Rebuilds the rows from conditions_ and keeps the selected row number where it still exists.
// Signals are blocked, because clearing and filling would otherwise run ShowCurrent against
// half-built rows and overwrite the editor being typed in. Callers that need the editors to follow
// call ShowCurrent themselves. Each condition must name a known field and template, since both
// lookups are dereferenced directly.
void TConditionBox::Refill() {
    const int current = CurrentIndex();
    const QSignalBlocker block(lstConditions);
    lstConditions->clear();
    for (std::size_t i = 0; i < conditions_.size(); ++i) {
        const Condition& c = conditions_[i];
        const ConditionField& field = *fields_.field(c.field);
        QString html = captionLine(field, *findTemplate(field.category, c.caption), c.values, true);
        // A condition's operation joins it to the next one, so the word at the start of a row
        // comes from the row before. If the first holds Or and the second And, the second row
        // opens with "or" and the third with "and".
        if (i > 0) {
            html = QStringLiteral("<i>%1</i> ")
                       .arg(conditions_[i - 1].operation == Operation::And ? "and" : "or") +
                   html;
        }
        auto* item = new QListWidgetItem(html, lstConditions);
        // TConditionDelegate reads the level from this role for both drawing and measuring.
        item->setData(Qt::UserRole, c.indent);
        item->setToolTip(captionLine(field, *findTemplate(field.category, c.caption), c.values));
    }
    // With fewer rows than before the last one is taken; with none the result is -1.
    lstConditions->setCurrentRow(std::min(current, int(conditions_.size()) - 1));
    UpdateButtons();
}

void TConditionBox::UpdateButtons() {
    const int at = CurrentIndex();
    const bool any = at >= 0;
    btnAdd->defaultAction()->setEnabled(!fields_.fields.empty());
    btnDelete->defaultAction()->setEnabled(any);
    // The same conditions as in IndentCondition, which must change together with these. Testing
    // `at > 0` first also keeps the index `at - 1` valid.
    btnIndent->defaultAction()->setEnabled(at > 0 &&
                                           conditions_[at].indent <= conditions_[at - 1].indent);
    btnOutdent->defaultAction()->setEnabled(any && conditions_[at].indent > 0);
    btnSave->defaultAction()->setEnabled(!conditions_.empty());
    for (QWidget* w : std::initializer_list<QWidget*>{lblField, cbField, lblCondition, cbCondition,
                                                      lblJoin, cbOperation}) {
        w->setEnabled(any);
    }
}

void TConditionBox::ShowCurrent() {
    const int at = CurrentIndex();
    // Setting the editors can send change signals. While this flag is up FieldChosen,
    // TemplateChosen, ValuesEdited and OperationChosen return at once, so showing a condition
    // cannot alter it.
    showing_ = true;
    if (at < 0) {
        cbField->setCurrentIndex(-1);
        cbCondition->clear();
        for (QWidget* w : std::initializer_list<QWidget*>{lblValue, edValue1, lblAnd, edValue2}) {
            w->setVisible(false);
        }
    } else {
        const Condition& c = conditions_[at];
        const ConditionField& field = *fields_.field(c.field);
        cbField->setCurrentIndex(cbField->findData(field.name));
        FillTemplates(field);
        cbCondition->setCurrentIndex(cbCondition->findData(c.caption));
        cbOperation->setCurrentIndex(c.operation == Operation::And ? 0 : 1);
        const int count = int(c.values.size());
        // Both editors switch to the field's page before they get a value, as SetValue fills
        // whichever page is current. The number of values then decides what is seen: none hides
        // the whole line, one shows the first editor, two show both with "and" between them.
        edValue1->SetField(field);
        edValue2->SetField(field);
        if (count > 0) {
            edValue1->SetValue(c.values.at(0));
        }
        if (count > 1) {
            edValue2->SetValue(c.values.at(1));
        }
        lblValue->setVisible(count > 0);
        edValue1->setVisible(count > 0);
        lblAnd->setVisible(count > 1);
        edValue2->setVisible(count > 1);
        // The page in use varies with the field, so the label's access key has to be pointed at
        // the current editor each time.
        lblValue->setBuddy(edValue1->Editor());
    }
    showing_ = false;
    UpdateButtons();
}

void TConditionBox::FillTemplates(const ConditionField& field) {
    const QSignalBlocker block(cbCondition);
    cbCondition->clear();
    for (const ConditionTemplate* t : sortedTemplates(field.category)) {
        // The plain caption is for the eye; the caption as defined is kept as the entry's data,
        // because ShowCurrent and findTemplate look a template up by it.
        cbCondition->addItem(plainCaption(t->caption), t->caption);
    }
}

void TConditionBox::FieldChosen() {
    const int at = CurrentIndex();
    if (showing_ || at < 0) {
        return;
    }
    const ConditionField* field = fields_.field(cbField->currentData().toString());
    Condition& c = conditions_[at];
    const ConditionField& before = *fields_.field(c.field);
    if (field == nullptr || field == &before) {
        return;
    }
    // Between two fields of one category without pick lists, say two dates, the template and
    // values still fit and are kept. A pick list on either side rules that out, since its values
    // belong to one field.
    const bool sameKind =
        field->category == before.category && field->pickList.empty() && before.pickList.empty();
    if (sameKind) {
        c.field = field->name;
    } else {
        const int indent = c.indent;
        const Operation operation = c.operation;
        // A fresh condition comes with level 0 and And. The level and the joining word belong to
        // the place in the list and not to the field, so they are saved first and put back.
        c = NewCondition(*field);
        c.indent = indent;
        c.operation = operation;
    }
    Changed();
    Refill();
    ShowCurrent();
}

void TConditionBox::TemplateChosen() {
    const int at = CurrentIndex();
    if (showing_ || at < 0) {
        return;
    }
    Condition& c = conditions_[at];
    const ConditionField& field = *fields_.field(c.field);
    const ConditionTemplate* tmpl =
        findTemplate(field.category, cbCondition->currentData().toString());
    if (tmpl == nullptr || tmpl->caption == c.caption) {
        return;
    }
    c.caption = tmpl->caption;
    // Fits the values to the new template. Going from one value to two turns 5 into 5 and 5; going
    // from none to two makes a default and a copy of it; going back drops values from the end.
    while (c.values.size() < tmpl->valueCount()) {
        c.values << (c.values.isEmpty() ? defaultValue(field) : c.values.back());
    }
    while (c.values.size() > tmpl->valueCount()) {
        c.values.removeLast();
    }
    Changed();
    Refill();
    ShowCurrent();
}

void TConditionBox::ValuesEdited() {
    const int at = CurrentIndex();
    if (showing_ || at < 0) {
        return;
    }
    Condition& c = conditions_[at];
    // Either editor's signal ends up here, so both values are read again whichever one changed.
    // The size tests keep a hidden editor from adding a value that the template does not have.
    if (c.values.size() > 0) {
        c.values[0] = edValue1->Value();
    }
    if (c.values.size() > 1) {
        c.values[1] = edValue2->Value();
    }
    Changed();
    // No ShowCurrent here: it would set the editor's text anew and move the cursor to the end
    // after each key typed.
    Refill();
}

void TConditionBox::OperationChosen() {
    const int at = CurrentIndex();
    if (showing_ || at < 0) {
        return;
    }
    // Position 0 is "and", in the order the constructor adds the entries.
    const Operation op = cbOperation->currentIndex() == 0 ? Operation::And : Operation::Or;
    if (conditions_[at].operation == op) {
        return;
    }
    conditions_[at].operation = op;
    Changed();
    // The new word appears in the row below the selected one. The editors already show the choice,
    // so refilling the list is enough.
    Refill();
}
