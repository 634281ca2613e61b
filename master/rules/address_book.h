#pragma once

// The address book: any number of named addresses (Address.AddType) for
// each customer ("C"), vendor ("V") and location ("L"), at most one of
// them marked as the owner's mailing address and at most one as its
// shipping address. The trade documents take the mailing address as the
// billing address and the shipping address as the delivery address
// (MarkedAddress).
//
// Every operation that writes runs in one transaction of its own (or the
// caller's): clearing the other marks and setting the new one happen
// together, so a failure leaves the book as it was and two workstations
// marking at once leave one mark, never two or none.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

struct TAddressOwner {
    QString Type;  // "C", "V" or "L"
    QString ID;    // Contact.ID or Location.LocID
    // Customers and vendors remember their mailing address's type in
    // Contact.AddType; locations do not.
    bool IsContact() const;
};

// The kinds of owner as the address book's "Type :" list shows them.
struct TAddressOwnerKind {
    QString Text;  // "Customer", "Vendor", "Location"
    QString Type;
};
const std::vector<TAddressOwnerKind>& AddressOwnerKinds();

// The owners of kind `type` with their names, as columns ID and Name, by ID.
std::pair<QString, QVariantList> AddressOwnersSql(const QString& type);
// The owner's name (a location's description); nullopt when there is no
// such owner (deleted meanwhile).
std::optional<QString> AddressOwnerName(db::Connection& c, const TAddressOwner& owner);

struct TAddress {
    QString AddType;
    QString Add1;
    QString Add2;
    QString City;
    QString State;
    QString Country;
    QString Zip;
    bool Mailing = false;
    bool Shipping = false;
};

enum class TAddressMark { Mailing, Shipping };

// The owner's address types in the order the table keeps them.
QStringList AddressTypesOf(db::Connection& c, const TAddressOwner& owner);
// The owner's address of type `addType` (letter case ignored).
std::optional<TAddress> FindAddress(db::Connection& c, const TAddressOwner& owner,
                                    const QString& addType);
// The owner's address that carries `mark`, if any.
std::optional<TAddress> MarkedAddress(db::Connection& c, const TAddressOwner& owner,
                                      TAddressMark mark);

// The lines of the address book's memo: the street lines, the zip and the
// city on one line, the state and the country, each only when it is not
// empty after trimming.
QStringList AddressMemoLines(const TAddress& address);

// A mark ticked (`on`) or cleared on the owner's address `addType`: every
// mark of that kind of the owner is cleared, then this one set; a mailing
// mark also becomes the contact's AddType (clearing leaves AddType as it
// is). Ticking an address that is gone raises a stale-row error and
// changes nothing.
void SetAddressMark(db::Connection& c, const TAddressOwner& owner, const QString& addType,
                    TAddressMark mark, bool on);
// Writes the address (added, or over the owner's address of that type);
// a mark it carries is cleared on the owner's other addresses, and a
// mailing mark becomes the contact's AddType. Texts are trimmed.
void SaveAddress(db::Connection& c, const TAddressOwner& owner, const TAddress& address);
// Deletes the owner's address `addType`; the contact's AddType stays.
void DeleteAddress(db::Connection& c, const TAddressOwner& owner, const QString& addType);
