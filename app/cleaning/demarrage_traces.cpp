/*
 * Loads and saves the record of switched-off entries as one JSON object, and converts bytes to and
 * from the base64 text stored in it. A caller reads the whole record, changes one entry and hands
 * everything back, since each write replaces the full content.
 */
#include "cleaning/demarrage_traces.h"

#include "bridge/lecture_bornee.h"
#include "bridge/stockage.h"
#include "bridge/stockage_detail.h"

#include <QDir>

#include <exception>

namespace sorvane {

namespace {

QString _chemin() { return QDir(detail::_dossier_donnees_app()).filePath(QStringLiteral("demarrage_eteints.json")); }

// Enough for thousands of switched-off entries of any real size.
constexpr qsizetype TAILLE_MAX_TRACES = qsizetype{64} << 20;

}  // namespace

Json lire_traces_demarrage() {
  // Content that parses to an array or a bare value counts as no record, so callers can index and
  // erase by key without checking.
  const auto lu = relire_json(_chemin(), TAILLE_MAX_TRACES, Liens::refuses);
  return lu && lu->is_object() ? *lu : Json::object();
}

bool ecrire_traces_demarrage(const Json& traces) {
  try {
    QDir().mkpath(detail::_dossier_donnees_app());
    ecrire_json(_chemin(), traces);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string en_base64(const QByteArray& octets) { return octets.toBase64().toStdString(); }

std::optional<QByteArray> depuis_base64(const Json& objet, const char* cle) {
  if (!objet.is_object()) return std::nullopt;
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || !valeur->is_string()) return std::nullopt;
  return QByteArray::fromBase64(QByteArray::fromStdString(valeur->get<std::string>()));
}

}  // namespace sorvane
