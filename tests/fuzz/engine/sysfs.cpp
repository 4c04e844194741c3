// The engine's probes on the files they read, laid in a root folder of their
// own (the engine's SORVANE_RACINE): the machine's identity and memory, the
// batteries of power_supply, the cpufreq policies (read by the engine and by
// the processor limit alike), the processes' stat lines of two snapshots, and
// the browsers' processes with their settings files. The first byte picks the
// probe; the texts, cut at the separator, fill its files in order.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/limite_processeur.h"
#include "engine/echantillon_detail.h"
#include "engine/regle_navigateur.h"
#include "engine/regles_journal_detail.h"
#include "engine/regles_materiel.h"
#include "engine/regles_processus.h"
#include "engine/sondes.h"
#include "harnais.h"

using namespace sorvane;
using namespace sorvane::moteur;

namespace {

const std::vector<std::string_view> MACHINE = {
    "proc/meminfo",
    "proc/swaps",
    "proc/vmstat",
    "proc/uptime",
    "etc/os-release",
    "proc/cpuinfo",
    "sys/firmware/devicetree/base/model",
    "sys/class/dmi/id/sys_vendor",
    "sys/class/dmi/id/product_name",
    "sys/class/dmi/id/bios_date",
    "proc/sys/kernel/osrelease",
};

const std::vector<std::string_view> BATTERIES = {
    "sys/class/power_supply/BAT0/type",          "sys/class/power_supply/BAT0/scope",
    "sys/class/power_supply/BAT0/present",       "sys/class/power_supply/BAT0/energy_full",
    "sys/class/power_supply/BAT0/charge_full",   "sys/class/power_supply/BAT0/energy_full_design",
    "sys/class/power_supply/BAT0/charge_full_design", "sys/class/power_supply/BAT0/capacity",
    "sys/class/power_supply/BAT0/status",        "sys/class/power_supply/BAT1/type",
    "sys/class/power_supply/BAT1/energy_full",   "sys/class/power_supply/BAT1/energy_full_design",
    "sys/class/power_supply/BAT1/charge_full",   "sys/class/power_supply/BAT1/charge_full_design",
    "sys/class/power_supply/BAT1/capacity",      "sys/class/power_supply/BAT1/status",
};

const std::vector<std::string_view> CPUFREQ = {
    "sys/devices/system/cpu/cpufreq/policy0/scaling_max_freq",
    "sys/devices/system/cpu/cpufreq/policy0/cpuinfo_max_freq",
    "sys/devices/system/cpu/cpufreq/policy0/cpuinfo_min_freq",
    "sys/devices/system/cpu/cpufreq/policy4/scaling_max_freq",
    "sys/devices/system/cpu/cpufreq/policy4/cpuinfo_max_freq",
    "sys/devices/system/cpu/cpufreq/policy4/cpuinfo_min_freq",
};

const std::vector<std::string_view> STATS = {"proc/1/stat", "proc/2/stat", "proc/3/stat"};

const std::vector<std::string_view> NAVIGATEURS_FICHIERS = {
    "proc/10/cmdline",
    "proc/10/status",
    "proc/10/smaps_rollup",
    "proc/11/cmdline",
    "proc/11/status",
    "proc/11/smaps_rollup",
    "maison/.config/google-chrome/Local State",
    "maison/.config/google-chrome/Default/Preferences",
    "maison/.mozilla/firefox/profil.default/prefs.js",
};

// The battery step writes its line to the terminal at every input: kept off
// the fuzzer's output. Sanitizer reports go to the descriptor, not through
// this stream.
template <typename Travail>
void sans_ligne_d_etape(Travail&& travail) {
  static std::FILE* nulle = std::fopen("/dev/null", "w");
  std::FILE* ancienne = stderr;
  if (nulle != nullptr) stderr = nulle;
  travail();
  stderr = ancienne;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const auto choix = fuzz::choisir(donnees, taille, 5);
  if (!choix) return 0;
  // One root per probe: what an input leaves behind never reaches another probe.
  const auto racine = fuzz::dossier_de_travail() / ("racine" + std::to_string(choix->mode));
  ::setenv("SORVANE_RACINE", racine.c_str(), 1);
  switch (choix->mode) {
    case 0: {
      fuzz::poser_tous(racine, MACHINE, fuzz::morceaux(choix->reste, MACHINE.size()));
      ram_totale_go();
      uptime_secondes();
      lire_nom_systeme();
      lire_processeur();
      lire_nom_modele();
      age_machine_ans(std::chrono::system_clock::now());
      regle_memoire(16.0, pages_echangees_entre(lire_compteurs_echange(), lire_compteurs_echange()));
      detail::_modules_du_noyau_absents();
      break;
    }
    case 1:
      fuzz::poser_tous(racine, BATTERIES, fuzz::morceaux(choix->reste, BATTERIES.size()));
      sans_ligne_d_etape([] { regle_batterie(); });
      break;
    case 2: {
      fuzz::poser_tous(racine, CPUFREQ, fuzz::morceaux(choix->reste, CPUFREQ.size()));
      juger_bridage(5, detail::_plafond_le_plus_bas(chemin_systeme(DOSSIER_CPUFREQ)));
      const auto politiques = lister_politiques(racine.string());
      processeur_plafonne(politiques);
      for (const auto& politique : politiques)
        for (const int pourcentage : {PLANCHER_LIMITE_CPU, 75, 100}) plafond_khz(politique, pourcentage);
      break;
    }
    case 3: {
      // Two snapshots: the first three texts, then the next three.
      const auto textes = fuzz::morceaux(choix->reste, 2 * STATS.size());
      const std::vector<std::string_view> avant(textes.begin(),
                                                textes.begin() + static_cast<std::ptrdiff_t>(std::min(textes.size(), STATS.size())));
      const std::vector<std::string_view> apres(textes.begin() + static_cast<std::ptrdiff_t>(avant.size()), textes.end());
      fuzz::poser_tous(racine, STATS, avant);
      const Instantane a = detail::_echantillon_cpu((racine / "proc").string());
      fuzz::poser_tous(racine, STATS, apres);
      const Instantane b = detail::_echantillon_cpu((racine / "proc").string());
      juger_processus(calculer_mesures(a, b, 8.0, 100, 2), Langue::fr);
      break;
    }
    case 4: {
      fuzz::poser_tous(racine, NAVIGATEURS_FICHIERS, fuzz::morceaux(choix->reste, NAVIGATEURS_FICHIERS.size()));
      juger_navigateurs(mesurer_navigateurs(16.0, (racine / "proc").string(), (racine / "maison").string(), 1000), 10.0);
      break;
    }
  }
  return 0;
}
