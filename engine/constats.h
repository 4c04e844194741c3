// Findings, check lines and the treatment catalogue that completes each finding.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "textes.h"

namespace sorvane::moteur {

using Document = nlohmann::ordered_json;

struct Constat {
  int gravite = 1;
  std::string regle;
  std::string titre;
  std::string explication;
  std::string action;
  std::string technique;
  std::string ou;
};

struct Controle {
  std::string cle;
  std::string point;
  std::string etat;
  std::string mesure;
};

struct Traitement {
  std::string reparation;
  std::string cible;
  bool confirmation = false;
  PaireTextes ou;
};

// What the application can do about each finding, by rule identifier.
extern const std::map<std::string, Traitement> CATALOGUE;

// "ALERTE" when a finding of severity 2 or 3 has an identifier starting with one of
// the prefixes, otherwise "OK".
std::string etat_pour(const std::vector<std::string_view>& prefixes,
                      const std::vector<Constat>& constats);

// The repair kind of an identifier; "NON DEFINIE" when the catalogue lacks it.
std::string reparation_de(const std::string& regle);

// `langue` picks the catalogue's `Ou` text when the finding has none of its own.
Document vers_dict(const Constat& constat, Langue langue);
Document vers_dict(const Controle& controle);

}  // namespace sorvane::moteur
