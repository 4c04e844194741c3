#include "actions/execution.h"

#include "bridge/programmes_windows.h"
#include "common/composants_bureau.h"
#include "common/lecture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace sorvane {

namespace {

std::string_view _vue(const QByteArray& octets) {
  return {octets.constData(), static_cast<std::size_t>(octets.size())};
}

}  // namespace

Execution executer_programme(const QString& programme, const QStringList& arguments, std::chrono::milliseconds delai,
                             const std::function<void(QProcess&)>& preparer) {
  Execution execution;
  QProcess processus;
  processus.setProgram(programme);
  processus.setArguments(arguments);
  processus.setStandardInputFile(QProcess::nullDevice());
  if (preparer) preparer(processus);
  processus.start();
  if (!processus.waitForStarted(static_cast<int>(delai.count()))) {
    // A name looked up on the search path, or a full path, that leads nowhere.
    const bool introuvable = processus.error() == QProcess::FailedToStart &&
                             QStandardPaths::findExecutable(programme).isEmpty() &&
                             !QFileInfo::exists(programme);
    execution.erreur_demarrage = message_demarrage_impossible(programme, introuvable);
    execution.detail_demarrage = processus.errorString();
    return execution;
  }
  execution.demarre = true;
  execution.termine = processus.waitForFinished(static_cast<int>(delai.count()));
  if (!execution.termine) {
    processus.kill();
    processus.waitForFinished(1000);
  }
  execution.sortie = processus.readAllStandardOutput();
  execution.erreurs = processus.readAllStandardError();
  if (execution.termine) execution.code = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
  return execution;
}

Execution executer_programme_windows(const QString& relatif, const QStringList& arguments,
                                     std::chrono::milliseconds delai) {
  const QString court = QFileInfo(QString(relatif).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
  const QString chemin = programme_windows(relatif);
  Execution execution;
  if (!chemin.isEmpty()) {
    execution = executer_programme(chemin, arguments, delai, [](QProcess& processus) {
#ifdef Q_OS_WIN
      processus.setCreateProcessArgumentsModifier(
          [](QProcess::CreateProcessArguments* creation) { creation->flags |= CREATE_NO_WINDOW; });
#else
      Q_UNUSED(processus);
#endif
    });
    if (execution.demarre) return execution;
  }
  execution.erreur_demarrage = message_demarrage_impossible(court, chemin.isEmpty() || !QFileInfo::exists(chemin));
  return execution;
}

bool porte_la_session(const QString& nom) { return porte_la_session(nom, qEnvironmentVariable("XDG_SESSION_TYPE")); }

std::optional<QString> nom_processus(const QString& racine_proc, qint64 pid) {
  QFile stat(racine_proc + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray ligne = stat.readAll();
  const auto nom = nom_dans_stat(_vue(ligne));
  if (!nom) return std::nullopt;
  return QString::fromUtf8(nom->data(), static_cast<qsizetype>(nom->size()));
}

std::optional<EtatProcessus> etat_processus(const QString& racine_proc, qint64 pid) {
  QFile stat(racine_proc + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  return lire_stat(_vue(stat.readAll()));
}

ProcessusObserve observer_processus(const QString& racine_proc, qint64 pid) {
  ProcessusObserve observe;
  observe.etat = etat_processus(racine_proc, pid);
  if (!observe.etat) return observe;
  const QString dossier = racine_proc + QLatin1Char('/') + QString::number(pid);
  QFile status(dossier + QStringLiteral("/status"));
  if (status.open(QIODevice::ReadOnly)) observe.uid = uid_reel(_vue(status.readAll()));
#if !defined(_WIN32)
  observe.origine = origine_du_processus(observe.etat->nom.toStdString(), dossier.toStdString());
  QFile stat(racine_proc + QStringLiteral("/stat"));
  if (stat.open(QIODevice::ReadOnly))
    if (const auto btime = lire_btime(_vue(stat.read(1 << 20)))) {
      const long ticks = ::sysconf(_SC_CLK_TCK);
      observe.demarre_a = demarrage_en_secondes(observe.etat->demarrage, *btime, ticks > 0 ? ticks : 100);
    }
#endif
  return observe;
}

std::vector<ProcessusGourmand> lister_processus_gourmands_linux(const QString& racine_proc, qint64 pid_application,
                                                                qint64 uid, int limite) {
  std::vector<ProcessusGourmand> gourmands;
  if (limite <= 0) return gourmands;
  // /proc lists processes by number; a fixture tree is put in that order too,
  // which the stable sort below keeps for equal sizes.
  std::vector<qint64> pids;
  for (const QString& entree : QDir(racine_proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
    // Digits only: "self", "thread-self" and the like are no processes.
    if (entree.startsWith(QLatin1Char('-'))) continue;
    if (const auto pid = lire_entier(entree.toStdString())) pids.push_back(*pid);
  }
  std::sort(pids.begin(), pids.end());
  for (const qint64 pid : pids) {
    if (pid == pid_application) continue;
    const QString dossier = racine_proc + QLatin1Char('/') + QString::number(pid);
    QFile stat(dossier + QStringLiteral("/stat"));
    QFile status(dossier + QStringLiteral("/status"));
    if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly)) continue;
    const QByteArray ligne = stat.readAll();
    const auto nom = nom_dans_stat(_vue(ligne));
    if (!nom) continue;
    const QByteArray etat = status.readAll();
    // Another user's program (a system service, a second session) cannot be
    // closed by this user and must not be by an administrator.
    if (uid_reel(_vue(etat)) != uid) continue;
#if !defined(_WIN32)
    // Judged as the engine judges it: the session's own pieces, by their
    // program and whatever the kernel kept of their name, are never offered.
    const JugementBureau jugement = juger_processus_du_bureau(*nom, dossier.toStdString(), uid, true);
    if (jugement.composant || jugement.tient_la_session || jugement.autre_compte) continue;
#else
    if (!proposable_a_fermer(*nom)) continue;
#endif
    const auto kio = vmrss_ko(_vue(etat));
    const qint64 mo = kio && *kio > 0 ? *kio / 1024 : 0;
    if (mo > 0) gourmands.push_back({QString::fromUtf8(nom->data(), static_cast<qsizetype>(nom->size())), pid, mo});
  }
  std::stable_sort(gourmands.begin(), gourmands.end(),
                   [](const ProcessusGourmand& a, const ProcessusGourmand& b) { return a.mo > b.mo; });
  if (gourmands.size() > static_cast<std::size_t>(limite)) gourmands.resize(static_cast<std::size_t>(limite));
  return gourmands;
}

}  // namespace sorvane
