#include "cleaning/decisions_nettoyage.h"

#include <QByteArray>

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
