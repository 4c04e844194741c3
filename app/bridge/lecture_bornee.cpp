/*
 * Reads files under a size limit, turns them into bytes or JSON, and moves aside stored ones that
 * are unusable. Each layer rests on the one below: relire_json calls lire_json, which calls
 * lire_octets_bornes, which hands the opening and the bound to lire_fichier_borne. Failures travel
 * up as ErreurLecture, whose sorte decides in relire_json whether the file is renamed or left
 * alone.
 */
#include "bridge/lecture_bornee.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace sorvane {

namespace {

std::filesystem::path _chemin_systeme(const QString& chemin) {
#ifdef Q_OS_WIN
  return std::filesystem::path(chemin.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(chemin).toStdString());
#endif
}

[[noreturn]] void _echouer(SorteEchec sorte, const QString& chemin, const QString& raison) {
  throw ErreurLecture(sorte, (chemin + QStringLiteral(" : ") + raison).toStdString());
}

// Looks at the entry itself, so a dangling link still counts as taken. A status that fails for a
// reason other than absence also counts as taken.
bool _existe(const std::filesystem::path& chemin) {
  std::error_code erreur;
  return std::filesystem::symlink_status(chemin, erreur).type() != std::filesystem::file_type::not_found;
}

}  // namespace

QByteArray lire_octets_bornes(const QString& chemin, qsizetype taille_max, Liens liens) {
  // A negative limit becomes 0 before the cast, which would otherwise wrap it to a huge unsigned
  // bound.
  const LectureBornee lecture =
      lire_fichier_borne(_chemin_systeme(chemin), static_cast<std::size_t>(std::max<qsizetype>(taille_max, 0)), liens);
  switch (lecture.issue) {
    case IssueLecture::lu:
      return QByteArray::fromStdString(lecture.contenu);
    case IssueLecture::absent:
      _echouer(SorteEchec::absent, chemin, QStringLiteral("fichier introuvable"));
    case IssueLecture::pas_regulier:
      _echouer(SorteEchec::inutilisable, chemin, QStringLiteral("ce n'est pas un fichier ordinaire"));
    case IssueLecture::trop_gros:
      _echouer(SorteEchec::inutilisable, chemin,
               QStringLiteral("fichier trop volumineux (plus de %1 Kio)").arg(taille_max / 1024));
    case IssueLecture::illisible:
      break;
  }
  _echouer(SorteEchec::illisible, chemin,
           lecture.erreur_systeme != 0 ? qt_error_string(lecture.erreur_systeme)
                                       : QStringLiteral("lecture impossible"));
}

Json lire_json(const QString& chemin, qsizetype taille_max, Liens liens) {
  const QByteArray contenu = lire_octets_bornes(chemin, taille_max, liens);
  // A view into contenu, which must stay alive until the parse ends.
  std::string_view texte(contenu.constData(), static_cast<std::size_t>(contenu.size()));
  if (texte.substr(0, 3) == "\xEF\xBB\xBF") texte.remove_prefix(3);
  // Depth is measured on the raw text, before any Json value is built.
  if (json_trop_profond(texte, PROFONDEUR_JSON_MAX))
    _echouer(SorteEchec::inutilisable, chemin, QStringLiteral("document JSON trop imbriqué"));
  try {
    return Json::parse(texte.begin(), texte.end());
  } catch (const Json::exception& e) {
    throw ErreurLecture(SorteEchec::inutilisable, e.what());
  }
}

QString mettre_de_cote(const QString& chemin) {
  const std::filesystem::path source = _chemin_systeme(chemin);
  // A folder blocks nobody's reading: it is left where someone put it.
  std::error_code erreur_etat;
  if (std::filesystem::symlink_status(source, erreur_etat).type() == std::filesystem::file_type::directory) return {};
  for (int rang = 1; rang <= 100; ++rang) {
    QString cible = chemin + QLatin1String(SUFFIXE_ILLISIBLE);
    // For a.json, rang 1 tries a.json.illisible, rang 2 a.json.illisible-2, and the last try is
    // a.json.illisible-100.
    if (rang > 1) cible += QLatin1Char('-') + QString::number(rang);
    const std::filesystem::path destination = _chemin_systeme(cible);
    if (_existe(destination)) continue;
    // A rename, never a copy: the file may be a fifo or a device.
    std::error_code erreur;
    std::filesystem::rename(source, destination, erreur);
    // Only a taken name moves on to the next rang; a failed rename ends the search with an empty
    // result.
    return erreur ? QString() : cible;
  }
  return {};
}

std::optional<Json> relire_json(const QString& chemin, qsizetype taille_max, Liens liens) {
  try {
    return lire_json(chemin, taille_max, liens);
  } catch (const ErreurLecture& e) {
    if (e.sorte() == SorteEchec::inutilisable) mettre_de_cote(chemin);
    return std::nullopt;
  }
}

}  // namespace sorvane
