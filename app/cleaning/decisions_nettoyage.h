#pragma once

// The decisions behind freeing space, free of any file or system call, so that
// both platforms' forms can be checked on any machine. The backends only act
// on what these settle.

#include "cleaning/nettoyage.h"

#include <QString>

#include <vector>

namespace sorvane {

// A size as short text: from 2^30 bytes up, gigabytes with one decimal; then
// whole megabytes, kilobytes, bytes. Ties go to the even neighbour, the
// decimal separator is a point, the units are French unless `langue` is "en".
// A negative size shows as 0.
QString formater_octets(qint64 octets, const QString& langue);

// The `limite` largest candidates, largest first; equal sizes keep their order.
std::vector<ElementVolumineux> garder_les_plus_gros(std::vector<ElementVolumineux> candidats, int limite);

// Whether a temporary folder may be emptied: never the root, the home folder,
// a folder that holds either, nor the trash or anything around it. Everything
// in a temporary folder goes and the trash is then emptied, so a TEMP naming
// the home folder would otherwise end in the permanent loss of all of it.
// Paths are absolute and canonical.
bool dossier_temporaire_acceptable(const QString& dossier, const QString& home, const QString& corbeille);

// Linux: whether a name is too long for the home trash. The trash records an
// entry under its name plus a counter and ".trashinfo"; past the file system's
// 255 bytes Qt's move to the trash never returns, so such an entry is left
// where it is and counted as an error.
bool nom_trop_long_pour_la_corbeille(const QString& nom);

// Windows: SHEmptyRecycleBinW without confirmation, progress window or sound.
inline constexpr unsigned int DRAPEAUX_VIDAGE_CORBEILLE = 0x1 | 0x2 | 0x4;

// Windows: the emptying's result from SHEmptyRecycleBinW's answer and the
// Recycle Bin measured before and after. S_OK and S_FALSE are success, and so
// is a bin empty before and after; the bytes are those that left, whatever the
// answer.
ResultatNettoyage resultat_vidage_windows(long code, qint64 avant, qint64 apres);

// Linux: the emptying's result from the direct removal: its errors, the bytes
// it removed and what the trash measures afterwards. Done only without error
// and with nothing left.
ResultatNettoyage resultat_vidage_linux(int erreurs, qint64 liberes, qint64 reste);

}  // namespace sorvane
