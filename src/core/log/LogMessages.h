// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The Log window's two messages. Each begins with " : ", which stays as it is in every
// language: the words after it are translated (in the C locale and in English they read as
// written here).
namespace quarvel::logmessages {

// " : checking for new info": a check starts its request.
QString checkingForNewInfo();
// " : displaying new info": a refresh found a document and shows it.
QString displayingNewInfo();

} // namespace quarvel::logmessages
