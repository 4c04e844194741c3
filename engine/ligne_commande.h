// The engine's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "textes.h"

namespace sorvane::moteur {

struct Options {
  int duree_echantillon = 8;
  std::optional<std::string> dossier_sortie;  // default: ~/Desktop
  Langue langue = Langue::fr;
  bool sans_pause = false;
};

struct LectureOptions {
  enum class Issue { ok, aide, erreur } issue = Issue::ok;
  Options options;
  std::string message;  // the error, for `erreur`
};

// Options may be shortened to any unambiguous prefix and take their value either
// as the next argument or after "=".
LectureOptions lire_options(const std::vector<std::string>& arguments);

std::string texte_usage();
std::string texte_aide();

}  // namespace sorvane::moteur
