#pragma once

#include "bridge/rapport.h"

#include <QString>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

class QFrame;

namespace sorvane {

// The banner of four tiles over the check summary, and the tables that sort
// the summary's lines into tiles and tie them to the findings that explain them.

struct GroupeBandeau {
  std::string_view cle;
  std::string_view cle_libelle;  // interface catalogue key of the tile's word
  std::vector<std::string_view> cles_controle;
};

// Storage, memory, startup, system. Both engines' keys are taken: the Windows
// one writes "redemarrages" and "fichiers", the Linux one "redemarrage" and
// "paquets".
const std::array<GroupeBandeau, 4>& groupes_bandeau();

// The lines of a tile, in report order.
std::vector<Controle> lignes_du_groupe(const std::vector<Controle>& controles, const GroupeBandeau& groupe);

// `ouvrir_detail` receives the tile's catalogue key and its lines.
using OuvrirDetail = std::function<void(std::string_view cle_libelle, const std::vector<Controle>& lignes)>;

QFrame* construire_bandeau(const std::vector<Controle>& controles, const OuvrirDetail& ouvrir_detail);

// The four tiles before any analysis: no states, no action.
QFrame* construire_bandeau_repos();

}  // namespace sorvane
