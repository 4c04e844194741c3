// The technical line of a finding about one process, "firefox (PID 4242) : ...":
// the engine writes it, the application reads back from it which process to
// close. A process names itself (15 bytes of any text), so a name could carry a
// "(PID n)" of its own to send a close to another program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/lecture.h"

namespace sorvane {

inline constexpr std::string_view MOTIF_PID = "(PID";

// A process name as the line shows it: every "(PID" inside it becomes "(pid",
// which reads the same to a person and is no number to a reader, however old,
// that takes the first "(PID" of the line. Any other name is left as it is.
inline std::string nom_sur_ligne(std::string_view nom) {
  std::string ecrit(nom);
  for (auto position = ecrit.find(MOTIF_PID); position != std::string::npos;
       position = ecrit.find(MOTIF_PID, position + MOTIF_PID.size()))
    ecrit.replace(position + 1, 3, "pid");
  return ecrit;
}

// What a technical line says of its process.
struct ProcessusDeLigne {
  std::string nom;               // empty when nothing stands before the number
  std::optional<long long> pid;  // none when the number is not one
};

// The process of a technical line: the number of its last "(PID n)", the
// engine's own, and the name before it, trimmed. A line whose "(PID" is not
// followed by white space, digits and ")" gives the name before its last
// "(PID" and no number; a line without "(PID" gives nothing. Older engines
// wrote a name as it was: the last number is theirs too.
inline std::optional<ProcessusDeLigne> lire_ligne_processus(std::string_view ligne) {
  constexpr std::string_view blancs = " \t\n\r\f\v";
  std::optional<std::size_t> dernier_motif;
  std::optional<ProcessusDeLigne> trouve;
  for (auto position = ligne.find(MOTIF_PID); position != std::string_view::npos;
       position = ligne.find(MOTIF_PID, position + 1)) {
    dernier_motif = position;
    std::string_view reste = ligne.substr(position + MOTIF_PID.size());
    const auto chiffres = reste.find_first_not_of(blancs);
    if (chiffres == 0 || chiffres == std::string_view::npos) continue;
    reste.remove_prefix(chiffres);
    const auto fermante = reste.find_first_not_of("0123456789");
    if (fermante == 0 || fermante == std::string_view::npos || reste[fermante] != ')') continue;
    trouve = ProcessusDeLigne{std::string(ligne.substr(0, position)), lire_entier(reste.substr(0, fermante))};
  }
  if (!trouve && !dernier_motif) return std::nullopt;
  if (!trouve) trouve = ProcessusDeLigne{std::string(ligne.substr(0, *dernier_motif)), std::nullopt};
  const auto debut = trouve->nom.find_first_not_of(blancs);
  trouve->nom = debut == std::string::npos ? std::string{}
                                           : trouve->nom.substr(debut, trouve->nom.find_last_not_of(blancs) - debut + 1);
  return trouve;
}

}  // namespace sorvane
