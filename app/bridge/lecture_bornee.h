#pragma once

// How the application reads the files it keeps and the ones it is given: a
// regular file only, opened without blocking, up to a bound that fits its
// kind, JSON nested no deeper than the documents it writes. A stored file that
// fails this is set aside beside itself, never lost, and never read again: no
// file left in its place can stop the application.

#include "bridge/rapport.h"
#include "common/lecture_bornee.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace sorvane {

// An engine's document, and the snapshot of the last one: a few dozen
// kilobytes in practice.
inline constexpr qsizetype TAILLE_MAX_RAPPORT = qsizetype{4} << 20;
// About 150 bytes per analysis: tens of thousands of analyses.
inline constexpr qsizetype TAILLE_MAX_HISTORIQUE = qsizetype{8} << 20;
// langue.json, parametres_pro.json, dernier_scan.json, limite_cpu.json.
inline constexpr qsizetype TAILLE_MAX_FICHIER_REGLAGES = static_cast<qsizetype>(TAILLE_MAX_REGLAGES);

// What is added to the name of a file set aside.
inline constexpr const char* SUFFIXE_ILLISIBLE = ".illisible";

enum class SorteEchec {
  absent,
  // The system refused or failed the read: the file may be good, it stays.
  illisible,
  // Not a regular file, too large, too deep, not JSON: it will never be read.
  inutilisable,
};

class ErreurLecture : public std::runtime_error {
 public:
  ErreurLecture(SorteEchec sorte, const std::string& message) : std::runtime_error(message), sorte_(sorte) {}
  SorteEchec sorte() const { return sorte_; }

 private:
  SorteEchec sorte_;
};

// The bytes of a regular file of at most `taille_max` bytes; never through a
// link when `liens` refuses them. Throws ErreurLecture.
QByteArray lire_octets_bornes(const QString& chemin, qsizetype taille_max, Liens liens);

// The JSON document of such a file, a UTF-8 byte-order mark skipped. Throws
// ErreurLecture, inutilisable for a text that is not JSON or nests deeper than
// PROFONDEUR_JSON_MAX.
Json lire_json(const QString& chemin, qsizetype taille_max = TAILLE_MAX_RAPPORT, Liens liens = Liens::refuses);

// Renames the file (a link itself, not what it points to) to the first free
// name among <name>.illisible, <name>.illisible-2, ...; the new path, or empty
// when it could not be moved. A folder is left where it is.
QString mettre_de_cote(const QString& chemin);

// A stored file as the application reloads it: its JSON document, or none
// when it is absent or cannot be read. One that can never be read is set
// aside, so that the next write starts afresh and the file is not lost.
std::optional<Json> relire_json(const QString& chemin, qsizetype taille_max, Liens liens);

}  // namespace sorvane
