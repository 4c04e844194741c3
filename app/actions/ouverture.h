#pragma once

#include "actions/actions_systeme.h"

#include <QString>

#include <chrono>
#include <functional>

class QObject;

namespace sorvane {

// Opens a file or an address as ouvrir_chemin_ou_url does, without holding the
// interface thread while the desktop's opener runs: a window stays responsive
// however long the opener takes. `fin` gets the outcome later, on this
// thread, once the opener has ended or at the latest `delai` after its start
// (an opener still running then is showing the target); never when `contexte`
// is gone by then. `contexte` must not be null.
void ouvrir_sans_attendre(const QString& cible, QObject* contexte, std::function<void(const ResultatAction&)> fin,
                          std::chrono::milliseconds delai = DELAI_OUVREUR);

}  // namespace sorvane
