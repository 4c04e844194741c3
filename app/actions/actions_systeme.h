#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sorvane {

// What the fix buttons do to the system. Every operation is a thin wrapper
// around one system command or interface, called on the interface thread after
// the user has confirmed; none asks the user anything itself. Each platform has
// its own backend file behind these declarations.

// One row of a fixed table of texts. The texts are UTF-8.
struct CoupleTexte {
  std::string_view cle;
  std::string_view valeur;
};

// Rule identifier to the action behind its fix button. A rule that is not here
// gets no fix button.
inline constexpr CoupleTexte ACTIONS[] = {
    {"R1-processus-bloque", "fermer_programme"},
    {"R1-gros-consommateur", "fermer_programme"},
    {"R2-memoire-saturee", "ouvrir_gestionnaire_taches"},
    {"R2-swap-actif", "ouvrir_gestionnaire_taches"},
    {"R2-compression-memoire", "ouvrir_gestionnaire_taches"},
    {"R3-faux-redemarrage", "desactiver_hibernation"},
    {"R3-uptime-eleve", "redemarrer"},
    {"R5-plantages", "desactiver_hibernation"},
    {"R6-disque-plein", "liberer_disque"},
    {"R6-disque-limite", "liberer_disque"},
    {"R8-demarrage-charge", "ouvrir_demarrage"},
    {"R10-navigateur-gourmand", "reglages_navigateur"},
    {"R4-frequence-basse", "plan_alimentation"},
    {"R4-bridage-thermique", "limiter_cpu"},
};

// Action to its button label: fixed French texts, the same in both languages.
inline constexpr CoupleTexte LIBELLES_ACTION[] = {
    {"fermer_programme", "Fermer ce programme"},
    {"redemarrer", "Redémarrer maintenant"},
    {"liberer_disque", "Faire de la place"},
    {"ouvrir_demarrage", "Voir la liste"},
    {"reglages_navigateur", "Ouvrir le réglage"},
    {"ouvrir_gestionnaire_taches", "Voir ce qui consomme"},
    {"plan_alimentation", "Remettre sur Équilibré"},
    {"limiter_cpu", "Réduire la charge du processeur"},
    {"desactiver_hibernation", "Désactiver le démarrage rapide"},
};

// Browser key of an R10 finding to the browser's own page on memory or
// performance.
inline constexpr CoupleTexte REGLAGES_NAVIGATEUR[] = {
    {"msedge", "edge://settings/system"},
    {"chrome", "chrome://settings/performance"},
    {"chromium", "chrome://settings/performance"},
    {"brave", "brave://settings/system"},
    {"vivaldi", "vivaldi://settings/webpages"},
    {"opera", "opera://settings"},
    {"firefox", "about:performance"},
};

// The value of `cle` in one of the tables above, or none.
std::optional<QString> chercher(std::span<const CoupleTexte> table, const QString& cle);

// The percentage the processor-limit window proposes when no limit is recorded.
inline constexpr int VALEUR_DEFAUT_LIMITE_CPU = 75;
// The lowest limit ever applied: below it the computer gets so slow that it
// looks broken.
inline constexpr int PLANCHER_LIMITE_CPU = 50;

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
// restart instead. `type_session` is the value of XDG_SESSION_TYPE.
bool porte_la_session(const QString& nom, const QString& type_session);
// The same for the session this application runs in.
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

// The processor limit this application set and that is still in force, as a
// percentage; none when there is none (always on Linux, where none is applied).
std::optional<int> limite_cpu_active();
// Caps the processor's maximum state, clamped to PLANCHER_LIMITE_CPU..100; 100
// or more removes the cap. Does nothing on Linux.
void definir_limite_cpu(int pourcentage);

// Turns off hibernation and what builds on it (Windows fast startup; on Linux
// hibernate, hybrid sleep and suspend-then-hibernate), so that a restart is a
// true restart. Asks for administrator rights. Fails on refusal or error.
ResultatAction desactiver_hibernation();

}  // namespace sorvane
