#include "disques.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "commande.h"
#include "disques_detail.h"
#include "sondes.h"
#include "texte.h"
#include "textes.h"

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

// ---- udisks2, on the system bus ----

using Horloge = std::chrono::steady_clock;

// The whole conversation with udisks2 in one run, however many drives: a bus that
// does not answer costs at most this.
constexpr std::chrono::milliseconds DELAI_UDISKS{3000};

constexpr const char* SERVICE_UDISKS = "org.freedesktop.UDisks2";

struct Bus {
  sd_bus* bus = nullptr;
  Horloge::time_point limite = Horloge::now() + DELAI_UDISKS;
  Bus() {
    // DBUS_SYSTEM_BUS_ADDRESS, when set, names the bus, as for every client.
    if (sd_bus_open_system(&bus) < 0) bus = nullptr;
  }
  ~Bus() {
    if (bus != nullptr) sd_bus_close_unref(bus);
  }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
};

struct Message {
  sd_bus_message* m = nullptr;
  ~Message() { sd_bus_message_unref(m); }
};

// Properties.Get (with `propriete`) or GetAll of `interface` on `chemin`. udisks2 is
// never started for the engine: a system without it running gives nothing.
bool demander_proprietes(Bus& bus, const std::string& chemin, const char* interface,
                         const char* propriete, Message& reponse) {
  const auto reste =
      std::chrono::duration_cast<std::chrono::microseconds>(bus.limite - Horloge::now());
  if (bus.bus == nullptr || reste.count() <= 0) return false;
  Message appel;
  if (sd_bus_message_new_method_call(bus.bus, &appel.m, SERVICE_UDISKS, chemin.c_str(),
                                     "org.freedesktop.DBus.Properties",
                                     propriete != nullptr ? "Get" : "GetAll") < 0 ||
      sd_bus_message_set_auto_start(appel.m, 0) < 0)
    return false;
  const int ajout = propriete != nullptr ? sd_bus_message_append(appel.m, "ss", interface, propriete)
                                         : sd_bus_message_append(appel.m, "s", interface);
  if (ajout < 0) return false;
  sd_bus_error erreur{};  // SD_BUS_ERROR_NULL, without the C compound literal clang refuses in C++
  const int r = sd_bus_call(bus.bus, appel.m, static_cast<std::uint64_t>(reste.count()), &erreur,
                            &reponse.m);
  sd_bus_error_free(&erreur);
  return r >= 0;
}

std::optional<std::string> drive_udisks(Bus& bus, std::string_view nom) {
  Message reponse;
  if (!demander_proprietes(bus, detail::_chemin_bloc_udisks(nom), "org.freedesktop.UDisks2.Block",
                           "Drive", reponse))
    return std::nullopt;
  const char* chemin = nullptr;
  if (sd_bus_message_read(reponse.m, "v", "o", &chemin) < 0 || chemin == nullptr ||
      std::string_view(chemin) == "/")
    return std::nullopt;
  return std::string(chemin);
}

// Nothing when udisks2 cannot be asked or the drive is no ATA drive (NVMe, USB
// bridges without SMART); any property of an unexpected type spoils the answer.
std::optional<detail::SmartUdisks> smart_udisks(Bus& bus, std::string_view nom) {
  const auto drive = drive_udisks(bus, nom);
  if (!drive) return std::nullopt;
  Message reponse;
  if (!demander_proprietes(bus, *drive, "org.freedesktop.UDisks2.Drive.Ata", nullptr, reponse))
    return std::nullopt;
  sd_bus_message* m = reponse.m;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return std::nullopt;
  detail::SmartUdisks smart;
  int trouves = 0;
  int r = 0;
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* cle = nullptr;
    if (sd_bus_message_read(m, "s", &cle) < 0 || cle == nullptr) return std::nullopt;
    const std::string_view nom_propriete(cle);
    auto booleen = [&](bool& cible) {
      int valeur = 0;
      if (sd_bus_message_read(m, "v", "b", &valeur) < 0) return false;
      cible = valeur != 0;
      ++trouves;
      return true;
    };
    bool lu = true;
    if (nom_propriete == "SmartSupported") lu = booleen(smart.supporte);
    else if (nom_propriete == "SmartEnabled") lu = booleen(smart.active);
    else if (nom_propriete == "SmartFailing") lu = booleen(smart.defaillant);
    else if (nom_propriete == "SmartUpdated") {
      std::uint64_t valeur = 0;
      lu = sd_bus_message_read(m, "v", "t", &valeur) >= 0;
      smart.mise_a_jour = valeur;
      ++trouves;
    } else if (nom_propriete == "SmartSelftestStatus") {
      const char* valeur = nullptr;
      lu = sd_bus_message_read(m, "v", "s", &valeur) >= 0 && valeur != nullptr;
      if (lu) smart.autotest = valeur;
    } else {
      lu = sd_bus_message_skip(m, "v") >= 0;
    }
    if (!lu || sd_bus_message_exit_container(m) < 0) return std::nullopt;
  }
  // The four properties that make a verdict must all be there.
  if (r < 0 || trouves < 4) return std::nullopt;
  return smart;
}

// Why a drive gave no verdict: the first reason found is the one the line gives.
enum class Raison { aucune, sans_disque, carte_memoire, sans_smart, desactive, sans_smartctl, droits };

std::string texte_raison(Raison raison) {
  switch (raison) {
    case Raison::sans_disque: return T("bilan.disque_sante.sans_disque");
    case Raison::carte_memoire: return T("bilan.disque_sante.carte_memoire");
    case Raison::sans_smart: return T("bilan.disque_sante.sans_smart");
    case Raison::desactive: return T("bilan.disque_sante.desactive");
    case Raison::sans_smartctl: return T("bilan.disque_sante.sans_smartctl");
    case Raison::droits: return T("bilan.disque_sante.droits");
    case Raison::aucune: break;
  }
  return T("bilan.disque_sante.impossible");
}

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

std::string _etat_udisks(const SmartUdisks& smart) {
  if (!smart.supporte || !smart.active || smart.mise_a_jour == 0) return "non_evalue";
  // The drive's own verdict, and a last self-test that found damage ("error_read",
  // "error_servo"...): either is a drive to back up now.
  if (smart.defaillant || commence_par(smart.autotest, "error_")) return "degrade";
  return "ok";
}

std::string _chemin_bloc_udisks(std::string_view nom) {
  // udisks2's own escape: ASCII letters and digits as they are, every other byte
  // as "_" and its two hexadecimal digits (dm-1 is dm_2d1).
  std::string chemin = "/org/freedesktop/UDisks2/block_devices/";
  for (const char c : nom) {
    const auto octet = static_cast<unsigned char>(c);
    if (octet < 0x80 && std::isalnum(octet) != 0) {
      chemin += c;
    } else {
      char code[4];
      std::snprintf(code, sizeof code, "_%02x", octet);
      chemin += code;
    }
  }
  return chemin;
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

SanteDisques verifier_sante_disques() {
  SanteDisques sante;
  const auto source = detail::_source_racine();
  if (!source) {
    sante.raison = texte_raison(Raison::aucune);
    return sante;
  }
  const auto disques = disques_physiques(*source);
  if (disques.empty()) {
    sante.raison = texte_raison(Raison::sans_disque);
    return sante;
  }
  Bus bus;
  Raison raison = Raison::aucune;
  auto retenir = [&raison](Raison r) {
    if (raison == Raison::aucune) raison = r;
  };
  bool tous_sains = true;
  std::string sources;
  auto verdict = [&](const std::string& etat, const char* qui) {
    if (etat == "ok" && sources.find(qui) == std::string::npos)
      sources += sources.empty() ? qui : std::string(", ") + qui;
    if (etat == "degrade") {
      sante.etat = "degrade";
      sante.source = qui;
    }
    return etat != "non_evalue";
  };
  for (const auto& disque : disques) {
    if (sans_smart(disque)) {
      tous_sains = false;
      retenir(Raison::carte_memoire);
      continue;
    }
    const auto smart = smart_udisks(bus, disque.substr(5));
    if (smart && verdict(detail::_etat_udisks(*smart), "udisks2")) {
      if (sante.etat == "degrade") return sante;
      continue;
    }
    if (programme_trouve("smartctl")) {
      // The exit status is a bit mask of warnings: only the JSON verdict counts.
      const auto resultat = executer_commande({"smartctl", "-H", "-j", disque}, 15);
      const std::string etat = resultat ? detail::_etat_smart(resultat->sortie) : "non_evalue";
      if (verdict(etat, "smartctl")) {
        if (sante.etat == "degrade") return sante;
        continue;
      }
    }
    tous_sains = false;
    if (smart && !smart->supporte) retenir(Raison::sans_smart);
    else if (smart && !smart->active) retenir(Raison::desactive);
    // Only the administrator may open a drive to ask it.
    else if (!est_admin()) retenir(Raison::droits);
    else if (!programme_trouve("smartctl")) retenir(Raison::sans_smartctl);
    else retenir(Raison::sans_smart);
  }
  if (tous_sains) {
    sante.etat = "ok";
    sante.source = sources;
  } else {
    sante.raison = texte_raison(raison);
  }
  return sante;
}

}  // namespace sorvane::moteur
