#pragma once

// The decisions behind the system actions, free of any system call, process or
// file, so that both platforms' forms can be checked on any machine: which
// action a finding's button runs and under which label, which command with
// which arguments, what is read from its output, what a record holds. The
// backends only run what these functions settle.

#include "actions/actions_systeme.h"
#include "bridge/programmes_windows.h"
#include "common/composants_bureau.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sorvane {

// The platform this build runs on. The decisions that differ take it as an
// argument, so that both forms are checked on any machine.
#ifdef Q_OS_WIN
inline constexpr bool POUR_WINDOWS = true;
#else
inline constexpr bool POUR_WINDOWS = false;
#endif

// Buttons.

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
    {"R2-memoire-recuperee", "ouvrir_gestionnaire_taches"},
    {"R3-faux-redemarrage", "desactiver_hibernation"},
    {"R3-uptime-eleve", "redemarrer"},
    {"R5-plantages", "desactiver_hibernation"},
    {"R6-disque-plein", "liberer_disque"},
    {"R6-disque-limite", "liberer_disque"},
    {"R8-demarrage-charge", "ouvrir_demarrage"},
    {"R10-navigateur-gourmand", "reglages_navigateur"},
    {"R4-frequence-basse", "plan_alimentation"},
    {"R4-bridage-thermique", "limiter_cpu"},
    {"R12-memoire-bloquee", "ouvrir_gestionnaire_taches"},
    {"R12-disque-attente", "ouvrir_gestionnaire_taches"},
    {"R12-processeur-sature", "ouvrir_gestionnaire_taches"},
    // The application as a whole: its main process, with every check a close makes.
    {"R14-application-gourmande", "fermer_programme"},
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

// The value of `cle` in one of the tables above, or none.
std::optional<QString> chercher(std::span<const CoupleTexte> table, const QString& cle);

// The action behind a rule's fix button on the given platform. On Linux the
// abnormal shutdowns of R5 keep their advice alone: the Windows remedy, turning
// fast startup off, has nothing to act on there.
std::optional<QString> action_de_regle(const QString& regle, bool pour_windows = POUR_WINDOWS);

// The browser's own page on memory or performance, by the browser key of an
// R10 finding; none for a key no browser has.
std::optional<QString> reglage_navigateur(const QString& cle);

// Starting programs.

// Command lines tried in order; the first word is the program looked for on
// the search path.
const std::vector<QStringList>& moniteurs_linux();
const std::vector<QStringList>& reglages_energie_linux();

// The entries of `commandes` that can be started, in order, each with its
// program replaced by the full path that `trouver` gives (empty: absent). A
// program that an entry runs through a terminal ("-e htop") must be present too,
// or the terminal would open on an error.
std::vector<QStringList> commandes_presentes(const std::vector<QStringList>& commandes,
                                             const std::function<QString(const QString&)>& trouver);

// Memory listing on Linux.

// Whether the memory fix may offer to close a program of this name: neither a
// desktop component nor what holds the session together (COMPOSANTS_SESSION),
// whatever its program file: the fix offers nothing it is unsure of.
bool proposable_a_fermer(std::string_view nom);

// The real user id in the "Uid:" line of a /proc/<pid>/status text; none
// without one.
std::optional<qint64> uid_reel(std::string_view status);

// Whose programs the memory fix offers: the user running the application, or,
// when it runs as root through sudo or pkexec, the user who asked for it, whose
// programs are the ones on screen. `sudo_uid` and `pkexec_uid` are the values
// of SUDO_UID and PKEXEC_UID.
qint64 utilisateur_des_programmes(qint64 uid, const QString& sudo_uid, const QString& pkexec_uid);

// Memory listing on Windows.

// The powershell command text. It asks for `limite` plus the excluded names
// (the shell and the pieces of the desktop), so that the exclusions still
// leave `limite`.
QString commande_liste_windows(qint64 pid_application, int limite);
// Its output: an array, a single object (one process) or nothing. Anything
// unreadable gives an empty list.
std::vector<ProcessusGourmand> lire_liste_windows(const QByteArray& sortie, int limite);

// Closing.

// Whether a process number may be given to kill(): 0 and negative numbers
// address process groups, and a number beyond pid_t would wrap into one.
bool pid_signalable(qint64 pid);

// Closing on Windows.

// Whether a Windows program of that name (as Get-Process gives it, without
// ".exe"; letter case aside, as Windows compares file names) is a piece of the
// session: the shell, its hosts and the system's own processes. Closing one
// ends, blanks or breaks the desktop; Windows restarts some of them, but a
// restart of the computer is what this application offers instead.
bool composant_session_windows(const QString& nom);

// The program name of a full image path ("C:\\Windows\\notepad.exe" gives
// "notepad"), as Get-Process names it; empty for an empty path.
QString nom_programme_windows(const QString& image);

// Seconds since the epoch of a FILETIME (100-nanosecond intervals since 1601).
qint64 secondes_depuis_filetime(quint64 intervalles);

// What Windows says now of the process under a number, all read through the
// one handle that a close would then use.
struct ProcessusWindowsObserve {
  bool existe = false;               // a process has that number and has not ended
  QString image;                     // its program file's full path; empty: unreadable
  std::optional<bool> meme_compte;   // its token's user is the user's; none: unreadable
  std::optional<bool> meme_session;  // it runs in the user's session; none: unreadable
  std::optional<qint64> demarre_a;   // seconds since the epoch
};

// The verdict on closing the Windows process `observe`, shown as `nom`, named
// by a report made at `date_analyse` (none: a listing made just now): the same
// judgement as juger_fermeture's. A process of another name, or started after
// the analysis, is a later one under a reused number; another session's is
// not the user's to close, whoever owns it; a piece of the session is refused
// before its owner is looked at, since several of them run under the system's
// accounts (dwm, csrss) yet are this session's.
VerdictFermeture juger_fermeture_windows(const QString& nom, const ProcessusWindowsObserve& observe,
                                         std::optional<qint64> date_analyse);

// Whether closing this desktop component would end the whole graphical
// session; `type_session` is the value of XDG_SESSION_TYPE.
bool porte_la_session(const QString& nom, const QString& type_session);

// What a /proc/<pid>/stat line tells of its process.
struct EtatProcessus {
  QString nom;
  char etat = '?';        // R, S, D, Z...
  quint64 demarrage = 0;  // clock ticks since boot
};
// None when the line is not a whole stat line.
std::optional<EtatProcessus> lire_stat(std::string_view ligne);

// Whether `lu`, read under the number of a close, is still its program and
// still running: a different start time is a later program under a reused
// number, and a finished one (Z, X) only waits to be collected by its parent.
bool meme_processus(const ProcessusAFermer& processus, const std::optional<EtatProcessus>& lu);

// What /proc says now of the process under a number.
struct ProcessusObserve {
  std::optional<EtatProcessus> etat;  // none: no process has that number
  std::optional<qint64> uid;          // its real user
  OrigineProgramme origine = OrigineProgramme::inconnue;
  std::optional<qint64> demarre_a;  // seconds since the epoch
};

// The boot time and the analysis date are whole seconds: a process that
// started before the analysis may seem to have started this much after it.
inline constexpr qint64 MARGE_DEMARRAGE_S = 2;

// The verdict on closing the process `observe`, shown to the user as `nom`
// (the name as the report's line writes it) by a report made at
// `date_analyse` (seconds since the epoch; none: a listing made just now),
// for the user `utilisateur`, in a Wayland session or not. A process that
// started after the analysis is a later one under a reused number: for the
// user the program of the report is already closed.
VerdictFermeture juger_fermeture(const QString& nom, const ProcessusObserve& observe, qint64 utilisateur,
                                 std::optional<qint64> date_analyse, bool wayland);

// The boot time, in seconds since the epoch, of a /proc/stat text.
std::optional<qint64> lire_btime(std::string_view stat);
// When a process started, in seconds since the epoch, from its start time in
// clock ticks since boot.
qint64 demarrage_en_secondes(quint64 ticks, qint64 btime, long ticks_par_seconde);

// A program asked to close is given this long to save its work and end.
inline constexpr std::chrono::milliseconds DELAI_FERMETURE{5000};
// Then, once forced, this long to disappear: one stuck in a device wait ends
// only when the device answers.
inline constexpr std::chrono::milliseconds DELAI_APRES_FORCAGE{3000};
// How often the window looks whether it has gone.
inline constexpr std::chrono::milliseconds INTERVALLE_FERMETURE{100};

enum class SuiteFermeture { attendre, forcer, fermee, abandonner };

// The next step of a close, `ecoule` after the program was asked to end.
SuiteFermeture suite_fermeture(bool encore_la, std::chrono::milliseconds ecoule, bool force);

// Restart.

QStringList arguments_redemarrage_linux(int delai_secondes);
QStringList arguments_annulation_linux();
QStringList arguments_redemarrage_windows(int delai_secondes);
QStringList arguments_annulation_windows();

// Opening.

// Whether an address belongs to a browser's inside (chrome://, about:, ...).
bool adresse_interne_navigateur(const QString& adresse);
// The programs that may open such an address, most likely first; empty for any
// other target. Windows names are those the shell finds through App Paths.
QStringList programmes_navigateur(const QString& adresse, bool pour_windows);

// Power and hibernation.

QStringList arguments_plan_equilibre_windows();
// powerprofilesctl's arguments (power-profiles-daemon).
QStringList arguments_profil_equilibre_linux();
QStringList arguments_hibernation_windows();
// pkexec's arguments: the system's systemctl, by its full path, masking every
// target that hibernates. pkexec would look a bare name up on the user's
// search path.
QStringList arguments_hibernation_linux(const QString& systemctl);

// What came of running a command.

struct Execution {
  bool demarre = false;
  bool termine = false;  // false: still running at the time-out, then killed
  int code = -1;
  QByteArray sortie;
  QByteArray erreurs;
  QString erreur_demarrage;  // in the interface's words (message_demarrage_impossible)
  QString detail_demarrage;  // the toolkit's own text, in English
};

// Why a program did not start, in the interface's words: Qt's own texts
// ("Process failed to start: File not found.") are English whatever the
// interface's language, and are kept for the technical line only.
QString message_demarrage_impossible(const QString& programme, bool introuvable);

// A failure for a run that did not start, did not end or exited non-zero, with
// the first line of its error output when it wrote one.
ResultatAction resultat_execution(const Execution& execution, const QString& programme);

}  // namespace sorvane
