#pragma once

// The addresses a user types into "Web :" and "Email :" boxes (a contact's,
// a location's, the company's) turned into what the desktop may be handed.
// The texts come from a shared company file, so another workstation wrote
// them: a web address opens only as a page in the browser (http or https),
// and a mail address only as a new message to that one address, never
// with a query ("?attach=...") or another scheme that the desktop would
// give to whatever program it registers for it.

#include <QString>
#include <QUrl>

namespace os {

// The web page of `text`: http and https addresses as they are, an address
// without a scheme ("www.example.com", "example.com:8080/x") as http. An
// empty QUrl for an empty text, another scheme (file:, javascript:,
// mailto:, ...) or an address without a host.
QUrl WebLinkUrl(const QString& text);

// "mailto:" and the address of `text`, percent-encoded so that nothing in
// it can become a header or a query. An empty QUrl for a text that is no
// single address (empty, no "@" between two parts, blanks or control
// characters inside).
QUrl MailLinkUrl(const QString& text);

}  // namespace os
