#pragma once

#include "cleaning/nettoyage.h"
#include "cleaning/nettoyage_detail.h"
#include "cleaning/racine_systeme.h"
#include "support/environnement.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <ostream>

namespace sorvane {

inline void PrintTo(const ResultatNettoyage& r, std::ostream* flux) {
  *flux << "{fichiers " << r.fichiers_supprimes << ", octets " << r.octets_liberes << ", erreurs " << r.erreurs
        << ", autre systeme " << r.sur_autre_systeme << ", en usage " << r.en_usage << ", ignores " << r.ignores
        << ", a la corbeille " << r.octets_a_la_corbeille << '}';
}

inline void PrintTo(const ElementVolumineux& e, std::ostream* flux) {
  *flux << '{' << e.chemin.toStdString() << ", " << e.octets << (e.est_dossier ? ", dossier}" : ", fichier}");
}

inline constexpr qint64 MIO = 1024 * 1024;

// The isolated home with only fake commands on PATH, TEMP and TMPDIR unset,
// and the system's folders (/tmp, /var/tmp) below the test's root; the home
// trash and the temporary folders are checked to lie inside the test's own
// folders before anything runs.
class EnvironnementNettoyage : public EnvironnementCommandes {
 protected:
  void SetUp() override {
    EnvironnementCommandes::SetUp();
    path_des_seules_commandes();
    variables_ = std::make_unique<Variables>();
    variables_->definir("TEMP", std::nullopt);
    variables_->definir("TMPDIR", std::nullopt);
    variables_->definir("SORVANE_RACINE", racine());
    ASSERT_TRUE(corbeille().startsWith(home() + u'/')) << corbeille().toStdString();
    ASSERT_EQ(QString::fromStdString(racine_systeme()), racine());
  }

  void TearDown() override {
    variables_.reset();
    EnvironnementCommandes::TearDown();
  }

  // The system's temporary folders, below the test's root.
  QString tmp() const { return racine() + "/tmp"; }
  QString var_tmp() const { return racine() + "/var/tmp"; }

  static QString corbeille() { return detail::_dossier_corbeille(); }

  // A file of `octets` bytes, holes only: sizes of hundreds of megabytes cost
  // nothing on disk.
  static void fichier(const QString& chemin, qint64 octets) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
    ASSERT_TRUE(f.resize(octets));
  }

  // A file named by bytes that need not be UTF-8, in an existing folder, two
  // days old.
  static void fichier_natif(const QByteArray& chemin, qint64 octets) {
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << chemin.toStdString();
    ASSERT_EQ(ftruncate(fd, octets), 0);
    ::close(fd);
    const timespec vieux{std::time(nullptr) - 2 * 24 * 3600, 0};
    const timespec temps[2] = {vieux, vieux};
    ASSERT_EQ(utimensat(AT_FDCWD, chemin.constData(), temps, 0), 0);
  }

  // The size of the file at these bytes, -1 when there is none.
  static qint64 taille_natif(const QByteArray& chemin) {
    struct stat etat;
    return lstat(chemin.constData(), &etat) == 0 ? static_cast<qint64>(etat.st_size) : -1;
  }

  // An entry put in the trash as a file manager does, with its restore
  // record: "film.mkv" a file, "archives/2019.zip" a folder holding one.
  static void jeter(const QString& chemin, qint64 octets) {
    const QString nom = chemin.section(u'/', 0, 0);
    fichier(corbeille() + "/files/" + chemin, octets);
    ecrire(corbeille() + "/info/" + nom + ".trashinfo",
           "[Trash Info]\nPath=/ailleurs/" + nom.toUtf8() + "\nDeletionDate=2026-01-02T03:04:05\n");
  }

  // Sets back the times of an entry and of all it holds by two days: a
  // leftover, as far as the temporary clean can tell.
  static void vieillir(const QString& chemin) {
    const timespec il_y_a_deux_jours{std::time(nullptr) - 2 * 24 * 3600, 0};
    const timespec temps[2] = {il_y_a_deux_jours, il_y_a_deux_jours};
    QStringList chemins;
    QDirIterator parcours(chemin, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (parcours.hasNext()) chemins << parcours.next();
    chemins << chemin;
    for (const QString& c : chemins)
      ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(c).constData(), temps, AT_SYMLINK_NOFOLLOW), 0)
          << c.toStdString();
  }

  // The names in a folder, hidden ones included; empty when it is missing.
  static QSet<QString> noms(const QString& dossier) {
    const QStringList liste =
        QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return {liste.begin(), liste.end()};
  }

 private:
  std::unique_ptr<Variables> variables_;
};

// A real file system mounted for the life of the object: a fresh tmpfs, or a
// bind mount of `source`. Mounting takes root; refused, the test is skipped.
class Montage {
 public:
  explicit Montage(const QString& point, const QString& source = {}) : point_(QFile::encodeName(point)) {
    QDir().mkpath(point);
    const int retour = source.isEmpty()
                           ? mount("sorvane-essai", point_.constData(), "tmpfs", 0, "size=8m")
                           : mount(QFile::encodeName(source).constData(), point_.constData(), nullptr, MS_BIND, nullptr);
    monte_ = retour == 0;
    if (!monte_) erreur_ = std::strerror(errno);
  }
  ~Montage() {
    if (monte_) umount2(point_.constData(), MNT_DETACH);
  }
  Montage(const Montage&) = delete;
  Montage& operator=(const Montage&) = delete;

  bool monte() const { return monte_; }
  std::string erreur() const { return erreur_; }

 private:
  QByteArray point_;
  bool monte_ = false;
  std::string erreur_;
};

#define MONTER_OU_PASSER(montage)                                                                   \
  if (!(montage).monte())                                                                          \
  GTEST_SKIP() << "mounting a file system is refused here (it takes root): " << (montage).erreur()

// A real program that holds `fichier` open (for writing when `ecriture`),
// with `dossier` as its current folder, until the object goes.
class Occupant {
 public:
  Occupant(const QString& dossier, const QString& fichier = {}, bool ecriture = false) {
    processus_.setWorkingDirectory(dossier);
    const QString ouvrir = fichier.isEmpty() ? QString{} : (ecriture ? QStringLiteral("exec 3>>\"$1\" && ")
                                                                     : QStringLiteral("exec 3<\"$1\" && "));
    processus_.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), ouvrir + QStringLiteral("exec /bin/sleep 60"), QStringLiteral("sh"), fichier});
    pret_ = processus_.waitForStarted();
    // Ready once it is the sleep, with the file open.
    const QString exe = QStringLiteral("/proc/%1/exe").arg(processus_.processId());
    for (int i = 0; pret_ && i < 500 && QFileInfo(exe).canonicalFilePath() != QFileInfo("/bin/sleep").canonicalFilePath(); ++i)
      QThread::msleep(10);
    pret_ = pret_ && (fichier.isEmpty() || QFileInfo::exists(QStringLiteral("/proc/%1/fd/3").arg(processus_.processId())));
  }
  ~Occupant() {
    processus_.kill();
    processus_.waitForFinished();
  }
  Occupant(const Occupant&) = delete;
  Occupant& operator=(const Occupant&) = delete;

  bool pret() const { return pret_; }

 private:
  QProcess processus_;
  bool pret_ = false;
};

}  // namespace sorvane
