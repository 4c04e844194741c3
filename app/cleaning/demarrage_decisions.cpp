#include "cleaning/demarrage_decisions.h"

#include <QDir>
#include <QFileInfo>

namespace sorvane {

namespace {

QString _texte(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::vector<ApplicationDemarrage> applications_linux(const std::vector<EntreeDemarrage>& entrees) {
  std::vector<ApplicationDemarrage> applications;
  for (const EntreeDemarrage& entree : entrees) {
    if (!entree.lancee && !entree.eteinte) continue;
    ApplicationDemarrage application;
    application.nom = _texte(entree.nom);
    application.commande = _texte(entree.commande);
    application.active = entree.lancee;
    application._chemin = _texte(entree.chemin);
    applications.push_back(std::move(application));
  }
  return applications;
}

QString fichier_a_masquer(const QString& chemin_entree, const QString& dossier_utilisateur) {
  const QFileInfo entree(chemin_entree);
  if (entree.fileName().isEmpty()) return {};
  const QDir dossier(dossier_utilisateur);
  if (QDir::cleanPath(entree.absolutePath()) == QDir::cleanPath(dossier.absolutePath()))
    return QDir::cleanPath(chemin_entree);
  return dossier.absoluteFilePath(entree.fileName());
}

QByteArray marque_desactive() {
  QByteArray marque(12, '\0');
  marque[0] = OCTET_DESACTIVE;
  return marque;
}

bool approbation_active(const std::optional<ValeurRegistre>& approbation) {
  return !(approbation && approbation->type == TYPE_REG_BINARY && !approbation->donnees.isEmpty() &&
           approbation->donnees.front() == OCTET_DESACTIVE);
}

ApplicationDemarrage application_windows(const CleDemarrageWindows& cles, const QString& nom,
                                         const QString& commande,
                                         const std::optional<ValeurRegistre>& approbation) {
  ApplicationDemarrage application;
  application.nom = nom;
  application.commande = commande;
  application.active = approbation_active(approbation);
  application._cle_registre = QString::fromLatin1(cles.approbation);
  application._ruche = cles.ruche_approbation;
  return application;
}

EcritureRegistre ecriture_desactivation(const ApplicationDemarrage& application) {
  return {application._ruche, application._cle_registre, application.nom, TYPE_REG_BINARY,
          marque_desactive()};
}

}  // namespace sorvane
