/*
 * Turns system records into findings on three subjects: a pending restart, a slowed processor, and
 * sessions that ended without a clean shutdown. The regle_ functions gather the facts and pass
 * them to the juger_ functions, which apply the thresholds and build the findings from plain
 * values. The throttling and shutdown rules take their count from the journal when it covers their
 * whole period, and otherwise turn to the processor's counters or the login records. An unknown
 * count stays an empty optional until it is judged, so that missing data is not mistaken for a
 * count of zero.
 */
#include "regles_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "commande.h"
#include "common/lecture.h"
#include "nombres.h"
#include "registre_connexions.h"
#include "regles_journal_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

// Any failure of stat reads as absent, a refused access included. Links are followed, so a
// dangling one is absent too.
bool existe(std::string_view absolu) {
  struct stat infos {};
  return ::stat(chemin_systeme(absolu).c_str(), &infos) == 0;
}

Instant instant_de(long long secondes) {
  return Instant(std::chrono::duration_cast<Instant::duration>(std::chrono::seconds(secondes)));
}

long long microsecondes(Instant instant) {
  return std::chrono::duration_cast<std::chrono::microseconds>(instant.time_since_epoch()).count();
}

}  // namespace

namespace detail {

// Looks for the modules folder of the running kernel. Its absence counts only when a base folder
// still holds something, as happens when an update has replaced the kernel's modules while the old
// kernel runs on.
bool _modules_du_noyau_absents() {
  const auto version = lire_systeme("/proc/sys/kernel/osrelease");
  // The release becomes one folder name in the paths below; a slash would make it point to another
  // level.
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

// The first source that says yes ends the search, and the marker files and folders are looked at
// before any command is started. Where needs-restarting is found its answer is final, even when it
// fails, and dnf is not asked.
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

// At most one finding comes out: a required restart hides the long uptime, which the same restart
// would cure. Without one, 9.9 days give nothing and 10 days give the milder finding.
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

// The throttling count and the speed cap are judged apart, so the result can hold none, one or
// both findings. An empty count and a count below 5 both give no throttling finding.
std::vector<Constat> juger_bridage(std::optional<int> nb_bridages,
                                   const std::optional<Frequence>& frequence,
                                   std::optional<double> depuis_demarrage_jours) {
  std::vector<Constat> constats;
  if (nb_bridages && *nb_bridages >= 5) {
    if (depuis_demarrage_jours)
      constats.push_back({2, "R4-bridage-thermique", T("R4.bridage.titre"),
                          T("R4.bridage.explication_compteurs",
                            {*nb_bridages, *depuis_demarrage_jours}),
                          T("R4.bridage.action"),
                          "compteurs thermal_throttle : " + std::to_string(*nb_bridages) +
                              " depuis le demarrage (" + ecrire_decimal(*depuis_demarrage_jours) +
                              " j)",
                          {}});
    else
      constats.push_back({2, "R4-bridage-thermique", T("R4.bridage.titre"),
                          T("R4.bridage.explication", {*nb_bridages}), T("R4.bridage.action"),
                          "journal noyau, motif thermique : " + std::to_string(*nb_bridages) +
                              " sur 14 j",
                          {}});
  }
  const auto plafond = frequence ? lire_entier(frequence->plafond) : std::nullopt;
  const auto maximale = frequence ? lire_entier(frequence->maximale) : std::nullopt;
  if (plafond && maximale && *maximale != 0) {
    // The ratio is rounded before it is compared: a cap of 2000000 kHz out of 4000000 gives 50 and
    // is reported, while 59.6% becomes 60 and is not.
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

// Keeps the policy whose cap is lowest relative to its own maximum, not the lowest in kHz, since
// cores of one processor can have different maximums. With 2000000 of 2000000 (1.0) and 3000000 of
// 5000000 (0.6), the second is returned.
std::optional<Frequence> _plafond_le_plus_bas(const std::string& dossier_cpufreq) {
  std::vector<std::pair<long long, std::string>> politiques;
  for (const auto& nom : lister_dossier(dossier_cpufreq)) {
    if (!commence_par(nom, "policy")) continue;
    if (const auto numero = lire_entier(std::string_view(nom).substr(6)); numero && *numero >= 0)
      politiques.emplace_back(*numero, nom);
  }
  // Sorted by number, so policy2 comes before policy10. With the strict comparison below, the
  // lowest-numbered policy wins a tie, whatever order the folder is listed in.
  std::sort(politiques.begin(), politiques.end());
  std::optional<Frequence> plus_bas;
  long double ratio_plus_bas = 0;
  for (const auto& [numero, nom] : politiques) {
    const auto plafond = lire_fichier(dossier_cpufreq + "/" + nom + "/scaling_max_freq");
    const auto maximale = lire_fichier(dossier_cpufreq + "/" + nom + "/cpuinfo_max_freq");
    const auto p = plafond ? lire_entier(*plafond) : std::nullopt;
    const auto m = maximale ? lire_entier(*maximale) : std::nullopt;
    // A maximum of zero is refused because it divides below; a cap of zero is kept and gives a
    // ratio of 0.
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

// The window is counted from the first line of an episode and does not slide with later ones.
// Lines at 0, 6 and 12 seconds make two episodes: 6 belongs to the first, 12 is past its ten
// seconds and opens another. The sort is needed because each line is compared only with the latest
// opening.
int compter_episodes(std::vector<long long> instants_us, long long depuis_us) {
  std::sort(instants_us.begin(), instants_us.end());
  int episodes = 0;
  std::optional<long long> debut;
  for (const long long t : instants_us) {
    // Skipped before it can open an episode, so an old line does not absorb one that falls inside
    // the period.
    if (t < depuis_us) continue;
    if (!debut || t - *debut >= FENETRE_EPISODE_US) {
      ++episodes;
      debut = t;
    }
  }
  return episodes;
}

std::optional<long long> compteurs_bridage(const std::string& dossier_cpu) {
  std::optional<long long> plus_haut;
  for (const auto& nom : lister_dossier(dossier_cpu)) {
    // Keeps cpu0 or cpu12 and drops neighbours such as cpufreq. The size test is needed for a bare
    // "cpu", as all_of is true on an empty range.
    if (!commence_par(nom, "cpu") || nom.size() == 3 ||
        !std::all_of(nom.begin() + 3, nom.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    for (const char* compteur : {"core_throttle_count", "package_throttle_count"}) {
      const auto texte = lire_fichier(dossier_cpu + "/" + nom + "/thermal_throttle/" + compteur);
      const auto valeur = texte ? lire_entier(*texte) : std::nullopt;
      // A counter at zero is still a reading: the result is then 0, not empty, which tells the
      // caller that the counters exist.
      if (valeur && *valeur >= 0 && (!plus_haut || *valeur > *plus_haut)) plus_haut = *valeur;
    }
  }
  return plus_haut;
}

ResultatBridage regle_bridage(const std::optional<ReleveJournal>& journal, Instant maintenant,
                              RaisonJournal raison) {
  ResultatBridage r;
  // The LL suffix keeps the product in 64 bits: 14 days are 1209600000000 microseconds, too many
  // for a 32-bit int.
  const long long depuis = microsecondes(maintenant) - 14LL * 86400 * 1000000;
  std::optional<int> nb_bridages;
  // A journal that holds only a part of the 14 days would claim a clean record it
  // cannot know.
  if (journal && couvre(*journal, static_cast<double>(depuis)))
    nb_bridages = compter_episodes(journal->bridages_us, depuis);
  else
    r.raison = journal ? RaisonJournal::incomplet : raison;
  // Set before the counters can fill the count, so it speaks of the journal alone and stays true
  // when they answer in its place.
  r.journal_illisible = !nb_bridages;
  std::optional<double> depuis_demarrage_jours;
  // Without the journal, the processor's own counters, which anyone may read: they
  // start again at each start.
  if (!nb_bridages)
    if (const auto compte = compteurs_bridage(chemin_systeme("/sys/devices/system/cpu"))) {
      // Clamped before the cast, as the kernel's counter is read as a wider type than the count.
      nb_bridages = static_cast<int>(std::min<long long>(*compte, std::numeric_limits<int>::max()));
      depuis_demarrage_jours = arrondir(uptime_secondes() / 86400.0, 2);
      r.depuis_demarrage = true;
    }
  // A cap holds whatever the present load, unlike the present speed, which an idle
  // processor keeps at its lowest.
  const auto frequence = detail::_plafond_le_plus_bas(chemin_systeme("/sys/devices/system/cpu/cpufreq"));
  r.nb_bridages = nb_bridages.value_or(0);
  r.constats = juger_bridage(nb_bridages, frequence, depuis_demarrage_jours);
  return r;
}

// One or two unclean ends give level 2 with the mild texts, three or more give level 3 with the
// serious ones.
std::vector<Constat> juger_arrets(int nb_plantages, const std::optional<PeriodeRegistre>& registre) {
  if (nb_plantages < 1) return {};
  const bool grave = nb_plantages >= 3;
  const std::string prefixe = grave ? "R5.grave." : "R5.leger.";
  if (!registre)
    return {{grave ? 3 : 2, "R5-plantages", T(prefixe + "titre"),
             T(prefixe + "explication", {nb_plantages}), T(prefixe + "action"),
             "sessions sans extinction propre sur 30 j : " + std::to_string(nb_plantages), {}}};
  const std::string periode =
      registre->depuis_s ? T("R5.periode.depuis", {date_jour(instant_de(*registre->depuis_s))})
                         : T("R5.periode.mois");
  return {{grave ? 3 : 2, "R5-plantages", T(prefixe + "titre"),
           T(prefixe + "explication_registre", {nb_plantages, periode}), T(prefixe + "action"),
           "wtmp : demarrages sans arret propre " +
               (registre->depuis_s ? "depuis " + date_jour(instant_de(*registre->depuis_s))
                                   : std::string("sur 30 j")) +
               " : " + std::to_string(nb_plantages),
           {}}};
}

int compter_plantages(const std::vector<DemarrageJournal>& demarrages,
                      const std::set<std::string, std::less<>>& propres, double limite_us) {
  int nb = 0;
  // The last start is the current one: it has not ended yet.
  for (std::size_t i = 0; i + 1 < demarrages.size(); ++i) {
    const auto& d = demarrages[i];
    // A start without an identifier cannot be matched to a clean end, and one without a last entry
    // cannot be dated, so neither is counted.
    if (d.boot_id.empty() || !d.derniere_entree_us || *d.derniere_entree_us < limite_us) continue;
    if (!propres.contains(d.boot_id)) ++nb;
  }
  return nb;
}

// The count stays empty only when the journal and the login records both fail. Unlike in the
// throttling rule, journal_illisible is then set only after the second source has failed too.
ResultatArrets regle_arrets(const std::optional<ReleveJournal>& journal, Instant maintenant,
                            RaisonJournal raison) {
  // 2592000 seconds are 30 days; the limit is in microseconds, like the journal's times.
  const double limite = static_cast<double>(microsecondes(maintenant)) - 2592000.0 * 1000000.0;
  ResultatArrets r;
  if (journal && journal->demarrages && couvre(*journal, limite)) {
    const int nb = compter_plantages(*journal->demarrages, journal->extinctions_propres, limite);
    r.nb_plantages = nb;
    r.constats = juger_arrets(nb);
    return r;
  }
  r.raison = journal && journal->demarrages ? RaisonJournal::incomplet : raison;
  // The login records that `last -x` reads: a start without a shutdown record before
  // the next start ended without a clean shutdown, as the journal tells it.
  const auto registre = lire_registre(chemin_systeme(REGISTRE_CONNEXIONS));
  if (!registre) {
    r.journal_illisible = true;
    return r;
  }
  // The login records count in seconds, so the limit is brought down from microseconds.
  const long long limite_s = static_cast<long long>(limite / 1000000.0);
  // Must be filled before depuis_s is set through it; left with no date, it means that the records
  // cover the 30 days.
  r.registre = PeriodeRegistre{};
  // Records that begin inside the 30 days tell only of the days since.
  if (registre->premier_s && *registre->premier_s > limite_s) r.registre->depuis_s = registre->premier_s;
  const int nb = compter_arrets_registre(*registre, limite_s);
  r.nb_plantages = nb;
  r.constats = juger_arrets(nb, r.registre);
  return r;
}

}  // namespace sorvane::moteur
