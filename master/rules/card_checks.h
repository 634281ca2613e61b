#pragma once

// The checks every master card starts with, in their order: a key that is
// not empty after trimming, a key without a character FindIllegalIDChar
// refuses, and a name (or description) that is not empty after trimming.

#include <QString>

enum class TCardField { None, ID, Name, Discount };

struct TCardCheck {
    QString Message;  // empty: the card passes
    TCardField Field = TCardField::None;
    bool Passed() const { return Message.isEmpty(); }
};

// `noun` names the record in the messages ("customer": "Please enter a
// unique customer ID."), `nameWord` its name ("name": "Please enter a
// proper customer name.").
TCardCheck CheckIdAndName(const QString& noun, const QString& nameWord, const QString& id,
                          const QString& name);
