#include "fetch.h"

#include "content.h"

namespace quarvel::fetch {

DownloadResult downloadInfo(http::HttpClient& client, const QUrl& url) {
    return downloadFile(client, url, content::infoFilePath());
}

} // namespace quarvel::fetch
