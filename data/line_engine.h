#pragma once

// The line buffer of the document being entered and the handlers that fill
// and price its lines: every document form enters its lines here, and the
// handlers keep each line's amounts and the form's footer current. The
// buffer lives in memory only; the save routines copy its lines into the
// document's own tables.

#include "data/footer.h"
#include "data/unit_choice.h"
#include "platform/db/dataset.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

class TLineEngine : public QObject {
    Q_OBJECT
  public:
    // What the engine needs of the main window: the active module's number
    // and, for document modules, the form's footer.
    struct Host {
        std::function<int()> activeModule;
        std::function<IDocumentFooter*()> activeFooter;
        // Tells the user why a line was not priced with a stored discount
        // (one below 0 or above 100): called while the line's field
        // changes, so the message is to be shown once that is done.
        std::function<void(const QString&)> tell;
    };

    explicit TLineEngine(QObject* parent = nullptr);
    ~TLineEngine() override;

    // The company file, from which items, units, prices and the default
    // location are read.
    void setConnection(db::Connection* company) { company_ = company; }
    void setHost(Host host) { host_ = std::move(host); }

    // The buffer: a data set of the columns of DocumentDetails, held in
    // memory. clear() opens it empty (or empties it).
    db::DataSet tblDocDetails;
    void clear();

    // Set by the document forms.
    int NextLineNo = 0;
    int PriceLevel = 0;        // 0 none, 1 to 4 the contact's price schedule column
    QString PriceContactType;  // "C" or "V"
    QString PriceContactID;
    bool OffsetMode = false;

    // Field-change handlers of the buffer, under the names the forms know.
    void tblDocDetailsItemIDChange();
    void tblDocDetailsLocIDChange();
    void tblDocDetailsQtyChange();
    void tblDocDetailsUOMChange();
    void tblDocDetailsUPriceChange();  // also Discount and Tax
    void tblDocDetailsExtPriceChange();
    // Row events.
    void tblDocDetailsBeforeInsert();
    void tblDocDetailsNewRecord();
    void tblDocDetailsAfterPost();
    void tblDocDetailsAfterScroll();
    void tblDocDetailsAfterDelete();
    // Text of the unit column: the unit found among the item's
    // conversions, or the line's own unit when none matches.
    QString tblDocDetailsProductUOMGetText(const QString& lookupText) const;

    // The fields whose handlers the forms detach around bulk fills.
    static const QStringList& handlerFields();
    // Puts the engine's own handler back on a field (after a detach).
    void attachHandler(const QString& field);
    void detachHandler(const QString& field);

    // Units offered for the current line (its item's conversions).
    const std::vector<UnitChoice>& unitChoices() const { return units_; }
    // Sum of ExtPrice over every line, the current one as being edited.
    db::Currency linesTotal() const;
    // True when the current line's amounts are on the cost side (receipts,
    // purchase orders, opening balances, vendor credit and debit notes).
    bool costSide() const;

    // Line formulas, each rounded once to four decimals, half to even.
    static db::Currency extPrice(db::Currency uPrice, double qty, db::Currency discount,
                                 db::Currency tax);
    static db::Currency discountAmount(db::Currency uPrice, double qty, db::Currency discount);

  signals:
    // The units offered (unitChoices) are others now: another item on the
    // line, another line, or none.
    void unitChoicesChanged();

  private:
    struct Item;
    class Detached;
    // An amount of the current line, `name`d in the refusal (as
    // EAmountBeyondRange) when it is beyond the range of money.
    db::Currency lineAmount(const char* name, const std::function<db::Currency()>& compute) const;
    // Discount$ and ExtPrice of the current line at unit price `u` and
    // quantity `q`; both are computed before either is written.
    void setLineAmounts(db::Currency u, double q);
    void applyFooter(IDocumentFooter& footer, int module, db::Currency total, bool afterDelete);
    bool readItem(const QString& itemId, Item* item) const;
    QString defaultLocation() const;
    enum class Scheduled { NoRow, NoLevel, Found };
    Scheduled readScheduledPrice(const QString& locId, const QString& itemId, db::Currency* price,
                                 db::Currency* discount) const;
    // Prices the line from the contact's price schedule row at the line's
    // location, or from the item's own price side when there is none.
    void applyPrice(const Item& item);
    void loadUnits(const QString& baseUnit);
    void setUnits(std::vector<UnitChoice> units);
    void setPriceFromItemSide(const Item& item);
    // The stored `discount` a line is priced with, or 0 when `refusal`
    // says why it cannot be taken (the user is told).
    db::Currency discountTaken(db::Currency discount, const std::optional<QString>& refusal) const;
    void updateFooter(bool afterDelete);
    int activeModule() const;
    void set(const char* field, const QVariant& value);
    db::Currency money(const char* field) const;

    db::Connection* company_ = nullptr;
    Host host_;
    std::vector<UnitChoice> units_;
};
