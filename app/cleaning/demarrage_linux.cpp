#include "cleaning/demarrage.h"

#include "bridge/lecture_bornee.h"
#include "bridge/stockage.h"
#include "cleaning/demarrage_decisions.h"
#include "cleaning/demarrage_traces.h"
#include "cleaning/racine_systeme.h"
#include "common/demarrage_xdg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace sorvane {

namespace {

enum class Lecture { lue, illisible, trop_grande };

// The whole file, or why not: a file larger than any real entry is left as it
// is rather than written back cut short.
Lecture _lire(const QString& chemin, QByteArray& contenu) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) return Lecture::illisible;
  contenu = fichier.read(static_cast<qint64>(TAILLE_MAX_ENTREE) + 1);
  if (contenu.size() > static_cast<qsizetype>(TAILLE_MAX_ENTREE)) return Lecture::trop_grande;
  if (fichier.error() == QFileDevice::NoError) return Lecture::lue;
  contenu.clear();
  return Lecture::illisible;
}

QString _dossier_utilisateur() {
  return QString::fromStdString(
      dossier_autostart_utilisateur(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(), dossier_personnel()));
}

// What is at `chemin` now, without following a link.
struct Etat {
  bool absent = false;
  bool fichier = false;
  bool lien = false;
  QByteArray lien_vers;
  mode_t mode = 0644;
};
std::optional<Etat> _etat(const QString& chemin) {
  const QByteArray nom = QFile::encodeName(chemin);
  struct stat vu {};
  Etat etat;
  if (::lstat(nom.constData(), &vu) != 0) {
    if (errno != ENOENT) return std::nullopt;
    etat.absent = true;
    return etat;
  }
  etat.mode = vu.st_mode & 07777;
  if (S_ISREG(vu.st_mode)) {
    etat.fichier = true;
  } else if (S_ISLNK(vu.st_mode)) {
    QByteArray cible(static_cast<qsizetype>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(nom.constData(), cible.data(), static_cast<size_t>(cible.size()));
    if (n < 0 || n >= cible.size()) return std::nullopt;
    cible.resize(n);
    etat.lien = true;
    etat.lien_vers = cible;
  }
  return etat;
}

// The bytes of a regular file, never through a link.
std::optional<QByteArray> _lire_sans_lien(const QString& chemin) {
  try {
    return lire_octets_bornes(chemin, static_cast<qsizetype>(TAILLE_MAX_ENTREE), Liens::refuses);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Puts `octets` (or a link to `lien_vers`) at `chemin` in one step: made under
// a provisional name beside it, then renamed over whatever is there, which is
// replaced, never written through.
bool _mettre_en_place(const QString& chemin, const std::optional<QByteArray>& octets,
                      const std::optional<QByteArray>& lien_vers, mode_t mode) {
  const QByteArray final_ = QFile::encodeName(chemin);
  const QByteArray provisoire = QFile::encodeName(chemin + QStringLiteral(".sorvane-retour"));
  ::unlink(provisoire.constData());
  if (lien_vers) {
    if (::symlink(lien_vers->constData(), provisoire.constData()) != 0) return false;
  } else {
    const int fd = ::open(provisoire.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool bon = true;
    for (qsizetype ecrit = 0; bon && ecrit < octets->size();) {
      const ssize_t n = ::write(fd, octets->constData() + ecrit, static_cast<size_t>(octets->size() - ecrit));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) bon = false;
      else ecrit += n;
    }
    bon = bon && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    bon = ::close(fd) == 0 && bon;
    if (!bon) {
      ::unlink(provisoire.constData());
      return false;
    }
  }
  if (::rename(provisoire.constData(), final_.constData()) != 0) {
    ::unlink(provisoire.constData());
    return false;
  }
  return true;
}

}  // namespace

std::vector<ApplicationDemarrage> lister_demarrage() {
  // The engine's own context: what it counts is what is listed here.
  return applications_linux(lister_demarrage_xdg(contexte_demarrage(racine_systeme(), dossier_personnel())));
}

bool desactiver_demarrage(const ApplicationDemarrage& application) {
  const QString dossier = _dossier_utilisateur();
  if (!QDir().mkpath(dossier)) return false;
  const QString cible = fichier_a_masquer(application._chemin, dossier);
  if (cible.isEmpty()) return false;

  // The system's file is copied, never changed: the computer's other accounts
  // keep the entry. A user's file that cannot be read any more becomes the
  // two lines that hide the entry.
  QByteArray contenu;
  const bool fichier_propre = cible == QDir::cleanPath(application._chemin);
  if (!fichier_propre && !QFileInfo(cible).isFile()) {
    if (_lire(application._chemin, contenu) != Lecture::lue) return false;
  } else if (_lire(cible, contenu) == Lecture::trop_grande) {
    return false;
  }
  // What is there before, to be put back by reactiver_demarrage: nothing (the
  // copy that hides a system entry is Sorvane's own), the user's file as it
  // was read, or a link. A file that could not be read cannot be put back.
  const std::optional<Etat> avant = _etat(cible);
  std::optional<QByteArray> octets_avant;
  if (avant && avant->fichier) octets_avant = _lire_sans_lien(cible);
  const bool restituable = avant && (avant->absent || avant->lien || octets_avant);

  // A link (to an application's own entry, say) is replaced by a file of the
  // user's: writing through it would hide the program from the menus too, or
  // change a file of another account.
  if (QFileInfo(cible).isSymLink() && !QFile::remove(cible)) return false;

  const std::string texte =
      texte_masque(std::string_view(contenu.constData(), static_cast<std::size_t>(contenu.size())));
  if (!ecrire_fichier(cible, QByteArray::fromStdString(texte))) return false;

  // The entry is off whatever happens to the record: without it, it is only
  // not switched back on from here.
  Json registre = lire_traces_demarrage();
  const std::string cle = cible.toStdString();
  if (!restituable) {
    if (registre.erase(cle)) ecrire_traces_demarrage(registre);
    return true;
  }
  Json trace = {{"ecrit", en_base64(QByteArray::fromStdString(texte))}};
  if (avant->lien) trace["lien"] = en_base64(avant->lien_vers);
  if (octets_avant) {
    trace["avant"] = en_base64(*octets_avant);
    trace["mode"] = static_cast<int>(avant->mode);
  }
  registre[cle] = std::move(trace);
  ecrire_traces_demarrage(registre);
  return true;
}

Reactivation reactiver_demarrage(const ApplicationDemarrage& application) {
  const QString cible = fichier_a_masquer(application._chemin, _dossier_utilisateur());
  if (cible.isEmpty()) return Reactivation::pas_par_sorvane;
  Json registre = lire_traces_demarrage();
  const auto trace = registre.find(cible.toStdString());
  if (trace == registre.end() || !trace->is_object()) return Reactivation::pas_par_sorvane;

  // Only the file Sorvane wrote is taken back: one changed since (by the
  // desktop's settings, by hand) is someone else's choice now, and is left.
  const std::optional<QByteArray> ecrit = depuis_base64(*trace, "ecrit");
  const std::optional<Etat> maintenant = _etat(cible);
  if (!ecrit || !maintenant || !maintenant->fichier || _lire_sans_lien(cible) != ecrit) {
    registre.erase(trace);
    ecrire_traces_demarrage(registre);
    return Reactivation::pas_par_sorvane;
  }

  const std::optional<QByteArray> lien = depuis_base64(*trace, "lien");
  const std::optional<QByteArray> avant = depuis_base64(*trace, "avant");
  bool fait = false;
  if (lien) {
    fait = _mettre_en_place(cible, std::nullopt, lien, 0);
  } else if (avant) {
    const auto mode = trace->find("mode");
    fait = _mettre_en_place(cible, avant, std::nullopt,
                            mode != trace->end() && mode->is_number_integer() ? mode->get<int>() & 07777 : 0644);
  } else {
    // Sorvane's own copy over a system entry: without it the entry is the
    // system's again.
    fait = QFile::remove(cible);
  }
  if (!fait) return Reactivation::echec;
  registre.erase(cible.toStdString());
  ecrire_traces_demarrage(registre);
  return Reactivation::faite;
}

}  // namespace sorvane
