#include "cleaning/decisions_nettoyage.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace sorvane {

namespace {

constexpr qint64 KIO = 1024;
constexpr qint64 MIO = KIO * 1024;
constexpr qint64 GIO = MIO * 1024;

// `octets` / `unite` to the nearest whole number, ties to the even one. The
// remainder is compared by halves, in whole numbers: no floating point, and no
// overflow even near the largest size.
qint64 _arrondir(qint64 octets, qint64 unite) {
  const qint64 quotient = octets / unite;
  const qint64 reste = octets % unite;
  const qint64 moitie = unite / 2;
  if (reste > moitie || (reste == moitie && quotient % 2 != 0)) return quotient + 1;
  return quotient;
}

// True when `interieur` is `dossier` or lies below it.
bool _dans(const QString& interieur, const QString& dossier) {
  if (interieur == dossier) return true;
  const QString prefixe = dossier.endsWith(u'/') ? dossier : dossier + u'/';
  return interieur.startsWith(prefixe);
}

// The suffix Qt may add before ".trashinfo" when the name is taken.
constexpr int SUFFIXE_COMPTEUR = 5;  // "-0000"
constexpr int EXTENSION_INFO = 10;   // ".trashinfo"
constexpr int NOM_MAX = 255;

}  // namespace

QString formater_octets(qint64 octets, const QString& langue) {
  const bool anglais = langue == u"en";
  octets = std::max<qint64>(octets, 0);
  if (octets >= GIO) {
    // Tenths of a gigabyte: the whole part, then the tenths of the remainder.
    const qint64 entiers = octets / GIO;
    const qint64 reste = octets % GIO;
    const qint64 dixiemes = entiers * 10 + _arrondir(reste * 10, GIO);
    return QStringLiteral("%1.%2 %3")
        .arg(dixiemes / 10)
        .arg(dixiemes % 10)
        .arg(anglais ? QStringLiteral("GB") : QStringLiteral("Go"));
  }
  if (octets >= MIO)
    return QStringLiteral("%1 %2").arg(_arrondir(octets, MIO)).arg(anglais ? QStringLiteral("MB") : QStringLiteral("Mo"));
  if (octets >= KIO)
    return QStringLiteral("%1 %2").arg(_arrondir(octets, KIO)).arg(anglais ? QStringLiteral("KB") : QStringLiteral("Ko"));
  return QStringLiteral("%1 %2").arg(octets).arg(anglais ? QStringLiteral("B") : QStringLiteral("o"));
}

std::vector<ElementVolumineux> garder_les_plus_gros(std::vector<ElementVolumineux> candidats, int limite) {
  std::stable_sort(candidats.begin(), candidats.end(),
                   [](const ElementVolumineux& a, const ElementVolumineux& b) { return a.octets > b.octets; });
  candidats.resize(std::min(candidats.size(), static_cast<std::size_t>(std::max(limite, 0))));
  return candidats;
}

bool dossier_temporaire_acceptable(const QString& dossier, const QString& home, const QString& corbeille) {
  if (dossier.isEmpty() || dossier == u"/") return false;
  if (!home.isEmpty() && _dans(home, dossier)) return false;
  if (!corbeille.isEmpty() && (_dans(corbeille, dossier) || _dans(dossier, corbeille))) return false;
  return true;
}

bool dossier_temporaire_du_systeme(const QString& dossier, const QStringList& systeme) {
  for (const QString& temporaire : systeme)
    if (!temporaire.isEmpty() && _dans(dossier, temporaire)) return true;
  return false;
}

bool dossier_temporaire_windows(const QString& dossier, const QString& home) {
  if (home.isEmpty() || !_dans(dossier, home)) return true;
  return _dans(dossier, home + QStringLiteral("/AppData/Local/Temp"));
}

bool tient_l_un_de(const QString& chemin, const QStringList& chemins) {
  for (const QString& autre : chemins)
    if (_dans(autre, chemin)) return true;
  return false;
}

QString origine_fiche_corbeille(const QByteArray& fiche, const QString& sommet) {
  bool dans_le_groupe = false;
  for (QByteArray ligne : fiche.split('\n')) {
    if (ligne.endsWith('\r')) ligne.chop(1);
    const QByteArray nette = ligne.trimmed();
    if (nette.startsWith('[')) {
      dans_le_groupe = nette == "[Trash Info]";
      continue;
    }
    if (!dans_le_groupe || nette.startsWith('#')) continue;
    const qsizetype egal = nette.indexOf('=');
    if (egal < 0 || nette.left(egal).trimmed() != "Path") continue;
    const QByteArray valeur = QByteArray::fromPercentEncoding(nette.mid(egal + 1).trimmed());
    if (valeur.isEmpty()) return {};
    // Names are bytes; what is not UTF-8 shows as replacement characters,
    // which is all a label can do with it.
    const QString chemin = QString::fromUtf8(valeur);
    if (chemin.startsWith(u'/')) return chemin;
    if (sommet.isEmpty()) return {};
    return sommet + u'/' + chemin;
  }
  return {};
}

bool montage_avec_corbeille(const QString& point, const QString& home, const QString& utilisateur) {
  if (point.isEmpty() || point == u"/") return false;
  if (!home.isEmpty() && home != u"/" && _dans(point, home)) return true;
  if (utilisateur.isEmpty()) return false;
  for (const QString& medias : {QStringLiteral("/media/"), QStringLiteral("/run/media/")})
    if (const QString dossier = medias + utilisateur; point != dossier && _dans(point, dossier)) return true;
  return false;
}

bool vient_d_un_dossier_personnel(const QString& origine, const QStringList& dossiers) {
  if (origine.isEmpty()) return false;
  for (const QString& dossier : dossiers)
    if (!dossier.isEmpty() && dossier != u"/" && origine != dossier && _dans(origine, dossier)) return true;
  return false;
}

void trier_corbeille(std::vector<ElementCorbeille>& elements) {
  std::stable_sort(elements.begin(), elements.end(),
                   [](const ElementCorbeille& a, const ElementCorbeille& b) { return a.octets > b.octets; });
}

QString point_de_montage(const QByteArray& ligne) {
  const QList<QByteArray> champs = ligne.split(' ');
  if (champs.size() < 5 || !champs[4].startsWith('/')) return {};
  const QByteArray& brut = champs[4];
  QByteArray decode;
  decode.reserve(brut.size());
  for (qsizetype i = 0; i < brut.size(); ++i) {
    const auto octal = [&](qsizetype j) { return j < brut.size() && brut[j] >= '0' && brut[j] <= '7'; };
    if (brut[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      decode += static_cast<char>(((brut[i + 1] - '0') << 6) | ((brut[i + 2] - '0') << 3) | (brut[i + 3] - '0'));
      i += 3;
    } else {
      decode += brut[i];
    }
  }
  return QString::fromUtf8(decode);
}

FichierProjete fichier_projete(const QByteArray& ligne) {
  // address perms offset major:minor inode [path]
  const QList<QByteArray> champs = ligne.simplified().split(' ');
  if (champs.size() < 5) return {};
  const QList<QByteArray> appareil = champs[3].split(':');
  if (appareil.size() != 2) return {};
  bool ok_majeur = false;
  bool ok_mineur = false;
  bool ok_inode = false;
  const uint majeur = appareil[0].toUInt(&ok_majeur, 16);
  const uint mineur = appareil[1].toUInt(&ok_mineur, 16);
  const qulonglong inode = champs[4].toULongLong(&ok_inode, 10);
  if (!ok_majeur || !ok_mineur || !ok_inode) return {};
  return {majeur, mineur, static_cast<std::uint64_t>(inode)};
}

bool nom_de_session(const QString& nom) {
  static const QStringList EXACTS = {".X11-unix", ".ICE-unix", ".XIM-unix", ".font-unix", ".Test-unix",
                                     "snap-private-tmp", "lock"};
  static const QStringList PREFIXES = {"ssh-",  "tmux-",   "pulse-",  "pipewire-", "systemd-private-", "krb5cc",
                                       "dbus-", "gpg-",    "keyring-", "orbit-",   ".X",               "xauth",
                                       "sddm-", ".xfsm-ICE", ".s.PGSQL"};
  static const QStringList SUFFIXES = {"-lock", ".lock", ".pid", ".sock", ".socket"};
  if (EXACTS.contains(nom)) return true;
  for (const QString& prefixe : PREFIXES)
    if (nom.startsWith(prefixe)) return true;
  for (const QString& suffixe : SUFFIXES)
    if (nom.endsWith(suffixe)) return true;
  return false;
}

SortTemporaire sort_temporaire(const QString& nom, const EtatTemporaire& etat) {
  if (etat.autre_systeme) return SortTemporaire::sur_autre_systeme;
  if (etat.en_usage || nom_de_session(nom)) return SortTemporaire::en_usage;
  if (!etat.fichier_ou_dossier || !etat.a_l_utilisateur || etat.age < AGE_MINIMUM_TEMPORAIRE)
    return SortTemporaire::ignore;
  return SortTemporaire::deplacer;
}

void compter_laissee(ResultatNettoyage& resultat, SortTemporaire sort) {
  switch (sort) {
    case SortTemporaire::sur_autre_systeme:
      ++resultat.sur_autre_systeme;
      break;
    case SortTemporaire::en_usage:
      ++resultat.en_usage;
      break;
    case SortTemporaire::ignore:
      ++resultat.ignores;
      break;
    case SortTemporaire::deplacer:
      break;
  }
}

bool nom_trop_long_pour_la_corbeille(const QString& nom) {
  return nom.toUtf8().size() + SUFFIXE_COMPTEUR + EXTENSION_INFO > NOM_MAX;
}

ResultatNettoyage resultat_vidage_windows(long code, qint64 avant, qint64 apres) {
  // S_OK and S_FALSE; some versions answer an error when the bin was already
  // empty, which is emptied all the same.
  const bool reussi = code == 0 || code == 1 || (avant <= 0 && apres <= 0);
  return {reussi ? 1 : 0, std::max<qint64>(avant - apres, 0), reussi ? 0 : 1};
}

ResultatNettoyage resultat_vidage_linux(int erreurs, qint64 liberes, qint64 reste) {
  liberes = std::max<qint64>(liberes, 0);
  if (erreurs == 0 && reste <= 0) return {1, liberes, 0};
  return {0, liberes, erreurs > 0 ? erreurs : 1};
}

}  // namespace sorvane
