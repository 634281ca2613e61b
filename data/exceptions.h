#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// The program's own errors. Database errors arrive as db::DbError; both
// derive from std::exception, and a form that started the work catches
// that, rolls back and shows what().
class EValdermok : public std::runtime_error {
public:
    explicit EValdermok(const QString& message) : EValdermok(0, message) {}
    EValdermok(std::int32_t code, const QString& message)
        : std::runtime_error(message.toStdString()), message_(message), code_(code) {}
    const QString& message() const { return message_; }
    // A number that tells failures of one kind apart (0 when unused).
    std::int32_t Code() const { return code_; }

private:
    QString message_;
    std::int32_t code_ = 0;
};

// Failures of the stock model: postings that find no row to change,
// impossible requests to the inventory routines.
class EInvException : public EValdermok {
public:
    explicit EInvException(const QString& message) : EValdermok(message) {}
};

// Failures of handing a message to the mail program; Code() is the
// failure's number (1 to 7) and message() its text.
class EValdQZN_Mapi : public EValdermok {
public:
    EValdQZN_Mapi(std::int32_t code, const QString& message) : EValdermok(code, message) {}
};
