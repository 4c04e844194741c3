// One analysis from beginning to end: identification, the rules in their fixed
// order, the check summary, the counts and the report document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "constats.h"
#include "echantillon.h"
#include "regle_navigateur.h"

namespace sorvane::moteur {

// What the rules measured, as the check summary and the document need it.
struct Releves {
  std::vector<MesureProcessus> mesures;
  double charge_totale_pct = 0.0;
  int duree_echantillon = 0;
  double ram_totale = 0.0;
  double ram_libre_go = 0.0;
  double pct_ram_libre = 0.0;
  bool pct_ram_entier = false;
  std::vector<MesureNavigateur> navigateurs;
  double jours_uptime = 0.0;
  int nb_bridages = 0;
  std::optional<int> nb_plantages;
  bool plantages_erreur = false;
  double disque_go = 0.0;
  double disque_pct = 0.0;
  bool disque_pct_entier = false;
  bool smartctl_present = false;
  bool portable = false;
  std::optional<double> usure_batterie;
  int nb_demarrage = 0;
  std::string etat_paquets = "non_evalue";
  int nb_paquets_alteres = 0;
};

double charge_totale(const std::vector<MesureProcessus>& mesures, int coeurs);

// The check lines, derived from the complete list of findings.
std::vector<Controle> construire_controles(const Releves& r, const std::vector<Constat>& constats);
Document traitement(const std::vector<Constat>& constats);
Document score(const std::vector<Constat>& constats);

Document construire_rapport(int duree_echantillon);

}  // namespace sorvane::moteur
