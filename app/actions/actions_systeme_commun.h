#pragma once

// The decisions behind the system actions, kept free of any system call so that
// both platforms' forms can be checked on any machine: which command, with which
// arguments, what is parsed from its output, what is recorded. The backends
// only run what these functions settle.

#include "actions/actions_systeme.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QProcess;

namespace sorvane {

// Windows process names never proposed for closing, in lower case: the shell
// and the pieces of the desktop.
inline constexpr std::string_view EXCLUS_FERMETURE[] = {
    "dwm",
    "explorer",
    "searchhost",
    "textinputhost",
    "systemsettings",
    "shellexperiencehost",
    "startmenuexperiencehost",
};

// Command lines tried in order; the first word is the program looked for on
// the search path.
const std::vector<QStringList>& _moniteurs_linux();
const std::vector<QStringList>& _reglages_energie_linux();

// The entries of `commandes` that can be started, in order, each with its
// program replaced by the full path that `trouver` gives (empty: absent). A
// program that an entry runs through a terminal ("-e htop") must be present too,
// or the terminal would open on an error.
std::vector<QStringList> _commandes_presentes(const std::vector<QStringList>& commandes,
                                              const std::function<QString(const QString&)>& trouver);

// Memory listing.

// The short name between the first "(" and the last ")" of a /proc/<pid>/stat
// line; none without ")".
std::optional<QString> _nom_depuis_stat(const QString& stat);
// VmRSS of a /proc/<pid>/status text in mebibytes, rounded down; 0 without it.
qint64 _mo_depuis_status(const QString& status);
// The listing over a /proc tree rooted at `racine_proc`, `pid_application`
// excluded. Processes of equal memory keep the order /proc gives them.
std::vector<ProcessusGourmand> _lister_processus_gourmands_linux(const QString& racine_proc, qint64 pid_application,
                                                                 int limite);

// The powershell command text of the Windows listing. It asks for `limite`
// plus the excluded names, so that the exclusions still leave `limite`.
QString _commande_liste_windows(qint64 pid_application, int limite);
// Its output: an array, a single object (one process) or nothing. Anything
// unreadable gives an empty list.
std::vector<ProcessusGourmand> _lire_liste_windows(const QByteArray& sortie, int limite);

// Closing.

// Whether a process number may be given to kill(): 0 and negative numbers
// address process groups, and a number beyond pid_t would wrap into one.
bool _pid_signalable(qint64 pid);
// taskkill by number when there is one: by name it would end every instance.
QStringList _arguments_taskkill(const QString& nom, std::optional<qint64> pid);

// Restart.

QStringList _arguments_redemarrage_linux(int delai_secondes);
QStringList _arguments_annulation_linux();
QStringList _arguments_redemarrage_windows(int delai_secondes);
QStringList _arguments_annulation_windows();

// Opening.

// Whether an address belongs to a browser's inside (chrome://, about:, ...).
bool _adresse_interne_navigateur(const QString& adresse);
// The programs that may open such an address, most likely first; empty for any
// other target. Windows names are those the shell finds through App Paths.
QStringList _programmes_navigateur(const QString& adresse, bool pour_windows);

// Power and hibernation.

QStringList _arguments_plan_equilibre_windows();
// The three powercfg runs of a limit: mains, battery, then taking effect.
std::vector<QStringList> _commandes_limite_cpu_windows(int pourcentage);
QStringList _arguments_hibernation_windows();
// pkexec's arguments: systemctl masking every target that hibernates.
QStringList _arguments_hibernation_linux();

// Processor limit.

int borner_limite_cpu(int pourcentage);
QString _chemin_limite_cpu();  // limite_cpu.json in dossier_donnees()
// {"pourcentage": 75}
QByteArray _contenu_limite_cpu(int pourcentage);
// Below 100 writes the record; at 100 or more deletes it. Failures are ignored.
void _enregistrer_limite_cpu(const QString& chemin, int pourcentage);
// The recorded percentage; none when absent, null, 0, not a whole number or
// when the file cannot be read or is not such an object.
std::optional<int> _lire_limite_cpu(const QString& chemin);

// Running commands.

struct Execution {
  bool demarre = false;
  bool termine = false;  // false: still running at the time-out, then killed
  int code = -1;
  QByteArray sortie;
  QByteArray erreurs;
  QString erreur_demarrage;
};

// Runs a program (already a full path, or a name the system looks up) with its
// arguments as a list, never through a shell, and waits up to `delai`. A
// program still running then is killed. `preparer` adjusts the process before
// it starts (Windows: no console window).
Execution _executer(const QString& programme, const QStringList& arguments, std::chrono::milliseconds delai,
                    const std::function<void(QProcess&)>& preparer = {});

// A failure for a run that did not start, did not end or exited non-zero, with
// the first line of its error output when it wrote one.
ResultatAction _resultat(const Execution& execution, const QString& programme);

}  // namespace sorvane
