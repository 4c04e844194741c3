// The engine's text catalogue and the language of the run.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sorvane::moteur {

struct PaireTextes {
  std::string fr;
  std::string en;
};

// A value put into a text: whole numbers in decimal, decimals in their shortest
// form with at least one decimal, texts as they are.
class Valeur {
 public:
  Valeur(int v) : v_(static_cast<long long>(v)) {}
  Valeur(long v) : v_(static_cast<long long>(v)) {}
  Valeur(long long v) : v_(v) {}
  Valeur(double v) : v_(v) {}
  Valeur(const char* v) : v_(std::string(v)) {}
  Valeur(std::string v) : v_(std::move(v)) {}
  std::string texte() const;

 private:
  std::variant<long long, double, std::string> v_;
};

extern std::string LANGUE;  // "fr" or "en"
extern std::map<std::string, PaireTextes> TEXTES;
extern const PaireTextes BAS_LIGNE;
extern const char* const NOM_PRODUIT;
extern const char* const EDITEUR;

void ajouter_texte(const std::string& cle, std::string fr, std::string en);
// Fills TEXTES with every text of the engine; called once at start.
void remplir_catalogue();

// Picks the variant of the run's language.
const std::string& selon_langue(const PaireTextes& paire);

// Replaces {0}..{n}; a placeholder without its value leaves the whole text as is.
std::string formater(const std::string& modele, const std::vector<Valeur>& valeurs);

std::string T(const std::string& cle, const std::vector<Valeur>& valeurs = {});

}  // namespace sorvane::moteur
