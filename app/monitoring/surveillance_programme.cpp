// Surveillance-Linux: the background watcher that the user's service manager
// starts every 15 minutes. It measures for a few seconds whether a desktop
// component keeps the processor busy, and when one does, tells the user once
// through a desktop notification. It never closes nor changes anything: only
// the user decides, from Sorvane.
//
// Exit status: 0 when it has nothing to say or has said it, 2 when given an
// argument, 3 without a session bus, 4 when no notification service answers;
// the alarm past DUREE_MAX_S ends it by its signal.

#include "common/chemins_utilisateur.h"
#include "common/composants_bureau.h"
#include "common/lecture_bornee.h"
#include "engine/echantillon.h"
#include "engine/regles_processus.h"
#include "engine/sondes.h"
#include "monitoring/veilleur.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sorvane;
using namespace sorvane::veilleur;

constexpr std::uint64_t DELAI_BUS_US = 4'000'000;

// The whole file, or nothing when it cannot be read: a settings record of a
// few bytes, and a fifo or a device in its place is never waited on.
std::optional<std::string> _lire(const std::string& chemin) {
  LectureBornee lecture = lire_fichier_borne(chemin, TAILLE_MAX_REGLAGES);
  if (!lecture.lu()) return std::nullopt;
  return std::move(lecture.contenu);
}

// A temporary file beside it, then a rename: a reader sees the old state or
// the new one, never half of one.
bool _ecrire_atomiquement(const std::string& chemin, const std::string& contenu) {
  const std::string temporaire = chemin + ".tmp-" + std::to_string(::getpid());
  // Made new: a link left at that name is never written through.
  ::unlink(temporaire.c_str());
  const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t ecrits = 0;
  while (ok && ecrits < contenu.size()) {
    const ssize_t n = ::write(fd, contenu.data() + ecrits, contenu.size() - ecrits);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else ecrits += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temporaire.c_str(), chemin.c_str()) == 0) return true;
  ::unlink(temporaire.c_str());
  return false;
}

std::string _dossier_donnees(const std::string& home) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  return dossier_donnees_utilisateur(xdg != nullptr ? xdg : "", home, false);
}

// Owns the connection to the user's session bus.
class Bus {
 public:
  Bus() = default;
  ~Bus() { sd_bus_flush_close_unref(bus_); }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  bool ouvrir() {
    if (sd_bus_open_user(&bus_) < 0) return false;
    sd_bus_set_method_call_timeout(bus_, DELAI_BUS_US);
    return true;
  }

  // One notification; false when no service took it.
  bool notifier(const Notification& notification) {
    sd_bus_message* appel = nullptr;
    sd_bus_message* reponse = nullptr;
    sd_bus_error erreur{};  // SD_BUS_ERROR_NULL, without the C compound literal clang refuses in C++
    int r = sd_bus_message_new_method_call(bus_, &appel, "org.freedesktop.Notifications",
                                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                           "Notify");
    // app_name, replaces_id, app_icon, summary, body, actions, hints
    // (urgency: normal), expire_timeout (the server's default).
    if (r >= 0)
      r = sd_bus_message_append(appel, "susssasa{sv}i", "Sorvane", 0u, "dialog-warning", notification.titre.c_str(),
                                notification.corps.c_str(), 0, 1, "urgency", "y", std::uint8_t{1}, -1);
    if (r >= 0) r = sd_bus_call(bus_, appel, DELAI_BUS_US, &erreur, &reponse);
    sd_bus_error_free(&erreur);
    sd_bus_message_unref(reponse);
    sd_bus_message_unref(appel);
    return r >= 0;
  }

 private:
  sd_bus* bus_ = nullptr;
};

int _veiller() {
  const std::string home = moteur::dossier_personnel();
  // The application moves the choice to its new folder when it next starts;
  // until then the old place still speaks for the user.
  const char* xdg_config_home = std::getenv("XDG_CONFIG_HOME");
  std::optional<std::string> choix = _lire(chemin_langue(xdg_config_home ? xdg_config_home : "", home));
  if (!choix) choix = _lire(ancien_dossier_preferences(home) + "/langue.json");
  const moteur::Langue langue = langue_choisie(choix.value_or(""));

  // Without a bus nothing could be said: no need to measure.
  Bus bus;
  if (!bus.ouvrir()) return SORTIE_SANS_BUS;

  // Judged as the engine judges: another account's program, or the user's
  // own copy of one from a download folder, is no component of this session.
  // A process keeps its number over the few seconds of the measure: each is
  // read once.
  const long long utilisateur = utilisateur_courant();
  std::map<int, const ProcessusFantome*> juges;
  const ComposantDe composant_de = [&](const moteur::MesureProcessus& mesure) -> const ProcessusFantome* {
    if (mesure.pct_un_coeur < moteur::SEUIL_FANTOME || !nom_a_examiner(mesure.nom)) return nullptr;
    auto [place, nouveau] = juges.try_emplace(mesure.pid, nullptr);
    if (nouveau)
      place->second =
          juger_processus_du_bureau(mesure.nom, "/proc/" + std::to_string(mesure.pid), utilisateur, false).composant;
    return place->second;
  };
  std::vector<std::vector<moteur::MesureProcessus>> fenetres;
  std::vector<ComposantBloque> bloques;
  for (int i = 0; i < NB_FENETRES; ++i) {
    fenetres.push_back(moteur::echantillonner_processeur(DUREE_FENETRE_S));
    bloques = composants_bloques(fenetres, moteur::SEUIL_FANTOME, composant_de);
    if (bloques.empty()) return 0;
  }

  const std::string dossier = _dossier_donnees(home);
  const std::string chemin_etat = dossier + "/" + std::string(NOM_FICHIER_ETAT);
  const EtatNotifications etat = lire_etat(_lire(chemin_etat).value_or(""));
  const std::int64_t maintenant =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (const ComposantBloque& bloque : bloques) {
    if (deja_notifie(etat, bloque.composant->nom, maintenant)) continue;
    if (!bus.notifier(notification_pour(*bloque.composant, langue))) return SORTIE_SANS_NOTIFICATIONS;
    // Said: the record must not be cut short and leave its temporary file.
    ::alarm(0);
    std::error_code ignoree;
    std::filesystem::create_directories(dossier, ignoree);
    // Not recorded: the next run says it again, which is better than never.
    _ecrire_atomiquement(chemin_etat, ecrire_etat(etat_apres_notification(etat, bloque.composant->nom, maintenant)));
    // One notification per run; another component waits for the next one.
    return 0;
  }
  return 0;
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("Surveillance-Linux ne prend aucun argument.\n", stderr);
    return SORTIE_ARGUMENTS;
  }
  ::alarm(DUREE_MAX_S);
  try {
    return _veiller();
  } catch (const std::exception&) {
    return 1;
  }
}
