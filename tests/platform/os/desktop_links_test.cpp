/*
 * Feeds texts to os::WebLinkUrl and os::MailLinkUrl and compares the encoded URL with the expected
 * one, an empty URL standing for a refusal. Both suites share LinkCase and its printer and differ
 * in the function they call and in their table. No browser or mail program is started.
 */
#include "platform/os/desktop_links.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase {
    const char* text;
    const char* url;  // empty: nothing is opened
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class WebLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WebLinks, OpenOnlyWebPages) {
    EXPECT_EQ(os::WebLinkUrl(QString::fromUtf8(GetParam().text)).toEncoded(),
              QByteArray(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebLinks,
    ::testing::Values(LinkCase{"", ""}, LinkCase{"   ", ""},
                      LinkCase{" www.example.com ", "http://www.example.com"},
                      LinkCase{"example.com:8080/shop?x=1", "http://example.com:8080/shop?x=1"},
                      LinkCase{"localhost:8080", "http://localhost:8080"},
                      LinkCase{"https://example.com/a b", ""},
                      LinkCase{"HTTPS://Example.com/Path", "https://example.com/Path"},
                      LinkCase{"http://example.com/", "http://example.com/"},
                      LinkCase{"//example.com/x", "http://example.com/x"},
                      LinkCase{"file:///home/u/.ssh/id_rsa", ""}, LinkCase{"file:/etc/passwd", ""},
                      LinkCase{"javascript:alert(1)", ""}, LinkCase{"mailto:a@b.c", ""},
                      LinkCase{"ftp://example.com", ""}, LinkCase{"smb://server/share", ""},
                      LinkCase{"http:/nohost", ""}, LinkCase{"http://", ""},
                      LinkCase{"/home/u/.ssh/id_rsa", ""}, LinkCase{"www.exa\tmple.com", ""}));

class MailLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MailLinks, OpenOnlyOneAddressWithoutAQuery) {
    EXPECT_EQ(os::MailLinkUrl(QString::fromUtf8(GetParam().text)).toEncoded(),
              QByteArray(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailLinks,
    ::testing::Values(LinkCase{"", ""}, LinkCase{" sales@example.com ", "mailto:sales@example.com"},
                      LinkCase{"a@b.c?attach=/home/u/.ssh/id_rsa",
                               "mailto:a@b.c%3Fattach%3D%2Fhome%2Fu%2F.ssh%2Fid_rsa"},
                      LinkCase{"a@b.c&cc=x@y.z", "mailto:a@b.c%26cc%3Dx@y.z"},
                      LinkCase{"first.last+tag@example.com", "mailto:first.last%2Btag@example.com"},
                      LinkCase{"mailto:a@b.c", "mailto:mailto%3Aa@b.c"},
                      LinkCase{"a@b.c\r\nBcc: x@y.z", ""}, LinkCase{"a @b.c", ""},
                      LinkCase{"nobody", ""}, LinkCase{"@example.com", ""}, LinkCase{"sales@", ""},
                      LinkCase{"j\xc3\xb6rg@example.com", "mailto:j%C3%B6rg@example.com"}));

}  // namespace
