#pragma once
// Screenshots of the windows as users see them: the real application (on the desktop's real
// backends, in a scratch data and configuration folder, not launched, so no worker runs) with a few
// dictations, words, snippets and learned corrections, under the real interface: every page of the main
// window, the three onboarding steps, the correct-last window, the acknowledgements and the tray menu.

#include <QString>

namespace sorvane::gallery {

// Writes "<window>-<appearance>.png" files into `folder`; false when one could not be made.
bool windowScreenshots(const QString& folder);

} // namespace sorvane::gallery
