#pragma once

#include <QUrl>

#include "Download.h"

// When the ticker checks for new info, and the download of one check.
namespace quarvel::fetch {

inline constexpr int kConnectivityInterval = 1000; // ms between two connectivity checks
inline constexpr int kFirstCheckDelay = 1000;      // ms from start to the first check
inline constexpr int kUpdateInterval = 30000;      // ms between two periodic checks

// Downloads `url` into the info file with `client`, holding the file for the whole request:
// a second check started meanwhile is turned away, and a refresh meanwhile sees no
// document. A failed request keeps the last good file; how it went is returned, for those
// who ask. Throws LocalCopyError, before any request, when the info file cannot be held.
DownloadResult downloadInfo(http::HttpClient& client, const QUrl& url);

} // namespace quarvel::fetch
