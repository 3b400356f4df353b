#pragma once
// The screenshots of the interface, in light and dark: the component gallery, the pill in every state
// (one file each and one sheet of all) and the tray icons at the usual tray sizes.

#include <QString>

namespace sorvane::gallery {

// Writes the PNG files into `folder` (made when missing); returns the process exit status.
int writeScreenshots(const QString& folder);

} // namespace sorvane::gallery
