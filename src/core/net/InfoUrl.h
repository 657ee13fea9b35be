// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The address the ticker downloads its info file from. It is part of the build: each
// program links the small library that holds its address (QUARVEL_INFO_URL for quarvel).
const char* builtInInfoUrl();
