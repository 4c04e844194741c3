// Inside the machine probes; for their own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sondes.h"

namespace sorvane::moteur::detail {

bool _batterie_ordinateur(std::string_view type, std::string_view portee, std::string_view present);
// A firmware field left at its maker's placeholder ("To Be Filled By O.E.M.").
bool _valeur_bouche_trou(std::string_view valeur);
// The processor from cpuinfo, else the device tree's model; "inconnu".
std::string _processeur(std::string_view cpuinfo, std::string_view modele_arbre);
// XDG_DESKTOP_DIR of a user-dirs.dirs text, "$HOME" standing for `maison`.
std::optional<std::string> _dossier_bureau(std::string_view user_dirs, std::string_view maison);

// PRETTY_NAME of an os-release text; "Linux" without one.
std::string _nom_systeme(std::string_view os_release);

struct Date {
  int annee = 0;
  int mois = 0;
  int jour = 0;
};
// The firmware's release date in any of the forms makers write it.
std::optional<Date> _date_micrologiciel(std::string_view texte);
// Whole days from that date at midnight to the moment, over 365.25, 1 place.
double _age_en_annees(const Date& date, Instant maintenant);

}  // namespace sorvane::moteur::detail
