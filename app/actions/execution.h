#pragma once

// What the system actions' backends share to reach the system: running a
// program and reading the processes of a /proc tree.

#include "actions/actions_systeme.h"
#include "actions/decisions.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QProcess;

namespace sorvane {

// Runs a program (already a full path, or a name the system looks up) with its
// arguments as a list, never through a shell, and waits up to `delai`. A
// program still running then is killed. `preparer` adjusts the process before
// it starts (Windows: no console window).
Execution executer_programme(const QString& programme, const QStringList& arguments, std::chrono::milliseconds delai,
                             const std::function<void(QProcess&)>& preparer = {});

// Runs a program of Windows' own, `relatif` in the system folder
// (bridge/programmes_windows.h), by its full path and with no console window,
// as executer_programme does; a failure to start is told under the program's
// short name (`powercfg : programme introuvable`). Where there is no system
// folder, it does not start.
Execution executer_programme_windows(const QString& relatif, const QStringList& arguments,
                                     std::chrono::milliseconds delai);

// The short name of a process, as its stat file under `racine_proc` gives it;
// none when it cannot be read (the process has ended, or never was).
std::optional<QString> nom_processus(const QString& racine_proc, qint64 pid);

// The state of a process as its stat file under `racine_proc` gives it; none
// when it cannot be read (the process has ended, or never was).
std::optional<EtatProcessus> etat_processus(const QString& racine_proc, qint64 pid);

// What the /proc tree rooted at `racine_proc` says now of process `pid`: its
// stat line, its real user (status), where its program file lies (exe) and
// when it started (with the boot time of the tree's stat file).
ProcessusObserve observer_processus(const QString& racine_proc, qint64 pid);

// The memory listing over a /proc tree rooted at `racine_proc`: the processes
// of the user `uid` (their real user id), `pid_application` excluded. Processes
// of equal memory keep the order /proc gives them.
std::vector<ProcessusGourmand> lister_processus_gourmands_linux(const QString& racine_proc, qint64 pid_application,
                                                                qint64 uid, int limite);

}  // namespace sorvane
