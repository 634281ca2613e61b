#pragma once

#include <QString>

// A unit a line's item can be entered in, with its factor (units of it in
// one base unit of the item).
struct UnitChoice {
    QString uom;
    double factor = 1;
};
