#pragma once

#include "actions/actions_systeme.h"

#include <ostream>

namespace sorvane {

// A listing that differs shows which program it got wrong.
inline void PrintTo(const ProcessusGourmand& p, std::ostream* flux) {
  *flux << '{' << p.nom.toStdString() << ", " << p.pid << ", " << p.mo << '}';
}

}  // namespace sorvane
