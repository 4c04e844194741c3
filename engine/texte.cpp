/*
 * Repairs, trims, splits and measures byte strings. One classifier of UTF-8 sequences decides what
 * both repair functions keep, and one fixed set of ASCII blanks serves trimming, word splitting
 * and the count of non-blank lines. Lines come back as views into the caller's buffer, which must
 * outlive them, while words come back as copies. Nothing here keeps state between calls.
 */
#include "texte.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sorvane::moteur {

namespace {
constexpr std::string_view REMPLACEMENT = "\xEF\xBF\xBD";

bool est_blanc(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool suite(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence starting at i, 0 when invalid (RFC 3629: no
// overlongs, no surrogates, nothing above U+10FFFF).
std::size_t longueur_sequence(std::string_view s, std::size_t i) {
  const auto c0 = static_cast<unsigned char>(s[i]);
  if (c0 < 0x80) return 1;
  const std::size_t reste = s.size() - i;
  auto o = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  // Leads C0 and C1 could only encode ASCII in two bytes, so the range starts at C2. The size is
  // tested before o() reads ahead, which keeps a sequence cut by the end of the text in bounds.
  if (c0 >= 0xC2 && c0 <= 0xDF) return reste >= 2 && suite(o(1)) ? 2 : 0;
  if (c0 >= 0xE0 && c0 <= 0xEF) {
    if (reste < 3 || !suite(o(1)) || !suite(o(2))) return 0;
    if (c0 == 0xE0 && o(1) < 0xA0) return 0;
    // ED A0 80 would be U+D800, the first surrogate.
    if (c0 == 0xED && o(1) > 0x9F) return 0;
    return 3;
  }
  if (c0 >= 0xF0 && c0 <= 0xF4) {
    if (reste < 4 || !suite(o(1)) || !suite(o(2)) || !suite(o(3))) return 0;
    if (c0 == 0xF0 && o(1) < 0x90) return 0;
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (c0 == 0xF4 && o(1) > 0x8F) return 0;
    return 4;
  }
  return 0;
}
}  // namespace

std::string utf8_propre(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  std::size_t i = 0;
  while (i < octets.size()) {
    const std::size_t n = longueur_sequence(octets, i);
    if (n == 0) {
      sortie += REMPLACEMENT;
      // One byte is skipped, not the announced length: E2 82 41 gives two replacements and keeps
      // the A.
      ++i;
    } else {
      sortie.append(octets.substr(i, n));
      i += n;
    }
  }
  return sortie;
}

void rendre_utf8_propre(std::string& texte) {
  for (std::size_t i = 0; i < texte.size();) {
    const std::size_t n = longueur_sequence(texte, i);
    if (n == 0) {
      // The repaired copy is complete before the assignment, so the view is not read while its
      // buffer changes.
      texte = utf8_propre(texte);
      return;
    }
    i += n;
  }
}

void rogner_en_place(std::string& s) {
  std::size_t fin = s.size();
  while (fin > 0 && est_blanc(s[fin - 1])) --fin;
  s.erase(fin);
  std::size_t debut = 0;
  while (debut < s.size() && est_blanc(s[debut])) ++debut;
  s.erase(0, debut);
}

std::string rogner(std::string_view s) {
  std::size_t debut = 0;
  std::size_t fin = s.size();
  while (debut < fin && est_blanc(s[debut])) ++debut;
  while (fin > debut && est_blanc(s[fin - 1])) --fin;
  return std::string(s.substr(debut, fin - debut));
}

std::vector<std::string> mots(std::string_view s) {
  std::vector<std::string> resultat;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && est_blanc(s[i])) ++i;
    const std::size_t debut = i;
    while (i < s.size() && !est_blanc(s[i])) ++i;
    if (i > debut) resultat.emplace_back(s.substr(debut, i - debut));
  }
  return resultat;
}

std::vector<std::string_view> lignes(std::string_view s) {
  std::vector<std::string_view> resultat;
  std::size_t debut = 0;
  while (debut < s.size()) {
    std::size_t fin = s.find('\n', debut);
    if (fin == std::string_view::npos) fin = s.size();
    std::string_view ligne = s.substr(debut, fin - debut);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    resultat.push_back(ligne);
    // "a\n\nb\n" gives a, an empty line and b: a final newline adds no line of its own.
    debut = fin + 1;
  }
  return resultat;
}

std::string en_minuscules(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool commence_par(std::string_view s, std::string_view debut) {
  return s.substr(0, debut.size()) == debut;
}

bool est_vide_ou_blanc(std::string_view s) {
  for (char c : s)
    if (!est_blanc(c)) return false;
  return true;
}

int nb_lignes_non_vides(std::string_view s) {
  int n = 0;
  for (auto ligne : lignes(s))
    if (!est_vide_ou_blanc(ligne)) ++n;
  return n;
}

bool lire_decimal(std::string_view s, double& valeur) {
  if (s.empty() || s.front() == '+') {
    if (s.size() < 2) return false;
    s.remove_prefix(s.front() == '+' ? 1 : 0);
  }
  const auto r = std::from_chars(s.data(), s.data() + s.size(), valeur);
  // The whole word must be consumed, so "12.5x" fails, and "inf" or "nan" is parsed but refused.
  // valeur may already be overwritten when the answer is false.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(valeur);
}

std::size_t nb_caracteres(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if (!suite(static_cast<unsigned char>(c))) ++n;
  return n;
}

}  // namespace sorvane::moteur
