#pragma once

// A small company for the cross-tab summaries: two customers in two
// regions, a vendor, and documents of every kind.

#include <QString>

namespace crosstabtest {

// Invoices: North/C01 by ANN 100.00 (January) and 250.50 (February, voided:
// the summaries count voided documents); South/C02 by BOB 1,234.50
// (January) and -20.00 (March). Totals: North 350.50, South 1,214.50,
// everything 1,565.00 in 4 documents.
inline QString FixtureSql() {
    return QStringLiteral(R"(
INSERT INTO Contact (Type, ID, Name, BussType, Region) VALUES
  ('C', 'C01', 'Alpha Stores', 'Retail', 'North'),
  ('C', 'C02', 'Beta Trading', 'Wholesale', 'South'),
  ('V', 'V01', 'Gamma Supplies', 'Maker', 'East');
INSERT OR IGNORE INTO Location (LocID, LocDesc) VALUES ('MAIN', 'Main store');
INSERT INTO UOM (UOMID) VALUES ('PC');
INSERT INTO Item (ItemID, ItemDesc, UOM) VALUES ('KIT', 'Assembled kit', 'PC');
INSERT INTO Invoice (DocNo, Type, ID, TranDate, Status, SlsPerson, NetTotal, GrossTotal, Voided) VALUES
  (1, 'C', 'C01', '2002-01-15', 'Open', 'ANN', 100, 100, 0),
  (2, 'C', 'C01', '2002-02-10', 'Open', 'ANN', 250.5, 250.5, 1),
  (3, 'C', 'C02', '2002-01-20', 'Paid', 'BOB', 1234.5, 1234.5, 0),
  (4, 'C', 'C02', '2002-03-05', 'Paid', 'BOB', -20, -20, 0);
INSERT INTO Quotation (DocNo, Type, ID, TranDate, SlsPerson, NetTotal) VALUES
  (1, 'C', 'C01', '2002-01-15', 'ANN', 10), (2, 'C', 'C02', '2002-02-15', 'BOB', 20);
INSERT INTO Sales (DocNo, Type, ID, TranDate, SlsPerson, NetTotal) VALUES
  (1, 'C', 'C01', '2002-01-15', 'ANN', 10), (2, 'C', 'C02', '2002-02-15', 'BOB', 20);
INSERT INTO DO (DocNo, Type, ID, TranDate, SlsPerson) VALUES
  (1, 'C', 'C01', '2002-01-15', 'ANN'), (2, 'C', 'C02', '2002-02-15', 'BOB');
INSERT INTO CashOrder (DocNo, Type, ID, TranDate, SlsPerson, NetTotal) VALUES
  (1, 'C', 'C01', '2002-01-15', 'ANN', 10), (2, 'C', 'C02', '2002-02-15', 'BOB', 20),
  (3, 'C', 'C02', '2002-02-16', 'BOB', 5);
INSERT INTO Purchase (DocNo, Type, ID, TranDate, SlsPerson, NetTotal) VALUES
  (1, 'V', 'V01', '2002-01-15', 'ANN', 30);
INSERT INTO CN (DocNo, Type, ID, TranDate, SlsPerson, NetTotal) VALUES
  (1, 'C', 'C01', '2002-01-15', 'ANN', 5), (2, 'V', 'V01', '2002-04-01', 'BOB', 6);
INSERT INTO DN (DocNo, Type, ID, TranDate, SlsPerson, NetTotal) VALUES
  (1, 'C', 'C02', '2002-01-15', 'ANN', 7);
INSERT INTO Receive (DocNo, Type, ID, TranDate, Status, NetTotal) VALUES
  (1, 'V', 'V01', '2002-05-01', 'Posted', 40);
INSERT INTO Issue (DocNo, Type, ID, TranDate, Status) VALUES
  (1, 'C', 'C01', '2002-05-02', 'Posted');
INSERT INTO Transfer (DocNo, TranDate, Status, LocFrom, LocTo) VALUES
  (1, '2002-06-01', 'Posted', 'MAIN', 'SHOP');
INSERT INTO BOM (BOMID, ItemID, ItemDesc, LocID, "Date", Status, TotalCost) VALUES
  ('B1', 'KIT', 'Assembled kit', 'MAIN', '2002-07-01', 'Posted', 12.5);
INSERT INTO OpeningBalance (DocNo, Type, ID, TranDate, Status, NetTotal) VALUES
  (1, 'V', 'V01', '2001-12-31', 'Posted', 500), (2, 'C', 'C01', '2002-01-01', 'Posted', 70);
INSERT INTO Adjustment (AdjustID, AdjDate, Status) VALUES (1, '2002-08-01', 'Posted');
INSERT INTO WriteOff (WriteOffID, WriteOffDate, Status) VALUES (1, '2002-09-01', 'Posted');
)");
}

}  // namespace crosstabtest
