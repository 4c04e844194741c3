#include "constats.h"

#include "texte.h"

namespace sorvane::moteur {

namespace {
const PaireTextes OU_MONITEUR_MEMOIRE{"Moniteur systeme, colonne Memoire.",
                                      "System monitor, Memory column."};
const PaireTextes OU_REDEMARRAGE{"Menu de session, ou `systemctl reboot`.",
                                 "Session menu, or `systemctl reboot`."};
const PaireTextes OU_MONITEUR{"Ouvrez le moniteur systeme pour voir ce qui consomme.",
                              "Open the system monitor to see what is using resources."};
const PaireTextes OU_CORBEILLE{"Gestionnaire de fichiers > Corbeille.", "File manager > Trash."};
}  // namespace

const std::map<std::string, Traitement> CATALOGUE = {
    {"R1-processus-bloque",
     {"AUTO", "kill -9 <pid>", true,
      {"Moniteur systeme, ou depuis l'application.", "System monitor, or from the app."}}},
    {"R1-gros-consommateur", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR}},
    {"R1-activite-normale", {"RIEN A FAIRE", "", false, {}}},
    {"R1-autre-compte",
     {"MANUELLE", "", false,
      {"Depuis la session de ce compte, ou par un administrateur.",
       "From that account's own session, or by an administrator."}}},
    {"R2-memoire-saturee", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR_MEMOIRE}},
    {"R2-swap-actif", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR_MEMOIRE}},
    {"R2-compression-memoire", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR_MEMOIRE}},
    {"R2-memoire-recuperee", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR_MEMOIRE}},
    {"R3-redemarrage-requis", {"AUTO", "systemctl reboot", true, OU_REDEMARRAGE}},
    {"R3-uptime-eleve", {"AUTO", "systemctl reboot", true, OU_REDEMARRAGE}},
    {"R4-bridage-thermique", {"MANUELLE", "", false, {}}},
    {"R4-frequence-basse",
     {"ASSISTEE", "gestion-energie", false,
      {"Reglages energie de votre environnement de bureau.", "Your desktop's power settings."}}},
    {"R5-plantages", {"MANUELLE", "", false, {}}},
    {"R6-disque-plein", {"AUTO", "vider-corbeille + cache paquets", true, OU_CORBEILLE}},
    {"R6-disque-limite", {"AUTO", "vider-corbeille", true, OU_CORBEILLE}},
    {"R6-disque-sante",
     {"MANUELLE", "", false,
      {"Sauvegardez sur un disque externe des maintenant.",
       "Back up to an external drive right now."}}},
    {"R7-batterie-usee", {"MANUELLE", "", false, {}}},
    {"R8-demarrage-charge",
     {"ASSISTEE", "autostart-xdg", false,
      {"Applications au demarrage (reglages systeme), ou depuis l'application.",
       "Startup Applications (system settings), or from the app."}}},
    {"R9-refroidissement-physique", {"MANUELLE", "", false, {}}},
    {"R10-navigateur-gourmand",
     {"ASSISTEE", "reglages-navigateur", false,
      {"Fermez un onglet avec la croix en haut de la fenetre ; le reglage se trouve dans les "
       "parametres du navigateur.",
       "Close a tab with the cross at the top of the window; the setting is in the browser's "
       "settings."}}},
    {"R10-economie-memoire",
     {"MANUELLE", "", false, {"Reglages du navigateur.", "The browser's settings."}}},
    {"R11-paquets-abimes",
     {"ASSISTEE", "reinstaller-paquets", false,
      {"Terminal : voir la commande dans l'action.", "Terminal: see the command in the action."}}},
    {"R12-memoire-bloquee", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR_MEMOIRE}},
    {"R12-disque-attente", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR}},
    {"R12-processeur-sature", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR}},
    {"R14-application-gourmande", {"ASSISTEE", "moniteur-systeme", false, OU_MONITEUR}},
    {"R13-demarrage-lent",
     {"MANUELLE", "", false,
      {"Terminal : `systemd-analyze critical-chain` montre ce qui fait attendre ; le micrologiciel se règle dans le BIOS/UEFI.",
       "Terminal: `systemd-analyze critical-chain` shows what makes it wait; the firmware is set in the BIOS/UEFI."}}},
};

std::string etat_pour(const std::vector<std::string_view>& prefixes,
                      const std::vector<Constat>& constats) {
  for (const auto& constat : constats) {
    if (constat.gravite < 2) continue;
    for (const auto& prefixe : prefixes)
      if (commence_par(constat.regle, prefixe)) return "ALERTE";
  }
  return "OK";
}

std::string reparation_de(const std::string& regle) {
  const auto entree = CATALOGUE.find(regle);
  return entree == CATALOGUE.end() ? "NON DEFINIE" : entree->second.reparation;
}

Document vers_dict(const Constat& constat, Langue langue) {
  const auto entree = CATALOGUE.find(constat.regle);
  const bool connue = entree != CATALOGUE.end();
  std::string ou = constat.ou;
  if (ou.empty() && connue) ou = selon_langue(entree->second.ou, langue);
  Document d;
  d["Gravite"] = constat.gravite;
  d["Regle"] = constat.regle;
  d["Titre"] = constat.titre;
  d["Explication"] = constat.explication;
  d["Action"] = constat.action;
  d["Ou"] = ou;
  d["Reparation"] = connue ? entree->second.reparation : "NON DEFINIE";
  d["Cible"] = connue ? entree->second.cible : "";
  d["Confirmation"] = connue ? entree->second.confirmation : true;
  d["Technique"] = constat.technique;
  return d;
}

Document vers_dict(const Controle& controle) {
  Document d;
  d["Cle"] = controle.cle;
  d["Point"] = controle.point;
  d["Etat"] = controle.etat;
  d["Mesure"] = controle.mesure;
  return d;
}

}  // namespace sorvane::moteur
