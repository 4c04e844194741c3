#pragma once

// The decisions of the background watcher Surveillance-Linux, without any
// system call: which desktop component stayed busy for the whole measure,
// whether it was already reported within the hour, what the notification says
// and in which language. No Qt: the watcher must stay a few megabytes.

#include "common/composants_bureau.h"
#include "engine/echantillon.h"
#include "engine/textes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::veilleur {

// The measure: a few windows of the engine's sampling, back to back. A
// component must stay at or above the engine's threshold in every one; a
// window without any such component ends the measure early.
inline constexpr int NB_FENETRES = 3;
inline constexpr int DUREE_FENETRE_S = 3;

// A component is reported at most once in this many seconds.
inline constexpr std::int64_t DELAI_RAPPEL_S = 3600;

// The longest run, sampling and notification included; the watcher is ended
// by an alarm past it.
inline constexpr unsigned DUREE_MAX_S = 15;

inline constexpr std::string_view NOM_FICHIER_ETAT = "surveillance-etat.json";

// Exit statuses. Nothing to report and a sent notification both give 0.
inline constexpr int SORTIE_ARGUMENTS = 2;
inline constexpr int SORTIE_SANS_BUS = 3;
inline constexpr int SORTIE_SANS_NOTIFICATIONS = 4;

struct ComposantBloque {
  const ProcessusFantome* composant = nullptr;
  // Its lowest share of one core over the windows (the busiest process of
  // that name in each).
  double pct_un_coeur = 0.0;
};

// The session's component a measured process is, or nullptr: the engine's
// judgement of the process (its owner, its program, its whole name).
using ComposantDe = std::function<const ProcessusFantome*(const moteur::MesureProcessus& mesure)>;

// The components at or above `seuil` in every window, busiest first; none
// without any window.
std::vector<ComposantBloque> composants_bloques(const std::vector<std::vector<moteur::MesureProcessus>>& fenetres,
                                                double seuil, const ComposantDe& composant_de);

// The language chosen in the application, from the content of its langue.json:
// English for {"langue": "en"}, French for anything else, a missing file or a
// broken one included.
moteur::Langue langue_choisie(std::string_view contenu_langue);

// Short name of a component -> when it was last reported, in seconds since
// the epoch.
using EtatNotifications = std::map<std::string, std::int64_t, std::less<>>;

// A file that is missing, broken or of another shape reads as empty: at worst
// one notification too many, never none.
EtatNotifications lire_etat(std::string_view contenu);
std::string ecrire_etat(const EtatNotifications& etat);

// Reported less than an hour ago, either way of the clock: a clock set back
// does not bring a notification back at once.
bool deja_notifie(const EtatNotifications& etat, std::string_view nom, std::int64_t maintenant);

// Keeps only the entries still within the hour, so that the file never grows.
EtatNotifications etat_apres_notification(const EtatNotifications& etat, std::string_view nom, std::int64_t maintenant);

struct Notification {
  std::string titre;
  std::string corps;
};

Notification notification_pour(const ProcessusFantome& composant, moteur::Langue langue);

}  // namespace sorvane::veilleur
