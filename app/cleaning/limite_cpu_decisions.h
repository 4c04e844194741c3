#pragma once

// The decisions behind the processor limit, free of any command or file, so
// that both platforms' forms can be checked on any machine: which commands
// with which values, what a run's outcome means, what the record holds.

#include "actions/decisions.h"
#include "cleaning/limite_cpu.h"
#include "common/limite_processeur.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sorvane {

// Windows.

// Clamped to PLANCHER_LIMITE_CPU..100.
int borner_limite_cpu(int pourcentage);
// The three powercfg runs of a limit: mains, battery, then taking effect.
std::vector<QStringList> commandes_limite_cpu_windows(int pourcentage);
// What one of those runs means: the limit stands only once each run has
// started and exited 0. A powercfg that is missing, refused or failing leaves
// the plan as it was, and the window must not say « Réduit à 75 % » for it.
ResultatLimiteCpu issue_limite_windows(const Execution& execution);

// Linux.

// What pkexec runs, as one authorisation for every policy: the system's
// cpupower when it is installed and one maximum serves every policy (its
// --max is a frequency, the same for all), else this project's helper with the
// percentage. Empty when the percentage is outside PLANCHER_LIMITE_CPU..100,
// when there is no policy, or when neither program is at hand (an empty path).
QStringList commande_limite_linux(const std::vector<PolitiqueFrequence>& politiques, int pourcentage,
                                  const QString& cpupower, const QString& aide);

// What came of the authorised run. pkexec exits 126 when the user dismisses
// its dialog and 127 when the authorisation is not obtained (a wrong
// password, no agent to ask it): both leave the processor as it was.
ResultatLimiteCpu issue_limite_linux(const Execution& execution, const QString& programme);

// Whether the policies, read again after a run that reported success, show
// the limit: every one capped below its maximum, at the cap asked or lower. A
// driver that kept its maximum, or an earlier cap, would otherwise let
// "Réduit à 60 %" stand for nothing. 100 asks for no cap and is not checked:
// firmware may hold the speed lower.
bool limite_constatee(const std::vector<PolitiqueFrequence>& politiques, int pourcentage);

// Whether asking for `pourcentage` has nothing to give back: 100 while every
// policy already runs at its hardware maximum. No password is then asked for
// a command that would change nothing. A cap that cannot be read counts as one.
bool deja_a_pleine_vitesse(const std::vector<PolitiqueFrequence>& politiques, int pourcentage);

// The recorded limit, when the processor is still capped; after a restart the
// kernel is back at full speed and the record limits nothing.
std::optional<int> limite_en_vigueur_linux(std::optional<int> enregistree,
                                           const std::vector<PolitiqueFrequence>& politiques);

// Both.

// The record's bytes: {"pourcentage": 75}
QByteArray contenu_limite_cpu(int pourcentage);
// The recorded percentage; none when absent, null, 0, not a whole number, or
// not such an object.
std::optional<int> lire_contenu_limite_cpu(const QByteArray& contenu);

}  // namespace sorvane
