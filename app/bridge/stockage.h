#pragma once

#include "bridge/lecture_bornee.h"
#include "bridge/rapport.h"

#include <QString>

#include <optional>

namespace sorvane {

// Where the application keeps what outlives it: the engine's reports, the
// snapshot of the last result, the history and the time of the last analysis.

inline constexpr int RAPPORTS_GARDES = 20;

// The folder of the running program, or the one given to
// definir_dossier_application (tests, and a launcher that knows better).
QString dossier_application();
// An empty path goes back to the program's folder.
void definir_dossier_application(const QString& dossier);

// The application folder when it can be written to, else the user's settings
// folder (created): $XDG_CONFIG_HOME/sorvane or ~/.config/sorvane on Linux,
// AppData/Local/Sorvane under the home folder on Windows. Worked out again at
// each call.
QString dossier_donnees();

// Linux, once at start: the settings an earlier version kept in
// ~/AppData/Local/Sorvane move to the settings folder, without following a
// link, never over a newer file; the emptied folders go. Nothing on Windows,
// where that folder is the settings folder.
void migrer_anciens_reglages();

// <data folder>/Rapports, created with its parents at each call; throws
// std::runtime_error when it cannot be.
QString dossier_rapports();

struct RapportLu {
  Json document;
  QString chemin_txt;
};

// The newest report document modified at or after pas_avant (seconds since
// the epoch), and the path of its text report. Throws ErreurAnalyse.
RapportLu lire_dernier_rapport(double pas_avant);

// Keeps the `garder` most recently modified documents and, separately, text
// reports; every other file of the folder is left alone.
void purger_anciens_rapports(int garder = RAPPORTS_GARDES);

// Writes dernier.json and appends one summary to historique.json. Write
// failures throw std::runtime_error. A history that cannot be read is set
// aside and a new one started.
void mettre_a_jour_historique(const Json& donnees);

// The last successful result, or none when there is none or it cannot be read
// (a snapshot that can never be read is set aside).
std::optional<Rapport> charger_dernier_rapport();

// Whether there is a last result to offer, without reading it: a regular
// file, not a link, neither empty nor over the bound of a report. Creates no
// folder. charger_dernier_rapport() still decides whether it can be shown.
bool dernier_rapport_present();

void enregistrer_dernier_scan();
std::optional<double> lire_dernier_scan();

// Writes the bytes in place of the file, atomically (whole or not at all). A
// link in its place is set aside first, and so is a fifo or a device: QSaveFile
// would write to what the link points to. False when the write failed, with
// the reason in `erreur` when given.
bool ecrire_fichier(const QString& chemin, const QByteArray& octets, QString* erreur = nullptr);

// Writes with two spaces of indentation, non-ASCII as it is, no final line
// break; atomically, so that a failed write leaves the old file whole. A link
// or anything but a regular file in its place is set aside first: the write
// never goes through it.
void ecrire_json(const QString& chemin, const Json& donnees);

}  // namespace sorvane
