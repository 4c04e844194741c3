// Readings of the forms the kernel and the reports write, shared by the engine
// and the application.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace sorvane {

// A whole number made of decimal digits only, with an optional leading "-";
// nothing else, not even white space.
inline std::optional<long long> lire_entier(std::string_view texte) {
  long long valeur = 0;
  if (texte.empty()) return std::nullopt;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  if (erreur != std::errc{} || fin != texte.data() + texte.size()) return std::nullopt;
  return valeur;
}

// The same, as people and other programs write it: white space around it and a
// leading "+" are allowed.
inline std::optional<long long> lire_entier_souple(std::string_view texte) {
  constexpr std::string_view blancs = " \t\n\r\f\v";
  const auto debut = texte.find_first_not_of(blancs);
  if (debut == std::string_view::npos) return std::nullopt;
  texte = texte.substr(debut, texte.find_last_not_of(blancs) - debut + 1);
  if (texte.front() == '+') texte.remove_prefix(1);
  return lire_entier(texte);
}

// The short name in a /proc/<pid>/stat line. It may hold spaces and
// parentheses, so it runs from the first "(" to the last ")"; nothing when
// either is missing.
inline std::optional<std::string_view> nom_dans_stat(std::string_view ligne) {
  const auto fermante = ligne.rfind(')');
  const auto ouvrante = ligne.find('(');
  if (fermante == std::string_view::npos || ouvrante == std::string_view::npos || ouvrante > fermante)
    return std::nullopt;
  return ligne.substr(ouvrante + 1, fermante - ouvrante - 1);
}

// What follows KEY on the first line that starts with it, in a text of
// "KEY value" lines such as /proc/<pid>/status or /proc/stat; nothing when no
// line does.
inline std::optional<std::string_view> apres_cle(std::string_view texte, std::string_view cle) {
  std::size_t debut = 0;
  while (debut < texte.size()) {
    auto fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view ligne = texte.substr(debut, fin - debut);
    debut = fin + 1;
    if (ligne.starts_with(cle)) return ligne.substr(cle.size());
  }
  return std::nullopt;
}

// The VmRSS line of a /proc/<pid>/status text, in KiB; nothing without one.
inline std::optional<long long> vmrss_ko(std::string_view status) {
  auto reste = apres_cle(status, "VmRSS:");
  if (!reste) return std::nullopt;
  const auto chiffres = reste->find_first_not_of(" \t");
  if (chiffres == std::string_view::npos) return std::nullopt;
  const auto valeur = reste->substr(chiffres);
  return lire_entier(valeur.substr(0, valeur.find_first_of(" \t\r")));
}

}  // namespace sorvane
