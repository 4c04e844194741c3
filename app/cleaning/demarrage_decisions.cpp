#include "cleaning/demarrage_decisions.h"

#include "cleaning/demarrage_traces.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>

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

std::string cle_trace_windows(const ApplicationDemarrage& application) {
  return (QString::fromLatin1(application._ruche == Ruche::machine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
          application._cle_registre + u'\\' + application.nom)
      .toStdString();
}

Json trace_windows(const std::optional<ValeurRegistre>& avant) {
  Json trace = Json::object();
  if (avant) {
    trace["type"] = static_cast<std::uint64_t>(avant->type);
    trace["avant"] = en_base64(avant->donnees);
  }
  return trace;
}

std::optional<RetourRegistre> retour_windows(const Json& trace, const std::optional<ValeurRegistre>& actuelle) {
  if (!trace.is_object()) return std::nullopt;
  if (!actuelle || actuelle->type != TYPE_REG_BINARY || actuelle->donnees != marque_desactive()) return std::nullopt;
  const std::optional<QByteArray> avant = depuis_base64(trace, "avant");
  if (!avant) return RetourRegistre{};
  const auto type = trace.find("type");
  if (type == trace.end() || !type->is_number_unsigned()) return std::nullopt;
  return RetourRegistre{ValeurRegistre{static_cast<unsigned long>(type->get<std::uint64_t>()), *avant}};
}

}  // namespace sorvane
