#include "regles_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "commande.h"
#include "common/lecture.h"
#include "nombres.h"
#include "regles_journal_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

bool existe(std::string_view absolu) {
  struct stat infos {};
  return ::stat(chemin_systeme(absolu).c_str(), &infos) == 0;
}

long long microsecondes(Instant instant) {
  return std::chrono::duration_cast<std::chrono::microseconds>(instant.time_since_epoch()).count();
}

}  // namespace

namespace detail {

bool _modules_du_noyau_absents() {
  const auto version = lire_systeme("/proc/sys/kernel/osrelease");
  if (!version || version->find('/') != std::string::npos) return false;
  bool autre_noyau = false;
  for (const char* base : {"/usr/lib/modules", "/lib/modules"}) {
    if (est_dossier(chemin_systeme(std::string(base) + "/" + *version))) return false;
    if (!lister_dossier(chemin_systeme(base)).empty()) autre_noyau = true;
  }
  // No modules folder at all: a kernel built whole, a container, a virtual machine's
  // own kernel. Nothing to conclude.
  return autre_noyau;
}

}  // namespace detail

bool redemarrage_requis() {
  // Debian and Ubuntu, then openSUSE; /var/run is /run on current systems, not always
  // in older ones.
  for (const char* fichier : {"/var/run/reboot-required", "/run/reboot-required",
                              "/run/reboot-needed", "/var/run/reboot-needed"})
    if (existe(fichier)) return true;
  if (detail::_modules_du_noyau_absents()) return true;
  // needs-restarting -r exits 1 when a reboot is needed.
  if (programme_trouve("needs-restarting")) {
    const auto resultat = executer_commande({"needs-restarting", "-r"}, 10);
    return resultat && resultat->statut == 1;
  }
  // dnf5 has it only as a command of dnf. An unknown command also ends with 1: the
  // answer must speak of the reboot. From the metadata already cached: fetching it
  // would spend the run's time on the network, and without a cache the command fails,
  // which reads as "no".
  if (programme_trouve("dnf")) {
    const auto resultat = executer_commande({"dnf", "-C", "needs-restarting", "-r"}, 10);
    return resultat && resultat->statut == 1 &&
           en_minuscules(resultat->sortie).find("reboot") != std::string::npos;
  }
  return false;
}

std::vector<Constat> juger_redemarrage(bool requis, double jours_uptime) {
  if (requis)
    return {{3, "R3-redemarrage-requis", T("R3.reboot_requis.titre"),
             T("R3.reboot_requis.explication"), T("R3.reboot_requis.action"),
             "reboot-required detecte, uptime " + ecrire_decimal(jours_uptime) + " j", {}}};
  if (jours_uptime >= 10)
    return {{2, "R3-uptime-eleve", T("R3.uptime.titre", {jours_uptime}), T("R3.uptime.explication"),
             T("R3.uptime.action"), "uptime " + ecrire_decimal(jours_uptime) + " j", {}}};
  return {};
}

std::vector<Constat> regle_redemarrage(double jours_uptime) {
  return juger_redemarrage(redemarrage_requis(), jours_uptime);
}

std::vector<Constat> juger_bridage(std::optional<int> nb_bridages,
                                   const std::optional<Frequence>& frequence) {
  std::vector<Constat> constats;
  if (nb_bridages && *nb_bridages >= 5)
    constats.push_back({2, "R4-bridage-thermique", T("R4.bridage.titre"),
                        T("R4.bridage.explication", {*nb_bridages}), T("R4.bridage.action"),
                        "journal noyau, motif thermique : " + std::to_string(*nb_bridages) +
                            " sur 14 j",
                        {}});
  const auto plafond = frequence ? lire_entier(frequence->plafond) : std::nullopt;
  const auto maximale = frequence ? lire_entier(frequence->maximale) : std::nullopt;
  if (plafond && maximale && *maximale != 0) {
    const double ratio =
        arrondir(100.0 * static_cast<double>(*plafond) / static_cast<double>(*maximale), 0);
    if (ratio < 60)
      constats.push_back({2, "R4-frequence-basse", T("R4.frequence.titre"),
                          T("R4.frequence.explication", {ratio}), T("R4.frequence.action"),
                          frequence->plafond + " kHz / " + frequence->maximale +
                              " kHz = " + ecrire_decimal(ratio) + "%",
                          {}});
  }
  return constats;
}

namespace detail {

std::optional<Frequence> _plafond_le_plus_bas(const std::string& dossier_cpufreq) {
  std::vector<std::pair<long long, std::string>> politiques;
  for (const auto& nom : lister_dossier(dossier_cpufreq)) {
    if (!commence_par(nom, "policy")) continue;
    if (const auto numero = lire_entier(std::string_view(nom).substr(6)); numero && *numero >= 0)
      politiques.emplace_back(*numero, nom);
  }
  std::sort(politiques.begin(), politiques.end());
  std::optional<Frequence> plus_bas;
  long double ratio_plus_bas = 0;
  for (const auto& [numero, nom] : politiques) {
    const auto plafond = lire_fichier(dossier_cpufreq + "/" + nom + "/scaling_max_freq");
    const auto maximale = lire_fichier(dossier_cpufreq + "/" + nom + "/cpuinfo_max_freq");
    const auto p = plafond ? lire_entier(*plafond) : std::nullopt;
    const auto m = maximale ? lire_entier(*maximale) : std::nullopt;
    if (!p || !m || *p < 0 || *m <= 0) continue;
    const long double ratio = static_cast<long double>(*p) / static_cast<long double>(*m);
    if (!plus_bas || ratio < ratio_plus_bas) {
      plus_bas = Frequence{*plafond, *maximale};
      ratio_plus_bas = ratio;
    }
  }
  return plus_bas;
}

}  // namespace detail

int compter_episodes(std::vector<long long> instants_us, long long depuis_us) {
  std::sort(instants_us.begin(), instants_us.end());
  int episodes = 0;
  std::optional<long long> debut;
  for (const long long t : instants_us) {
    if (t < depuis_us) continue;
    if (!debut || t - *debut >= FENETRE_EPISODE_US) {
      ++episodes;
      debut = t;
    }
  }
  return episodes;
}

ResultatBridage regle_bridage(const std::optional<ReleveJournal>& journal, Instant maintenant) {
  const long long depuis = microsecondes(maintenant) - 14LL * 86400 * 1000000;
  std::optional<int> nb_bridages;
  // A journal that holds only a part of the 14 days would claim a clean record it
  // cannot know.
  if (journal && couvre(*journal, static_cast<double>(depuis)))
    nb_bridages = compter_episodes(journal->bridages_us, depuis);
  // A cap holds whatever the present load, unlike the present speed, which an idle
  // processor keeps at its lowest.
  const auto frequence = detail::_plafond_le_plus_bas(chemin_systeme("/sys/devices/system/cpu/cpufreq"));
  return {nb_bridages.value_or(0), !nb_bridages, juger_bridage(nb_bridages, frequence)};
}

std::vector<Constat> juger_arrets(int nb_plantages) {
  const std::string technique =
      "sessions sans extinction propre sur 30 j : " + std::to_string(nb_plantages);
  if (nb_plantages >= 3)
    return {{3, "R5-plantages", T("R5.grave.titre"), T("R5.grave.explication", {nb_plantages}),
             T("R5.grave.action"), technique, {}}};
  if (nb_plantages >= 1)
    return {{2, "R5-plantages", T("R5.leger.titre"), T("R5.leger.explication", {nb_plantages}),
             T("R5.leger.action"), technique, {}}};
  return {};
}

int compter_plantages(const std::vector<DemarrageJournal>& demarrages,
                      const std::set<std::string, std::less<>>& propres, double limite_us) {
  int nb = 0;
  // The last start is the current one: it has not ended yet.
  for (std::size_t i = 0; i + 1 < demarrages.size(); ++i) {
    const auto& d = demarrages[i];
    if (d.boot_id.empty() || !d.derniere_entree_us || *d.derniere_entree_us < limite_us) continue;
    if (!propres.contains(d.boot_id)) ++nb;
  }
  return nb;
}

ResultatArrets regle_arrets(const std::optional<ReleveJournal>& journal, Instant maintenant) {
  const double limite = static_cast<double>(microsecondes(maintenant)) - 2592000.0 * 1000000.0;
  if (!journal || !journal->demarrages || !couvre(*journal, limite))
    return {std::nullopt, true, {}};
  const int nb = compter_plantages(*journal->demarrages, journal->extinctions_propres, limite);
  return {nb, false, juger_arrets(nb)};
}

}  // namespace sorvane::moteur
