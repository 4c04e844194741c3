// The engine's texts in French and English, and the language of the run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sorvane::moteur {

enum class Langue { fr, en };

// The one process-wide setting: read from the command line before the first
// text is looked up, then never changed during the run.
Langue langue_du_run();
void fixer_langue_du_run(Langue langue);

struct PaireTextes {
  std::string fr;
  std::string en;
};

// A French text stands in for a missing English one.
const std::string& selon_langue(const PaireTextes& paire, Langue langue);

using TableTextes = std::map<std::string, PaireTextes, std::less<>>;

// A second call with the same key replaces the pair.
void ajouter_texte(TableTextes& table, std::string cle, std::string fr, std::string en);

// Every text of the engine, built on first use and never changed after.
const TableTextes& table_textes();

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

// Replaces {0}..{n}; a placeholder without its value leaves the whole text as is.
std::string formater(const std::string& modele, const std::vector<Valeur>& valeurs);

// The text of a key in a language, formatted; the key itself when the table lacks it.
std::string texte_de(const TableTextes& table, std::string_view cle, Langue langue,
                     const std::vector<Valeur>& valeurs = {});

// The same from the engine's table in the run's language.
std::string T(std::string_view cle, const std::vector<Valeur>& valeurs = {});

inline const PaireTextes BAS_LIGNE{"Comprendre ce qui ralentit votre ordinateur",
                                   "Understand what is slowing your computer down"};
inline constexpr char NOM_PRODUIT[] = "Sorvane";
inline constexpr char EDITEUR[] = "Kestrova";

}  // namespace sorvane::moteur
