#include "actions/actions_systeme.h"
#include "actions/decisions.h"
#include "actions/execution.h"
#include "actions/programmes_systeme.h"
#include "bridge/i18n.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <sys/types.h>
#include <unistd.h>

namespace sorvane {

namespace {

constexpr std::chrono::milliseconds DELAI_COMMANDE{10000};
// The administrator's password dialog waits for a person.
constexpr std::chrono::milliseconds DELAI_AUTORISATION{120000};

ResultatAction _introuvable(const QString& programme) {
  return ResultatAction::echec(programme + QStringLiteral(" : programme introuvable"));
}

ResultatAction _executer_trouve(const QString& programme, const QStringList& arguments,
                                std::chrono::milliseconds delai) {
  const QString chemin = QStandardPaths::findExecutable(programme);
  if (chemin.isEmpty()) return _introuvable(programme);
  return resultat_execution(executer_programme(chemin, arguments, delai), programme);
}

// Started and left to live on its own; its chatter goes nowhere.
bool _lancer_detache(const QString& chemin, const QStringList& arguments) {
  QProcess processus;
  processus.setProgram(chemin);
  processus.setArguments(arguments);
  processus.setStandardInputFile(QProcess::nullDevice());
  processus.setStandardOutputFile(QProcess::nullDevice());
  processus.setStandardErrorFile(QProcess::nullDevice());
  return processus.startDetached();
}

// The first of the commands present that starts; a present program that
// fails to start leaves the turn to the next one.
bool _lancer_le_premier(const std::vector<QStringList>& commandes) {
  const auto presentes =
      commandes_presentes(commandes, [](const QString& nom) { return QStandardPaths::findExecutable(nom); });
  for (const QStringList& commande : presentes)
    if (_lancer_detache(commande.first(), commande.mid(1))) return true;
  return false;
}

ResultatAction _ouvrir_dans_le_navigateur(const QString& adresse) {
  for (const QString& programme : programmes_navigateur(adresse, false)) {
    const QString chemin = QStandardPaths::findExecutable(programme);
    if (!chemin.isEmpty() && _lancer_detache(chemin, {adresse})) return ResultatAction::reussite();
  }
  return ResultatAction::echec(QStringLiteral("aucun navigateur trouvé pour ouvrir ") + adresse);
}

ResultatAction _ouvrir_avec_xdg_open(const QString& cible, std::chrono::milliseconds delai) {
  const QString chemin = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (chemin.isEmpty()) return _introuvable(QStringLiteral("xdg-open"));
  auto processus = std::make_unique<QProcess>();
  processus->setProgram(chemin);
  processus->setArguments({cible});
  processus->setStandardInputFile(QProcess::nullDevice());
  processus->setStandardOutputFile(QProcess::nullDevice());
  processus->start();
  if (!processus->waitForStarted(static_cast<int>(delai.count())))
    return ResultatAction::echec(QStringLiteral("xdg-open : ") + processus->errorString());
  if (!processus->waitForFinished(static_cast<int>(delai.count()))) {
    // Without a desktop it recognises, xdg-open runs the program itself and
    // lasts as long as it: the target is being shown. It must not be killed,
    // so it is left to end on its own and to be collected then.
    QProcess* en_cours = processus.release();
    QObject::connect(en_cours, &QProcess::finished, en_cours, &QObject::deleteLater);
    return ResultatAction::reussite();
  }
  Execution execution;
  execution.demarre = true;
  execution.termine = true;
  execution.code = processus->exitStatus() == QProcess::NormalExit ? processus->exitCode() : -1;
  execution.erreurs = processus->readAllStandardError();
  return resultat_execution(execution, QStringLiteral("xdg-open"));
}

qint64 _utilisateur() {
  return utilisateur_des_programmes(static_cast<qint64>(::getuid()), qEnvironmentVariable("SUDO_UID"),
                                    qEnvironmentVariable("PKEXEC_UID"));
}

// The verdict on the process under `pid` now, with what its stat line said.
std::pair<VerdictFermeture, std::optional<EtatProcessus>> _examiner(const QString& nom, std::optional<qint64> pid,
                                                                    std::optional<qint64> date_analyse) {
  if (!pid || !pid_signalable(*pid)) return {VerdictFermeture::deja_ferme, std::nullopt};
  const ProcessusObserve observe = observer_processus(QStringLiteral("/proc"), *pid);
  const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland";
  return {juger_fermeture(nom, observe, _utilisateur(), date_analyse, wayland), observe.etat};
}

}  // namespace

std::vector<ProcessusGourmand> lister_processus_gourmands(int limite) {
  const qint64 uid = _utilisateur();
  return lister_processus_gourmands_linux(QStringLiteral("/proc"), QCoreApplication::applicationPid(), uid, limite);
}

VerdictFermeture examiner_fermeture(const QString& nom, std::optional<qint64> pid, std::optional<qint64> date_analyse) {
  return _examiner(nom, pid, date_analyse).first;
}

ResultatFermeture fermer_programme(const QString& nom, std::optional<qint64> pid, std::optional<qint64> date_analyse) {
  // The number may come from a report read back from storage, long after the
  // program it named has ended: the system may have given it to another
  // program since. Only the same process is closed; otherwise the program is
  // gone, which is what the user wanted. The moment between this check and
  // the signal is too short to matter.
  const auto [verdict, etat] = _examiner(nom, pid, date_analyse);
  if (verdict == VerdictFermeture::deja_ferme) return {};
  if (verdict == VerdictFermeture::autre_utilisateur)
    return {false, t("action.fermer.autre_compte"), std::nullopt};
  if (verdict == VerdictFermeture::tient_la_session)
    return {false, t("action.fermer.refus_session"), std::nullopt};
  const ProcessusAFermer processus{*pid, etat->nom, etat->demarrage};
  // Asked rather than killed: the program gets to write its files, its
  // session and its lock files before it goes.
  if (::kill(static_cast<pid_t>(*pid), SIGTERM) != 0) {
    if (errno == ESRCH) return {};
    return {false, QString::fromLocal8Bit(std::strerror(errno)), std::nullopt};
  }
  return {true, {}, processus};
}

bool programme_encore_la(const ProcessusAFermer& processus) {
  return pid_signalable(processus.pid) && meme_processus(processus, etat_processus(QStringLiteral("/proc"), processus.pid));
}

ResultatAction forcer_fermeture(const ProcessusAFermer& processus) {
  if (!programme_encore_la(processus)) return ResultatAction::reussite();
  if (::kill(static_cast<pid_t>(processus.pid), SIGKILL) == 0 || errno == ESRCH) return ResultatAction::reussite();
  return ResultatAction::echec(QString::fromLocal8Bit(std::strerror(errno)));
}

ResultatAction programmer_redemarrage(int delai_secondes) {
  return _executer_trouve(QStringLiteral("shutdown"), arguments_redemarrage_linux(delai_secondes), DELAI_COMMANDE);
}

ResultatAction annuler_redemarrage() {
  return _executer_trouve(QStringLiteral("shutdown"), arguments_annulation_linux(), DELAI_COMMANDE);
}

ResultatAction ouvrir_chemin_ou_url(const QString& cible, std::chrono::milliseconds delai) {
  // xdg-open has no handler for these and would only fail.
  if (adresse_interne_navigateur(cible)) return _ouvrir_dans_le_navigateur(cible);
  return _ouvrir_avec_xdg_open(cible, delai);
}

bool ouvrir_gestionnaire_taches() { return _lancer_le_premier(moniteurs_linux()); }

VoiePlanAlimentation voie_plan_alimentation() {
  return QStandardPaths::findExecutable(QStringLiteral("powerprofilesctl")).isEmpty() ? VoiePlanAlimentation::reglages
                                                                                      : VoiePlanAlimentation::directe;
}

ResultatAction definir_plan_alimentation_equilibre() {
  if (voie_plan_alimentation() == VoiePlanAlimentation::directe)
    return _executer_trouve(QStringLiteral("powerprofilesctl"), arguments_profil_equilibre_linux(), DELAI_COMMANDE);
  if (_lancer_le_premier(reglages_energie_linux())) return ResultatAction::reussite();
  return ResultatAction::echec(QStringLiteral("aucun réglage d'énergie trouvé"));
}

ResultatAction desactiver_hibernation() {
  // Both run as root: the system's own, never what the user's search path holds.
  const QString pkexec = programme_systeme(QStringLiteral("pkexec"));
  if (pkexec.isEmpty()) return _introuvable(QStringLiteral("pkexec"));
  const QString systemctl = programme_systeme(QStringLiteral("systemctl"));
  if (systemctl.isEmpty()) return _introuvable(QStringLiteral("systemctl"));
  // pkexec exits 126 when the user dismisses or fails the password dialog and
  // says why on its error output, which becomes the failure's text.
  return resultat_execution(executer_programme(pkexec, arguments_hibernation_linux(systemctl), DELAI_AUTORISATION),
                            QStringLiteral("pkexec"));
}

}  // namespace sorvane
