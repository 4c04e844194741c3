#include "disques.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "commande.h"
#include "disques_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

namespace fs = std::filesystem;

// Deeper than any real stack (LVM on LUKS on md is three): a loop in a broken tree
// ends here.
constexpr int PROFONDEUR_MAX = 8;

std::optional<fs::path> chemin_reel(const std::string& chemin) {
  std::error_code erreur;
  fs::path reel = fs::canonical(chemin, erreur);
  if (erreur) return std::nullopt;
  return reel;
}

// A block device with nothing below it under /sys/devices/virtual is no drive (loop,
// zram, a device-mapper target without its slaves), except the NVMe namespaces that
// multipath kernels hang under a virtual subsystem.
bool est_virtuel(const fs::path& reel) {
  const std::string texte = reel.string();
  return texte.find("/devices/virtual/") != std::string::npos &&
         texte.find("/nvme-subsystem/") == std::string::npos;
}

void chercher_disques(const std::string& nom, int profondeur, std::vector<std::string>& disques) {
  if (profondeur > PROFONDEUR_MAX || nom.empty() || nom == "." || nom == ".." ||
      nom.find('/') != std::string::npos)
    return;
  const auto reel = chemin_reel(chemin_systeme("/sys/class/block/" + nom));
  if (!reel) return;
  // Partitions are folders of their disk.
  std::error_code erreur;
  if (fs::exists(*reel / "partition", erreur)) {
    chercher_disques(reel->parent_path().filename().string(), profondeur + 1, disques);
    return;
  }
  auto dessous = lister_dossier((*reel / "slaves").string());
  if (!dessous.empty()) {
    std::sort(dessous.begin(), dessous.end());
    for (const auto& bas : dessous) chercher_disques(bas, profondeur + 1, disques);
    return;
  }
  if (est_virtuel(*reel)) return;
  const std::string disque = "/dev/" + nom;
  if (std::find(disques.begin(), disques.end(), disque) == disques.end()) disques.push_back(disque);
}

// eMMC and SD cards answer no SMART command: there is nothing to ask them.
bool sans_smart(std::string_view disque) { return commence_par(disque, "/dev/mmcblk"); }

}  // namespace

namespace detail {

std::optional<std::string> _source_racine() {
  const auto resultat = executer_commande({"findmnt", "-n", "-o", "SOURCE", "/"}, 5);
  if (!resultat || resultat->statut != 0) return std::nullopt;
  std::string source = rogner(resultat->sortie);
  if (const auto crochet = source.find('['); crochet != std::string::npos) source.resize(crochet);
  if (source.empty()) return std::nullopt;
  return source;
}

std::string _etat_smart(std::string_view json) {
  const auto document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return "non_evalue";
  const auto statut = document.find("smart_status");
  if (statut == document.end() || !statut->is_object()) return "non_evalue";
  const auto passe = statut->find("passed");
  if (passe == statut->end() || !passe->is_boolean()) return "non_evalue";
  return passe->get<bool>() ? "ok" : "degrade";
}

}  // namespace detail

std::vector<std::string> disques_physiques(std::string_view source) {
  std::vector<std::string> disques;
  if (!commence_par(source, "/dev/")) return disques;  // overlay, tmpfs, a ZFS dataset
  // /dev/mapper/<name> and the /dev/disk links lead to the kernel's own name (dm-1).
  const std::string dans_racine = chemin_systeme(source);
  const auto reel = chemin_reel(dans_racine);
  const std::string nom =
      reel ? reel->filename().string() : fs::path(std::string(source)).filename().string();
  chercher_disques(nom, 0, disques);
  return disques;
}

std::string verifier_sante_disques() {
  if (!programme_trouve("smartctl")) return "non_evalue";
  const auto source = detail::_source_racine();
  if (!source) return "non_evalue";
  const auto disques = disques_physiques(*source);
  if (disques.empty()) return "non_evalue";
  bool tous_sains = true;
  for (const auto& disque : disques) {
    if (sans_smart(disque)) {
      tous_sains = false;
      continue;
    }
    // The exit status is a bit mask of warnings: only the JSON verdict counts.
    const auto resultat = executer_commande({"smartctl", "-H", "-j", disque}, 15);
    const std::string etat = resultat ? detail::_etat_smart(resultat->sortie) : "non_evalue";
    if (etat == "degrade") return "degrade";
    if (etat != "ok") tous_sains = false;
  }
  return tous_sains ? "ok" : "non_evalue";
}

}  // namespace sorvane::moteur
