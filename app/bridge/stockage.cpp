#include "bridge/stockage.h"

#include "bridge/erreur.h"
#include "bridge/stockage_detail.h"
#include "common/chemins_utilisateur.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace sorvane {

namespace {

std::mutex _verrou_application;
QString _dossier_application_impose;

const QString DERNIER = QStringLiteral("dernier.json");
const QString HISTORIQUE = QStringLiteral("historique.json");
const QString DERNIER_SCAN = QStringLiteral("dernier_scan.json");

QString _dossier_preferences() {
  return QString::fromStdString(
      dossier_preferences(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(), QDir::homePath().toStdString()));
}

double _secondes(const QFileInfo& info) {
  return static_cast<double>(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) / 1000.0;
}

// Report files by pattern, newest first. Names are matched with their case: the
// engine writes "Diagnostic-" and ".json" exactly.
QFileInfoList _rapports(const QString& dossier, const QString& motif) {
  QDir d(dossier);
  d.setNameFilters({motif});
  d.setFilter(QDir::Files | QDir::CaseSensitive);
  QFileInfoList fichiers = d.entryInfoList();
  std::stable_sort(fichiers.begin(), fichiers.end(),
                   [](const QFileInfo& a, const QFileInfo& b) { return _secondes(a) > _secondes(b); });
  return fichiers;
}

std::string _erreur_fichier(const QString& chemin, const QString& erreur) {
  return (chemin + QStringLiteral(" : ") + erreur).toStdString();
}

QString _texte_ou_vide(const Json& objet, const char* cle) {
  if (!objet.is_object()) return {};
  const auto valeur = objet.find(cle);
  return valeur != objet.end() && valeur->is_string() ? QString::fromStdString(valeur->get<std::string>())
                                                      : QString{};
}

// The history entry of one document.
Json _entree_historique(const Json& donnees) {
  Json entree = Json::object();
  QString date;
  if (donnees.is_object())
    if (const auto machine = donnees.find("Machine"); machine != donnees.end() && machine->is_object())
      if (const auto d = machine->find("DateAnalyse"); d != machine->end())
        date = _texte_ou_vide(*d, "DateTime");
  entree["date"] = date.toStdString();
  int problemes = 0;
  int vigilances = 0;
  std::set<std::string> regles;
  if (donnees.is_object())
    if (const auto constats = donnees.find("Constats"); constats != donnees.end() && constats->is_array())
      for (const Json& constat : *constats) {
        if (!constat.is_object()) continue;
        if (const auto g = constat.find("Gravite"); g != constat.end()) {
          const auto gravite = lire_gravite(*g);
          if (gravite == 3) ++problemes;
          if (gravite == 2) ++vigilances;
        }
        if (const auto r = constat.find("Regle"); r != constat.end() && r->is_string() && !r->get_ref<const std::string&>().empty())
          regles.insert(r->get<std::string>());
      }
  entree["problemes"] = problemes;
  entree["vigilances"] = vigilances;
  // A std::set of UTF-8 strings is in code-point order.
  entree["regles"] = Json::array();
  for (const std::string& regle : regles) entree["regles"].push_back(regle);
  return entree;
}

}  // namespace

QString dossier_application() {
  {
    std::lock_guard verrou(_verrou_application);
    if (!_dossier_application_impose.isEmpty()) return _dossier_application_impose;
  }
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

void definir_dossier_application(const QString& dossier) {
  std::lock_guard verrou(_verrou_application);
  _dossier_application_impose = dossier.isEmpty() ? QString{} : QDir(dossier).absolutePath();
}

QString dossier_donnees() {
  const QString application = dossier_application();
  // Try it rather than read its permissions: a removable drive mounted
  // read-only, an ACL or a root user all answer differently from the mode bits.
  const QString sonde = QDir(application).filePath(QStringLiteral(".sonde_ecriture"));
  QFile fichier(sonde);
  // Made new, never opened through a link or over a file left there: what a
  // link points to is never created nor touched.
  if (fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    fichier.close();
    if (QFile::remove(sonde)) return application;
  } else if (QFileInfo(sonde).isSymLink() || QFileInfo(sonde).isFile()) {
    // One left behind (a crash between the two steps) is tried once more.
    if (QFile::remove(sonde) && fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      fichier.close();
      if (QFile::remove(sonde)) return application;
    }
  }
  const QString repli = _dossier_preferences();
  QDir().mkpath(repli);
  return repli;
}

namespace detail {

QString _dossier_donnees_app() {
  // The background watcher keeps its state here too, by the same rule.
#ifdef Q_OS_WIN
  const bool pour_windows = true;
#else
  const bool pour_windows = false;
#endif
  return QDir::cleanPath(QString::fromStdString(dossier_donnees_utilisateur(
      qEnvironmentVariable("XDG_DATA_HOME").toStdString(), QDir::homePath().toStdString(), pour_windows)));
}

}  // namespace detail

#ifdef Q_OS_WIN
void migrer_anciens_reglages() {}
#endif

QString dossier_rapports() {
  const QString dossier = QDir(detail::_dossier_donnees_app()).filePath(QStringLiteral("Rapports"));
  if (!QDir().mkpath(dossier))
    throw std::runtime_error(_erreur_fichier(dossier, QStringLiteral("dossier impossible à créer")));
  return dossier;
}

bool ecrire_fichier(const QString& chemin, const QByteArray& octets, QString* erreur) {
  // QSaveFile writes through a link, and straight into a fifo or a device.
  const QFileInfo present(chemin);
  if (present.isSymLink() || (present.exists() && !present.isFile() && !present.isDir())) mettre_de_cote(chemin);
  QSaveFile fichier(chemin);
  const bool ecrit = fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size() && fichier.commit();
  if (!ecrit && erreur) *erreur = fichier.errorString();
  return ecrit;
}

void ecrire_json(const QString& chemin, const Json& donnees) {
  const std::string texte = donnees.dump(2, ' ', false, Json::error_handler_t::replace);
  QString erreur;
  if (!ecrire_fichier(chemin, QByteArray::fromStdString(texte), &erreur))
    throw std::runtime_error(_erreur_fichier(chemin, erreur));
}

RapportLu lire_dernier_rapport(double pas_avant) {
  const QString dossier = dossier_rapports();
  const QFileInfoList documents = _rapports(dossier, QStringLiteral("Diagnostic-*.json"));
  // A document older than this run is never its result: showing the previous
  // diagnosis as a fresh one is the worst thing this tool could do.
  const auto recent = std::find_if(documents.begin(), documents.end(),
                                   [pas_avant](const QFileInfo& f) { return _secondes(f) >= pas_avant; });
  if (recent == documents.end())
    throw ErreurAnalyse(QStringLiteral(
        "L'analyse n'a pas produit de résultat.\n\nCela arrive si l'analyse a été interrompue. Réessayez."));
  const QString chemin = recent->absoluteFilePath();
  RapportLu lu;
  try {
    lu.document = lire_json(chemin, TAILLE_MAX_RAPPORT, Liens::refuses);
  } catch (const std::exception& e) {
    throw ErreurAnalyse(QStringLiteral("Le rapport n'a pas pu être lu.\n(%1)").arg(QString::fromUtf8(e.what())));
  }
  lu.chemin_txt = chemin.left(chemin.size() - 5) + QStringLiteral(".txt");
  return lu;
}

void purger_anciens_rapports(int garder) {
  QString dossier;
  try {
    dossier = dossier_rapports();
  } catch (const std::exception&) {
    return;
  }
  for (const QString& motif : {QStringLiteral("Diagnostic-*.json"), QStringLiteral("Diagnostic-*.txt")}) {
    const QFileInfoList fichiers = _rapports(dossier, motif);
    for (qsizetype i = std::max(garder, 0); i < fichiers.size(); ++i) QFile::remove(fichiers[i].absoluteFilePath());
  }
}

void mettre_a_jour_historique(const Json& donnees) {
  const QDir dossier(dossier_rapports());
  ecrire_json(dossier.filePath(DERNIER), donnees);
  const QString chemin = dossier.filePath(HISTORIQUE);
  // A history that cannot be read starts again, the old one kept beside it:
  // never written over, never again in the way of an analysis.
  Json historique = Json::array();
  try {
    historique = lire_json(chemin, TAILLE_MAX_HISTORIQUE, Liens::refuses);
  } catch (const ErreurLecture& e) {
    if (e.sorte() != SorteEchec::absent) mettre_de_cote(chemin);
  }
  if (!historique.is_array()) {
    mettre_de_cote(chemin);
    historique = Json::array();
  }
  historique.push_back(_entree_historique(donnees));
  ecrire_json(chemin, historique);
}

std::optional<Rapport> charger_dernier_rapport() {
  try {
    const QString dossier = dossier_rapports();
    const QString chemin = QDir(dossier).filePath(DERNIER);
    const std::optional<Json> document = relire_json(chemin, TAILLE_MAX_RAPPORT, Liens::refuses);
    if (!document) return std::nullopt;
    Rapport rapport;
    try {
      rapport = Rapport::depuis_json(*document);
    } catch (const std::exception&) {
      mettre_de_cote(chemin);
      return std::nullopt;
    }
    QDir d(dossier);
    d.setNameFilters({QStringLiteral("Diagnostic-*.txt")});
    d.setFilter(QDir::Files | QDir::CaseSensitive);
    const QStringList noms = d.entryList();
    if (!noms.isEmpty()) rapport.chemin_txt = d.filePath(*std::max_element(noms.begin(), noms.end()));
    return rapport;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool dernier_rapport_present() {
  const QFileInfo fichier(QDir(QDir(detail::_dossier_donnees_app()).filePath(QStringLiteral("Rapports"))).filePath(DERNIER));
  return !fichier.isSymLink() && fichier.isFile() && fichier.size() > 0 && fichier.size() <= TAILLE_MAX_RAPPORT;
}

void enregistrer_dernier_scan() {
  const QString dossier = detail::_dossier_donnees_app();
  if (!QDir().mkpath(dossier)) return;
  const double maintenant =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // {"horodatage": 1754550000.25}: a space after the colon, nothing more.
  const std::string texte = "{\"horodatage\": " + Json(maintenant).dump() + "}";
  ecrire_fichier(QDir(dossier).filePath(DERNIER_SCAN), QByteArray::fromStdString(texte));
}

std::optional<double> lire_dernier_scan() {
  const QString dossier = detail::_dossier_donnees_app();
  QDir().mkpath(dossier);
  const Json donnees =
      relire_json(QDir(dossier).filePath(DERNIER_SCAN), TAILLE_MAX_FICHIER_REGLAGES, Liens::refuses).value_or(Json());
  if (!donnees.is_object()) return std::nullopt;
  const auto valeur = donnees.find("horodatage");
  if (valeur == donnees.end()) return std::nullopt;
  if (valeur->is_number()) return valeur->get<double>();
  if (!valeur->is_string()) return std::nullopt;
  const std::string texte = QString::fromStdString(valeur->get<std::string>()).trimmed().toStdString();
  double secondes = 0;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), secondes);
  if (erreur != std::errc{} || fin != texte.data() + texte.size() || texte.empty() || !std::isfinite(secondes))
    return std::nullopt;
  return secondes;
}

}  // namespace sorvane
