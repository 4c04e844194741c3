// Small text helpers shared by every unit of the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvane::moteur {

// Decodes bytes as UTF-8, each invalid byte replaced by U+FFFD: whatever a process
// or a file calls itself, what we write stays valid UTF-8.
std::string utf8_propre(std::string_view octets);
// The same in place: text that is already valid, the common case, is not copied.
void rendre_utf8_propre(std::string& texte);

// Removes white space (ASCII, as the kernel and tools write it) at both ends.
std::string rogner(std::string_view s);
void rogner_en_place(std::string& s);

std::vector<std::string> mots(std::string_view s);
std::vector<std::string_view> lignes(std::string_view s);
std::string en_minuscules(std::string_view s);
bool commence_par(std::string_view s, std::string_view debut);
bool est_vide_ou_blanc(std::string_view s);
int nb_lignes_non_vides(std::string_view s);

// A decimal number as Python's float() reads it from a word ("12.5", "3", "1e3").
bool lire_decimal(std::string_view s, double& valeur);

// Counts characters, not bytes: text report widths are measured that way.
std::size_t nb_caracteres(std::string_view utf8);

}  // namespace sorvane::moteur
