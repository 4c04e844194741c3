/*
 * Turns the argument list into an Options value, a request for help or an error message. One pass
 * matches each argument against a fixed table, by full name or unambiguous prefix, then takes the
 * value after "=" or from the next argument. The first fault or help request ends the pass, and a
 * repeated option keeps its last value. Nothing is printed here: the caller shows the texts.
 */
#include "ligne_commande.h"

#include <array>
#include <string_view>

#include "common/lecture.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

struct Definition {
  std::string_view nom;
  bool valeur;
};

// A new entry also needs its own branch in lire_options, where the last branch of each kind stands
// for --sans-pause and --langue without testing the name.
constexpr std::array<Definition, 5> OPTIONS{{{"--duree-echantillon", true},
                                             {"--dossier-sortie", true},
                                             {"--langue", true},
                                             {"--sans-pause", false},
                                             {"--help", false}}};

LectureOptions erreur(std::string message) {
  LectureOptions r;
  r.issue = LectureOptions::Issue::erreur;
  r.message = std::move(message);
  return r;
}

// Lets "-5" pass as a value where "-x" would count as an option; a lone "-" is not a number.
bool ressemble_a_un_nombre_negatif(std::string_view s) {
  double d = 0;
  return s.size() > 1 && s[0] == '-' && (lire_entier(s) || lire_decimal(s, d));
}

}  // namespace

std::string texte_usage() {
  return "usage: sorvane_linux [-h] [--duree-echantillon SECONDES] [--dossier-sortie DOSSIER]\n"
         "                     [--langue {fr,en}] [--sans-pause]\n";
}

std::string texte_aide() {
  return texte_usage() +
         "\n"
         "Moteur de diagnostic Sorvane (Linux)\n"
         "\n"
         "options:\n"
         "  -h, --help            affiche cette aide et quitte\n"
         "  --duree-echantillon SECONDES\n"
         "                        duree de la mesure du processeur (defaut : 8)\n"
         "  --dossier-sortie DOSSIER\n"
         "                        dossier des rapports (defaut : ~/Desktop)\n"
         "  --langue {fr,en}      langue du rapport (defaut : fr)\n"
         "  --sans-pause          ne pas attendre Entree a la fin\n";
}

LectureOptions lire_options(const std::vector<std::string>& arguments) {
  LectureOptions r;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-h") {
      r.issue = LectureOptions::Issue::aide;
      return r;
    }
    if (!commence_par(argument, "--") || argument == "--")
      return erreur("argument non reconnu : " + argument);

    const std::size_t egal = argument.find('=');
    // Without "=", `egal` is npos and the whole argument is the name. "--langue=" gives an empty
    // value, which still counts as given.
    const std::string nom = argument.substr(0, egal);
    std::optional<std::string> valeur;
    if (egal != std::string::npos) valeur = argument.substr(egal + 1);

    const Definition* trouvee = nullptr;
    int candidates = 0;
    for (const auto& definition : OPTIONS) {
      // A full name wins at once, even if it were also the start of another option's name.
      if (definition.nom == nom) {
        trouvee = &definition;
        candidates = 1;
        break;
      }
      // "--du" fits one entry; "--d" fits both --duree-echantillon and --dossier-sortie, so it is
      // refused as ambiguous.
      if (commence_par(definition.nom, nom)) {
        trouvee = &definition;
        ++candidates;
      }
    }
    if (candidates == 0) return erreur("option inconnue : " + nom);
    if (candidates > 1) return erreur("option ambigue : " + nom);

    if (!trouvee->valeur) {
      if (valeur) return erreur("l'option " + std::string(trouvee->nom) + " ne prend pas de valeur");
      if (trouvee->nom == "--help") {
        r.issue = LectureOptions::Issue::aide;
        return r;
      }
      r.options.sans_pause = true;
      continue;
    }
    if (!valeur) {
      // A value that starts with "-" and is not a number must be joined with "=", as in
      // "--dossier-sortie=-x".
      if (i + 1 >= arguments.size() ||
          (commence_par(arguments[i + 1], "-") && !ressemble_a_un_nombre_negatif(arguments[i + 1])))
        return erreur("l'option " + std::string(trouvee->nom) + " attend une valeur");
      valeur = arguments[++i];
    }
    if (trouvee->nom == "--duree-echantillon") {
      const auto duree = lire_entier_souple(*valeur);
      // Checked before the cast: 31 536 000 either way fits an int.
      if (!duree || *duree > 86400 * 365 || *duree < -86400 * 365)
        return erreur("--duree-echantillon : nombre entier attendu, pas « " + *valeur + " »");
      r.options.duree_echantillon = static_cast<int>(*duree);
    } else if (trouvee->nom == "--dossier-sortie") {
      r.options.dossier_sortie = *valeur;
    } else {
      if (*valeur != "fr" && *valeur != "en")
        return erreur("--langue : choix possibles fr, en (pas « " + *valeur + " »)");
      r.options.langue = *valeur == "en" ? Langue::en : Langue::fr;
    }
  }
  return r;
}

}  // namespace sorvane::moteur
