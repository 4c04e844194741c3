#include "actions/ouverture.h"

#include "actions/decisions.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

namespace sorvane {

namespace {

const QString XDG_OPEN = QStringLiteral("xdg-open");

// Hands the outcome over once, after the caller has returned, and only to a
// caller still there.
class Remise {
 public:
  Remise(QObject* contexte, std::function<void(const ResultatAction&)> fin)
      : contexte_(contexte), fin_(std::move(fin)) {}

  bool faite() const { return faite_; }

  void rendre(const ResultatAction& resultat) {
    if (faite_) return;
    faite_ = true;
    if (!contexte_ || !fin_) return;
    QMetaObject::invokeMethod(
        contexte_.data(), [fin = fin_, resultat] { fin(resultat); }, Qt::QueuedConnection);
  }

 private:
  QPointer<QObject> contexte_;
  std::function<void(const ResultatAction&)> fin_;
  bool faite_ = false;
};

}  // namespace

void ouvrir_sans_attendre(const QString& cible, QObject* contexte, std::function<void(const ResultatAction&)> fin,
                          std::chrono::milliseconds delai) {
  auto remise = std::make_shared<Remise>(contexte, std::move(fin));
  // Browsers are started without being waited for already.
  if (adresse_interne_navigateur(cible)) {
    remise->rendre(ouvrir_chemin_ou_url(cible, delai));
    return;
  }
  const QString programme = QStandardPaths::findExecutable(XDG_OPEN);
  if (programme.isEmpty()) {
    remise->rendre(ResultatAction::echec(XDG_OPEN + QStringLiteral(" : programme introuvable")));
    return;
  }
  // No parent: it may outlive the window that asked, and must not be killed
  // with it while it shows the target. It deletes itself once ended.
  auto* processus = new QProcess;
  processus->setProgram(programme);
  processus->setArguments({cible});
  processus->setStandardInputFile(QProcess::nullDevice());
  processus->setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(processus, &QProcess::errorOccurred, processus, [processus, remise](QProcess::ProcessError erreur) {
    if (erreur != QProcess::FailedToStart) return;
    Execution execution;
    execution.erreur_demarrage = message_demarrage_impossible(XDG_OPEN, false);
    execution.detail_demarrage = processus->errorString();
    remise->rendre(resultat_execution(execution, XDG_OPEN));
    processus->deleteLater();
  });
  QObject::connect(processus, &QProcess::finished, processus,
                   [processus, remise](int code, QProcess::ExitStatus statut) {
                     Execution execution;
                     execution.demarre = true;
                     execution.termine = true;
                     execution.code = statut == QProcess::NormalExit ? code : -1;
                     execution.erreurs = processus->readAllStandardError();
                     remise->rendre(resultat_execution(execution, XDG_OPEN));
                     processus->deleteLater();
                   });
  // Once the outcome is given, what a long-lived viewer says is dropped
  // rather than kept until it ends.
  QObject::connect(processus, &QProcess::readyReadStandardError, processus, [processus, remise] {
    if (remise->faite()) processus->readAllStandardError();
  });
  QTimer::singleShot(delai, processus, [remise] { remise->rendre(ResultatAction::reussite()); });
  processus->start();
}

}  // namespace sorvane
