// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Reasons.h"

#include <array>
#include <iterator>

namespace quarvel::reasons {
namespace {

using R = Reason;

// clang-format off
constexpr std::array kReasons{
    Entry{R::NoRoute, "no network route: checks wait until one appears (%1)", {"WHY"}},
    Entry{R::RouteAgain, "a network route is there again (%1): checks go on", {"WHY"}},
    Entry{R::NoDocument, "the server answered with a page that holds no info document (a login "
                         "page?): HTTP %1 %2, %3 bytes", {"CODE", "PHRASE", "N"}},
    Entry{R::Busy, "another request is still running", {}},
    Entry{R::NotHttp, "%1 is not an http or https address", {"ADDRESS"}},
    Entry{R::ConnectTimedOut, "timed out after %1 s connecting to %2", {"SECONDS", "HOST:PORT"}},
    Entry{R::ProxyConnectTimedOut, "timed out after %1 s connecting through %2",
          {"SECONDS", "PROXY"}},
    Entry{R::TimedOutInAll, "timed out after %1 s in all", {"SECONDS"}},
    Entry{R::TimedOutWaiting, "timed out after %1 s waiting for data", {"SECONDS"}},
    Entry{R::NoTls, "TLS is not available on this system", {}},
    Entry{R::LookupFailed, "the name lookup of %1 failed (%2)", {"HOST", "WHY"}},
    Entry{R::ProxyLookupFailed, "the name lookup of %1 failed (%2)", {"PROXY", "WHY"}},
    Entry{R::LookupTimedOut, "the name lookup of %1 did not answer within %2 s",
          {"HOST", "SECONDS"}},
    Entry{R::ProxyLookupTimedOut, "the name lookup of %1 did not answer within %2 s",
          {"PROXY", "SECONDS"}},
    Entry{R::LookupTimedOutInAll, "the name lookup of %1 did not answer within the request's %2 s "
                                  "in all", {"HOST", "SECONDS"}},
    Entry{R::ProxyLookupTimedOutInAll, "the name lookup of %1 did not answer within the request's "
                                       "%2 s in all", {"PROXY", "SECONDS"}},
    Entry{R::ConnectionRefused, "the connection to %1 was refused", {"HOST:PORT"}},
    Entry{R::ProxyConnectionRefused, "the connection to %1 was refused", {"PROXY"}},
    Entry{R::ConnectionFailed, "the connection to %1 failed: %2", {"HOST:PORT", "REASON"}},
    Entry{R::ProxyConnectionFailed, "the connection to %1 failed: %2", {"PROXY", "REASON"}},
    Entry{R::CertificateNotTrusted, "the certificate of %1 is not trusted: %2", {"HOST", "REASON"}},
    Entry{R::ProxyNotHttp, "the proxy %1 from %2 is a %3 proxy, which this program cannot use; "
                           "name an http:// proxy there", {"ADDRESS", "VARIABLE", "SCHEME"}},
    Entry{R::ProxyUnreadable, "the proxy address %1 from %2 cannot be read; write it as "
                              "http://host:port", {"ADDRESS", "VARIABLE"}},
    Entry{R::DesktopProxyNotHttp, "%1 name a %2 proxy (%3:%4), which this program cannot use; set "
                                  "http_proxy to an http:// proxy",
          {"the desktop's proxy settings", "KIND", "HOST", "PORT"}},
    Entry{R::PacLate, "the desktop's proxy settings could not be read: the PAC file did not "
                      "arrive within %1 s", {"SECONDS"}},
    Entry{R::PacFileLate, "the desktop's proxy settings could not be read: the PAC file %1 did "
                          "not arrive within %2 s", {"ADDRESS", "SECONDS"}},
    Entry{R::ProxyWantsCredentials, "%1 asks for a user name and password (%2); give them in its "
                                    "address, as http://user:password@host:port",
          {"PROXY", "HTTP 407 PHRASE"}},
    Entry{R::ProxyRejectedCredentials, "%1 did not accept the user name and password in its "
                                       "address (%2)", {"PROXY", "HTTP 407 PHRASE"}},
    Entry{R::ProxySignInUnspoken, "%1 asks for a sign-in this program does not speak (%2; %3): "
                                  "it signs in to a proxy only with a user name and password "
                                  "(Basic); name a proxy that takes those, or run a helper proxy "
                                  "on this machine that signs in for it (cntlm, say) and name "
                                  "that one", {"PROXY", "SCHEMES", "HTTP 407 PHRASE"}},
    Entry{R::ProxySignInUnspokenCredentials, "%1 asks for a sign-in this program does not speak "
                                             "(%2; %3): the user name and password in its "
                                             "address go only as Basic, which it does not take; "
                                             "name a proxy that takes those, or run a helper "
                                             "proxy on this machine that signs in for it (cntlm, "
                                             "say) and name that one",
          {"PROXY", "SCHEMES", "HTTP 407 PHRASE"}},
    Entry{R::ProxyCouldNotReach, "%1 could not reach %2: %3", {"PROXY", "HOST:PORT", "WHY"}},
    Entry{R::ProxyRefusedRequest, "%1 refused the request for %2: %3",
          {"PROXY", "HOST:PORT", "WHY"}},
    Entry{R::TunnelRefused, "%1 refused the tunnel to %2: %3", {"PROXY", "HOST:PORT", "WHY"}},
    Entry{R::TunnelAnswerUnreadable, "%1 gave an answer to CONNECT that cannot be read: %2",
          {"PROXY", "WHY"}},
    Entry{R::TunnelData, "%1 sent data of its own into the tunnel to %2", {"PROXY", "HOST:PORT"}},
    Entry{R::TunnelClosed, "%1 closed the connection instead of answering CONNECT", {"PROXY"}},
    Entry{R::HttpStatus, "HTTP %1 %2", {"CODE", "PHRASE"}},
    Entry{R::HttpStatusThroughProxy, "%1, through %2", {"HTTP CODE PHRASE", "PROXY"}},
    Entry{R::NoBody, "the server answered HTTP %1 %2: such an answer has no body, so no file "
                     "came", {"CODE", "PHRASE"}},
    Entry{R::NoBodyThroughProxy, "the server answered HTTP %1 %2 through %3: such an answer has "
                                 "no body, so no file came", {"CODE", "PHRASE", "PROXY"}},
    Entry{R::UnauthorizedThroughProxy, "%1, through %2: the proxy may not have accepted the user "
                                       "name and password in its address",
          {"HTTP 401 PHRASE", "PROXY"}},
    Entry{R::TooManyRelocations, "too many relocations (more than %1)", {"N"}},
    Entry{R::RelocationRefused, "the relocation cannot be followed: %1", {"WHY"}},
    Entry{R::NoStatusLine, "the server did not answer with an HTTP status line", {}},
    Entry{R::StatusLineTooLong, "the status line is longer than 8192 bytes", {}},
    Entry{R::BadStatusCode, "the status code is not a number from 100 to 599", {}},
    Entry{R::HeaderLineTooLong, "a header line is longer than 8192 bytes", {}},
    Entry{R::BadContentLength, "the Content-Length is not a number of bytes", {}},
    Entry{R::SwitchedProtocols, "the server switched to another protocol (HTTP 101 %1), which "
                                "this request did not ask for", {"PHRASE"}},
    Entry{R::UnknownTransferCoding, "the server sent the body in a transfer coding that is not "
                                    "read here (%1), not as the file itself", {"CODING"}},
    Entry{R::ClosedBeforeHeader, "the connection closed before the header was complete", {}},
    Entry{R::BodyBrokeOff, "the body broke off after %1 of %2 bytes", {"N", "LENGTH"}},
    Entry{R::ChunkedBrokeOff, "the chunked body broke off before its last chunk, after %1 bytes",
          {"N"}},
    Entry{R::ChunkedUnreadable, "the chunked body cannot be read: %1", {"WHY"}},
    Entry{R::CannotStore, "the download cannot be stored: %1", {"REASON"}},
    Entry{R::NoNewFile, "no new file can be made in %1: %2", {"FOLDER", "REASON"}},
    Entry{R::FolderCannotBeMade, "%1 is missing, and no new folder can be made in %2: %3",
          {"FOLDER", "PARENT", "REASON"}},
    Entry{R::CannotOpen, "%1 cannot be opened: %2", {"FILE", "REASON"}},
    Entry{R::CannotLock, "%1 cannot be locked: %2", {"FILE", "REASON"}},
    Entry{R::CannotExamine, "%1 cannot be examined: %2", {"FILE", "REASON"}},
    Entry{R::HeldByAnother, "%1 is held by another download", {"FILE"}},
    Entry{R::BeingReplaced, "%1 is being replaced by another download", {"FILE"}},
};
// clang-format on

constexpr bool inOrder() {
    for (std::size_t i = 0; i < kReasons.size(); ++i)
        if (kReasons[i].reason != Reason(i))
            return false;
    return true;
}
static_assert(inOrder(), "the table follows the enumeration, one entry for each reason");
static_assert(kReasons.back().reason == Reason::BeingReplaced, "every reason has its entry");

} // namespace

QString text(Reason reason) {
    return QString::fromUtf8(kReasons[std::size_t(reason)].text);
}

std::span<const Entry> all() {
    return kReasons;
}

QString shown(const Entry& entry) {
    QString sentence = QString::fromUtf8(entry.text);
    for (int i = int(std::size(entry.blanks)); i >= 1; --i)
        if (const char* blank = entry.blanks[i - 1])
            sentence.replace(QStringLiteral("%%1").arg(i), QString::fromUtf8(blank));
    return sentence;
}

} // namespace quarvel::reasons
