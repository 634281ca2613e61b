#pragma once

// The name dialog's composition of a person's name.

#include <QString>

struct TPersonName {
    QString Title;
    QString First;
    QString Middle;
    QString Last;
    QString Suffix;
};

// The five parts trimmed and joined by one blank each, in the order title,
// first, middle, last, suffix, and the whole trimmed: an empty part inside
// keeps the blanks on both sides of it ("John  Smith" without a middle
// name), empty parts at either end leave none.
QString ComposeName(const TPersonName& name);
