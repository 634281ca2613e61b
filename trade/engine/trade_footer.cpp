#include "trade/engine/trade_footer.h"

using db::Currency;

TradeFooter::TradeFooter(QObject* parent) : QObject(parent) {}

void TradeFooter::setCompanyRates(Currency tax1, Currency tax2) {
    companyTax1_ = tax1;
    companyTax2_ = tax2;
}

void TradeFooter::newDocument(bool applyTax1, bool applyTax2) {
    v_ = Values();
    applyTax(1, applyTax1);
    applyTax(2, applyTax2);
    emit changed();
}

void TradeFooter::load(const Values& stored) {
    v_ = stored;
    emit changed();
}

void TradeFooter::recomputeNet() {
    v_.net = FooterNet(v_.gross, v_.discount, v_.tax1, v_.tax2, v_.shipping);
}

void TradeFooter::discChange() {
    // The percentage leads: the amount follows it, and with a zero gross
    // the amount is zero too (ComputeDiscChange).
    if (const auto r = ComputeDiscChange(v_.gross, v_.discPercent, v_.tax1, v_.tax2, v_.shipping)) {
        v_.discount = r->discount;
        v_.net = r->net;
    }
}

void TradeFooter::ceDiscChange() {
    discChange();
    emit changed();
}

void TradeFooter::setDiscountPercent(Currency percent) {
    v_.discPercent = percent;
    discChange();
    emit changed();
}

void TradeFooter::setDiscountAmount(Currency amount) {
    v_.discount = amount;
    // With a zero gross there is nothing to take a percentage of: the
    // typed amount stands until the next line change replaces it.
    if (const auto p = DiscountPercentOf(v_.gross, amount)) {
        v_.discPercent = *p;
        recomputeNet();
    }
    emit changed();
}

void TradeFooter::setTax1(Currency rate) {
    v_.tax1 = rate;
    recomputeNet();
    emit changed();
}

void TradeFooter::setTax2(Currency rate) {
    v_.tax2 = rate;
    recomputeNet();
    emit changed();
}

void TradeFooter::setShippingCost(Currency amount) {
    v_.shipping = amount;
    recomputeNet();
    emit changed();
}

void TradeFooter::applyTax(int box, bool ticked) {
    if (box == 1) {
        v_.applyTax1 = ticked;
        v_.tax1 = ticked ? companyTax1_ : Currency();
    } else if (box == 2) {
        v_.applyTax2 = ticked;
        v_.tax2 = ticked ? companyTax2_ : Currency();
    }
    // Taxes move the net whatever the gross, and a sender that is neither
    // box only recomputes it.
    recomputeNet();
}

void TradeFooter::setTaxApplied(int box, bool ticked) {
    applyTax(box, ticked);
    emit changed();
}

bool TradeFooter::taxRateEditable(int box) const {
    return box == 1 ? v_.applyTax1 : box == 2 ? v_.applyTax2 : false;
}

void TradeFooter::setGrossTotal(Currency value) {
    v_.gross = value;
    emit changed();
}

void TradeFooter::setNetTotal(Currency value) {
    v_.net = value;
    emit changed();
}
