/*
 * Reads and writes Address rows, which are identified by owner type, owner ID and address type.
 * The lookups share one column list and one row reader. Setting a mark and saving an address
 * follow the same path inside a transaction guard: clear the owner's marks of that kind, write the
 * row, then copy a mailing address's type to the contact. Owner type and ID are bound as given,
 * while address types are trimmed before they reach the SQL.
 */
#include "master/rules/address_book.h"

#include "platform/db/connection.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Placeholders cannot stand for column names, so the name is put into the SQL text; it comes from
// the enum and not from user input.
QString markColumn(TAddressMark mark) {
    return mark == TAddressMark::Mailing ? S("Mailing") : S("Shipping");
}

// The order of the columns must match the indexes in readAddress: Zip is seventh here and value(6)
// there.
const QString kColumns =
    S("AddType, Add1, Add2, City, State, Country, Zip, Mailing, Shipping FROM Address");

TAddress readAddress(const db::Statement& st) {
    TAddress a;
    a.AddType = st.value(0).toString();
    a.Add1 = st.value(1).toString();
    a.Add2 = st.value(2).toString();
    a.City = st.value(3).toString();
    a.State = st.value(4).toString();
    a.Country = st.value(5).toString();
    a.Zip = st.value(6).toString();
    a.Mailing = st.value(7).toBool();
    a.Shipping = st.value(8).toBool();
    return a;
}

// `where` becomes part of the SQL text and needs one "?" for each entry of `values`, in the same
// order. There is no ORDER BY, so if several rows match, the database decides which one is
// returned.
std::optional<TAddress> firstAddress(db::Connection& c, const QString& where,
                                     const QVariantList& values) {
    db::Statement st(c, S("SELECT %1 WHERE %2").arg(kColumns, where));
    st.bindAll(values);
    if (st.next()) {
        return readAddress(st);
    }
    return std::nullopt;
}

// Clears `mark` on every address of the owner; then the caller sets it on one.
void clearMarks(db::Connection& c, const TAddressOwner& owner, TAddressMark mark) {
    // Both %1 take the same column. The last condition leaves rows without the mark untouched.
    c.exec(
        S("UPDATE Address SET %1 = 0 WHERE Type = ? AND ID = ? AND %1 <> 0").arg(markColumn(mark)),
        {owner.Type, owner.ID});
}

// Does nothing for a location. Call it within the transaction that writes the mark, so that
// Contact and Address change together.
void rememberMailing(db::Connection& c, const TAddressOwner& owner, const QString& addType) {
    if (owner.IsContact()) {
        c.exec(S("UPDATE Contact SET AddType = ? WHERE Type = ? AND ID = ?"),
               {addType, owner.Type, owner.ID});
    }
}

}  // namespace

bool TAddressOwner::IsContact() const {
    return Type == QLatin1String("C") || Type == QLatin1String("V");
}

const std::vector<TAddressOwnerKind>& AddressOwnerKinds() {
    static const std::vector<TAddressOwnerKind> kinds{
        {S("Customer"), S("C")}, {S("Vendor"), S("V")}, {S("Location"), S("L")}};
    return kinds;
}

std::pair<QString, QVariantList> AddressOwnersSql(const QString& type) {
    if (type == QLatin1String("L")) {
        return {S("SELECT LocID AS ID, LocDesc AS Name FROM Location ORDER BY LocID"), {}};
    }
    // Every type other than "L" lands here and is bound as the one value; the location query has
    // no placeholder and so gets an empty list.
    return {S("SELECT ID, Name FROM Contact WHERE Type = ? ORDER BY ID"), {type}};
}

std::optional<QString> AddressOwnerName(db::Connection& c, const TAddressOwner& owner) {
    // Both queries take type and ID in the same order, so one bindAll serves either. `? = 'L'`
    // uses up the type and also rejects unknown ones: "X" finds no location and gives nullopt.
    db::Statement st(c, owner.IsContact()
                            ? S("SELECT Name FROM Contact WHERE Type = ? AND ID = ?")
                            : S("SELECT LocDesc FROM Location WHERE ? = 'L' AND LocID = ?"));
    st.bindAll({owner.Type, owner.ID});
    if (st.next()) {
        return st.value(0).toString();
    }
    return std::nullopt;
}

QStringList AddressTypesOf(db::Connection& c, const TAddressOwner& owner) {
    QStringList types;
    db::Statement st(c, S("SELECT AddType FROM Address WHERE Type = ? AND ID = ?"));
    st.bindAll({owner.Type, owner.ID});
    while (st.next()) {
        types << st.value(0).toString();
    }
    return types;
}

std::optional<TAddress> FindAddress(db::Connection& c, const TAddressOwner& owner,
                                    const QString& addType) {
    return firstAddress(c, S("Type = ? AND ID = ? AND AddType = ?"),
                        {owner.Type, owner.ID, addType.trimmed()});
}

std::optional<TAddress> MarkedAddress(db::Connection& c, const TAddressOwner& owner,
                                      TAddressMark mark) {
    return firstAddress(c, S("Type = ? AND ID = ? AND %1 <> 0").arg(markColumn(mark)),
                        {owner.Type, owner.ID});
}

QStringList AddressMemoLines(const TAddress& address) {
    // The outer trim removes the joining space when one part is empty: "10115" and "Berlin" give
    // "10115 Berlin", an empty zip gives "Berlin", and two empty parts give an empty line, which
    // is dropped.
    const QString lines[] = {
        address.Add1.trimmed(),
        address.Add2.trimmed(),
        (address.Zip.trimmed() + QLatin1Char(' ') + address.City.trimmed()).trimmed(),
        address.State.trimmed(),
        address.Country.trimmed(),
    };
    QStringList memo;
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            memo << line;
        }
    }
    return memo;
}

// With `on` false `addType` plays no part: whichever address of the owner carries the mark loses
// it.
void SetAddressMark(db::Connection& c, const TAddressOwner& owner, const QString& addType,
                    TAddressMark mark, bool on) {
    const QString type = addType.trimmed();
    db::TransactionGuard transaction(c);
    clearMarks(c, owner, mark);
    if (on) {
        const int marked =
            c.exec(S("UPDATE Address SET %1 = 1 WHERE Type = ? AND ID = ? AND AddType = ?")
                       .arg(markColumn(mark)),
                   {owner.Type, owner.ID, type});
        // No updated row means the address is gone. Throwing before commit() keeps the marks
        // cleared above from being lost.
        if (marked != 1) {
            throw db::DbError(db::ErrorKind::StaleRow, db::staleRowText());
        }
        if (mark == TAddressMark::Mailing) {
            rememberMailing(c, owner, type);
        }
    }
    transaction.commit();
}

void SaveAddress(db::Connection& c, const TAddressOwner& owner, const TAddress& address) {
    const QString type = address.AddType.trimmed();
    db::TransactionGuard transaction(c);
    // Clearing must come before the insert, or it would wipe the mark just written. An address
    // saved without a mark leaves the marks of the other addresses alone.
    if (address.Mailing) {
        clearMarks(c, owner, TAddressMark::Mailing);
    }
    if (address.Shipping) {
        clearMarks(c, owner, TAddressMark::Shipping);
    }
    // Adds the row or overwrites the one with the same key; the ON CONFLICT clause needs a unique
    // index on exactly these three columns. AddType is rewritten too, so a key that matches in
    // another letter case takes the new spelling.
    c.exec(S("INSERT INTO Address (Type, ID, AddType, Add1, Add2, City, State, Country, Zip, "
             "Mailing, Shipping) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (Type, ID, "
             "AddType) DO UPDATE SET AddType = excluded.AddType, Add1 = excluded.Add1, Add2 = "
             "excluded.Add2, City = excluded.City, State = excluded.State, Country = "
             "excluded.Country, Zip = excluded.Zip, Mailing = excluded.Mailing, Shipping = "
             "excluded.Shipping"),
           {owner.Type, owner.ID, type, address.Add1.trimmed(), address.Add2.trimmed(),
            address.City.trimmed(), address.State.trimmed(), address.Country.trimmed(),
            address.Zip.trimmed(), address.Mailing, address.Shipping});
    if (address.Mailing) {
        rememberMailing(c, owner, type);
    }
    transaction.commit();
}

// The row count is not looked at, so deleting an address that is already gone passes silently.
void DeleteAddress(db::Connection& c, const TAddressOwner& owner, const QString& addType) {
    c.exec(S("DELETE FROM Address WHERE Type = ? AND ID = ? AND AddType = ?"),
           {owner.Type, owner.ID, addType.trimmed()});
}
