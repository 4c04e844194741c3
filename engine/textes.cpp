/*
 * Finds a text by key, picks its language and fills in its numbered placeholders. T passes the
 * engine's table and the process-wide language, French until set, to texte_de, which chooses a
 * side through selon_langue and calls formater when values are given. The language is a plain
 * variable without a lock, so set it before other threads look up texts.
 */
#include "textes.h"

#include "nombres.h"

namespace sorvane::moteur {

namespace {
Langue langue_du_run_ = Langue::fr;
}  // namespace

Langue langue_du_run() { return langue_du_run_; }

void fixer_langue_du_run(Langue langue) { langue_du_run_ = langue; }

// The result refers into paire, so the pair must outlive it.
const std::string& selon_langue(const PaireTextes& paire, Langue langue) {
  return langue == Langue::en && !paire.en.empty() ? paire.en : paire.fr;
}

void ajouter_texte(TableTextes& table, std::string cle, std::string fr, std::string en) {
  table.insert_or_assign(std::move(cle), PaireTextes{std::move(fr), std::move(en)});
}

std::string Valeur::texte() const {
  if (const auto* entier = std::get_if<long long>(&v_)) return std::to_string(*entier);
  if (const auto* decimal = std::get_if<double>(&v_)) return ecrire_decimal(*decimal);
  return std::get<std::string>(v_);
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
          // The length cap leaves at most seven digits, so indice cannot overflow; {12345678} is
          // copied as plain text.
          if (modele[k] < '0' || modele[k] > '9' || fin - i > 8) {
            chiffres = false;
            break;
          }
          indice = indice * 10 + static_cast<std::size_t>(modele[k] - '0');
        }
        if (chiffres) {
          // What was already substituted is dropped: {0} {5} with one value comes back untouched.
          if (indice >= valeurs.size()) return modele;
          resultat += valeurs[indice].texte();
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

std::string texte_de(const TableTextes& table, std::string_view cle, Langue langue,
                     const std::vector<Valeur>& valeurs) {
  const auto entree = table.find(cle);
  if (entree == table.end()) return std::string(cle);
  const std::string& texte = selon_langue(entree->second, langue);
  if (valeurs.empty()) return texte;
  return formater(texte, valeurs);
}

std::string T(std::string_view cle, const std::vector<Valeur>& valeurs) {
  return texte_de(table_textes(), cle, langue_du_run(), valeurs);
}

}  // namespace sorvane::moteur
