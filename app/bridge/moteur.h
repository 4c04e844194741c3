#pragma once

#include "bridge/erreur.h"
#include "bridge/rapport.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <functional>
#include <optional>

namespace sorvane {

// Runs the diagnostic engine as a child process and turns what it leaves
// behind into a Rapport, or every way it can fail into one message for the
// user.

// The longest an analysis may run, counted from the start of the engine.
inline constexpr std::chrono::seconds DELAI_MAX_ANALYSE{180};

using RapporterProgres = std::function<void(int etape, int total, const QString& libelle)>;
// A long step's expected length and what it waits for, after its progress line.
using RapporterAttente = std::function<void(int millisecondes, const QString& quoi)>;

// The engine in the application folder: sorvane_linux, or Sorvane.ps1 on Windows.
QString chemin_moteur();

struct CommandeMoteur {
  QString programme;
  QStringList arguments;
};

// The command line of one run; the Windows form starts the script through
// the system's own Windows PowerShell, by its full path under
// `dossier_systeme` (GetSystemDirectory), never one that PATH or the current
// folder would give; its program is empty when the folder is no full path.
// Kept apart so that both forms can be checked anywhere.
CommandeMoteur commande_moteur(const QString& moteur, const QString& dossier_sortie, const QString& langue,
                               bool pour_windows, const QString& dossier_systeme = {});

struct LigneProgres {
  int etape = 0;
  int total = 0;
  QString libelle;
};

// "PROGRES|<etape>|<total>|<libelle>"; the label is everything after the third
// "|". None for any other line.
std::optional<LigneProgres> lire_ligne_progres(const QString& ligne);

// Why a run that exited with `code` failed: the first line of its error output
// once trimmed, at most 200 characters, or "code <n>" when it wrote nothing.
QString raison_interruption(const QString& erreurs, int code);

struct LigneAttente {
  int millisecondes = 0;
  QString quoi;
};

// "ATTENTE|<millisecondes>|<quoi>", the text being everything after the second
// "|". None for any other line, and for a length below 0 or above the longest
// an analysis may run.
std::optional<LigneAttente> lire_ligne_attente(const QString& ligne);

// Runs one analysis and blocks until it ends: never on the interface thread.
// `rapporter_progres` is called on the calling thread for each progress line.
// Expected failures throw ErreurAnalyse; others (a snapshot that cannot be
// written) pass through as they are. A request to interrupt the calling
// QThread kills the engine at once.
Rapport analyser(const RapporterProgres& rapporter_progres = {},
                 std::chrono::milliseconds delai = DELAI_MAX_ANALYSE, const RapporterAttente& rapporter_attente = {});

// The analysis worker. Create it without a parent, connect its signals, hand it
// to garder_en_vie (bridge/travaux.h), then start it: the registry deletes it
// once it has finished.
class AnalyseThread : public QThread {
  Q_OBJECT

 public:
  explicit AnalyseThread(std::chrono::milliseconds delai = DELAI_MAX_ANALYSE, QObject* parent = nullptr);

 signals:
  void reussi(const Rapport& rapport);
  void echoue(const QString& message);
  void progres(int etape, int total, const QString& libelle);
  void attente(int millisecondes, const QString& quoi);

 protected:
  void run() override;

 private:
  std::chrono::milliseconds delai_;
};

}  // namespace sorvane
