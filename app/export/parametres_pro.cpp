#include "export/parametres_pro.h"

#include "bridge/lecture_bornee.h"
#include "bridge/rapport.h"
#include "bridge/stockage.h"

#include <QDir>

#include <exception>
#include <string>

namespace sorvane {

namespace {

QString _membre_texte(const Json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || !valeur->is_string()) return {};
  return QString::fromStdString(valeur->get_ref<const std::string&>());
}

}  // namespace

QString chemin_parametres_pro() { return QDir(dossier_donnees()).filePath(QStringLiteral("parametres_pro.json")); }

ParametresPro charger_parametres_pro() {
  try {
    const auto document = relire_json(chemin_parametres_pro(), TAILLE_MAX_FICHIER_REGLAGES, Liens::suivis);
    if (!document || !document->is_object()) return {};
    return {_membre_texte(*document, "nom_entreprise"), _membre_texte(*document, "chemin_logo")};
  } catch (const std::exception&) {
    return {};
  }
}

QByteArray contenu_parametres_pro(const ParametresPro& parametres) {
  Json document = Json::object();
  document["nom_entreprise"] = parametres.nom_entreprise.toStdString();
  document["chemin_logo"] = parametres.chemin_logo.toStdString();
  return QByteArray::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace));
}

void enregistrer_parametres_pro(ParametresPro& parametres, const QString& nom_entreprise, const QString& chemin_logo) {
  parametres.nom_entreprise = nom_entreprise.trimmed();
  parametres.chemin_logo = chemin_logo.trimmed();
  // Whole or not at all: a cut write would lose the company's name at the next
  // start.
  ecrire_fichier(chemin_parametres_pro(), contenu_parametres_pro(parametres));
}

}  // namespace sorvane
