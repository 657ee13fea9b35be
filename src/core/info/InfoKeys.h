// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>

#include <array>

// The keys of the info file's [Main] section that the ticker reads.
namespace quarvel::info {

inline const QByteArray kSection = QByteArrayLiteral("Main");
inline constexpr const char* kScrollingInfo = "ScrollingInfo";
inline constexpr int kContentCount = 25;
inline constexpr int kPriceCount = 10;
// The link keys skip the number 4: seven links for seven link labels.
inline constexpr std::array<const char*, 7> kLinkKeys = {"Link1", "Link2", "Link3", "Link5",
                                                         "Link6", "Link7", "Link8"};

inline QByteArray contentKey(int number) {
    return "Content" + QByteArray::number(number);
}
inline QByteArray priceKey(int number) {
    return "Price" + QByteArray::number(number);
}

// All 43 keys in the order the ticker reads them: ScrollingInfo, Content1 to Content25,
// Price1 to Price10, the seven link keys.
inline QList<QByteArray> allKeys() {
    QList<QByteArray> keys{kScrollingInfo};
    for (int i = 1; i <= kContentCount; ++i)
        keys.append(contentKey(i));
    for (int i = 1; i <= kPriceCount; ++i)
        keys.append(priceKey(i));
    for (const char* link : kLinkKeys)
        keys.append(link);
    return keys;
}

} // namespace quarvel::info
