// Inside the machine probes; for their own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sondes.h"

namespace sorvane::moteur::detail {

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
