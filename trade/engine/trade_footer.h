#pragma once

// The footer of a trade document without its edits: gross, discount as a
// percentage and as an amount, two taxes, shipping and net, with the rules
// that keep them consistent while the user or the line engine changes one.
// The form's edits show these values and call the setters; the line engine
// reaches it as the IDocumentFooter of the active document.

#include "data/footer.h"

#include <functional>

class TradeFooter : public IDocumentFooter {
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

    // Called after any value changed; the edits refresh from values().
    std::function<void()> onChanged;

    const Values& values() const { return v_; }

    // The company's rates, which a ticked tax box takes.
    void setCompanyRates(db::Currency tax1, db::Currency tax2);

    // New: every value 0, then the boxes ticked as the company says, each
    // taking its rate.
    void newDocument(bool applyTax1, bool applyTax2);
    // Showing a saved document: the stored values exactly, nothing derived
    // from whatever was shown before.
    void load(const Values& stored);

    // The edits' changes.
    void setDiscountPercent(db::Currency percent);  // the percentage leads
    void setDiscountAmount(db::Currency amount);    // the amount sets the percentage
    void setTax1(db::Currency rate);
    void setTax2(db::Currency rate);
    void setShippingCost(db::Currency amount);
    // A tax box ticked or cleared (box 1 or 2).
    void setTaxApplied(int box, bool ticked);

    // IDocumentFooter, for the line engine.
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

  private:
    void recomputeNet();
    void changed() const;
    void setNetTerm(db::Currency Values::*term, db::Currency value);

    Values v_;
    db::Currency companyTax1_, companyTax2_;
};
