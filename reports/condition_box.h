#pragma once

#include "reports/engine/condition_set.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTimeEdit;
class QToolBar;
class QToolButton;

// A value editor of the condition editor: typed after the field's
// category (a line of text, a pick list, a number in the user's locale, a
// date, a time, true or false).
class TConditionValueEdit : public QWidget {
    Q_OBJECT
  public:
    explicit TConditionValueEdit(QWidget* parent = nullptr);

    // Shows the editor of the field's category, with a sensible value.
    void SetField(const criteria::ConditionField& field);
    QVariant Value() const;
    void SetValue(const QVariant& value);
    // The editor shown, for the label's buddy.
    QWidget* Editor() const;

    QStackedWidget* pages;
    QLineEdit* edText;
    QComboBox* cbPick;
    QDoubleSpinBox* edNumber;
    QDateEdit* edDate;
    QTimeEdit* edTime;
    QComboBox* cbBoolean;

  signals:
    void valueChanged();

  private:
    criteria::ConditionField field_;
};

// fltboxConditions, the condition editor of the criteria forms: the user
// states a selection as a list of conditions on the fields of one table,
// each a field, one of the templates of its category and its values,
// joined to the next by "and" or "or" and indented to nest. Sets of
// conditions are saved to files and opened again, or kept in memory slots
// for the run. Every change (adding, deleting, editing, indenting,
// clearing, opening) tells conditionsChanged once, when the change is
// complete; ConditionText is then the body of the WHERE clause.
class TConditionBox : public QWidget {
    Q_OBJECT
  public:
    explicit TConditionBox(QWidget* parent = nullptr);
    ~TConditionBox() override;

    void SetFields(criteria::ConditionFields fields);
    const criteria::ConditionFields& Fields() const { return fields_; }

    const std::vector<criteria::Condition>& Conditions() const { return conditions_; }
    // Replaces the conditions; refused with the reason (and nothing
    // changed) when they do not suit the fields.
    bool SetConditions(std::vector<criteria::Condition> conditions, QString* error = nullptr);
    // The WHERE body of the conditions; empty for none.
    QString ConditionText(const criteria::DateContext& context = criteria::DateContext()) const;

    // Changes made between these tell conditionsChanged once, at the end.
    void BeginUpdate();
    void EndUpdate();

    // The commands, as the buttons run them.
    void AddCondition();  // after the selected one, on the first field
    void DeleteCondition();
    void IndentCondition();
    void OutdentCondition();
    void ClearConditions();  // in one update
    // Files: a refused file is told in a message and changes nothing.
    bool OpenConditionSet(const QString& path);
    bool SaveConditionSet(const QString& path);
    // Memory slots 1 to kMemorySlots, shared by every editor of the run.
    static constexpr int kMemorySlots = 5;
    void StoreInSlot(int slot);
    bool RestoreSlot(int slot);
    static void ForgetMemorySlots();

    int CurrentIndex() const;
    void SetCurrentIndex(int index);

    // ---- parts, as tests and forms reach them
    QToolBar* tbarConditions;
    QToolButton* btnAdd;
    QToolButton* btnDelete;
    QToolButton* btnIndent;
    QToolButton* btnOutdent;
    QToolButton* btnOpen;
    QToolButton* btnSave;
    QToolButton* btnMemory;
    QListWidget* lstConditions;
    QLabel* lblField;
    QComboBox* cbField;
    QLabel* lblCondition;
    QComboBox* cbCondition;
    QLabel* lblValue;
    TConditionValueEdit* edValue1;
    QLabel* lblAnd;
    TConditionValueEdit* edValue2;
    QLabel* lblJoin;
    QComboBox* cbOperation;

  signals:
    void conditionsChanged();

  private:
    void Changed();
    void Refill();
    void ShowCurrent();
    void FillTemplates(const criteria::ConditionField& field);
    void FieldChosen();
    void TemplateChosen();
    void ValuesEdited();
    void OperationChosen();
    void AskOpen();
    void AskSave();
    void UpdateButtons();
    criteria::Condition NewCondition(const criteria::ConditionField& field) const;

    criteria::ConditionFields fields_;
    std::vector<criteria::Condition> conditions_;
    int updates_ = 0;
    bool pending_ = false;
    bool showing_ = false;  // the editors are being filled, not edited
};
