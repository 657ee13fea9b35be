#include "fetch.h"

#include "Download.h"
#include "content.h"

namespace quarvel::fetch {

http::Result downloadInfo(http::HttpClient& client, const QUrl& url) {
    return downloadFile(client, url, content::infoFilePath());
}

} // namespace quarvel::fetch
