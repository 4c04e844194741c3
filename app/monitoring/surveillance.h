#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace sorvane {

// The periodic start of the background watcher: a timer of the user's own
// service manager on Linux, a scheduled task behind a hidden launcher on
// Windows. The system holds the state; nothing of it is kept here, so every
// question goes to the system. Each call runs system commands under a time-out
// of its own: call them off the interface thread. Only derniere_erreur is
// shared by the two backends, and it is safe to read from any thread.

inline constexpr int INTERVALLE_PAR_DEFAUT = 15;  // minutes

// The longest wait for one command of the scheduler (systemctl, schtasks): a
// service manager that does not answer reads as monitoring off.
inline constexpr std::chrono::milliseconds DELAI_COMMANDE_SURVEILLANCE{5000};

// The watcher program in the application folder: Surveillance-Linux, or
// Surveillance.ps1 on Windows.
QString chemin_veilleur();

// Whether the watcher program lies where chemin_veilleur says: an activation
// that failed without it is told apart from one the system refused.
bool veilleur_present();

// Installed and active.
bool est_active();

// What the files on disk record, read without running any command, so that
// it can be shown at once: on Linux, whether the timer is enabled (its link in
// timers.target.wants, which enabling makes and disabling removes). None where
// only the system can tell (Windows' scheduled tasks). est_active() has the
// last word: a timer enabled but stopped reads as on here.
std::optional<bool> etat_enregistre();

// Installs and starts the periodic start; false when that failed, with
// derniere_erreur() telling why where the backend knows.
bool activer(int intervalle_minutes = INTERVALLE_PAR_DEFAUT);

// Removes the periodic start; true when monitoring is off afterwards.
bool desactiver();

// The detail of the last failed activation; empty when there is none (always
// on Linux).
QString derniere_erreur();

}  // namespace sorvane
