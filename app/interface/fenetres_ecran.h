#pragma once

#include "bridge/rapport.h"

#include <optional>

namespace sorvane {

// How many windows on screen the processes of an application finding show
// now, counted among the processes the analysis measured that are still
// running: what may close with the application. None where that cannot be
// told: a Wayland session (its windows are not the X server's to list), no
// display, a display that did not answer in time, or no processes named.
std::optional<int> fenetres_de_l_application(const Constat& constat);

}  // namespace sorvane
