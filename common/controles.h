// The check keys of the report's summary and the findings behind each: the
// engine derives a line's state from them, the application leads from a line
// to the card that explains it.
#pragma once

#include <string_view>
#include <vector>

namespace sorvane {

struct CleControle {
  std::string_view cle;
  // A finding of severity 2 or 3 whose identifier begins with one of these
  // turns the engine's line to "ALERTE"; empty where the line's state comes
  // from a measure instead.
  std::vector<std::string_view> prefixes_alerte;
  // The findings that explain the line, of any severity, in the order the
  // application looks for their card. "R1-" with its dash keeps the R10
  // findings out of "programmes".
  std::vector<std::string_view> prefixes_constats;
  // Findings of other lines that account for this one when it is in alert and
  // has no finding of its own; a line in good health never leads to them, as
  // the processor's card is no detail of a wait that is fine.
  std::vector<std::string_view> prefixes_explication = {};
};

inline const std::vector<CleControle> CLES_CONTROLE = {
    {"programmes", {"R1-processus-bloque", "R1-gros-consommateur", "R1-autre-compte", "R14-"}, {"R1-", "R14-"}},
    {"memoire", {"R2-"}, {"R2-"}},
    {"navigateur", {"R10-"}, {"R10-"}},
    {"eco_navigateur", {}, {}},
    {"redemarrage", {"R3-"}, {"R3-"}},
    {"chaleur", {"R4-", "R9-"}, {"R4-", "R9-"}},
    {"arrets", {"R5-"}, {"R5-"}},
    {"disque_espace", {"R6-disque-plein", "R6-disque-limite"}, {"R6-disque-plein", "R6-disque-limite"}},
    {"disque_sante", {"R6-disque-sante"}, {"R6-disque-sante"}},
    {"batterie", {"R7-"}, {"R7-"}},
    {"demarrage_auto", {"R8-"}, {"R8-"}},
    {"paquets", {}, {"R11-"}},
    {"charge_globale", {}, {}},
    // Its state comes from the shares measured: a wait that an earlier rule
    // already explains leads to that rule's card.
    {"attente", {}, {"R12-"}, {"R2-memoire-saturee", "R2-memoire-recuperee", "R1-processus-bloque", "R1-gros-consommateur", "R1-autre-compte"}},
    {"duree_demarrage", {"R13-"}, {"R13-"}},
    // The Windows engine's names for the restart and file-integrity lines.
    {"redemarrages", {"R3-"}, {"R3-"}},
    {"fichiers", {"R11-"}, {"R11-"}},
};

inline const CleControle* trouver_cle_controle(std::string_view cle) {
  for (const auto& entree : CLES_CONTROLE)
    if (entree.cle == cle) return &entree;
  return nullptr;
}

}  // namespace sorvane
