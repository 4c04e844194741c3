#pragma once

#include <QString>

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace sorvane {

// The application's own texts, in French and English. The diagnostic's texts
// come from the engine in the language of its run and are never looked up here.

inline constexpr std::array<std::string_view, 2> LANGUES_DISPONIBLES{"fr", "en"};
inline constexpr std::string_view LANGUE_PAR_DEFAUT = "fr";

struct Texte {
  std::string_view cle;
  std::string_view fr;
  std::string_view en;
};

// The whole catalogue, in its reading order.
std::span<const Texte> textes_interface();

// A named value put in place of its {placeholder}: numbers in plain decimal, texts
// as they are.
struct ValeurTexte {
  std::string_view nom;
  QString valeur;

  ValeurTexte(std::string_view n, const QString& v) : nom(n), valeur(v) {}
  ValeurTexte(std::string_view n, const char* v) : nom(n), valeur(QString::fromUtf8(v)) {}
  ValeurTexte(std::string_view n, int v) : nom(n), valeur(QString::number(v)) {}
  ValeurTexte(std::string_view n, unsigned int v) : nom(n), valeur(QString::number(v)) {}
  ValeurTexte(std::string_view n, long v) : nom(n), valeur(QString::number(v)) {}
  ValeurTexte(std::string_view n, long long v) : nom(n), valeur(QString::number(v)) {}
  ValeurTexte(std::string_view n, unsigned long v) : nom(n), valeur(QString::number(v)) {}
  ValeurTexte(std::string_view n, unsigned long long v) : nom(n), valeur(QString::number(v)) {}
  ValeurTexte(std::string_view n, double v);
};

// The text of a key in the active language. Without values the text comes back
// with its braces; an unknown key comes back as itself, so that a missing text
// shows instead of breaking a screen.
QString t(std::string_view cle, std::initializer_list<ValeurTexte> valeurs = {});

// "fr" or "en".
QString langue_courante();

// The badge of a finding's severity; empty outside 1 to 3.
QString libelle_gravite(int gravite);

// Makes the language active and remembers it; an unknown code changes nothing.
void definir_langue(const QString& langue);

// Loads Qt's own texts (file dialogs, standard buttons, its error messages) in
// the active language; definir_langue does it on every switch, the program once
// its application exists. False when there is no application or Qt has no
// translation for the language (its English texts then stay).
bool traduire_qt();

// Reads the remembered language at start; a missing or broken file leaves the
// active one. Returns the active language.
QString charger_langue();

// langue.json in the user's settings folder (~/.config/sorvane on Linux,
// AppData/Local/Sorvane on Windows); the folder is created on the way.
QString chemin_fichier_langue();

}  // namespace sorvane
