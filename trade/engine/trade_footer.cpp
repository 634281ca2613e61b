#include "trade/engine/trade_footer.h"

using db::Currency;

TradeFooter::TradeFooter(QObject* parent) : QObject(parent) {}

void TradeFooter::setCompanyRates(Currency tax1, Currency tax2) {
    companyTax1_ = tax1;
    companyTax2_ = tax2;
}

void TradeFooter::newDocument(bool applyTax1, bool applyTax2) {
    change([&](Values& v) {
        v = Values();
        applyTax(v, 1, applyTax1);
        applyTax(v, 2, applyTax2);
    });
}

void TradeFooter::load(const Values& stored) {
    v_ = stored;
    emit changed();
}

void TradeFooter::change(const std::function<void(Values&)>& rule) {
    // Worked on a copy: a value that would take an amount beyond the range
    // of money leaves the footer as it was, shown again, and goes on to
    // whoever changed the value.
    Values next = v_;
    try {
        rule(next);
    } catch (const db::CurrencyRangeError&) {
        emit changed();
        throw;
    }
    v_ = next;
    emit changed();
}

void TradeFooter::recomputeNet(Values& v) {
    v.net = FooterNet(v.gross, v.discount, v.tax1, v.tax2, v.shipping);
}

void TradeFooter::discChange(Values& v) {
    // The percentage leads: the amount follows it, and with a zero gross
    // the amount is zero too (ComputeDiscChange).
    if (const auto r = ComputeDiscChange(v.gross, v.discPercent, v.tax1, v.tax2, v.shipping)) {
        v.discount = r->discount;
        v.net = r->net;
    }
}

void TradeFooter::ceDiscChange() {
    change([](Values& v) { discChange(v); });
}

void TradeFooter::setDiscountPercent(Currency percent) {
    change([&](Values& v) {
        v.discPercent = percent;
        discChange(v);
    });
}

void TradeFooter::setDiscountAmount(Currency amount) {
    change([&](Values& v) {
        v.discount = HeaderDiscountAmount(amount);
        // With a zero gross there is nothing to take a percentage of: the
        // typed amount stands until the next line change replaces it.
        if (const auto p = DiscountPercentOf(v.gross, v.discount)) {
            v.discPercent = *p;
            recomputeNet(v);
        }
    });
}

void TradeFooter::setTax1(Currency rate) {
    change([&](Values& v) {
        v.tax1 = rate;
        recomputeNet(v);
    });
}

void TradeFooter::setTax2(Currency rate) {
    change([&](Values& v) {
        v.tax2 = rate;
        recomputeNet(v);
    });
}

void TradeFooter::setShippingCost(Currency amount) {
    change([&](Values& v) {
        v.shipping = amount;
        recomputeNet(v);
    });
}

void TradeFooter::applyTax(Values& v, int box, bool ticked) const {
    if (box == 1) {
        v.applyTax1 = ticked;
        v.tax1 = ticked ? companyTax1_ : Currency();
    } else if (box == 2) {
        v.applyTax2 = ticked;
        v.tax2 = ticked ? companyTax2_ : Currency();
    }
    // Taxes move the net whatever the gross, and a sender that is neither
    // box only recomputes it.
    recomputeNet(v);
}

void TradeFooter::setTaxApplied(int box, bool ticked) {
    change([&](Values& v) { applyTax(v, box, ticked); });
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
