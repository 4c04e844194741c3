#include "bridge/programmes_windows.h"

#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace sorvane {

QString programme_systeme_windows(const QString& dossier_systeme, const QString& relatif) {
  QString dossier = dossier_systeme;
  while (dossier.endsWith(QLatin1Char('\\'))) dossier.chop(1);
  const bool lecteur = dossier.size() >= 3 && dossier.at(0).isLetter() && dossier.at(1) == QLatin1Char(':') &&
                       dossier.at(2) == QLatin1Char('\\');
  if (!lecteur || relatif.isEmpty() || relatif.contains(QLatin1Char('/')) || relatif.contains(QLatin1Char(':')))
    return {};
  // Each step a plain name: no empty step (an absolute or doubled path), no
  // "." or "..".
  for (const QString& pas : relatif.split(QLatin1Char('\\')))
    if (pas.isEmpty() || pas == u"." || pas == u"..") return {};
  return dossier + QLatin1Char('\\') + relatif;
}

QString dossier_systeme_windows() {
#ifdef Q_OS_WIN
  wchar_t dossier[MAX_PATH] = {};
  const UINT longueur = GetSystemDirectoryW(dossier, MAX_PATH);
  if (longueur == 0 || longueur >= MAX_PATH) return {};
  return QString::fromWCharArray(dossier, static_cast<qsizetype>(longueur));
#else
  return {};
#endif
}

QString programme_windows(const QString& relatif) {
  return programme_systeme_windows(dossier_systeme_windows(), relatif);
}

}  // namespace sorvane
