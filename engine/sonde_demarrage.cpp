// The system manager's account of the last start, read over D-Bus as any account
// may: the manager's timestamps, the units' activation times and their ordering.
#include <systemd/sd-bus.h>

#include <chrono>
#include <map>
#include <system_error>
#include <filesystem>

#include "regle_demarrage.h"
#include "sondes.h"

namespace sorvane::moteur {

namespace {

using HorlogeGestionnaire = std::chrono::steady_clock;

// The whole conversation, both managers and every unit of the chain: a manager
// that answers slowly costs at most this.
constexpr std::chrono::milliseconds DELAI_GESTIONNAIRE{3000};
// More units than any machine loads: an answer that lists more is cut.
constexpr std::size_t NB_UNITES_MAX = 20000;
constexpr std::size_t NB_APRES_MAX = 4096;

constexpr const char* SERVICE_SYSTEMD = "org.freedesktop.systemd1";
constexpr const char* CHEMIN_GESTIONNAIRE = "/org/freedesktop/systemd1";
constexpr const char* GESTIONNAIRE = "org.freedesktop.systemd1.Manager";
constexpr const char* UNITE = "org.freedesktop.systemd1.Unit";

struct MessageBus {
  sd_bus_message* m = nullptr;
  MessageBus() = default;
  MessageBus(const MessageBus&) = delete;
  MessageBus& operator=(const MessageBus&) = delete;
  ~MessageBus() { sd_bus_message_unref(m); }
};

struct BusGestionnaire {
  sd_bus* bus = nullptr;
  HorlogeGestionnaire::time_point limite;
  explicit BusGestionnaire(bool utilisateur, HorlogeGestionnaire::time_point fin) : limite(fin) {
    // DBUS_SYSTEM_BUS_ADDRESS and DBUS_SESSION_BUS_ADDRESS, when set, name the
    // buses, as for every client.
    const int r = utilisateur ? sd_bus_open_user(&bus) : sd_bus_open_system(&bus);
    if (r < 0) bus = nullptr;
  }
  ~BusGestionnaire() {
    if (bus != nullptr) sd_bus_close_unref(bus);
  }
  BusGestionnaire(const BusGestionnaire&) = delete;
  BusGestionnaire& operator=(const BusGestionnaire&) = delete;

  // The manager is never started for the engine: one that is not there says so.
  bool appeler(const char* chemin, const char* interface, const char* methode, MessageBus& reponse,
               const char* signature = nullptr, const char* a = nullptr, const char* b = nullptr) {
    const auto reste = std::chrono::duration_cast<std::chrono::microseconds>(limite - HorlogeGestionnaire::now());
    if (bus == nullptr || reste.count() <= 0) return false;
    MessageBus appel;
    if (sd_bus_message_new_method_call(bus, &appel.m, SERVICE_SYSTEMD, chemin, interface, methode) < 0 ||
        sd_bus_message_set_auto_start(appel.m, 0) < 0)
      return false;
    if (signature != nullptr && sd_bus_message_append(appel.m, signature, a, b) < 0) return false;
    sd_bus_error erreur{};  // SD_BUS_ERROR_NULL, without the C compound literal clang refuses in C++
    const int r = sd_bus_call(bus, appel.m, static_cast<std::uint64_t>(reste.count()), &erreur, &reponse.m);
    sd_bus_error_free(&erreur);
    return r >= 0;
  }

  std::optional<std::uint64_t> horodatage(const char* chemin, const char* interface, const char* nom) {
    MessageBus reponse;
    if (!appeler(chemin, "org.freedesktop.DBus.Properties", "Get", reponse, "ss", interface, nom))
      return std::nullopt;
    std::uint64_t valeur = 0;
    if (sd_bus_message_read(reponse.m, "v", "t", &valeur) < 0) return std::nullopt;
    return valeur;
  }
};

// ListUnits: the loaded units and their objects. Units not loaded have no
// times to tell, exactly as systemd-analyze sees them.
std::map<std::string, std::string> unites_chargees(BusGestionnaire& bus) {
  std::map<std::string, std::string> unites;
  MessageBus reponse;
  if (!bus.appeler(CHEMIN_GESTIONNAIRE, GESTIONNAIRE, "ListUnits", reponse)) return unites;
  if (sd_bus_message_enter_container(reponse.m, 'a', "(ssssssouso)") <= 0) return unites;
  const char *nom = nullptr, *chemin = nullptr;
  while (unites.size() < NB_UNITES_MAX &&
         sd_bus_message_read(reponse.m, "(ssssssouso)", &nom, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &chemin, nullptr, nullptr, nullptr) > 0) {
    if (nom != nullptr && chemin != nullptr) unites.emplace(nom, chemin);
  }
  return unites;
}

std::vector<std::string> lire_apres(BusGestionnaire& bus, const std::string& chemin) {
  std::vector<std::string> apres;
  MessageBus reponse;
  if (!bus.appeler(chemin.c_str(), "org.freedesktop.DBus.Properties", "Get", reponse, "ss", UNITE, "After"))
    return apres;
  if (sd_bus_message_enter_container(reponse.m, 'v', "as") <= 0 ||
      sd_bus_message_enter_container(reponse.m, 'a', "s") <= 0)
    return apres;
  const char* nom = nullptr;
  while (apres.size() < NB_APRES_MAX && sd_bus_message_read(reponse.m, "s", &nom) > 0)
    if (nom != nullptr) apres.emplace_back(nom);
  return apres;
}

bool systemd_demarre() {
  // What sd_booted() looks at, below the fixture root where there is one.
  std::error_code erreur;
  return std::filesystem::is_directory(chemin_systeme("/run/systemd/system"), erreur);
}

// The user's manager from its start to its default target: the session's own
// opening, apart from the time a person took at the login screen.
std::optional<std::uint64_t> ouverture_session(HorlogeGestionnaire::time_point fin) {
  BusGestionnaire bus(true, fin);
  const auto debut = bus.horodatage(CHEMIN_GESTIONNAIRE, GESTIONNAIRE, "UserspaceTimestampMonotonic");
  const auto pret = bus.horodatage(CHEMIN_GESTIONNAIRE, GESTIONNAIRE, "FinishTimestampMonotonic");
  if (!debut || !pret || *debut == 0 || *pret < *debut) return std::nullopt;
  return *pret - *debut;
}

}  // namespace

ReleveDemarrage lire_demarrage() {
  ReleveDemarrage releve;
  if (!systemd_demarre()) return releve;
  releve.raison = RaisonSansDemarrage::sans_bus;
  const auto fin = HorlogeGestionnaire::now() + DELAI_GESTIONNAIRE;
  BusGestionnaire bus(false, fin);
  auto lire = [&](const char* nom) {
    return bus.horodatage(CHEMIN_GESTIONNAIRE, GESTIONNAIRE, nom);
  };
  const auto userspace = lire("UserspaceTimestampMonotonic");
  const auto termine = lire("FinishTimestampMonotonic");
  if (!userspace || !termine) return releve;
  releve.userspace_us = *userspace;
  releve.fin_us = *termine;
  releve.firmware_us = lire("FirmwareTimestampMonotonic").value_or(0);
  releve.loader_us = lire("LoaderTimestampMonotonic").value_or(0);
  releve.initrd_us = lire("InitRDTimestampMonotonic").value_or(0);
  if (releve.fin_us == 0) {
    releve.raison = RaisonSansDemarrage::en_cours;
    return releve;
  }
  releve.raison = RaisonSansDemarrage::aucune;

  const auto unites = unites_chargees(bus);
  std::map<std::string, std::optional<TempsUnite>> temps;
  SourceUnites source;
  source.temps = [&](const std::string& nom) -> std::optional<TempsUnite> {
    if (const auto connu = temps.find(nom); connu != temps.end()) return connu->second;
    std::optional<TempsUnite> t;
    if (const auto u = unites.find(nom); u != unites.end()) {
      const auto active = bus.horodatage(u->second.c_str(), UNITE, "ActiveEnterTimestampMonotonic");
      const auto activation = bus.horodatage(u->second.c_str(), UNITE, "InactiveExitTimestampMonotonic");
      if (active) t = TempsUnite{activation.value_or(0), *active};
    }
    temps.emplace(nom, t);
    return t;
  };
  source.apres = [&](const std::string& nom) {
    const auto u = unites.find(nom);
    return u == unites.end() ? std::vector<std::string>{} : lire_apres(bus, u->second);
  };
  const auto graphique = source.temps("graphical.target");
  if (graphique && graphique->active_us > 0 && graphique->active_us <= releve.fin_us)
    releve.graphique_us = graphique->active_us;
  releve.chaine = chaine_critique(releve.graphique_us ? "graphical.target" : "multi-user.target",
                                  source, releve.userspace_us, releve.fin_us);
  releve.session_us = ouverture_session(fin);
  return releve;
}

}  // namespace sorvane::moteur
