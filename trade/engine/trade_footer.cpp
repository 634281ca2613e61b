#include "trade/engine/trade_footer.h"

using db::Currency;

void TradeFooter::changed() const {
    if (onChanged) {
        onChanged();
    }
}

void TradeFooter::setCompanyRates(Currency tax1, Currency tax2) {
    companyTax1_ = tax1;
    companyTax2_ = tax2;
}

void TradeFooter::newDocument(bool applyTax1, bool applyTax2) {
    v_ = Values();
    setTaxApplied(1, applyTax1);
    setTaxApplied(2, applyTax2);
    changed();
}

void TradeFooter::load(const Values& stored) {
    v_ = stored;
    changed();
}

void TradeFooter::recomputeNet() {
    v_.net = FooterNet(v_.gross, v_.discount, v_.tax1, v_.tax2, v_.shipping);
}

// Taxes and shipping only move the net, also while the gross is 0.
void TradeFooter::setNetTerm(Currency Values::*term, Currency value) {
    v_.*term = value;
    recomputeNet();
    changed();
}

void TradeFooter::ceDiscChange() {
    // The percentage leads: the amount follows it, and with a zero gross
    // the amount is zero too (ComputeDiscChange).
    if (const auto r = ComputeDiscChange(v_.gross, v_.discPercent, v_.tax1, v_.tax2, v_.shipping)) {
        v_.discount = r->discount;
        v_.net = r->net;
    }
    changed();
}

void TradeFooter::setDiscountPercent(Currency percent) {
    v_.discPercent = percent;
    ceDiscChange();
}

void TradeFooter::setDiscountAmount(Currency amount) {
    v_.discount = amount;
    // With a zero gross there is nothing to take a percentage of: the
    // typed amount stands until the next line change replaces it.
    if (const auto p = DiscountPercentOf(v_.gross, amount)) {
        v_.discPercent = *p;
        recomputeNet();
    }
    changed();
}

void TradeFooter::setTax1(Currency rate) {
    setNetTerm(&Values::tax1, rate);
}

void TradeFooter::setTax2(Currency rate) {
    setNetTerm(&Values::tax2, rate);
}

void TradeFooter::setShippingCost(Currency amount) {
    setNetTerm(&Values::shipping, amount);
}

void TradeFooter::setTaxApplied(int box, bool ticked) {
    if (box == 1) {
        v_.applyTax1 = ticked;
        setTax1(ticked ? companyTax1_ : Currency());
    } else if (box == 2) {
        v_.applyTax2 = ticked;
        setTax2(ticked ? companyTax2_ : Currency());
    } else {
        recomputeNet();
        changed();
    }
}

void TradeFooter::setGrossTotal(Currency value) {
    v_.gross = value;
    changed();
}

void TradeFooter::setNetTotal(Currency value) {
    v_.net = value;
    changed();
}
