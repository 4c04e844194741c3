#include "regles_materiel.h"

#include <re2/re2.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "commande.h"
#include "disques.h"
#include "common/lecture.h"
#include "bornes.h"
#include "nombres.h"
#include "paquets_dpkg.h"
#include "progres.h"
#include "regle_attente.h"
#include "regles_materiel_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

// ---- R6: disk ----

std::string commande_nettoyage_cache(const std::optional<std::string>& gestionnaire) {
  // An empty optional compares unequal to each name, so a missing manager reaches the last line
  // like an unknown one. That fallback is a phrase rather than a command: the result is meant to
  // be put in the advice text, not to be run.
  if (gestionnaire == "apt") return "sudo apt clean";
  if (gestionnaire == "dnf") return "sudo dnf clean all";
  if (gestionnaire == "pacman") return "sudo pacman -Scc";
  if (gestionnaire == "zypper") return "sudo zypper clean";
  return "le cache de votre gestionnaire de paquets";
}

// Space and health are judged apart, so one call can return two findings. The percentage is
// rounded before it meets the thresholds: 9.6% free becomes 10 and gives the level 2 finding
// rather than the level 3 one, and 17.6% becomes 18 and gives none.
ResultatDisque juger_disque(const EspaceDisque& espace, const std::string& etat_smart,
                            const std::optional<std::string>& gestionnaire,
                            const std::string& source_sante) {
  ResultatDisque r;
  const double libre = static_cast<double>(espace.libre);
  // 1073741824 is 2^30, so the "Go" shown are binary ones: 53687091200 free bytes give 50.
  r.go_libres = arrondir(libre / 1073741824.0, 1);
  // A size of zero would divide by zero below. It is reported as 100% free, which keeps an
  // unmeasured disk from raising a space finding.
  if (espace.taille == 0) {
    r.pct_libre = 100;
    r.pct_entier = true;
  } else {
    r.pct_libre = arrondir(100.0 * libre / static_cast<double>(espace.taille), 0);
  }
  const std::string go = ecrire_decimal(r.go_libres);
  const std::string pct = r.pct_entier ? "100" : ecrire_decimal(r.pct_libre);
  // Made where it is used: a copied Valeur trips GCC 12's uninitialized-use check.
  auto pct_valeur = [&r] { return r.pct_entier ? Valeur(100) : Valeur(r.pct_libre); };
  if (r.pct_libre < 10) {
    const double taille_go = arrondir(static_cast<double>(espace.taille) / 1073741824.0, 1);
    r.constats.push_back({3, "R6-disque-plein", T("R6.plein.titre"),
                          T("R6.plein.explication", {r.go_libres, pct_valeur()}),
                          T("R6.plein.action", {commande_nettoyage_cache(gestionnaire)}),
                          "/ : " + go + " Go libres sur " + ecrire_decimal(taille_go) + " Go (" +
                              pct + "%)",
                          {}});
  } else if (r.pct_libre < 18) {
    r.constats.push_back({2, "R6-disque-limite", T("R6.limite.titre"),
                          T("R6.limite.explication", {r.go_libres, pct_valeur()}),
                          T("R6.limite.action"), "/ : " + go + " Go libres (" + pct + "%)", {}});
  }
  // Not an else of the space tests: a nearly full disk that is also failing must give both
  // findings.
  if (etat_smart == "degrade")
    r.constats.push_back({3, "R6-disque-sante", T("R6.sante.titre"),
                          T("R6.sante.explication", {"SMART FAILED"}), T("R6.sante.action"),
                          (source_sante == "udisks2" ? "udisks2 (SMART)" : "smartctl -H") +
                              std::string(" : etat degrade"),
                          {}});
  r.etat_sante = etat_smart;
  return r;
}

ResultatDisque regle_disque() {
  EspaceDisque espace;
  struct statvfs infos {};
  const std::string racine_fs = racine().empty() ? "/" : racine();
  // On failure both sizes stay 0, which juger_disque takes as "not measured" and leaves without a
  // space finding.
  if (::statvfs(racine_fs.c_str(), &infos) == 0) {
    // The block counts are in units of f_frsize, not f_bsize. The cast comes before the product so
    // that it is computed in 64 bits even where the block count type is narrower.
    espace.taille = static_cast<unsigned long long>(infos.f_blocks) * infos.f_frsize;
    // f_bavail leaves out the blocks reserved for root, so the free share is what ordinary
    // programs can still fill.
    espace.libre = static_cast<unsigned long long>(infos.f_bavail) * infos.f_frsize;
  }
  const SanteDisques sante = verifier_sante_disques();
  ResultatDisque r = juger_disque(espace, sante.etat, gestionnaire_paquets(), sante.source);
  r.raison_sante = sante.raison;
  return r;
}

// ---- R7: battery ----

ResultatBatterie juger_batterie(const ReleveBatterie& b) {
  ResultatBatterie r;
  r.charge = b.capacite;
  // A zero is treated like a missing value: some batteries expose the field without filling it,
  // and a zero design capacity could not be a divisor.
  auto non_nul = [](const std::optional<long long>& v) { return v && *v != 0; };
  const auto pleine = non_nul(b.energy_full) ? b.energy_full : b.charge_full;
  const auto origine = non_nul(b.energy_full_design) ? b.energy_full_design : b.charge_full_design;
  // Wear is the share of the design capacity that is lost: 30 left out of 50 gives 40, just enough
  // for the finding below, whose text receives the remaining 60. A battery that holds more than
  // its design value gets a negative wear, which stays under the threshold.
  if (non_nul(pleine) && non_nul(origine) && *origine > 0)
    r.usure = arrondir(
        100.0 * (1.0 - static_cast<double>(*pleine) / static_cast<double>(*origine)), 0);
  if (r.usure && *r.usure >= 40) {
    r.constats.push_back({2, "R7-batterie-usee", T("R7.usee.titre"),
                          T("R7.usee.explication", {100.0 - *r.usure}), T("R7.usee.action"),
                          "usure batterie : " + ecrire_decimal(*r.usure) + "%", {}});
  } else if (!r.usure && b.capacite && *b.capacite <= 5 && en_minuscules(b.statut) != "charging") {
    // Reached only when wear could not be computed: a charge of 5% or less while not charging is
    // then the one sign left. A battery on charge is spared, since a low level is normal there.
    r.constats.push_back({3, "R7-batterie-usee", T("R7.hs.titre"),
                          T("R7.hs.explication", {*b.capacite}), T("R7.hs.action"),
                          "capacite actuelle " + std::to_string(*b.capacite) + "%, statut " +
                              b.statut + ", usure non mesurable",
                          {}});
  }
  return r;
}

// Several batteries are merged into one made-up reading, which then goes through juger_batterie,
// so the thresholds exist in one place. Example: 20 of 25 and 10 of 25 give 30 of 50, a wear of
// 40, where the second one alone would show 60.
ResultatBatterie juger_batteries(const std::vector<ReleveBatterie>& batteries) {
  if (batteries.size() == 1) return juger_batterie(batteries.front());
  if (batteries.empty()) return {};
  // Two batteries (a laptop's internal and removable ones) drain one after the
  // other: judged apart, the one emptied first looks dead. Together, the wear is
  // that of their summed capacities, in the unit all of them give.
  auto toutes = [&](auto pleine, auto origine) {
    // A missing value counts as 0 and rules the unit out for the whole set: a sum that lacked one
    // battery's full or design capacity would distort the wear.
    return std::all_of(batteries.begin(), batteries.end(), [&](const ReleveBatterie& b) {
      return (b.*pleine).value_or(0) > 0 && (b.*origine).value_or(0) > 0;
    });
  };
  auto somme = [&](auto champ) {
    long long total = 0;
    for (const auto& b : batteries) total = somme_bornee(total, (b.*champ).value_or(0));
    return total;
  };
  ReleveBatterie ensemble;
  // Energy and charge are different units and must not be added together. If neither is complete
  // for all the batteries, the capacities stay empty and the wear is unknown.
  if (toutes(&ReleveBatterie::energy_full, &ReleveBatterie::energy_full_design)) {
    ensemble.energy_full = somme(&ReleveBatterie::energy_full);
    ensemble.energy_full_design = somme(&ReleveBatterie::energy_full_design);
  } else if (toutes(&ReleveBatterie::charge_full, &ReleveBatterie::charge_full_design)) {
    ensemble.charge_full = somme(&ReleveBatterie::charge_full);
    ensemble.charge_full_design = somme(&ReleveBatterie::charge_full_design);
  }
  long long charges = 0;
  int nb_charges = 0;
  for (const auto& b : batteries)
    if (b.capacite) {
      charges = somme_bornee(charges, *b.capacite);
      ++nb_charges;
    }
  // The plain mean of the levels that were read: 0% and 80% give 40%, so an internal battery
  // drained first no longer falls under the 5% limit. Batteries without a level are not counted in
  // the divisor.
  if (nb_charges > 0)
    ensemble.capacite = static_cast<long long>(
        arrondir(static_cast<double>(charges) / static_cast<double>(nb_charges), 0));
  ensemble.statut = batteries.front().statut;
  // One charging battery makes the whole set count as charging, which holds back the "dead
  // battery" finding in juger_batterie.
  for (const auto& b : batteries)
    if (en_minuscules(b.statut) == "charging") ensemble.statut = b.statut;
  return juger_batterie(ensemble);
}

ResultatBatterie regle_batterie() {
  const auto dossiers = batteries_ordinateur();
  // Returns before the step line is printed, so a desktop computer shows no battery step at all.
  if (dossiers.empty()) return {};
  ecrire_etape("Verification de la batterie");
  std::vector<ReleveBatterie> releves;
  for (const auto& dossier : dossiers) {
    auto lire_energie = [&](const char* nom) -> std::optional<long long> {
      const auto texte = lire_fichier(dossier + "/" + nom);
      return texte ? lire_entier(*texte) : std::nullopt;
    };
    // The values follow the field order of ReleveBatterie: both full capacities, then both design
    // ones. The first five share one type, so a swap would compile and silently give a wrong wear.
    releves.push_back({lire_energie("energy_full"), lire_energie("charge_full"),
                       lire_energie("energy_full_design"), lire_energie("charge_full_design"),
                       lire_energie("capacity"), lire_fichier(dossier + "/status").value_or("")});
  }
  return juger_batteries(releves);
}

// ---- R8: autostart ----

int compter_demarrage_auto(const ContexteDemarrage& contexte) {
  return compter_lancees(lister_demarrage_xdg(contexte));
}

std::vector<Constat> juger_demarrage_auto(int nb) {
  if (nb < 8) return {};
  return {{2, "R8-demarrage-charge", T("R8.charge.titre"), T("R8.charge.explication", {nb}),
           T("R8.charge.action"),
           "autostart XDG + unites systemd --user actives : " + std::to_string(nb), {}}};
}

ResultatDemarrage regle_demarrage_auto(const Instantane* vus) {
  std::function<std::vector<std::string>()> processus;
  if (vus != nullptr)
    processus = [vus, proc = chemin_systeme("/proc")] {
      const uid_t compte = compte_de_la_session();
      for (const auto& vu : *vus) {
        // The short name of the stat line is the one comm holds.
        if (vu.proprietaire != static_cast<long long>(compte)) continue;
        const std::string_view nom = detail_xdg::rogner(vu.nom);
        if (auto bureaux = bureaux_de_la_coquille(nom, proc + "/" + std::to_string(vu.pid)); !bureaux.empty())
          return bureaux;
      }
      return std::vector<std::string>{};
    };
  // The application's autostart window lists the same entries through the same
  // code: what is counted here is what the user is offered to switch off.
  const int nb = compter_demarrage_auto(contexte_demarrage(racine(), dossier_personnel(), std::move(processus)));
  return {nb, juger_demarrage_auto(nb)};
}

// ---- R9: cooling ----

std::vector<Constat> juger_refroidissement(int nb_bridages, std::optional<int> nb_plantages,
                                           double charge_totale_pct,
                                           std::optional<double> age_machine,
                                           const std::vector<Constat>& constats_anterieurs,
                                           bool bridages_depuis_demarrage) {
  // A blocked desktop process already explains the heat, so blaming the cooling as well would
  // mislead. The test matches the rule name written by juger_processus; renaming it there would
  // silently disable this check.
  const bool programme_coupable =
      std::any_of(constats_anterieurs.begin(), constats_anterieurs.end(),
                  [](const Constat& c) { return c.regle == "R1-processus-bloque"; });
  // An unknown number of crashes is not taken as stress; it appears as "?" in the technical line.
  const bool plantages = nb_plantages && *nb_plantages >= 2;
  const bool stress = nb_bridages >= 3 || plantages;
  // The hardware is suspected only when the machine is under stress while doing little. Three
  // throttlings at 10% load give a finding, the same three at 25% give none.
  if (!stress || programme_coupable || charge_totale_pct >= 25) return {};
  const std::string preuve =
      T(bridages_depuis_demarrage ? "R9.physique.preuve_demarrage" : "R9.physique.preuve",
        {nb_bridages});
  // Crashes raise the level to 3, throttling alone stays at 2. The machine's age has no part in
  // the decision and only appears in the technical line.
  return {{plantages ? 3 : 2, "R9-refroidissement-physique", T("R9.physique.titre"),
           T("R9.physique.explication", {preuve, charge_totale_pct}), T("R9.physique.action"),
           "bridages=" + std::to_string(nb_bridages) +
               ", plantages=" + (nb_plantages ? std::to_string(*nb_plantages) : "?") +
               ", charge=" + ecrire_decimal(charge_totale_pct) +
               "%, age=" + (age_machine ? ecrire_decimal(*age_machine) : "?"),
           {}}};
}

std::vector<Constat> regle_refroidissement(int nb_bridages, std::optional<int> nb_plantages,
                                           double charge_totale_pct,
                                           std::optional<double> age_machine,
                                           const std::vector<Constat>& constats_anterieurs,
                                           bool bridages_depuis_demarrage) {
  return juger_refroidissement(nb_bridages, nb_plantages, charge_totale_pct, age_machine,
                               constats_anterieurs, bridages_depuis_demarrage);
}

// ---- R11: packages ----

namespace {

constexpr double DELAI_PAQUETS = 60.0;
// dpkg's check, split over the cores, takes a few seconds on a desktop; on a cold
// spinning disk it may not finish: it stops there, and the next analysis goes on.
constexpr double DELAI_DPKG = 20.0;

// Reduces a full path such as "/usr/bin/dpkg" to "dpkg", the form _compter_alteres compares with
// to choose a parser.
std::string nom_outil(const VerificationPaquets& v) {
  return std::filesystem::path(v.commande.front()).filename().string();
}

}  // namespace

std::optional<VerificationPaquets> choisir_verification(
    const std::optional<std::string>& gestionnaire) {
  // dpkg itself checks the sums that debsums checks, part of every Debian system and
  // several times faster; debsums only where there is no dpkg to ask.
  if (gestionnaire == "apt") {
    if (const auto dpkg = programme_rapport("dpkg")) {
      std::vector<std::string> commande{*dpkg};
      if (!racine().empty()) commande.push_back("--root=" + racine());
      commande.insert(commande.end(), {"--verify-format=rpm", "--verify"});
      return VerificationPaquets{"apt", std::move(commande), "sudo apt install --reinstall <paquet>"};
    }
    // Changed files on standard output; missing ones on standard error.
    if (programme_trouve("debsums"))
      return VerificationPaquets{"apt", {"debsums", "-c"}, "sudo apt install --reinstall <paquet>"};
    return std::nullopt;
  }
  // The files themselves, configuration and %ghost files left out, and never the
  // packages' own verification scripts: the engine runs nothing that could act.
  if (gestionnaire == "dnf" && programme_trouve("rpm"))
    return VerificationPaquets{
        "dnf", {"rpm", "-Va", "--nodeps", "--noscripts", "--noconfig", "--noghost"},
        "sudo dnf reinstall <paquet>"};
  if (gestionnaire == "pacman" && programme_trouve("pacman"))
    return VerificationPaquets{"pacman", {"pacman", "-Qkk"}, "sudo pacman -S <paquet>"};
  return std::nullopt;
}

// Must stay in step with choisir_verification: a manager added there also needs its tool named
// here, or a missing tool would be reported as a missing manager.
std::string raison_sans_verification(const std::optional<std::string>& gestionnaire) {
  if (gestionnaire == "apt") return T("bilan.paquets.sans_outil", {"debsums"});
  if (gestionnaire == "dnf") return T("bilan.paquets.sans_outil", {"rpm"});
  if (gestionnaire == "pacman") return T("bilan.paquets.sans_outil", {"pacman"});
  return T("bilan.paquets.sans_gestionnaire");
}

namespace detail {

namespace {

DecomptePaquets compter_debsums(const ResultatCommande& r) {
  // Each non-empty line on standard output is one changed file. With two such lines, one "missing
  // file" and three "Permission denied" on standard error, the result is 3 altered and 3
  // unreadable.
  DecomptePaquets d{nb_lignes_non_vides(r.sortie), 0};
  // Missing files are only told on standard error, beside "can't open ... (Permission
  // denied)" for the files the user may not read, which are not damaged ones.
  for (auto ligne : lignes(r.erreur)) {
    if (commence_par(ligne, "debsums: missing file ")) ++d.alteres;
    else if (commence_par(ligne, "debsums: can't open ") && ligne.ends_with("(Permission denied)"))
      ++d.illisibles;
  }
  return d;
}

// rpm -Va and dpkg --verify, which took rpm's format: "S.5....T.    /usr/bin/x",
// "missing   d /usr/share/doc/x": nine test marks or "missing", the file's kind ("c"
// for configuration), the path. dpkg fills only the checksum mark (the third).
DecomptePaquets compter_format_rpm(std::string_view sortie) {
  // Static so that the pattern is compiled once. Lines that do not start with the marks or
  // "missing", then a path, are messages and are skipped.
  static const RE2 ligne_fichier(R"re(^(missing|[.?SM5DLUGTP]{9}) +(?:([cdglr]) +)?/)re");
  DecomptePaquets d;
  for (auto ligne : lignes(sortie)) {
    std::string marques, genre;
    if (!RE2::PartialMatch(re2::StringPiece(ligne.data(), ligne.size()), ligne_fichier, &marques,
                           &genre))
      continue;
    // Configuration files are meant to be edited and ghost files are not shipped in the package,
    // so a difference in either is no damage. rpm is told to leave them out, but dpkg gets no such
    // option.
    if (genre == "c" || genre == "g") continue;
    // A file in a folder closed to the account: "missing", then why.
    if (marques == "missing" && ligne.ends_with(" (Permission denied)")) {
      ++d.illisibles;
      continue;
    }
    // "..?......", "?????????": the file could not be read (no right to), no
    // difference found.
    if (marques != "missing" && marques.find_first_not_of(".?") == std::string::npos) {
      if (marques.find('?') != std::string::npos) ++d.illisibles;
      continue;
    }
    ++d.alteres;
  }
  return d;
}

DecomptePaquets compter_pacman(std::string_view erreur) {
  // "warning: <package>: <path> (<what differs>)", one line per difference, several
  // per file; edited configuration (backup) files go to standard output instead.
  std::set<std::string, std::less<>> fichiers, illisibles;
  for (auto ligne : lignes(erreur)) {
    constexpr std::string_view debut = "warning: ";
    // The prefix test comes first and guarantees a non-empty line, which back() requires.
    if (!commence_par(ligne, debut) || ligne.back() != ')') continue;
    // Searched from the end, because the path itself may contain " (". The next test also drops a
    // line whose only " (" belongs to the prefix, where the length computed for the path would
    // wrap around.
    const std::size_t ouvrante = ligne.rfind(" (");
    if (ouvrante == std::string_view::npos || ouvrante < debut.size()) continue;
    const std::string_view raison = ligne.substr(ouvrante + 2, ligne.size() - ouvrante - 3);
    const std::string_view fichier = ligne.substr(debut.size(), ouvrante - debut.size());
    // What a user without the right to read a file gets: not a difference found.
    if (raison == "Permission denied" || commence_par(raison, "failed to calculate"))
      illisibles.emplace(fichier);
    else
      fichiers.emplace(fichier);
  }
  // A file found different by one test and unreadable by another counts once, as altered.
  int nb_illisibles = 0;
  for (const auto& f : illisibles)
    if (!fichiers.contains(f)) ++nb_illisibles;
  return {static_cast<int>(fichiers.size()), nb_illisibles};
}

}  // namespace

DecomptePaquets _compter_alteres(const std::string& outil, const ResultatCommande& resultat) {
  if (outil == "debsums") return compter_debsums(resultat);
  if (outil == "dpkg" || outil == "rpm") return compter_format_rpm(resultat.sortie);
  if (outil == "pacman") return compter_pacman(resultat.erreur);
  return {nb_lignes_non_vides(resultat.sortie), 0};
}

}  // namespace detail

ResultatPaquets juger_paquets(const VerificationPaquets& v, DecomptePaquets decompte) {
  ResultatPaquets r;
  r.nb_illisibles = std::max(decompte.illisibles, 0);
  // Unreadable files do not prevent the "ok" state; their number is carried in nb_illisibles so
  // that the caller can tell the check was partial.
  if (decompte.alteres <= 0) {
    r.etat = "ok";
    return r;
  }
  r.etat = "altere";
  r.nb_alteres = decompte.alteres;
  r.constats.push_back(
      {2, "R11-paquets-abimes", T("R11.titre"),
       T("R11.explication", {v.gestionnaire, decompte.alteres}), T("R11.action", {v.reinstallation}),
       v.gestionnaire + " : " + std::to_string(decompte.alteres) + " fichier(s) altere(s)", {}});
  return r;
}

namespace {

ResultatPaquets verifier_paquets_dpkg(const VerificationPaquets& verification, double restant) {
  VerificationDpkg v;
  v.commande = verification.commande;
  if (const auto requete = programme_rapport("dpkg-query")) {
    v.requete = {*requete};
    if (!racine().empty()) v.requete.push_back("--root=" + racine());
  }
  v.racine = racine();
  v.registre = dossier_registre_paquets();
  v.maintenant = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  v.simultanes = processus_de_verification(nb_coeurs(), disque_racine_rotatif());
  v.delai = std::min(DELAI_DPKG, restant);
  const BilanDpkg bilan = verifier_avec_dpkg(v);
  if (!bilan.lance) {
    ResultatPaquets echec;
    echec.raison = T("bilan.paquets.echec", {nom_outil(verification)});
    return echec;
  }
  ResultatPaquets r = juger_paquets(verification, {bilan.alteres, bilan.illisibles});
  r.nb_paquets = bilan.nb_paquets;
  r.nb_verifies = bilan.nb_verifies;
  // Part of the packages only, none of them altered: not a verdict on the others.
  if (bilan.nb_verifies < bilan.nb_paquets && r.etat == "ok") r.etat = "non_evalue";
  return r;
}

}  // namespace

ResultatPaquets regle_paquets() {
  const auto gestionnaire = gestionnaire_paquets();
  const auto verification = choisir_verification(gestionnaire);
  ResultatPaquets echec;
  if (!verification) {
    echec.raison = raison_sans_verification(gestionnaire);
    return echec;
  }
  const double restant = budget_commandes_restant();
  if (restant <= 0) {
    echec.raison = T("bilan.paquets.budget");
    return echec;
  }
  if (nom_outil(*verification) == "dpkg") return verifier_paquets_dpkg(*verification, restant);
  const auto debut = std::chrono::steady_clock::now();
  const auto resultat = executer_commande(verification->commande, DELAI_PAQUETS);
  if (!resultat) {
    const double duree =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    const double limite = std::min(DELAI_PAQUETS, restant);
    if (duree >= limite - 0.5)
      echec.raison = T("bilan.paquets.trop_long", {static_cast<long long>(arrondir(limite, 0))});
    else
      echec.raison = T("bilan.paquets.echec", {nom_outil(*verification)});
    return echec;
  }
  // The exit status says "something differs" or "could not read everything": only
  // the lines count.
  return juger_paquets(*verification,
                       detail::_compter_alteres(nom_outil(*verification), *resultat));
}

}  // namespace sorvane::moteur
