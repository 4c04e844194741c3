// Rules R6 (disk), R7 (battery), R8 (programs started at login), R9 (cooling) and
// R11 (integrity of system packages).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/demarrage_xdg.h"
#include "constats.h"
#include "echantillon.h"

namespace sorvane::moteur {

// R6
std::string commande_nettoyage_cache(const std::optional<std::string>& gestionnaire);

struct EspaceDisque {
  unsigned long long taille = 0;  // bytes
  unsigned long long libre = 0;   // bytes available to an ordinary user
};
struct ResultatDisque {
  double go_libres = 0.0;
  double pct_libre = 0.0;
  bool pct_entier = false;  // the integer 100 when the size is 0
  std::string etat_sante = "non_evalue";  // "ok", "degrade" or "non_evalue"
  // Without a verdict on the drive's health, why (the check line's text).
  std::string raison_sante;
  std::vector<Constat> constats;
};
// `source_sante` gave the verdict: "smartctl" or "udisks2".
ResultatDisque juger_disque(const EspaceDisque& espace, const std::string& etat_smart,
                            const std::optional<std::string>& gestionnaire,
                            const std::string& source_sante = "smartctl");
ResultatDisque regle_disque();

// R7
struct ReleveBatterie {
  std::optional<long long> energy_full, charge_full, energy_full_design, charge_full_design;
  std::optional<long long> capacite;
  std::string statut;
};
struct ResultatBatterie {
  std::optional<double> usure;
  std::optional<long long> charge;  // percent, when the battery tells it
  std::vector<Constat> constats;
};
ResultatBatterie juger_batterie(const ReleveBatterie& releve);
// The computer's batteries judged as one.
ResultatBatterie juger_batteries(const std::vector<ReleveBatterie>& batteries);
// On a laptop, prints its own step line: after the progress line, once it knows.
ResultatBatterie regle_batterie();

// R8
// The entries that start a program the user chose at login: parts of the desktop,
// entries for other desktops and entries switched off are left out.
int compter_demarrage_auto(const ContexteDemarrage& contexte);
std::vector<Constat> juger_demarrage_auto(int nb);
struct ResultatDemarrage {
  int nb_demarrage = 0;  // active autostart entries
  std::vector<Constat> constats;
};
// With `vus`, the processes a snapshot found, with their folders' owners,
// tell the desktop where the environment does not.
ResultatDemarrage regle_demarrage_auto(const Instantane* vus = nullptr);

// R9
// `bridages_depuis_demarrage`: the thermal count is the processor's since the last
// start, not the journal's over 14 days.
std::vector<Constat> juger_refroidissement(int nb_bridages, std::optional<int> nb_plantages,
                                           double charge_totale_pct,
                                           std::optional<double> age_machine,
                                           const std::vector<Constat>& constats_anterieurs,
                                           bool bridages_depuis_demarrage = false);
// Reads nothing of its own: it crosses what the earlier steps measured and found.
std::vector<Constat> regle_refroidissement(int nb_bridages, std::optional<int> nb_plantages,
                                           double charge_totale_pct,
                                           std::optional<double> age_machine,
                                           const std::vector<Constat>& constats_anterieurs,
                                           bool bridages_depuis_demarrage = false);

// R11
struct VerificationPaquets {
  std::string gestionnaire;
  std::vector<std::string> commande;
  std::string reinstallation;
};
std::optional<VerificationPaquets> choisir_verification(
    const std::optional<std::string>& gestionnaire);
// Why no verification was chosen, and what would allow one: the check line's text.
std::string raison_sans_verification(const std::optional<std::string>& gestionnaire);
struct DecomptePaquets {
  int alteres = 0;
  // Files the account may not read: neither sound nor altered, not checked at all.
  int illisibles = 0;
};
struct ResultatPaquets {
  std::string etat = "non_evalue";
  int nb_alteres = 0;
  int nb_illisibles = 0;
  // Packages installed and packages checked (or found unchanged since a check of the
  // day); both 0 where the tool does not check package by package.
  int nb_paquets = 0;
  int nb_verifies = 0;
  // Why the check could not be done, in the run's language; empty once it was.
  std::string raison;
  std::vector<Constat> constats;
};
ResultatPaquets juger_paquets(const VerificationPaquets& verification, DecomptePaquets decompte);
ResultatPaquets regle_paquets();

}  // namespace sorvane::moteur
