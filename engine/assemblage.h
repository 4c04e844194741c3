// One analysis from beginning to end: identification, the rules in their fixed
// order, the check summary, the counts and the report document.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "applications.h"
#include "constats.h"
#include "echantillon.h"
#include "journal_systeme.h"
#include "regle_attente.h"
#include "regle_demarrage.h"
#include "regle_navigateur.h"
#include "regles_processus.h"
#include "regles_journal.h"
#include "sondes.h"

namespace sorvane::moteur {

// What the rules measured, as the check summary and the document need it.
struct Releves {
  std::vector<MesureProcessus> mesures;
  double charge_totale_pct = 0.0;
  // The share of that load, in percent of the machine, taken by programs that
  // ended within the wait, and the one that started most of them (empty: none
  // to name).
  double part_terminee_pct = 0.0;
  std::string parent_termines;
  std::vector<ActiviteNoyau> noyau;  // what the kernel's own threads were doing
  int duree_echantillon = 0;
  double ram_totale = 0.0;
  double ram_libre_go = 0.0;
  double pct_ram_libre = 0.0;
  bool pct_ram_entier = false;
  std::vector<MesureNavigateur> navigateurs;
  double jours_uptime = 0.0;
  int nb_bridages = 0;
  bool bridages_erreur = false;  // neither the journal nor the processor counted them
  bool bridages_depuis_demarrage = false;  // the processor's count since the start
  std::optional<int> nb_plantages;
  bool plantages_erreur = false;  // neither the journal nor the login records told
  // Counted from the login records; since when, when not the whole 30 days.
  std::optional<PeriodeRegistre> plantages_registre;
  // Why the journal gave no count, for the lines left unmeasured.
  RaisonJournal raison_bridages = RaisonJournal::lisible;
  RaisonJournal raison_plantages = RaisonJournal::lisible;
  double disque_go = 0.0;
  double disque_pct = 0.0;
  bool disque_pct_entier = false;
  std::string etat_sante_disque = "non_evalue";
  std::string raison_sante_disque;  // without a verdict, why
  bool portable = false;
  std::optional<double> usure_batterie;
  std::optional<long long> charge_batterie;  // percent, when the battery tells it
  int nb_demarrage = 0;
  std::string etat_paquets = "non_evalue";
  int nb_paquets_alteres = 0;
  int nb_paquets_illisibles = 0;  // files the account could not read: not checked
  // A check cut at its time limit: how far it got (both 0 where not counted so).
  int nb_paquets = 0;
  int nb_paquets_verifies = 0;
  std::string raison_paquets;     // without a check, why
  MesureAttente attente;
  ReleveDemarrage demarrage;
  std::vector<MesureApplication> applications;
  std::vector<MesureProcessus> toutes_mesures;  // beyond the 25 of Mesures, for the applications
};

// The load from the processes alive at both ends of the wait, where the machine's own
// counters cannot be read.
double charge_totale(const std::vector<MesureProcessus>& mesures, int coeurs);

// The check lines, derived from the complete list of findings.
std::vector<Controle> construire_controles(const Releves& r, const std::vector<Constat>& constats);
Document traitement(const std::vector<Constat>& constats);
Document score(const std::vector<Constat>& constats);

// One analysis as the steps fill it in.
struct Analyse {
  Instant debut;  // the analysis date
  int coeurs = 1;
  std::optional<double> age_machine;
  long long pages_echangees = 0;  // swapped in or out during the sampling wait
  std::optional<ReleveJournal> journal;  // the month, read once for R4 and R5
  // Every process at the end of the sampling wait: the later probes that look
  // at every process start from it rather than walk /proc again.
  Instantane processus;
  RaisonJournal raison_journal = RaisonJournal::lisible;  // why `journal` is empty
  Document machine;
  Releves releves;
  std::vector<Constat> constats;  // in the order the rules found them
  std::vector<Controle> controles;
};

// How long a step is expected to take, and what it waits for, in the run's
// language.
struct Attente {
  int millisecondes = 0;
  std::string quoi;
};

struct Etape {
  // For a person at a terminal, in French whatever the language; empty: none.
  std::string_view ligne_etape;
  std::string_view cle_progres;  // the text key of the progress label
  void (*travail)(Analyse&);
  // Only for the steps that keep the reader waiting for seconds.
  Attente (*attente)(const Analyse&) = nullptr;
};

// Every step of an analysis in its order, from identification to the check summary.
std::span<const Etape> etapes_analyse();

// For each step: its step line, its progress line numbered out of the number of
// steps, what it waits for when it is a long one, then its work.
void derouler_etapes(std::span<const Etape> etapes, Analyse& analyse);

Document construire_rapport(int duree_echantillon);

}  // namespace sorvane::moteur
