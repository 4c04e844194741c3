#include "monitoring/veilleur.h"

#include "common/lecture_bornee.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace sorvane::veilleur {

namespace {

nlohmann::json _lire_json(std::string_view contenu) {
  if (json_trop_profond(contenu, PROFONDEUR_JSON_MAX)) return nlohmann::json(nlohmann::json::value_t::discarded);
  // The parser rejects text that is not valid UTF-8 as well as malformed JSON.
  return nlohmann::json::parse(contenu.begin(), contenu.end(), nullptr, false);
}

bool _dans_l_heure(std::int64_t quand, std::int64_t maintenant) {
  // Far-off values (a hand-edited file) must not overflow the difference.
  if (quand < maintenant - DELAI_RAPPEL_S - 1 || quand > maintenant + DELAI_RAPPEL_S + 1) return false;
  return std::llabs(maintenant - quand) < DELAI_RAPPEL_S;
}

}  // namespace

std::vector<ComposantBloque> composants_bloques(const std::vector<std::vector<moteur::MesureProcessus>>& fenetres,
                                                double seuil, const ComposantDe& composant_de) {
  std::vector<ComposantBloque> bloques;
  if (fenetres.empty()) return bloques;
  // Per window, the busiest process that each component is.
  std::vector<std::map<const ProcessusFantome*, double>> par_fenetre;
  for (const auto& mesures : fenetres) {
    auto& plus_actifs = par_fenetre.emplace_back();
    for (const moteur::MesureProcessus& mesure : mesures)
      if (const ProcessusFantome* composant = composant_de(mesure)) {
        auto [place, nouveau] = plus_actifs.try_emplace(composant, mesure.pct_un_coeur);
        if (!nouveau) place->second = std::max(place->second, mesure.pct_un_coeur);
      }
  }
  for (const ProcessusFantome& composant : PROCESSUS_FANTOMES) {
    double minimum = std::numeric_limits<double>::infinity();
    for (const auto& plus_actifs : par_fenetre) {
      const auto trouve = plus_actifs.find(&composant);
      minimum = std::min(minimum, trouve == plus_actifs.end() ? -1.0 : trouve->second);
    }
    if (minimum >= seuil) bloques.push_back({&composant, minimum});
  }
  std::stable_sort(bloques.begin(), bloques.end(),
                   [](const ComposantBloque& a, const ComposantBloque& b) { return a.pct_un_coeur > b.pct_un_coeur; });
  return bloques;
}

moteur::Langue langue_choisie(std::string_view contenu_langue) {
  const nlohmann::json donnees = _lire_json(contenu_langue);
  if (!donnees.is_object()) return moteur::Langue::fr;
  const auto valeur = donnees.find("langue");
  if (valeur != donnees.end() && valeur->is_string() && valeur->get<std::string>() == "en") return moteur::Langue::en;
  return moteur::Langue::fr;
}

EtatNotifications lire_etat(std::string_view contenu) {
  EtatNotifications etat;
  const nlohmann::json donnees = _lire_json(contenu);
  if (!donnees.is_object()) return etat;
  for (const auto& [nom, quand] : donnees.items())
    if (quand.is_number_integer()) etat.emplace(nom, quand.get<std::int64_t>());
  return etat;
}

std::string ecrire_etat(const EtatNotifications& etat) {
  nlohmann::json donnees = nlohmann::json::object();
  for (const auto& [nom, quand] : etat) donnees[nom] = quand;
  return donnees.dump() + "\n";
}

bool deja_notifie(const EtatNotifications& etat, std::string_view nom, std::int64_t maintenant) {
  const auto trouve = etat.find(nom);
  return trouve != etat.end() && _dans_l_heure(trouve->second, maintenant);
}

EtatNotifications etat_apres_notification(const EtatNotifications& etat, std::string_view nom,
                                          std::int64_t maintenant) {
  EtatNotifications suite;
  for (const auto& [autre, quand] : etat)
    if (_dans_l_heure(quand, maintenant)) suite.emplace(autre, quand);
  suite.insert_or_assign(std::string(nom), maintenant);
  return suite;
}

Notification notification_pour(const ProcessusFantome& composant, moteur::Langue langue) {
  if (langue == moteur::Langue::en)
    return {"Sorvane: a system component is stuck in a loop",
            "« " + std::string(composant.libelle_en) +
                " » keeps the processor busy when it should be doing nothing, and slows your computer down. "
                "Open Sorvane and run a scan to fix it."};
  return {"Sorvane : un composant du système tourne en boucle",
          "« " + std::string(composant.libelle_fr) +
              " » occupe le processeur sans arrêt alors qu'il ne devrait rien faire, et ralentit votre ordinateur. "
              "Ouvrez Sorvane et lancez une analyse pour le régler."};
}

}  // namespace sorvane::veilleur
