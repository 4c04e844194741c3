#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <vector>

namespace sorvane {

// What the fix buttons do to the system. Every operation is a thin wrapper
// around one system command or interface, called on the interface thread after
// the user has confirmed; none asks the user anything itself. Each platform has
// its own backend file behind these declarations; what they decide without
// touching the system is in actions/decisions.h.

// One program that uses much memory and may be proposed for closing.
struct ProcessusGourmand {
  QString nom;
  qint64 pid = 0;
  qint64 mo = 0;  // mebibytes

  friend bool operator==(const ProcessusGourmand&, const ProcessusGourmand&) = default;
};

// The outcome of an operation whose failure the user must be told about.
// `erreur` is the system's own text when it gives one.
struct ResultatAction {
  bool ok = true;
  QString erreur;

  static ResultatAction reussite() { return {}; }
  static ResultatAction echec(const QString& erreur) { return {false, erreur}; }
};

// At most `limite` programs, largest memory first, never the application itself
// nor a desktop component. Never fails: what cannot be read is left out.
std::vector<ProcessusGourmand> lister_processus_gourmands(int limite = 5);

// Closes one program by its number. On Linux the number is taken only while it
// still belongs to a program of that name: a report reloaded days later may
// name a number the system has since given to another program, and a program
// that has ended, or was replaced, counts as closed. Without a number nothing
// is done on Linux; Windows then closes by name.
ResultatAction fermer_programme(const QString& nom, std::optional<qint64> pid = std::nullopt);

// Whether closing this desktop component would end the user's whole graphical
// session (and every unsaved document with it): the close handler then offers a
// restart instead. For the session this application runs in; the rule itself
// is porte_la_session in actions/decisions.h.
bool porte_la_session(const QString& nom);

// Schedules a restart of the computer in `delai_secondes` (whole minutes on
// Linux, rounded up). Fails when the system refuses.
ResultatAction programmer_redemarrage(int delai_secondes = 60);
// Fails when the system refuses: the restart then still comes.
ResultatAction annuler_redemarrage();

// How long an opener is waited for before it is taken to be showing the target.
inline constexpr std::chrono::milliseconds DELAI_OUVREUR{5000};

// Opens a file or an address with the program the desktop associates with it.
// A browser-internal address (chrome://, about:, ...) goes to that browser's own
// program, since no desktop opener handles those. Fails when no opener can be
// started or the opener reports a failure; the caller then offers the address
// to copy.
ResultatAction ouvrir_chemin_ou_url(const QString& cible, std::chrono::milliseconds delai = DELAI_OUVREUR);

// Starts a system monitor. False when none could be started.
bool ouvrir_gestionnaire_taches();

// Windows: sets the balanced power plan. Linux: opens the desktop's power
// settings. False when nothing could be done.
bool definir_plan_alimentation_equilibre();

// Turns off hibernation and what builds on it (Windows fast startup; on Linux
// hibernate, hybrid sleep and suspend-then-hibernate), so that a restart is a
// true restart. Asks for administrator rights. Fails on refusal or error.
ResultatAction desactiver_hibernation();

}  // namespace sorvane
