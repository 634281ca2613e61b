#pragma once

// The rules of customers and vendors: two kinds of one table (Contact,
// keyed by Type and ID) that differ only in the points of TContactKind.
// The card's checks, the save and delete through the maintenance frame
// (a new contact gets a PriceSchedule row for every item at every
// location; a key change takes its price rows and addresses along), the
// quick add and the search.

#include "master/rules/card_checks.h"
#include "master/rules/maintenance_frame.h"
#include "platform/db/currency.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

namespace db {
class DataSet;
}

struct TContactKind {
    QString Type;  // Contact.Type: "C" or "V"
    QString Noun;  // "customer" or "vendor", as the messages name it
    const TMaintenanceMember* Member = nullptr;
    bool WritesBankID = false;  // vendors keep a bank ID; a customer's is left as it is
    bool KeepsHold = false;     // customers can be on hold; a vendor's Hold is written false
};

namespace ContactKind {
const TContactKind& Customer();
const TContactKind& Vendor();
}  // namespace ContactKind

// "Default", "Schedule 1" .. "Schedule 4": Contact.PriceSchedule is the index.
const QStringList& PriceScheduleNames();

// One contact as the card (or a quick dialog) gives it; the column names.
struct TContactCard {
    QString ID;
    QString Name;
    bool Hold = false;
    db::Currency CreditLimit;
    db::Currency Discount;
    int PriceSchedule = 0;
    QString BankID;
    QString Terms;
    QString BussType;
    QString SalesPerson;
    QString Region;
    QString Shipment;
    QString Phone1;
    QString Phone2;
    QString Fax;
    QString Contact;  // the contact person
    QString Email;
    QString Web;
};

// The ID and the name, with the kind's messages, then the discount: a
// Discount % below 0 or above 100 (one stored before the card refused it,
// or by another program) is not saved.
TCardCheck CheckContactCard(const TContactKind& kind, const TContactCard& card);

// Saves the card as a new contact of `kind` with its price rows (the
// kind's added event), or over the current row of `tblContact` (edited
// event); a changed ID, a change of letter case included, moves its price
// rows and addresses and is refused while documents name the contact.
void SaveContact(const TMaintenanceWork& work, const TContactKind& kind, db::DataSet& tblContact,
                 const TContactCard& card, bool New);
// Deletes the current row of `tblContact` with its addresses and price
// rows (deleted event); refused with nothing deleted while documents name it.
void DeleteContact(const TMaintenanceWork& work, const TContactKind& kind, db::DataSet& tblContact);

// What the quick dialogs ask for; every other column as a new contact
// without them.
TContactCard QuickContactCard(const QString& ID, const QString& Name, int PriceSchedule);

// The search of the contact modules: contacts of the kind; each criterion
// that is not empty after trimming is compared for equality (no pattern),
// in the order business type, region, terms, sales person, ID, then the
// price schedule (-1: any). Every column, by ID.
struct TContactSearch {
    QString BussType;
    QString Region;
    QString Terms;
    QString SalesPerson;
    QString ID;
    int PriceSchedule = -1;
};
std::pair<QString, QVariantList> ContactSearchSql(const TContactKind& kind,
                                                  const TContactSearch& search);
