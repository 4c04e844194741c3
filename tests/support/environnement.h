#pragma once

#include "actions/programmes_systeme.h"
#include "bridge/stockage.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// What the application's tests stand on: folders of their own, fake system
// commands and child processes, so that nothing is read from or left in the
// real home and no real system command ever runs.

inline void PrintTo(const QString& texte, std::ostream* flux) { *flux << '"' << texte.toStdString() << '"'; }

namespace sorvane {

// Every test gets its own home, data and application folders.
class EnvironnementIsole : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(racine_.isValid());
    ancien_home_ = qgetenv("HOME");
    ancien_xdg_ = qgetenv("XDG_DATA_HOME");
    ancien_xdg_config_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_DATA_HOME", donnees().toUtf8());
    // The settings then go to the test's own ~/.config.
    qunsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(home()));
    ASSERT_TRUE(QDir().mkpath(application()));
    definir_dossier_application(application());
  }

  void TearDown() override {
    definir_dossier_application({});
    qputenv("HOME", ancien_home_);
    if (ancien_xdg_.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", ancien_xdg_);
    if (ancien_xdg_config_.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", ancien_xdg_config_);
  }

  QString racine() const { return racine_.path(); }
  QString home() const { return racine_.filePath("home"); }
  QString donnees() const { return racine_.filePath("donnees"); }
  QString application() const { return racine_.filePath("application"); }
  QString rapports() const { return donnees() + "/Sorvane/Rapports"; }

  // Creates the file's folders on the way.
  static void ecrire(const QString& chemin, const QByteArray& contenu) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
    f.write(contenu);
  }

  // Empty when the file cannot be read.
  static QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }

 private:
  QTemporaryDir racine_;
  QByteArray ancien_home_;
  QByteArray ancien_xdg_;
  QByteArray ancien_xdg_config_;
};

// Where the running test keeps the fake programs that stand for the
// system's own (what programmes_essais() gives, see
// actions/programmes_systeme.h). Empty between tests: then no system program
// is found at all, and no test ever runs the machine's own pkexec.
inline ProgrammesEssais programmes_essais_courants;

// The same, with a command folder first on PATH holding small shell scripts
// that stand in for the system's programs: each writes its name and arguments
// into a journal that the test reads back. The same folder stands for the
// system's folders (/usr/bin and the like) when a program that runs as root is
// looked for there, and the test's files count as root's.
class EnvironnementCommandes : public EnvironnementIsole {
 protected:
  void SetUp() override {
    EnvironnementIsole::SetUp();
    ancien_path_ = qgetenv("PATH");
    ASSERT_TRUE(QDir().mkpath(commandes()));
    qputenv("PATH", (commandes() + ":/usr/bin:/bin").toUtf8());
    programmes_essais_courants = {commandes().toStdString(), racine().toStdString()};
  }

  void TearDown() override {
    programmes_essais_courants = {};
    qputenv("PATH", ancien_path_);
    EnvironnementIsole::TearDown();
  }

  // Another folder stands for the system's, and only the files below
  // `racine_root` count as root's.
  static void programmes_systeme_dans(const QString& dossier, const QString& racine_root) {
    programmes_essais_courants = {dossier.toStdString(), racine_root.toStdString()};
  }

  // The user's ~/.local/bin, put first on PATH as many desktops do, with a
  // fake `nom` that records its call as "~/.local/bin/<nom>": what anything
  // running as the user could plant there, waiting for the administrator's
  // password.
  QString planter(const QString& nom) {
    const QString dossier = home() + "/.local/bin";
    EXPECT_TRUE(QDir().mkpath(dossier));
    if (!qEnvironmentVariable("PATH").startsWith(dossier + ':'))
      qputenv("PATH", (dossier + ':' + qEnvironmentVariable("PATH")).toUtf8());
    const QString chemin = _ecrire_faux(dossier + '/' + nom, "~/.local/bin/" + nom, {}, QStringLiteral("/bin/sh"));
    EXPECT_EQ(QStandardPaths::findExecutable(nom), chemin);
    return chemin;
  }

  // Only the fake commands: what the test did not write is absent, whatever
  // this machine has installed. The scripts use shell built-ins and full paths.
  void path_des_seules_commandes() { qputenv("PATH", commandes().toUtf8()); }

  QString commandes() const { return racine() + "/commandes"; }
  QString journal() const { return racine() + "/journal"; }

  // A fake program that records its call, then runs `suite` (exit code, error
  // output, a pause). Returns its path, which the test checks is the one found.
  QString faux_programme(const QString& nom, const QString& suite = {},
                         const QString& interpreteur = QStringLiteral("/bin/sh")) {
    const QString chemin = _ecrire_faux(commandes() + "/" + nom, nom, suite, interpreteur);
    EXPECT_EQ(QStandardPaths::findExecutable(nom), chemin);
    return chemin;
  }

  // Every recorded call, as its program name followed by its arguments.
  std::vector<QStringList> appels() const {
    QFile f(journal());
    std::vector<QStringList> resultat;
    if (!f.open(QIODevice::ReadOnly)) return resultat;
    QStringList courant;
    for (const QString& ligne : QString::fromUtf8(f.readAll()).split('\n')) {
      if (ligne == "--") {
        resultat.push_back(courant);
        courant.clear();
      } else if (!ligne.isEmpty() || !courant.isEmpty()) {
        courant << ligne;
      }
    }
    return resultat;
  }

  // For programs started without waiting.
  std::vector<QStringList> attendre_appels(std::size_t nombre, int millisecondes = 5000) const {
    QDeadlineTimer limite(millisecondes);
    auto lus = appels();
    while (lus.size() < nombre && !limite.hasExpired()) {
      QThread::msleep(20);
      lus = appels();
    }
    return lus;
  }

 private:
  // A program that records its call under `etiquette`, then runs `suite`.
  QString _ecrire_faux(const QString& chemin, const QString& etiquette, const QString& suite,
                       const QString& interpreteur) const {
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!" + interpreteur + "\nprintf '%s\\n' '" + etiquette + "' \"$@\" '--' >> '" + journal() + "'\n" + suite +
             "\n")
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return chemin;
  }

  QByteArray ancien_path_;
};

// A `sleep 60` that the test started, for the closing of a program to act on;
// killed with the test whatever happened.
class Dormeur {
 public:
  Dormeur() { processus_.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}); }
  ~Dormeur() {
    processus_.kill();
    processus_.waitForFinished();
  }
  Dormeur(const Dormeur&) = delete;
  Dormeur& operator=(const Dormeur&) = delete;

  bool demarre() { return processus_.waitForStarted(); }
  qint64 pid() const { return processus_.processId(); }
  // Still running 300 ms later.
  bool vivant() { return !processus_.waitForFinished(300); }
  // Ended by a signal within 5 s (an event loop may have seen its end already).
  bool tue() { return fini() && processus_.exitStatus() == QProcess::CrashExit; }
  // Ended by that signal within 5 s.
  bool tue_par(int signal) { return tue() && processus_.exitCode() == signal; }
  // Ended within 5 s.
  bool fini() { return processus_.state() == QProcess::NotRunning || processus_.waitForFinished(5000); }
  // Ends it here, as if it had ended on its own before the test acted.
  bool arreter() {
    processus_.kill();
    return processus_.waitForFinished(5000);
  }

 private:
  QProcess processus_;
};

// Sets environment variables for the life of the object, and puts back what
// they were.
class Variables {
 public:
  Variables() = default;
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;
  ~Variables() {
    for (auto it = avant_.rbegin(); it != avant_.rend(); ++it)
      if (it->second)
        qputenv(it->first.c_str(), *it->second);
      else
        qunsetenv(it->first.c_str());
  }

  // None removes the variable.
  void definir(const char* nom, const std::optional<QString>& valeur) {
    if (std::none_of(avant_.begin(), avant_.end(), [&](const auto& v) { return v.first == nom; }))
      avant_.emplace_back(nom, qEnvironmentVariableIsSet(nom) ? std::optional(qgetenv(nom)) : std::nullopt);
    if (valeur)
      qputenv(nom, valeur->toUtf8());
    else
      qunsetenv(nom);
  }

 private:
  std::vector<std::pair<std::string, std::optional<QByteArray>>> avant_;
};

// The option with which a test program, run again under another name, stands
// for a real process of known size on /proc (32 MiB, for a minute).
inline constexpr const char* OPTION_OCCUPER_MEMOIRE = "--occuper-memoire";

}  // namespace sorvane
