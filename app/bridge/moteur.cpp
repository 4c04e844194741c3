#include "bridge/moteur.h"

#include "bridge/i18n.h"
#include "bridge/programmes_windows.h"
#include "bridge/stockage.h"
#include "common/lecture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace sorvane {

namespace {

// Enough for any line an engine writes; a longer run of bytes without a line
// break is dropped rather than held in memory.
constexpr qsizetype LIGNE_MAX = 64 * 1024;
// The reason of a failure comes from the head of the error output.
constexpr qsizetype ERREURS_MAX = 64 * 1024;
constexpr int ATTENTE_LECTURE_MS = 100;
constexpr int ATTENTE_FIN_MS = 10'000;

QString _nom_moteur() {
#ifdef Q_OS_WIN
  return QStringLiteral("Sorvane.ps1");
#else
  return QStringLiteral("sorvane_linux");
#endif
}

std::optional<int> _entier(const QString& texte) {
  const auto n = lire_entier_souple(texte.toStdString());
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*n);
}

// Splits what has arrived into lines ending at a line feed, a carriage return
// or both; empty lines (the middle of a CR LF among them) carry nothing.
template <typename Traiter>
void _decouper_lignes(QByteArray& tampon, bool fin_du_flux, Traiter&& traiter) {
  qsizetype debut = 0;
  for (qsizetype i = 0; i < tampon.size(); ++i) {
    const char c = tampon.at(i);
    if (c != '\n' && c != '\r') continue;
    if (i > debut) traiter(QString::fromUtf8(tampon.constData() + debut, i - debut));
    debut = i + 1;
  }
  tampon.remove(0, debut);
  if (fin_du_flux && !tampon.isEmpty()) {
    traiter(QString::fromUtf8(tampon));
    tampon.clear();
  }
  if (tampon.size() > LIGNE_MAX) tampon.clear();
}

QString _message_interrompu(const QString& raison) {
  return QStringLiteral("L'analyse s'est interrompue.\n\n") + raison;
}

}  // namespace

QString chemin_moteur() { return QDir(dossier_application()).filePath(_nom_moteur()); }

CommandeMoteur commande_moteur(const QString& moteur, const QString& dossier_sortie, const QString& langue,
                               bool pour_windows, const QString& dossier_systeme) {
  if (pour_windows)
    return {programme_systeme_windows(dossier_systeme, QString::fromLatin1(POWERSHELL_WINDOWS)),
            {QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"), QStringLiteral("-NoProfile"),
             QStringLiteral("-File"), moteur, QStringLiteral("-SansPause"), QStringLiteral("-DossierSortie"),
             dossier_sortie, QStringLiteral("-Langue"), langue}};
  return {moteur,
          {QStringLiteral("--sans-pause"), QStringLiteral("--dossier-sortie"), dossier_sortie,
           QStringLiteral("--langue"), langue}};
}

std::optional<LigneProgres> lire_ligne_progres(const QString& ligne) {
  if (!ligne.startsWith(QStringLiteral("PROGRES|"))) return std::nullopt;
  const qsizetype premier = ligne.indexOf(u'|');
  const qsizetype deuxieme = ligne.indexOf(u'|', premier + 1);
  if (deuxieme < 0) return std::nullopt;
  const qsizetype troisieme = ligne.indexOf(u'|', deuxieme + 1);
  if (troisieme < 0) return std::nullopt;
  const auto etape = _entier(ligne.mid(premier + 1, deuxieme - premier - 1));
  const auto total = _entier(ligne.mid(deuxieme + 1, troisieme - deuxieme - 1));
  if (!etape || !total) return std::nullopt;
  return LigneProgres{*etape, *total, ligne.mid(troisieme + 1)};
}

std::optional<LigneAttente> lire_ligne_attente(const QString& ligne) {
  if (!ligne.startsWith(QStringLiteral("ATTENTE|"))) return std::nullopt;
  const qsizetype premier = ligne.indexOf(u'|');
  const qsizetype deuxieme = ligne.indexOf(u'|', premier + 1);
  if (deuxieme < 0) return std::nullopt;
  const auto duree = _entier(ligne.mid(premier + 1, deuxieme - premier - 1));
  if (!duree || *duree < 0 || *duree > std::chrono::milliseconds(DELAI_MAX_ANALYSE).count()) return std::nullopt;
  return LigneAttente{*duree, ligne.mid(deuxieme + 1)};
}

QString raison_interruption(const QString& erreurs, int code) {
  const QString texte = erreurs.trimmed();
  if (texte.isEmpty()) return QStringLiteral("code ") + QString::number(code);
  static const QRegularExpression fins(QStringLiteral("\r\n|\r|\n"));
  const QString premiere = texte.section(fins, 0, 0);
  // 200 characters, not 200 UTF-16 units: never cut a character in two.
  const QList<uint> points = premiere.toUcs4();
  if (points.size() <= 200) return premiere;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 200);
}

Rapport analyser(const RapporterProgres& rapporter_progres, std::chrono::milliseconds delai,
                 const RapporterAttente& rapporter_attente) {
  const QString moteur = chemin_moteur();
  const QString nom = _nom_moteur();
  if (!QFileInfo::exists(moteur))
    throw ErreurAnalyse(QStringLiteral("Le fichier %1 est introuvable.\nIl doit rester dans le même dossier que "
                                       "l'application.")
                            .arg(nom));

  // A second of margin for file systems that store coarse modification times.
  const double pas_avant =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - 1.0;

#ifdef Q_OS_WIN
  const bool pour_windows = true;
#else
  const bool pour_windows = false;
#endif
  const CommandeMoteur commande =
      commande_moteur(moteur, dossier_rapports(), langue_courante(), pour_windows, dossier_systeme_windows());

  QProcess processus;
  processus.setProgram(commande.programme);
  processus.setArguments(commande.arguments);
  processus.setProcessChannelMode(QProcess::SeparateChannels);
  processus.setInputChannelMode(QProcess::ForwardedInputChannel);
#ifdef Q_OS_WIN
  processus.setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
  if (commande.programme.isEmpty() || !QFileInfo(commande.programme).isFile())
    throw ErreurAnalyse(QStringLiteral(
        "PowerShell est introuvable sur cet ordinateur.\nL'analyse ne peut pas fonctionner sans lui."));
#endif
  processus.start();
  if (!processus.waitForStarted(-1)) {
    const QString erreur = processus.errorString();
    if (processus.error() == QProcess::FailedToStart && erreur.endsWith(qt_error_string(ENOENT))) {
#ifdef Q_OS_WIN
      throw ErreurAnalyse(QStringLiteral(
          "PowerShell est introuvable sur cet ordinateur.\nL'analyse ne peut pas fonctionner sans lui."));
#else
      throw ErreurAnalyse(
          QStringLiteral("Le moteur d'analyse (%1) n'a pas pu etre lance.\nL'analyse ne peut pas fonctionner sans lui.")
              .arg(nom));
#endif
    }
    throw ErreurAnalyse(QStringLiteral("Impossible de lancer l'analyse.\n(%1)").arg(erreur));
  }
  QElapsedTimer horloge;
  horloge.start();

  QByteArray sortie;
  QByteArray erreurs;
  const auto traiter_ligne = [&](const QString& ligne) {
    if (const auto progres = lire_ligne_progres(ligne)) {
      if (rapporter_progres) rapporter_progres(progres->etape, progres->total, progres->libelle);
    } else if (const auto attente = lire_ligne_attente(ligne)) {
      if (rapporter_attente) rapporter_attente(attente->millisecondes, attente->quoi);
    }
  };
  const auto relever = [&](bool fin_du_flux) {
    sortie += processus.readAllStandardOutput();
    _decouper_lignes(sortie, fin_du_flux, traiter_ligne);
    const QByteArray recu = processus.readAllStandardError();
    if (erreurs.size() < ERREURS_MAX) erreurs += recu.left(ERREURS_MAX - erreurs.size());
  };

  bool expire = false;
  bool interrompu = false;
  QThread* courant = QThread::currentThread();
  // The engine's own end, not the closing of its output, ends the reading: a
  // program it left behind holding the pipe open cannot keep the run alive.
  while (processus.state() != QProcess::NotRunning) {
    const qint64 reste = delai.count() - horloge.elapsed();
    if (reste <= 0) {
      expire = true;
      break;
    }
    if (courant->isInterruptionRequested()) {
      interrompu = true;
      break;
    }
    processus.waitForReadyRead(static_cast<int>(std::min<qint64>(reste, ATTENTE_LECTURE_MS)));
    relever(false);
  }
  if (expire || interrompu) {
    processus.kill();  // SIGKILL; one that has just gone is no failure
    processus.waitForFinished(ATTENTE_FIN_MS);
  }
  relever(true);

  if (expire) throw ErreurAnalyse(QStringLiteral("L'analyse a pris trop de temps.\nRéessayez."));
  if (interrompu) throw ErreurAnalyse(_message_interrompu(QStringLiteral("Sorvane se ferme.")));

  // Qt gives the signal's number as the exit code of a killed program; the
  // reason then reads "code -11" for signal 11.
  const int code = processus.exitStatus() == QProcess::CrashExit ? -processus.exitCode() : processus.exitCode();
  if (processus.exitStatus() == QProcess::CrashExit || code != 0)
    throw ErreurAnalyse(_message_interrompu(raison_interruption(QString::fromUtf8(erreurs), code)));

  const RapportLu lu = lire_dernier_rapport(pas_avant);
  // The report is built before anything is stored: a document that cannot be
  // shown must not replace the last good snapshot nor enter the history.
  Rapport rapport;
  try {
    rapport = Rapport::depuis_json(lu.document);
  } catch (const std::exception& e) {
    throw ErreurAnalyse(QStringLiteral("Le rapport n'a pas pu être lu.\n(%1)").arg(QString::fromUtf8(e.what())));
  }
  rapport.chemin_txt = lu.chemin_txt;
  purger_anciens_rapports();
  mettre_a_jour_historique(lu.document);
  return rapport;
}

AnalyseThread::AnalyseThread(std::chrono::milliseconds delai, QObject* parent) : QThread(parent), delai_(delai) {}

void AnalyseThread::run() {
  try {
    const Rapport rapport =
        analyser([this](int etape, int total, const QString& libelle) { emit progres(etape, total, libelle); },
                 delai_, [this](int millisecondes, const QString& quoi) { emit attente(millisecondes, quoi); });
    emit reussi(rapport);
  } catch (const ErreurAnalyse& e) {
    emit echoue(e.message());
  } catch (const std::exception& e) {
    emit echoue(QStringLiteral("Une erreur inattendue est survenue.\n(%1)").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    emit echoue(QStringLiteral("Une erreur inattendue est survenue.\n(%1)").arg(QStringLiteral("erreur inconnue")));
  }
}

}  // namespace sorvane
