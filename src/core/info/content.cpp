// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "content.h"

#include <QFile>

#include "files/Paths.h"
#include "files/ProfileFile.h"
#include "files/TextCodec.h"

namespace quarvel::content {

QString infoFilePath() {
    return GetWindowsDir() + QStringLiteral("info.txt");
}

QString seedFilePath() {
    return programFolder() + QStringLiteral("/info.txt");
}

std::optional<InfoDocument> readDocument(ProfileFile& file) {
    using namespace info;
    if (!file.sectionExists(kSection))
        return std::nullopt;
    auto read = [&file](const QByteArray& key) {
        const QByteArray value = file.readString(kSection, key, {});
        return decodeInfoText(value, file.wasCut(kSection, key));
    };
    InfoDocument document;
    document.scrollingInfo = read(kScrollingInfo);
    for (int i = 0; i < kContentCount; ++i)
        document.contents[i] = read(contentKey(i + 1));
    for (int i = 0; i < kPriceCount; ++i)
        document.prices[i] = read(priceKey(i + 1));
    for (std::size_t i = 0; i < kLinkKeys.size(); ++i)
        document.links[i] = read(kLinkKeys[i]);
    return document;
}

void moveSeed(const QString& seed, const QString& target) {
    if (!QFile::exists(seed) || sameFile(seed, target))
        return;
    QFile source(seed);
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return;
    source.close();
    // Replaced as a whole, so that a crash or a full disk leaves either the old file or the
    // seed's copy.
    if (!writeWhole(target, bytes))
        return; // the seed stays for the next refresh
    QFile::remove(seed);
}

} // namespace quarvel::content
