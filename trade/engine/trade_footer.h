#pragma once

// The footer of a trade document without its edits: gross, discount as a
// percentage and as an amount, two taxes, shipping and net, with the rules
// that keep them consistent while the user or the line engine changes one.
//
// How a form binds it:
//   - each edit's valueChanged calls the setter of its value below
//     (ceDisc -> setDiscountPercent, ceDiscount -> setDiscountAmount,
//     ceTax1/ceTax2/ceShpCost -> setTax1/setTax2/setShippingCost, a tax
//     box's click -> setTaxApplied);
//   - changed() tells the form to show values() again: it writes every
//     edit with the edit's own signal blocked, so showing a value never
//     runs a rule a second time, and it gives the rate edits the state of
//     taxRateEditable();
//   - the form is the line engine's IDocumentFooter by forwarding the
//     interface to this object (or hands this object out where the engine
//     asks for the footer).
// Every value the model computes is rounded once, half to even, to whole
// ten-thousandths (data/footer.h); the edits show it unchanged. A change
// that would take an amount beyond the range of money leaves every value as
// it was (changed() is still sent, to show them again) and raises
// db::CurrencyRangeError to the caller.
//
// Details loads a stored footer through load(), which derives nothing;
// code that must write several values without the form refreshing in
// between blocks this object's signals (QSignalBlocker) and refreshes once
// afterwards.

#include "data/footer.h"

#include <QObject>

#include <functional>

class TradeFooter : public QObject, public IDocumentFooter {
    Q_OBJECT
  public:
    // What a document stores of its footer and what showing it writes back.
    struct Values {
        db::Currency gross;        // ceGrossTotal
        db::Currency discPercent;  // ceDisc
        db::Currency discount;     // ceDiscount, negative for a discount
        bool applyTax1 = false;    // chkTax1
        bool applyTax2 = false;    // chkTax2
        db::Currency tax1;         // ceTax1, percent; 0 while its box is clear
        db::Currency tax2;         // ceTax2
        db::Currency shipping;     // ceShpCost
        db::Currency net;          // ceNetTotal
        bool operator==(const Values&) const = default;
    };

    explicit TradeFooter(QObject* parent = nullptr);

    const Values& values() const { return v_; }

    // The company's rates, which a ticked tax box takes.
    void setCompanyRates(db::Currency tax1, db::Currency tax2);

    // New: every value 0, then the boxes ticked as the company says, each
    // taking its rate.
    void newDocument(bool applyTax1, bool applyTax2);
    // Showing a saved document: the stored values exactly, nothing derived
    // from whatever was shown before (the handlers stay detached).
    void load(const Values& stored);

    // ---- the four handlers
    // ceDiscChange: the percentage leads; the amount and the net follow it
    // (a zero gross gives a zero amount and the net of shipping alone).
    void setDiscountPercent(db::Currency percent);
    // ceDiscountChange: the typed amount sets the percentage, which leads
    // from then on; at a zero gross the amount stands and nothing else
    // moves until the next line change. An amount typed without its sign
    // is the discount it names (HeaderDiscountAmount).
    void setDiscountAmount(db::Currency amount);
    // ceTax1Change: a rate or the shipping moves the net, also at gross 0.
    void setTax1(db::Currency rate);
    void setTax2(db::Currency rate);
    void setShippingCost(db::Currency amount);
    // chkTax1Click for box 1 or 2: ticked takes the company's rate,
    // cleared sets 0; either way the net follows. Any other box only
    // recomputes the net.
    void setTaxApplied(int box, bool ticked);

    // The tax box rule for the rate edits: editable, white and a tab stop
    // while the box (1 or 2) is ticked; read-only, silver and out of the
    // tab order while it is clear.
    bool taxRateEditable(int box) const;

    // ---- IDocumentFooter, for the line engine
    db::Currency grossTotal() const override { return v_.gross; }
    void setGrossTotal(db::Currency value) override;
    db::Currency discount() const override { return v_.discount; }
    db::Currency tax1() const override { return v_.tax1; }
    db::Currency tax2() const override { return v_.tax2; }
    db::Currency shippingCost() const override { return v_.shipping; }
    db::Currency netTotal() const override { return v_.net; }
    void setNetTotal(db::Currency value) override;
    db::Currency discountPercent() const override { return v_.discPercent; }
    void ceDiscChange() override;

  signals:
    // Sent once after each call above that may have changed a value.
    void changed();

  private:
    // Runs a rule on a copy of the values and keeps the copy when it ends.
    void change(const std::function<void(Values&)>& rule);
    static void recomputeNet(Values& v);
    static void discChange(Values& v);
    void applyTax(Values& v, int box, bool ticked) const;

    Values v_;
    db::Currency companyTax1_, companyTax2_;
};
