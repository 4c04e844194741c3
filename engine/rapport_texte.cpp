#include "rapport_texte.h"

#include <algorithm>
#include <vector>

#include "nombres.h"
#include "texte.h"
#include "textes.h"

namespace sorvane::moteur {

namespace {

const std::string REGLE_EGAL(55, '=');
const std::string REGLE_TIRET(55, '-');

// A document value as the report shows it: numbers as written in the document,
// booleans the way the Windows report spells them.
std::string valeur(const Document& d) {
  if (d.is_string()) return d.get<std::string>();
  if (d.is_boolean()) return d.get<bool>() ? "True" : "False";
  if (d.is_number_integer()) return std::to_string(d.get<long long>());
  if (d.is_number_unsigned()) return std::to_string(d.get<unsigned long long>());
  if (d.is_number_float()) return ecrire_decimal(d.get<double>());
  if (d.is_null()) return "None";
  return d.dump();
}

std::string champ(const Document& objet, const char* cle) {
  if (!objet.is_object()) return {};
  const auto it = objet.find(cle);
  return it == objet.end() ? std::string() : valeur(*it);
}

long long entier(const Document& objet, const char* cle) {
  if (!objet.is_object()) return 0;
  const auto it = objet.find(cle);
  return it != objet.end() && it->is_number() ? it->get<long long>() : 0;
}

std::string completer(const std::string& texte, std::size_t largeur) {
  const std::size_t n = nb_caracteres(texte);
  return n >= largeur ? texte : texte + std::string(largeur - n, ' ');
}

const Document& membre(const Document& d, const char* cle) {
  static const Document vide;
  if (!d.is_object()) return vide;
  const auto it = d.find(cle);
  return it == d.end() ? vide : *it;
}

std::string signe(const std::string& etat) {
  if (etat == "OK") return "[ OK ]";
  if (etat == "ALERTE") return "[ !  ]";
  if (etat == "INFO") return "[ i  ]";
  if (etat == "SANS OBJET") return "[ -  ]";
  return "[ ?  ]";
}

std::string marqueur(long long gravite) {
  if (gravite == 3) return "[PROBLEME]";
  if (gravite == 2) return "[VIGILANCE]";
  return "[INFO]";
}

}  // namespace

std::string texte_rapport(const Document& donnees, Instant maintenant, Langue langue) {
  std::vector<std::string> l;
  const Document& machine = membre(donnees, "Machine");
  const Document& score = membre(donnees, "Score");

  l.push_back(REGLE_EGAL);
  l.push_back(std::string("  ") + NOM_PRODUIT + "  --  " + selon_langue(BAS_LIGNE, langue));
  l.push_back("  Analyse du " + date_texte(maintenant));
  l.push_back(REGLE_EGAL);
  l.emplace_back();

  l.push_back("Machine      : " + champ(machine, "Fabricant") + " " + champ(machine, "Modele"));
  const auto portable = machine.is_object() ? machine.find("EstPortable") : machine.end();
  const bool est_portable =
      machine.is_object() && portable != machine.end() && portable->is_boolean() && portable->get<bool>();
  l.push_back(std::string("Type         : ") + (est_portable ? "portable" : "fixe"));
  l.push_back("Processeur   : " + champ(machine, "Processeur") + " (" + champ(machine, "NbCoeurs") +
              " threads)");
  l.push_back("Memoire      : " + champ(machine, "RamTotaleGo") + " Go");
  l.push_back("Systeme      : " + champ(machine, "Windows") + " (noyau " +
              champ(machine, "VersionOS") + ")");
  l.push_back("Allume depuis: " + champ(machine, "UptimeJours") + " jours");
  l.push_back("Droits admin : " + champ(machine, "Administrateur"));
  l.emplace_back();

  l.push_back(REGLE_TIRET);
  l.push_back("  CONSTATS : " + champ(score, "Problemes") + " probleme(s), " +
              champ(score, "Vigilances") + " vigilance(s), " + champ(score, "Infos") + " info(s)");
  l.push_back(REGLE_TIRET);
  l.emplace_back();

  std::vector<const Document*> constats;
  const Document& liste = membre(donnees, "Constats");
  if (liste.is_array())
    for (const auto& c : liste) constats.push_back(&c);
  if (constats.empty()) {
    l.emplace_back("Aucun constat. Machine saine au moment de l'analyse.");
    l.emplace_back();
  } else {
    std::stable_sort(constats.begin(), constats.end(), [](const Document* a, const Document* b) {
      return entier(*a, "Gravite") > entier(*b, "Gravite");
    });
    for (const Document* c : constats) {
      l.push_back(marqueur(entier(*c, "Gravite")) + " " + champ(*c, "Titre") + "   (" +
                  champ(*c, "Regle") + ")");
      l.push_back("  Explication : " + champ(*c, "Explication"));
      l.push_back("  Action      : " + champ(*c, "Action"));
      if (const std::string ou = champ(*c, "Ou"); !ou.empty()) l.push_back("  Ou          : " + ou);
      l.push_back("  Technique   : " + champ(*c, "Technique"));
      l.emplace_back();
    }
  }

  // The applications the processes make up, in a document that lists them:
  // an earlier document shows no such block.
  if (const auto applications = donnees.find("Applications");
      applications != donnees.end() && applications->is_array() && !applications->empty()) {
    l.push_back(REGLE_TIRET);
    l.emplace_back("  APPLICATIONS PENDANT LA MESURE");
    l.push_back(REGLE_TIRET);
    l.emplace_back();
    for (const auto& a : *applications)
      l.push_back(completer(champ(a, "Nom"), 34) + " " + champ(a, "PctUnCoeur") + "% d'un coeur, " +
                  champ(a, "MemoireGo") + " Go, " + champ(a, "NbProcessus") + " processus");
    l.emplace_back();
  }

  l.push_back(REGLE_TIRET);
  l.emplace_back("  CE QUI A ETE CONTROLE");
  l.push_back(REGLE_TIRET);
  l.emplace_back();
  const Document& controles = membre(donnees, "Controles");
  if (controles.is_array())
    for (const auto& c : controles)
      l.push_back(completer(signe(champ(c, "Etat")), 12) + completer(champ(c, "Point"), 34) + " " +
                  champ(c, "Mesure"));

  l.emplace_back();
  l.emplace_back("Cette analyse n'a rien modifie sur l'ordinateur.");
  l.push_back(std::string(NOM_PRODUIT) + "  --  " + EDITEUR);

  std::string texte;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i > 0) texte += '\n';
    texte += l[i];
  }
  return texte;
}

}  // namespace sorvane::moteur
