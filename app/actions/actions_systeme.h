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
// `erreur` says what went wrong in the interface's words (or the system's own
// text when it gives one in the user's language); `detail`, when there is
// one, is what the toolkit or the system said, in whatever language, for the
// technical line.
struct ResultatAction {
  bool ok = true;
  QString erreur;
  QString detail;

  static ResultatAction reussite() { return {}; }
  static ResultatAction echec(const QString& erreur, const QString& detail = {}) { return {false, erreur, detail}; }
};

// At most `limite` programs, largest memory first: only the user's own, never
// the application itself, a desktop component or what holds the session
// together. Never fails: what cannot be read is left out.
std::vector<ProcessusGourmand> lister_processus_gourmands(int limite = 5);

// A program asked to close and given time to end on its own: its number, its
// name and when it started, which together tell it from a later program the
// system gives the same number.
struct ProcessusAFermer {
  qint64 pid = 0;
  QString nom;
  quint64 demarrage = 0;  // Linux: clock ticks since boot; Windows: its creation FILETIME

  friend bool operator==(const ProcessusAFermer&, const ProcessusAFermer&) = default;
};

// What a close did. `en_attente` names a program that was asked to end and
// may still be writing its files: the caller waits for it (never blocking the
// window), then forces it. None when nothing is left to wait for.
struct ResultatFermeture {
  bool ok = true;
  QString erreur;
  std::optional<ProcessusAFermer> en_attente;
};

// What a close of the program `nom` under number `pid`, named by a report made
// at `date_analyse` (seconds since the epoch; none: named just now), would do
// now. The card asks it before it offers a close, and the close itself again
// before any signal.
enum class VerdictFermeture {
  fermer,
  deja_ferme,         // ended, or its number now names a later program
  autre_utilisateur,  // never signalled, whoever runs the application
  tient_la_session,   // closing it would end or break the session
};
VerdictFermeture examiner_fermeture(const QString& nom, std::optional<qint64> pid,
                                    std::optional<qint64> date_analyse = std::nullopt);

// Closes one program by its number. The number is taken only while it still
// names the same program: still running, of that name, started before the
// analysis that reported it (a report reloaded days later may name a number
// the system has since given to another program), belonging to the user, in
// the user's session, and no part of what holds the session together. A
// program that has ended, or whose number is reused, counts as closed; another
// user's or a piece of the session is refused without a signal. Linux asks the
// program to end (SIGTERM) so that it can save its work, and leaves it
// `en_attente`. Windows ends it through the very handle it checked, so that no
// other program can take the number in between, and leaves it `en_attente`
// only when it has not gone within a moment. Without a number nothing is done
// on Linux; Windows closes by name only the one process of that program in the
// session, and refuses when there are several.
ResultatFermeture fermer_programme(const QString& nom, std::optional<qint64> pid = std::nullopt,
                                   std::optional<qint64> date_analyse = std::nullopt);

// Whether the program of a close is still there: the same program, not a later
// one under its number, and not a finished one waiting to be collected.
bool programme_encore_la(const ProcessusAFermer& processus);

// Ends the program of a close that did not end on its own (SIGKILL), after
// checking again that its number still names it. Fails when the system
// refuses.
ResultatAction forcer_fermeture(const ProcessusAFermer& processus);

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

// How the balanced power plan is reached on this computer: set by the
// system's own tool (powercfg; Linux power profiles through powerprofilesctl),
// or through the desktop's power settings, opened for the user to choose it.
enum class VoiePlanAlimentation { directe, reglages };
VoiePlanAlimentation voie_plan_alimentation();

// Sets the balanced power plan by the way voie_plan_alimentation() gives.
// Fails when the tool reports a failure, or when no power settings could be
// opened.
ResultatAction definir_plan_alimentation_equilibre();

// Turns off hibernation and what builds on it (Windows fast startup; on Linux
// hibernate, hybrid sleep and suspend-then-hibernate), so that a restart is a
// true restart. Asks for administrator rights. Fails on refusal or error.
ResultatAction desactiver_hibernation();

}  // namespace sorvane
