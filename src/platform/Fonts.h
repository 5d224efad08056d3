#pragma once
// Fonts asked for by name.
#include <QFont>
#include <QString>

// The installed font of that family at the default size; when it is not
// installed, the system's fixed-pitch font, so that columns of text still line up.
QFont fontOrFixedPitch(const QString& family);
