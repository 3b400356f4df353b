#pragma once
// The screenshots of the interface, in light and dark: the component gallery, the pill in every state
// (one file each and one sheet of all) and the tray icons at the usual tray sizes.

#include <QImage>
#include <QString>

namespace sorvane::gallery {

// Writes the PNG files into `folder` (made when missing); returns the process exit status.
int writeScreenshots(const QString& folder);
// Saves one picture as "<name>.png" in the folder and prints its path.
bool savePng(const QImage& image, const QString& folder, const QString& name);

} // namespace sorvane::gallery
