#pragma once

// A drop-down that picks one row of another model by its key: the box
// shows the chosen row's key, the drop-down lists the rows with the
// columns asked for (an ID and a name, say) and a number of rows at a
// time. The user picks from the list, or types a key (completed as typed,
// letter case ignored); a typed text that is no key of the list is not
// taken: it stays in the box to be put right, told, and the key chosen
// before stays the box's key; Escape puts that key back. The box is always
// editable: setEditable(false) is not for it.
//
// The model is usually a data set's model (db::DataSetModel), whose
// columns are named by their fields; any other table model names its
// columns by its horizontal header. The chosen key outlives the model's
// re-reading: after a requery the same key is chosen again, or nothing
// when it is gone.
//
//     lkID->setLookup(&ownersModel, "ID", {"ID", "Name"});
//     lkID->setDropDownRows(8);
//     connect(lkID, &LookupCombo::keyChanged, ...);

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QTreeView;

namespace widgets {

class LookupCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit LookupCombo(QWidget* parent = nullptr);

    // The rows to pick from, the field that holds their key and the fields
    // the drop-down lists (empty: the key alone). Nothing is chosen after.
    // A null model empties the box. The box does not own the model; one
    // destroyed before the box leaves it empty.
    void setLookup(QAbstractItemModel* model, const QString& keyField,
                   const QStringList& listFields = {});
    // How many rows the drop-down shows at a time.
    void setDropDownRows(int rows);

    // The chosen row's key; a null QVariant when none is chosen.
    QVariant keyValue() const { return key_; }
    // Chooses the row whose key equals `key` (letter case ignored); false,
    // and nothing chosen, when there is none. keyChanged follows a change.
    bool setKeyValue(const QVariant& key);
    void clearKey();
    // A field of the chosen row; a null QVariant when none is chosen.
    QVariant value(const QString& field) const;
    // The model's column of `field` (-1 when it has none).
    int columnOf(const QString& field) const;

    void showPopup() override;

    // Takes the text the box shows as the key it names (nothing when it is
    // empty); a text that names no row is refused: it stays in the box,
    // selected, the user is told, and this is false with the refusal in
    // `why`. The text is judged this way when the box is left by Tab or
    // Enter, and a window's commands call this before they read the key.
    bool settle(QString* why = nullptr);
    // How a text that names no row is refused, with %1 for the text.
    void setUnknownText(const QString& text) { unknownText_ = text; }

    // A key typed that the list lacks may be one added since the list was
    // read (on another workstation): before such a text is refused, or a
    // completion is taken in place of it, and before the list drops down,
    // `catchUp` brings the list up to date with its file: the rows added
    // and removed since, and with `true` the rows changed as well, which
    // takes a look at every row of the file (true when the list changed).
    // A typed key is looked for among the rows added first, then among
    // those changed. Empty: what the list holds is all there is.
    // setLookup drops it: set it after the list.
    using CatchUp = std::function<bool(bool everything)>;
    void setCatchUp(CatchUp catchUp) { catchUp_ = std::move(catchUp); }

  signals:
    // The chosen key changed: picked, typed, set, or gone from the model.
    void keyChanged(const QVariant& key);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void indexChanged(int row);
    void typed();
    // The text typed ahead of a completion's offer (its selected rest);
    // empty when nothing is offered.
    QString typedBeforeOffer() const;
    int findKey(const QVariant& key) const;
    void choose(int row);
    void attach();
    // catchUp_(everything), what the box shows kept as it is; true when
    // the list changed.
    bool catchUpKeepingText(bool everything);
    // The columns of the fields asked for, found again whenever the model's
    // columns may have changed (a data set opened after setLookup).
    void resolveColumns();

    QTreeView* list_;
    QAbstractItemModel* empty_;
    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> connections_;
    QString keyField_;
    QStringList listFields_;
    int keyColumn_ = 0;
    QList<int> listColumns_;
    QVariant key_;
    QString unknownText_;
    CatchUp catchUp_;
    bool edited_ = false;
    bool quiet_ = false;
    bool losingCurrent_ = false;
};

}  // namespace widgets
