// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <span>

// Every reason the ticker's lines on standard error give why checks fail or wait: one table
// of sentences with blanks (%1, %2 ...), which the code that finds the reason fills in with
// QString::arg. It is also what the README's "When the ticker does not update" table is
// checked against: each reason has its row there, shown with its blanks named, and no row
// names a reason the program does not give. A new reason goes in here, and so in the README.
namespace quarvel::reasons {

enum class Reason {
    // The connectivity watch.
    NoRoute,
    RouteAgain,
    // An answer that came, but with no info in it.
    NoDocument,
    // The request.
    Busy,
    NotHttp,
    ConnectTimedOut,
    ProxyConnectTimedOut,
    TimedOutInAll,
    TimedOutWaiting,
    NoTls,
    LookupFailed,
    ProxyLookupFailed,
    LookupTimedOut,
    ProxyLookupTimedOut,
    LookupTimedOutInAll,
    ProxyLookupTimedOutInAll,
    ConnectionRefused,
    ProxyConnectionRefused,
    ConnectionFailed,
    ProxyConnectionFailed,
    CertificateNotTrusted,
    // The proxy's part.
    ProxyNotHttp,
    ProxyUnreadable,
    DesktopProxyNotHttp,
    PacLate,
    PacFileLate,
    ProxyWantsCredentials,
    ProxyRejectedCredentials,
    ProxySignInUnspoken,
    ProxySignInUnspokenCredentials,
    ProxyCouldNotReach,
    ProxyRefusedRequest,
    TunnelRefused,
    TunnelAnswerUnreadable,
    TunnelData,
    TunnelClosed,
    // The answer.
    HttpStatus,
    HttpStatusThroughProxy,
    NoBody,
    NoBodyThroughProxy,
    UnauthorizedThroughProxy,
    TooManyRelocations,
    RelocationRefused,
    NoStatusLine,
    StatusLineTooLong,
    BadStatusCode,
    HeaderLineTooLong,
    BadContentLength,
    SwitchedProtocols,
    UnknownTransferCoding,
    ClosedBeforeHeader,
    BodyBrokeOff,
    ChunkedBrokeOff,
    ChunkedUnreadable,
    // The info file on disk.
    CannotStore,
    NoNewFile,
    FolderCannotBeMade,
    CannotOpen,
    CannotLock,
    CannotExamine,
    HeldByAnother,
    BeingReplaced,
};

struct Entry {
    Reason reason;
    const char* text; // the sentence, with blanks %1, %2 ...
    // What each blank holds, in the README's words ("HOST:PORT", "PROXY", "SECONDS" ...).
    const char* blanks[4];
};

// The sentence for `reason`, its blanks to be filled in with QString::arg.
QString text(Reason reason);

// Every reason, in the order of the enumeration.
std::span<const Entry> all();

// The sentence with its blanks named, as the README's table shows it: "the connection to
// HOST:PORT was refused".
QString shown(const Entry& entry);

} // namespace quarvel::reasons
