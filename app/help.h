#pragma once

// The help pages, the product's addresses and the desktop's opener
// (browser and mail program) that the about box, the information pane and
// the Help menu use.

#include <QString>
#include <QUrl>

#include <functional>

// Addresses of the product; the home page also marks the information
// pane's link to it.
inline const QString ProductHomePage = QStringLiteral("https://www.valdermok.example/tallivex/");
inline const QString ProductInquiryAddress = QStringLiteral("inquiry@valdermok.example");
inline const QString ProductFeedbackAddress = QStringLiteral("feedback@valdermok.example");

// Hands an address to the desktop: a web page to the browser, "mailto:" to
// the mail program, a local file to its default program. Returns whether
// the desktop took it.
using TDesktopOpener = std::function<bool(const QUrl& url)>;
// Replaces the opener (tests record instead of opening) and returns the
// previous one; an empty opener puts back the desktop's own.
TDesktopOpener SetDesktopOpener(TDesktopOpener opener);
bool OpenOnDesktop(const QUrl& url);

void OpenProductHomePage();
// A new message to `address` in the user's mail program (OpenMailLink).
void OpenMailTo(const QString& address);

// The "Web :" and "Email :" links of the contact, location and company
// cards: the typed address handed to the browser or the mail program as
// os::WebLinkUrl and os::MailLinkUrl allow it; any other text does
// nothing. Returns whether the desktop took it.
bool OpenWebLink(const QString& text);
bool OpenMailLink(const QString& text);

// The first page of the help: Tallivex.html in the help folder.
QString HelpContentsFile();
// Opens the help's first page in the browser, or tells that it is missing
// ("Tallivex.html could not be located.") or that nothing could show it
// (HelpNotOpenedText).
void ShowHelpContents();
QString HelpNotOpenedText(const QString& file);
