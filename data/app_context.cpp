/*
 * Keeps the pointer to the one live AppContext and turns it into references for callers. The
 * registration base sets the pointer on construction and clears it on destruction. Accessors fetch
 * the context through app(), and those for pointer members also pass through required(), so a
 * missing context and an unfilled member abort with different messages.
 */
#include "data/app_context.h"

#include "data/audit_log.h"
#include "data/db_version.h"
#include "data/tdm.h"
#include "data/users.h"

#include <QtGlobal>

namespace {

// A plain pointer: constant-initialised, so nothing runs before main().
AppContext* currentContext = nullptr;

template <typename T>
T& required(const std::unique_ptr<T>& member, const char* name) {
    if (!member) {
        qFatal("%s used before the application context holds it", name);
    }
    return *member;
}

}  // namespace

namespace detail {

AppContextRegistration::AppContextRegistration(AppContext* context) {
    if (currentContext != nullptr) {
        qFatal("a second AppContext was made while one exists");
    }
    currentContext = context;
}

AppContextRegistration::~AppContextRegistration() {
    currentContext = nullptr;
}

}  // namespace detail

AppContext::AppContext() : detail::AppContextRegistration(this) {}

// Defined here because destroying the unique_ptr members needs complete types such as Tdm, which
// the header only forward-declares.
AppContext::~AppContext() = default;

AppContext* AppContext::current() {
    return currentContext;
}

AppContext& app() {
    if (currentContext == nullptr) {
        qFatal("no application context exists");
    }
    return *currentContext;
}

TPaths& AppPaths() {
    return required(app().paths, "AppPaths");
}

TRegEdit& RegSettings() {
    return required(app().settings, "RegSettings");
}

const TDisplayFormats& DisplayFormats() {
    // Held by value, so only the context itself must exist.
    return app().formats;
}

Tdm& dm() {
    return required(app().dm, "dm");
}

TVersion& DBVersion() {
    return required(app().dbVersion, "DBVersion");
}

TUser& CurrentUser() {
    return required(app().currentUser, "CurrentUser");
}

TLog& AuditLog() {
    return required(app().auditLog, "AuditLog");
}
