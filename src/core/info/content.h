// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <array>
#include <optional>

#include "InfoKeys.h"

namespace quarvel {
class ProfileFile;
}

// The info file as the ticker shows it: where it lives, the 43 values a document gives
// the display, and the seed copy that ships beside the program.
namespace quarvel::content {

// The info file in the data folder.
QString infoFilePath();

// The seed file: info.txt in the program's own folder.
QString seedFilePath();

// What a document gives the display, decoded for the screen. A missing key is empty.
struct InfoDocument {
    QString scrollingInfo;
    std::array<QString, info::kContentCount> contents; // Content1 ... Content25
    std::array<QString, info::kPriceCount> prices;     // Price1 ... Price10
    std::array<QString, info::kLinkKeys.size()> links; // Link1, Link2, Link3, Link5 ... Link8
};

// The document in `file`, or nothing when the file holds none (no [Main] section with an
// entry: missing, unreadable, held by a download, or empty).
std::optional<InfoDocument> readDocument(ProfileFile& file);

// Copies `seed` over `target` and then deletes the seed. Does nothing when the seed is
// missing, keeps the seed when the copy fails, and never deletes anything when the two
// name one file. Nothing is reported.
void moveSeed(const QString& seed, const QString& target);

} // namespace quarvel::content
