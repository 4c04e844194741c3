/*
 * Looks up a text by its key, picks the French or English variant and fills in numbered values. T
 * finds the pair in TEXTES, selon_langue chooses by LANGUE, and formater inserts each Valeur as
 * text. Both globals are shared by every call; until ajouter_texte has stored a key, T returns the
 * key itself.
 */
#include "catalogue.h"

#include "nombres.h"

namespace sorvane::moteur {

std::string LANGUE = "fr";
std::map<std::string, PaireTextes> TEXTES;
const PaireTextes BAS_LIGNE{"Comprendre ce qui ralentit votre ordinateur",
                            "Understand what is slowing your computer down"};
const char* const NOM_PRODUIT = "Sorvane";
const char* const EDITEUR = "Kestrova";

std::string Valeur::texte() const {
  if (const auto* entier = std::get_if<long long>(&v_)) return std::to_string(*entier);
  if (const auto* decimal = std::get_if<double>(&v_)) return ecrire_decimal(*decimal);
  return std::get<std::string>(v_);
}

void ajouter_texte(const std::string& cle, std::string fr, std::string en) {
  TEXTES[cle] = PaireTextes{std::move(fr), std::move(en)};
}

const std::string& selon_langue(const PaireTextes& paire) {
  return LANGUE == "en" ? paire.en : paire.fr;
}

std::string formater(const std::string& modele, const std::vector<Valeur>& valeurs) {
  std::string resultat;
  resultat.reserve(modele.size() + 16);
  std::size_t i = 0;
  while (i < modele.size()) {
    if (modele[i] == '{') {
      const std::size_t fin = modele.find('}', i);
      if (fin != std::string::npos && fin > i + 1) {
        std::size_t indice = 0;
        bool chiffres = true;
        for (std::size_t k = i + 1; k < fin; ++k) {
          // fin - i > 8 rejects more than seven digits, so indice cannot overflow; such a group
          // stays as literal text.
          if (modele[k] < '0' || modele[k] > '9' || fin - i > 8) {
            chiffres = false;
            break;
          }
          indice = indice * 10 + static_cast<std::size_t>(modele[k] - '0');
        }
        if (chiffres) {
          if (indice >= valeurs.size()) return modele;
          resultat += valeurs[indice].texte();
          // Resuming after the brace means an inserted value that itself contains "{0}" is not
          // expanded again.
          i = fin + 1;
          continue;
        }
      }
    }
    resultat += modele[i];
    ++i;
  }
  return resultat;
}

std::string T(const std::string& cle, const std::vector<Valeur>& valeurs) {
  const auto entree = TEXTES.find(cle);
  if (entree == TEXTES.end()) return cle;
  // An empty variant in the run's language falls back to French.
  const std::string& texte =
      selon_langue(entree->second).empty() ? entree->second.fr : selon_langue(entree->second);
  if (valeurs.empty()) return texte;
  return formater(texte, valeurs);
}

}  // namespace sorvane::moteur
